/*
 * Keeps the profile folder and the longest allowed name in file-level variables behind static
 * accessors, finds a loaded profile by id, and keeps a high-score list ordered from highest score
 * down and capped at mLimit entries.
 */
#include "standins/ProgressStandIns.h"

#include <algorithm>

namespace Lark
{

namespace
{
std::string gProfileFolder;
int gMaxNameLength = 12;
}

void Profile::SetProfileFolder(const std::string& folder)
{
    gProfileFolder = folder;
}

const std::string& Profile::GetProfileFolder()
{
    return gProfileFolder;
}

void Profile::SetMaxNameLength(int length)
{
    gMaxNameLength = length;
}

int Profile::GetMaxNameLength()
{
    return gMaxNameLength;
}

BulwarkProfile* MyProfileMgr::FindProfileById(int id, bool load)
{
    (void)load;
    for (const RefPtr<BulwarkProfile>& profile : mProfiles)
        if (profile->mId == id)
            return profile.Get();
    return nullptr;
}

bool HighScoreList::Insert(const Profile& profile, int score, int level)
{
    // A new entry goes before the first strictly lower score, so ties keep the older entry first:
    // 90, 70 plus a new 70 gives 90, 70, 70.
    auto at = std::find_if(mEntries.begin(), mEntries.end(), [score](const Entry& e) { return e.mScore < score; });
    // A score no higher than every entry is refused only when the list is full; otherwise the
    // insert and the trim below drop the last entry.
    if (at == mEntries.end() && int(mEntries.size()) >= mLimit)
        return false;
    Entry entry;
    entry.mName = profile.mName;
    entry.mProfileId = profile.mId;
    entry.mScore = score;
    entry.mLevel = level;
    mEntries.insert(at, entry);
    if (int(mEntries.size()) > mLimit)
        mEntries.resize(size_t(mLimit));
    mDirty = true;
    return true;
}

void HighScoreList::RemoveMarked()
{
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.mMarked; }),
                   mEntries.end());
}

}
