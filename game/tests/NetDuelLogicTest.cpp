// The networked duel mode: two modes over an in-process pipe play whole
// turns and must end every turn with the same level; one watcher fed by
// hand shows when events, shot ends and pauses take effect.
#include "NetDuelBench.h"

#include "common/LocStrings.h"
#include "objects/Paddle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lark;
using namespace NetDuelTest;

namespace
{

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}

TEST(NetDuelLogic, TwoMachinesEndEveryTurnWithEqualLevels)
{
    // Immediate delivery, and a pipe slower than the shooter's stream.
    for (int delay : {0, 7})
    {
        SCOPED_TRACE("delay " + std::to_string(delay));
        DuelPair pair(delay);
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetLevel()),
                  NetDuelLogic::HashLevelState(pair.mDuelB->GetLevel()))
            << "the first level";
        const float angles[] = {0.3f, 2.0f, -1.1f, 2.9f, 1.2f, -2.4f};
        int turns = 0;
        for (float angle : angles)
        {
            if (pair.mDuelA->IsDuelOver())
                break;
            const int shooter = pair.mDuelA->GetCurrentPlayer();
            ASSERT_EQ(shooter, pair.mDuelB->GetCurrentPlayer()) << "turn " << turns;
            pair.mA.mPipe->mSentTypes.clear();
            pair.mB.mPipe->mSentTypes.clear();
            PipeConnection& sender = *(pair.mDuelA->IsLocalTurn() ? pair.mA.mPipe : pair.mB.mPipe);
            ASSERT_TRUE(pair.PlayTurn(angle)) << "turn " << turns << " did not end";
            ++turns;
            EXPECT_EQ(pair.mFirstMismatch, -1) << "the watcher's level parted from the shooter's in turn " << turns;
            // The level the turn was played on (each player has a copy).
            EXPECT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetPlayerLevel(shooter)),
                      NetDuelLogic::HashLevelState(pair.mDuelB->GetPlayerLevel(shooter)))
                << "levels differ after turn " << turns;
            EXPECT_EQ(pair.mDuelA->GetCurrentPlayer(), pair.mDuelB->GetCurrentPlayer());
            EXPECT_EQ(pair.mDuelA->GetStoredScore(shooter), pair.mDuelB->GetStoredScore(shooter));
            // The shooter's stream: game state, inputs, updates, the shot's
            // end, then the closing update and the turn end.
            const std::vector<int>& types = sender.mSentTypes;
            ASSERT_FALSE(types.empty());
            EXPECT_TRUE(Contains(types, kDuelMsgGameState));
            EXPECT_TRUE(Contains(types, kDuelMsgReplayEvent));
            const auto params = std::find(types.begin(), types.end(), kDuelMsgTurnParams);
            ASSERT_NE(params, types.end());
            const auto end = std::find(params, types.end(), kDuelMsgTurnEnd);
            ASSERT_NE(end, types.end());
            EXPECT_EQ(*(end - 1), kDuelMsgUpdate) << "the closing update comes before the turn end";
        }
        EXPECT_GE(turns, 3);
        // The shots were played: balls flew and hit something.
        const int scored = pair.mDuelA->GetPlayerLevel(0)->GetScore() + pair.mDuelA->GetPlayerLevel(1)->GetScore();
        EXPECT_GT(scored, 0);
    }
}

TEST(NetDuelLogic, NewLevelNamesOnlyLevelFilesOfThisGame)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"levels/duel.bin", true},     {"levels/other level.bin", true}, {"", false},
        {"levels/../x.bin", false},    {"levels/sub/x.bin", false},      {"levels/..", false},
        {"/etc/passwd", false},        {"levels\\x.bin", false},         {"levels/a\\b.bin", false},
        {"saves/x.bin", false},        {"levels/", false},               {"../levels/x.bin", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetDuelLogic::IsAcceptableLevelPath(c.path, nullptr), c.accepted) << c.path;
}

TEST(NetDuelLogic, RefusedLevelOrFloodOfEventsEndsTheSession)
{
    {
        DuelPair pair;
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        RefPtr<LevelInstance> level(new LevelInstance(pair.mDuelB.Get()));
        level->SetFilePath("../../home/x.bin");
        pair.mDuelB->SetRemoteLevel(level.Get(), false);
        EXPECT_FALSE(pair.mB.IsConnected());
        EXPECT_EQ(pair.mDuelB->GetLevel()->GetFilePath(), pair.mLevel) << "the old level stays";
    }
    {
        DuelPair pair;
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ReplayEvent event = ReplayEvent::InitTargetAngle(1.0f);
        for (size_t i = 0; i < NetDuelLogic::kMaxRemoteEvents; ++i)
            pair.mDuelB->AddRemoteEvent(event);
        EXPECT_TRUE(pair.mB.IsConnected()) << "100000 events are kept";
        pair.mDuelB->AddRemoteEvent(event);
        EXPECT_FALSE(pair.mB.IsConnected());
    }
}
