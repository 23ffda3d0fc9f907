/*
 * Checks the map screen's rule functions by running tables of cases through them. Each function
 * works only on counters, progress and flags, so each case is one call and one expected answer.
 * The rules cover which cities are open, the stage picture's height, switching between reached
 * stages, the level-up timeline, hint choice, the panel's and stamp's scale during a level-up, and
 * how a press is answered while a hint is open. The switch test feeds the wrapped flag from the
 * target call into the direction call, so those two are checked together.
 */
#include "shell/MapRules.h"
#include "shell/MapCoords.h"

#include "common/ResourceIds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Lark;

TEST(MapRules, CityStatus)
{
    // A row gives the city index, the cities done, whether it is mastered, the medal (-1 for none)
    // and the status GetMapCityStatus must return; each row's comment names that status.
    struct Case
    {
        int city, done;
        bool mastered;
        int medal, status;
    };
    const Case cases[] = {
        {0, 0, false, -1, -1},  // a new player's first city is open
        {1, 0, false, -1, -2},  // the rest locked
        {0, 3, true, 0, -3},    // mastered
        {1, 3, false, 0, 0},    // gold
        {2, 3, false, 1, 1},    // silver
        {2, 3, false, -1, 2},   // no statistics
        {3, 3, false, -1, -1},  // the frontier
        {10, 11, false, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMapCityStatus(c.city, c.done, c.mastered, c.medal), c.status) << c.city << "/" << c.done;
    // Going by these rows: with none done one city is open, and a count done beyond the first
    // argument stops at it (5 with 7 done gives 5). A negative count done gives 0.
    EXPECT_EQ(GetMapOpenCityCount(11, 0), 1);
    EXPECT_EQ(GetMapOpenCityCount(11, 11), 11);
    EXPECT_EQ(GetMapOpenCityCount(5, 7), 5);
    EXPECT_EQ(GetMapOpenCityCount(11, -2), 0);
}

TEST(MapRules, StageTenPictureIsTaller)
{
    // Only stage 10 adds 5 to the given height (560 becomes 565) across stages 0 to 12.
    for (int stage = 0; stage < 13; ++stage)
        EXPECT_EQ(GetMapStagePictureHeight(stage, 560), stage == 10 ? 565 : 560) << stage;
}

TEST(MapRules, StageSwitchWrapsWithinTheReachedStages)
{
    struct Case
    {
        int stage;
        bool next;
        int rank, target;
        bool wrapped;
        int angle;
    };
    const Case cases[] = {
        {0, false, 3, 3, true, 180}, // from 0 back to the highest reached
        {3, true, 3, 0, true, 0},    // from the highest forward to 0
        {0, true, 3, 1, false, 0},   // stage 0's own angle
        {2, true, 3, 3, false, -110},
        {3, false, 3, 2, false, -110 + 180}, // the new stage's angle turned round
        {12, true, 13, 0, true, 0},  // rank 13 counts as 12
        {0, false, 13, 12, true, 180},
    };
    for (const Case& c : cases)
    {
        // GetMapSwitchTarget sets the wrapped flag and GetMapSwitchDirection reads it, so the
        // angle is checked with the flag the target call really produced.
        bool wrapped = false;
        const int target = GetMapSwitchTarget(c.stage, c.next, c.rank, wrapped);
        EXPECT_EQ(target, c.target) << c.stage << (c.next ? " next" : " previous");
        EXPECT_EQ(wrapped, c.wrapped) << c.stage;
        EXPECT_EQ(GetMapSwitchDirection(c.stage, target, c.next, wrapped), c.angle) << c.stage;
    }
    bool wrapped = false;
    EXPECT_EQ(GetMapSwitchTarget(0, true, 0, wrapped), 0); // nowhere to go at rank 0
}

// The whole level-up timeline run by a counter, as the map steps it.
TEST(MapRules, LevelUpTimeline)
{
    // Both runs must end at counter 200, but only the earlier level leaves its city.
    for (int target : {12, 137})
    {
        std::vector<std::pair<int, int>> sounds;
        int moveOn = -1, end = -1;
        for (int c = 1; c <= 200; ++c)
        {
            const MapLevelUpStep step = GetMapLevelUpStep(c, target);
            if (step.mSound >= 0)
                sounds.push_back({c, step.mSound});
            if (step.mJumpTo180)
                c = 180 - 1; // the map sets 180; the loop's ++ goes on from there
            if (step.mMoveOn)
                moveOn = c;
            if (step.mEnd)
                end = c;
        }
        std::vector<std::pair<int, int>> expected = {{30, SOUND_STAMP_ID}, {65, SOUND_TALLY_ID}, {75, SOUND_TALLY_ID},
                                                     {85, SOUND_TALLY_ID}, {95, SOUND_TALLY_ID}};
        // Only a level-up below 137 hears the whooshes at 140 and 180 and moves on at 180. At 137
        // no step sets mMoveOn, so moveOn keeps -1.
        if (target < 137)
        {
            expected.push_back({140, SOUND_WHOOSH1_ID});
            expected.push_back({180, SOUND_WHOOSH2_ID});
        }
        EXPECT_EQ(sounds, expected) << target;
        EXPECT_EQ(moveOn, target < 137 ? 180 : -1);
        EXPECT_EQ(end, 200);
    }
}

TEST(MapRules, HintSelection)
{
    struct Case
    {
        int reached;
        std::set<int> flags;
        bool boss, powerups;
        int hint;
    };
    const Case cases[] = {
        {1, {}, false, false, 725},
        {1, {4}, false, false, 0},
        {2, {}, false, false, 727},
        {2, {40}, false, false, 0},
        {11, {}, false, false, 729},
        {11, {8}, true, false, 728},
        {5, {}, true, false, 728},
        {5, {11}, true, true, kMapHintPowerups},
        {15, {}, false, false, 1056},
        {15, {38}, false, false, 0},
        {14, {}, false, false, 0},
        {20, {}, false, true, kMapHintPowerups},
    };
    for (const Case& c : cases)
    {
        // Flag queries answer from the row's set. At reached 1 the hint is 725, and with flag 4
        // set it is 0. At reached 14 no hint applies even with no flags.
        auto flag = [&](int id) { return c.flags.count(id) != 0; };
        EXPECT_EQ(SelectMapHint(c.reached, c.boss, flag, c.powerups), c.hint) << c.reached;
    }
}

TEST(MapRules, PanelShrinksIntoTheOldCityAndGrowsOutAfterALevelUp)
{
    struct Case
    {
        int counter;
        bool move;
        int target;
        float scale;
    };
    const Case cases[] = {
        {0, true, 12, 1.0f},     // no level-up
        {100, true, 12, 1.0f},   // before the move
        {140, true, 12, 1.0f},   // the move starts
        {150, true, 12, 0.5f},   // shrinking
        {160, true, 12, 0.0f},   // gone (nothing drawn)
        {175, true, 12, 0.0f},   // the switch at 180 happens unseen
        {190, true, 12, 0.5f},   // growing out of the new city
        {200, true, 12, 1.0f},
        {150, false, 12, 1.0f},  // a stage switch instead of a move
        {150, true, 137, 1.0f},  // the last level stays
    };
    // Shrinking runs from counter 140 to 160 and growing from 180 to 200, so the rows at 150 and
    // 190 give half size. Without a move, or at target 137, the scale stays 1.
    for (const Case& c : cases)
        EXPECT_NEAR(GetMapPanelScale(c.counter, c.move, c.target), c.scale, 1e-4f) << c.counter << " " << c.target;
}

TEST(MapRules, StampLandsFromThreeTimesItsSizeAndStaysForTheLastLevel)
{
    struct Case
    {
        int counter, target;
        bool shown;
        float scale;
        int alpha;
    };
    // The stamp appears at 30 at three times its size, is at 2 by 40 and at 1 by 50. For target 12
    // it is gone at 180; for 137 its alpha falls from 255 at 179 to 0 at 200.
    const Case cases[] = {
        {29, 12, false, 1.0f, 255},  {30, 12, true, 3.0f, 255},  {40, 12, true, 2.0f, 255},
        {50, 12, true, 1.0f, 255},   {179, 12, true, 1.0f, 255}, {180, 12, false, 1.0f, 255},
        {179, 137, true, 1.0f, 255}, {190, 137, true, 1.0f, 127}, {200, 137, true, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        float scale = 0.0f;
        int alpha = -1;
        EXPECT_EQ(GetMapStamp(c.counter, c.target, scale, alpha), c.shown) << c.counter;
        if (!c.shown)
            continue;
        EXPECT_NEAR(scale, c.scale, 1e-4f) << c.counter;
        // A tolerance of 1 lets the halfway alpha at 190 round either way around 127.
        EXPECT_NEAR(alpha, c.alpha, 1) << c.counter;
    }
}

TEST(MapRules, PressOutsideAHintAndTheMouseLocksWhileItIsOpen)
{
    struct Case
    {
        bool powerups, play, menu, listHint, city;
        MapHintPress answer;
    };
    // The five flags are, in order, powerups, play, menu, listHint and city. A power-up press
    // passes through unless listHint is also set, while play closes the hint either way.
    const Case cases[] = {
        {false, false, false, false, false, MapHintPress::kKeep},
        {true, false, false, false, false, MapHintPress::kPassToPowerups},
        {true, false, false, true, false, MapHintPress::kKeep},
        {false, true, false, false, false, MapHintPress::kCloseForPlay},
        {false, true, false, true, false, MapHintPress::kCloseForPlay},
        {false, false, true, false, false, MapHintPress::kCloseForMenu},
        {false, false, false, false, true, MapHintPress::kCloseForCity},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMapHintPress(c.powerups, c.play, c.menu, c.listHint, c.city), c.answer)
            << c.powerups << c.play << c.menu << c.listHint << c.city;

    bool list = false, row = false;
    // With both inputs false, both locks are on. With the first true, only row is on. With both
    // true, only list is on.
    GetMapHintMouseLocks(false, false, list, row);
    EXPECT_TRUE(list && row);
    GetMapHintMouseLocks(true, false, list, row);
    EXPECT_TRUE(!list && row);
    GetMapHintMouseLocks(true, true, list, row);
    EXPECT_TRUE(list && !row);
}
