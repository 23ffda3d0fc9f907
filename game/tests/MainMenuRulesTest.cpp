/*
 * Tests the main menu's pure rule functions: which modes profile and levels reached lock, which
 * notice a locked press gets, where the column and bottom row go, and which announcement comes
 * when. They also check the yes/no choices for duels, developer missions and network test ports.
 * ComputeMainMenuLocks gives the MainMenuLocks value that GetLockedNoticeText and
 * SelectMainMenuAnnouncement read.
 */
#include "shell/MainMenuRules.h"
#include "net/NetMgr.h"

#include <gtest/gtest.h>

using namespace Lark;

TEST(MainMenuRules, LocksByLevelsReached)
{
    struct Case
    {
        bool profile;
        int reached;
        bool all;
        bool relaxLocked;
        bool challengeLocked;
    };
    // Without a profile both stay locked. Relax opens from 2 levels reached, and challenge only
    // when the third argument is true, as at 137.
    const Case cases[] = {
        {true, 0, false, true, true},    {true, 1, false, true, true},   {true, 2, false, false, true},
        {true, 136, false, false, true}, {true, 137, true, false, false}, {false, 137, true, true, true},
    };
    for (const Case& c : cases)
    {
        const MainMenuLocks locks = ComputeMainMenuLocks(c.profile, c.reached, c.all);
        EXPECT_EQ(locks.mRelaxLocked, c.relaxLocked) << c.reached << " profile " << c.profile;
        EXPECT_EQ(locks.mChallengeLocked, c.challengeLocked) << c.reached << " profile " << c.profile;
    }
}

TEST(MainMenuRules, LockedPressesNameTheirNotice)
{
    // Presses 1 and 3 get notice 229 while relax is locked, and press 2 gets 230 while challenge
    // is locked; anything else gets 0.
    const MainMenuLocks fresh = ComputeMainMenuLocks(true, 0, false);
    EXPECT_EQ(GetLockedNoticeText(0, fresh), 0);
    EXPECT_EQ(GetLockedNoticeText(1, fresh), 229);
    EXPECT_EQ(GetLockedNoticeText(3, fresh), 229);
    EXPECT_EQ(GetLockedNoticeText(2, fresh), 230);
    const MainMenuLocks middle = ComputeMainMenuLocks(true, 2, false);
    EXPECT_EQ(GetLockedNoticeText(1, middle), 0);
    EXPECT_EQ(GetLockedNoticeText(3, middle), 0);
    EXPECT_EQ(GetLockedNoticeText(2, middle), 230);
    const MainMenuLocks done = ComputeMainMenuLocks(true, 137, true);
    EXPECT_EQ(GetLockedNoticeText(2, done), 0);
}

TEST(MainMenuRules, ColumnAndBottomRowLayout)
{
    // Ids 8, 0, 1, 3 and 2 go down the column at 80, then 140 in 90-pixel steps; id 5 gives -1.
    EXPECT_EQ(GetMainMenuColumnY(8), 80);
    EXPECT_EQ(GetMainMenuColumnY(0), 140);
    EXPECT_EQ(GetMainMenuColumnY(1), 230);
    EXPECT_EQ(GetMainMenuColumnY(3), 320);
    EXPECT_EQ(GetMainMenuColumnY(2), 410);
    EXPECT_EQ(GetMainMenuColumnY(5), -1);
    // 660 matches 810 less half of 301 rounded down.
    EXPECT_EQ(GetMainMenuColumnLeft(301), 810 - 150);
    EXPECT_EQ(kMainMenuBottomWidth, 251);
    const int order[4] = {6, 5, 4, 7};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kMainMenuBottomIds[i], order[i]);
    // The longest delay (12) plus the travel (20): presses wait 32 updates.
    int longest = 0;
    for (int id : {0, 1, 2, 3, 8})
        longest = std::max(longest, GetMainMenuSlideDelay(id));
    EXPECT_EQ(longest + kMainMenuSlideFrames, 32);
}

TEST(MainMenuRules, AnnouncementsComeOnceEachInOrder)
{
    const MainMenuLocks relaxOpen = ComputeMainMenuLocks(true, 2, false);
    const MainMenuLocks allOpen = ComputeMainMenuLocks(true, 137, true);
    // Never during updates 1 to 14 of the slide-in, but from 15 on.
    for (int t = 1; t <= 14; ++t)
        EXPECT_EQ(SelectMainMenuAnnouncement(t, relaxOpen, false, false), 0) << t;
    // Update 0 counts as after the slide-in. The booleans say whether the relax and challenge
    // announcements were already made.
    EXPECT_EQ(SelectMainMenuAnnouncement(15, relaxOpen, false, false), 9);
    EXPECT_EQ(SelectMainMenuAnnouncement(0, relaxOpen, false, false), 9);
    EXPECT_EQ(SelectMainMenuAnnouncement(0, relaxOpen, true, false), 0);
    // All levels: relax first, then challenge, then nothing.
    EXPECT_EQ(SelectMainMenuAnnouncement(0, allOpen, false, false), 9);
    EXPECT_EQ(SelectMainMenuAnnouncement(0, allOpen, true, false), 10);
    EXPECT_EQ(SelectMainMenuAnnouncement(0, allOpen, true, true), 0);
    EXPECT_EQ(SelectMainMenuAnnouncement(0, ComputeMainMenuLocks(true, 0, false), false, false), 0);
}

TEST(MainMenuRules, ControlOnDuelNeedsNetDuelOrDebug)
{
    // A net duel needs the first flag and at least one of the other two.
    EXPECT_FALSE(DuelControlStartsNetDuel(true, false, false));
    EXPECT_TRUE(DuelControlStartsNetDuel(true, true, false));
    EXPECT_TRUE(DuelControlStartsNetDuel(true, false, true));
    EXPECT_FALSE(DuelControlStartsNetDuel(false, true, true));
}

TEST(MainMenuRules, DeveloperMissionListTakesSurvivalMissions)
{
    const struct
    {
        const char* id;
        bool listed;
    } cases[] = {{"survival1", true}, {"Survival_boss", true}, {"SURVIVAL", true},
                 {"surviva", false}, {"m1", false}, {"a_survival", false}, {"", false}};
    // Ids starting with "survival" in any case are listed; a shorter prefix, or the word later in
    // the id, is not.
    for (const auto& c : cases)
        EXPECT_EQ(IsDeveloperListMission(c.id), c.listed) << c.id;
}

TEST(MainMenuRules, NetworkTestPlayersTypeTheDuelPortsInTurn)
{
    // Player 1 reaches the copy started second (bound one above the
    // default), player 2 the first, player 3 one below.
    const int expected[] = {35111, 35110, 35109};
    // The port is default + 2 - player, so these numbers take 35110 as the default.
    for (int player = 1; player <= 3; ++player)
        EXPECT_EQ(GetNetworkTestPort(NetMgr::GetDefaultPort(), player), expected[player - 1]) << player;
}
