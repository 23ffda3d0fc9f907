#include "progress/MyProfileMgr.h"

#include "progress/BulwarkProfile.h"

namespace Lark
{

MyProfileMgr::MyProfileMgr(LarkAppBase* app) : ProfileMgr(app, [] { return new BulwarkProfile(); }) {}

MyProfileMgr::~MyProfileMgr() = default;

void MyProfileMgr::SyncExtraData(DataSync& sync)
{
    (void)sync;
}

// Every profile this manager holds comes from its factory.
BulwarkProfile* MyProfileMgr::GetCurrentProfile()
{
    return static_cast<BulwarkProfile*>(ProfileMgr::GetCurrentProfile());
}

BulwarkProfile* MyProfileMgr::FindProfileById(int32_t id, bool load)
{
    return static_cast<BulwarkProfile*>(ProfileMgr::FindProfileById(id, load));
}

BulwarkProfile* MyProfileMgr::GetProfile(size_t index) const
{
    return index < mProfiles.size() ? static_cast<BulwarkProfile*>(mProfiles[index].Get()) : nullptr;
}

}
