#pragma once

#include "profiles/Profile.h"

#include <cstdint>

namespace Lark
{

// One remembered duel opponent: the name is the address text (host or
// dotted quad, ":port" only when the port is not the duel's default), the
// label is the opponent's player name unless the player typed one. Network
// profiles have no files: their data travels in "netusers.dat".
class NetProfile : public Profile
{
public:
    static constexpr int kDefaultPort = 35110;
    // A label taken from an opponent's name is cut to this many characters.
    static constexpr int kMaxLabelLength = 30;

    bool mTemporary = false;  // typed, not yet played; dropped at load and by the next typed address
    uint32_t mNumber = 0;     // the manager's counter at the last use; larger is more recent
    LarkString mLabel;
    bool mLabelTyped = false; // the player gave the label; opponents' names leave it alone

    NetProfile();
    ~NetProfile() override;

    void DeleteFile() override;
    int32_t GetDataVersion() override;
    std::string GetFilePrefix() override;
    void Load() override;
    bool Save() override;
    // id, name, then bit 0 label-typed, bit 1 temporary, the label and the
    // number (uint32, little-endian).
    void SyncIdAndName(DataSync& sync) override;

    // Takes the opponent's player name as the label unless the player typed
    // one; the name comes from the peer, so it is cut to kMaxLabelLength
    // characters and control characters are left out.
    void SetOpponentLabel(const LarkString& opponentName);
    static LarkString CleanOpponentName(const LarkString& name);
    // Removes ":35110" from the end of an 8-bit name longer than that.
    static void StripDefaultPort(LarkString& name);
};

}
