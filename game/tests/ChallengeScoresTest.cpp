/*
 * Tests the challenge high-score list as it is loaded, recorded into and saved under each test's
 * own temporary data folder. ChallengeFiles points the profile folder at that folder for its
 * lifetime, and ScoresAndLevels flattens a list into score and level pairs that are compared with
 * kDefaults. The tests check three things. The defaults are not written until a real score enters.
 * An unreadable file is moved aside with a ".bad" suffix and reported. Starting a run merges the
 * player's own best score into the list.
 */
#include "progress/ChallengeScores.h"

#include "progress/BulwarkProfile.h"

#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TraceApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

// An application whose user data folder is the test's own, profile folder
// "users/".
class ChallengeFiles
{
public:
    // mRoot is declared before mScope, so it is built first and its path exists when the scope is
    // made from it; the destructor resets the profile folder so later tests do not inherit
    // "users/".
    ChallengeFiles() : mScope(mRoot.Path("data")) { SetProfileFolder("users/"); }
    ~ChallengeFiles() { SetProfileFolder(""); }
    // The data folder, then the profile folder, then the file name: the place Load reads and a
    // save writes.
    std::string File() const { return mRoot.Path("data/users/ChallengeScores.dat"); }

    TestFolder mRoot;
    DataFolderScope mScope;
    TraceApp mApp;
};

std::vector<std::pair<int, int>> ScoresAndLevels(const HighScoreList& list)
{
    std::vector<std::pair<int, int>> out;
    for (const HighScoreList::Entry& e : list.mEntries)
        out.push_back({e.mScore, e.mLevel});
    return out;
}

// The five default entries, highest score first.
const std::vector<std::pair<int, int>> kDefaults = {{450000, 5}, {400000, 5}, {300000, 4}, {200000, 3}, {100000, 2}};

}

TEST(ChallengeScores, DefaultsStayUnwrittenUntilARealScore)
{
    ChallengeFiles files;
    RefPtr<HighScoreList> list = ChallengeScores::Load();
    EXPECT_EQ(ScoresAndLevels(*list), kDefaults);
    // A list of defaults is not dirty, so SaveIfDirty below writes nothing and the file stays
    // absent.
    EXPECT_FALSE(list->mDirty);
    EXPECT_FALSE(list->HasNew());
    list->SaveIfDirty();
    EXPECT_FALSE(std::filesystem::exists(files.File()));

    RefPtr<BulwarkProfile> ann = new BulwarkProfile();
    ann->mId = 3;
    ann->mName = "Ann";
    // Below the list: nothing changes, nothing is written.
    EXPECT_TRUE(ChallengeScores::Record(*list, ann.Get(), 50000, 1, true));
    EXPECT_FALSE(std::filesystem::exists(files.File()));
    // A provisional place, then the run's final score replacing it.
    EXPECT_TRUE(ChallengeScores::Record(*list, ann.Get(), 250000, 4, true));
    EXPECT_TRUE(std::filesystem::exists(files.File()));
    // With final set to false the provisional 250000 place is replaced. The saved list becomes
    // 450000, 420000, 400000, 300000, 200000, so 100000 falls off the fifth place.
    EXPECT_TRUE(ChallengeScores::Record(*list, ann.Get(), 420000, 6, false));
    EXPECT_EQ(ann->GetBestChallengeScore(), 420000);

    // Reloading from disk shows that the recorded name and id were saved too.
    RefPtr<HighScoreList> back = ChallengeScores::Load();
    EXPECT_EQ(ScoresAndLevels(*back),
              (std::vector<std::pair<int, int>>{{450000, 5}, {420000, 6}, {400000, 5}, {300000, 4}, {200000, 3}}));
    EXPECT_EQ(back->mEntries[1].mPlayerName.ToUTF8(), "Ann");
    EXPECT_EQ(back->mEntries[1].mPlayerId, 3);
}

TEST(ChallengeScores, ADamagedFileIsKeptAsideAndReported)
{
    ChallengeFiles files;
    const std::string damaged = "\xFF\xFF\xFF\x7F garbage";
    files.mRoot.Write("data/users/ChallengeScores.dat", damaged);
    // Cleared so that the report checked below can only come from this Load.
    ClearLastPlayerFileReport();
    RefPtr<HighScoreList> list = ChallengeScores::Load();
    EXPECT_EQ(ScoresAndLevels(*list), kDefaults);
    EXPECT_NE(GetLastPlayerFileReport().find("ChallengeScores.dat"), std::string::npos) << GetLastPlayerFileReport();
    ASSERT_TRUE(std::filesystem::exists(files.File() + ".bad"));
    // The set-aside file keeps every byte of what was there.
    EXPECT_EQ(std::filesystem::file_size(files.File() + ".bad"), damaged.size());
    // The defaults that replace a damaged file are not dirty, and the damaged file was moved, so
    // nothing is at the original path.
    list->SaveIfDirty();
    EXPECT_FALSE(std::filesystem::exists(files.File()));
}

TEST(ChallengeScores, AFreshRunMergesThePlayersOwnList)
{
    ChallengeFiles files;
    RefPtr<HighScoreList> list = ChallengeScores::Load();
    RefPtr<BulwarkProfile> ann = new BulwarkProfile();
    ann->mId = 3;
    ann->mName = "Ann";
    // Ann's own list holds 500000, above the top default of 450000.
    ann->AddChallengeScore(500000, 8, false);
    ChallengeScores::StartRun(*list, nullptr, ann.Get());
    EXPECT_EQ(list->mEntries[0].mScore, 500000);
    EXPECT_EQ(list->mEntries[0].mPlayerId, 3);
    // The merged entry is not marked new, and the list stays at five entries.
    EXPECT_FALSE(list->HasNew());
    EXPECT_EQ(list->mEntries.size(), 5u);
}
