/*
 * Gives a network profile its own behaviour on the profile base: Load and DeleteFile do nothing,
 * and Save only clears the dirty flag and reports success. The profile's fields travel in the list
 * record that SyncIdAndName writes. The label helpers filter names sent by the peer and drop the
 * default port from addresses.
 */
#include "net/NetProfile.h"

#include "streams/DataSync.h"

#include <string>

namespace Lark
{

NetProfile::NetProfile() = default;

NetProfile::~NetProfile() = default;

void NetProfile::DeleteFile() {}

int32_t NetProfile::GetDataVersion()
{
    return 1;
}

std::string NetProfile::GetFilePrefix()
{
    return "netuser";
}

void NetProfile::Load() {}

bool NetProfile::Save()
{
    mDirty = false;
    return true;
}

void NetProfile::SyncIdAndName(DataSync& sync)
{
    Profile::SyncIdAndName(sync);
    sync.SyncBool(mLabelTyped);
    sync.SyncBool(mTemporary);
    // The two flags are single bits, so the stream is aligned before the label string.
    sync.AlignToByte();
    sync.SyncLarkString(mLabel);
    sync.SyncLong(mNumber);
}

LarkString NetProfile::CleanOpponentName(const LarkString& name)
{
    LarkString label;
    for (int i = 0; i < name.Length() && label.Length() < kMaxLabelLength; ++i)
    {
        uint32_t c = name.CharAt(i);
        // Drops C0 controls, DEL and the C1 range; for example "A\tB" becomes "AB". The length cap
        // counts only the characters kept.
        if (c < 32 || (c >= 127 && c < 160))
            continue;
        label.AppendChar(c);
    }
    return label;
}

void NetProfile::SetOpponentLabel(const LarkString& opponentName)
{
    if (!mLabelTyped)
        mLabel = CleanOpponentName(opponentName);
}

void NetProfile::StripDefaultPort(LarkString& name)
{
    static const std::string suffix = ":" + std::to_string(kDefaultPort);
    if (name.IsWide() || name.Length() <= int(suffix.size()))
        return;
    std::string text = name.ToStdString();
    if (text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        name = LarkString(text.substr(0, text.size() - suffix.size()));
}

}
