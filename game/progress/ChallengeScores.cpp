/*
 * Builds and keeps the challenge list that all players share: Load makes it from the file plus the
 * cast's placeholder entries, StartRun folds the current player's own list into it, and Record
 * passes each new score to the player and to the shared list. The list Load returns is the one the
 * caller then hands by reference to the other two.
 */
#include "progress/ChallengeScores.h"

#include "progress/BulwarkProfile.h"

#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "profiles/ProfileMgr.h"

#include <cstddef>

namespace Lark
{

namespace ChallengeScores
{

namespace
{

struct DefaultEntry
{
    const char* mName;
    int mScore;
    int mLevel;
};

// The game's cast holds the places until players beat them.
const DefaultEntry kDefaults[] = {
    {"Pip", 450000, 5}, {"Old Bolt", 400000, 5}, {"Twinkle", 300000, 4}, {"Big Brass", 200000, 3}, {"Dim", 100000, 2}};

}

RefPtr<HighScoreList> Load()
{
    RefPtr<HighScoreList> list = new HighScoreList();
    list->mFileName = GetProfileFolder() + kFileName;
    list->mRecordPlayers = true;
    list->mCapacity = kCapacity;
    list->Load();
    for (const DefaultEntry& entry : kDefaults)
    {
        // Checked before each insert, so a file with three entries takes defaults only until the
        // fifth entry is in, and a full file takes none.
        if (list->mEntries.size() >= static_cast<size_t>(kCapacity))
            break;
        RefPtr<Profile> placeholder = new Profile();
        // Id -1 marks a cast entry; AddKnownNames in the manager skips negative ids, so these
        // names never join the known players.
        placeholder->mId = -1;
        placeholder->mName = entry.mName;
        list->Insert(placeholder.Get(), entry.mScore, entry.mLevel);
    }
    // With no new flags and no dirty mark, the placeholders count as no change, and nothing is
    // saved until Record finds one.
    list->ClearNewFlags();
    list->mDirty = false;
    return list;
}

void StartRun(HighScoreList& shared, ProfileMgr* manager, BulwarkProfile* player)
{
    if (manager != nullptr)
        shared.UpdateNames(manager);
    HighScoreList* own = player != nullptr ? player->GetOwnScoreList() : nullptr;
    if (own != nullptr)
    {
        shared.Merge(own, player);
        own->ClearNewFlags();
        own->ClearProvisional();
    }
    shared.ClearNewFlags();
    shared.ClearProvisional();
}

bool Record(HighScoreList& shared, BulwarkProfile* player, int score, int level, bool provisional)
{
    // Without a player nothing is recorded, and that counts as success.
    if (player == nullptr)
        return true;
    player->AddChallengeScore(score, level, provisional);
    // Comparing the size before and after RemoveProvisional shows whether an earlier provisional
    // entry was dropped; that alone is a change worth saving, even when the new score does not
    // place.
    const size_t before = shared.mEntries.size();
    shared.RemoveProvisional();
    const bool removed = shared.mEntries.size() != before;
    const bool stayed = shared.Insert(player, score, level);
    if (stayed && provisional)
        shared.MarkNewProvisional();
    if (!stayed && !removed)
        return true;
    shared.mDirty = true;
    return shared.Save();
}

}

}
