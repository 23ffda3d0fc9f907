#pragma once

#include "core/RefCount.h"
#include "text/LarkString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

class Buffer;
class DataSync;
class Profile;
class ProfileMgr;

// A short sorted score list with its own file (the shared challenge list,
// "ChallengeScores.dat" in the profile folder) or inside a profile's file.
// Best first: higher score, then lower second count, then higher level;
// equal entries keep their order, so a new entry goes after older equal
// ones. Main thread only.
//
// Encoding: uint32 count N, the tag "TCEV" when N is above 50, N entries.
// An entry: five bits (marker, has level, has second count, has player id,
// has player name) padded to a byte, int32 score, then the fields whose bit
// is set: level (one unsigned byte), second count (one unsigned byte),
// int32 player id, LarkString name. Levels and second counts beyond a byte
// are stored as 255 (below 0 as 0). The file is exactly this, no version.
//
// A damaged (or empty) file is kept aside as "<file>.bad" and reported, the
// list starting empty; a file that is there but cannot be read is reported
// and never written over (the list is then read-only for the run); a failed
// write keeps the list dirty and is reported.
class HighScoreList : public RefCount
{
public:
    struct Entry
    {
        bool mNew = false;         // made by the last insert or merge
        bool mProvisional = false; // replaced by the run's next score
        int32_t mLevel = 0;        // the challenge level reached
        int32_t mSecondCount = 0;  // secondary key, lower first
        bool mMarker = false;
        int32_t mScore = 0;
        int32_t mPlayerId = -1;    // -1: none
        LarkString mPlayerName;    // empty: none

        void Sync(DataSync& sync);
    };

    static constexpr int32_t kDefaultCapacity = 5;

    bool mDirty = false;        // differs from its file
    std::string mFileName;      // below the user data folder; "" inside a profile
    std::vector<Entry> mEntries; // best first
    int32_t mCapacity = kDefaultCapacity;
    bool mRecordPlayers = false; // entries take the id and name of their profile
    bool mReadOnly = false;      // set by Load: the file there could not be read

    HighScoreList();
    ~HighScoreList() override;

    // True when the new entry made the list (it is then flagged new and the
    // list dirty). With record-players, profile gives the id and name.
    bool Insert(Profile* profile, int32_t score, int32_t level);
    // Adds other's entries as the profile's (skipping those already here
    // for its id, score and level); true when any stayed.
    bool Merge(const HighScoreList* other, Profile* profile);
    // False for a missing, unreadable or damaged file (the list is then empty).
    bool Load();
    // False when the write failed (the list stays dirty), there is no file,
    // or the list is read-only.
    bool Save();
    bool SaveIfDirty();
    void Sync(DataSync& sync);
    // The list encoding read from a file's bytes, reporting nothing; false,
    // with the list empty and why (when given) saying what was wrong, when
    // they do not read.
    bool ReadFrom(const Buffer& bytes, std::string* why = nullptr);

    bool HasNew() const;
    void ClearNewFlags();
    void MarkNewProvisional();
    void ClearProvisional();
    // Keeps the order of the rest; no sort.
    void RemoveProvisional();
    bool Contains(int32_t playerId, int32_t score, int32_t level) const;
    void Clear();
    // Entries of the manager's players take their current names (not a
    // name made up for a player found from its file).
    void UpdateNames(ProfileMgr* manager);
    void RenamePlayers(const std::map<int32_t, LarkString>& names);

    // The order: true when a goes before b.
    static bool Better(const Entry& a, const Entry& b);

private:
    void SortAndTrim();
};

}
