#include "objects/GameObj.h"
#include "ObjectTestHelpers.h"
#include "Peg.h"
#include "graphics/Graphics.h"
#include "common/SoundMgr.h"
#include "objects/ObjLayerGroup.h"
#include "play/Board.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// A shape carrying game data, as every game object does.
class DataPeg : public Peg
{
public:
    DataPeg() : mData(new GameObj(this)) { SetData(mData); }
    GameObj* mData;
};

}

// Alpha after each update of a fade of 10: a fade-out ends by hiding the
// object, a fade-in counts up and stops.
TEST(GameObj, FadesStepOncePerUpdate)
{
    DataPeg out;
    out.mData->StartFadeOut(10);
    std::vector<int> alphas;
    for (int i = 0; i < 10; ++i)
    {
        out.mData->Update();
        alphas.push_back(out.mData->GetFadeAlpha());
        EXPECT_EQ(out.IsVisible(), i < 9) << i;
    }
    EXPECT_EQ(alphas, (std::vector<int>{229, 204, 178, 153, 127, 102, 76, 51, 25, 255}));

    DataPeg in;
    in.mData->StartFadeIn(10);
    std::vector<int> counters{in.mData->GetFadeCounter()};
    for (int i = 0; i < 10; ++i)
    {
        in.mData->Update();
        counters.push_back(in.mData->GetFadeCounter());
    }
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
    EXPECT_EQ(in.mData->GetFadeAlpha(), 255);
    EXPECT_TRUE(in.IsVisible());
}

TEST(GameObj, FadeOutNeedsAVisibleObjectOrARunningFadeIn)
{
    DataPeg hidden;
    hidden.SetVisible(false);
    hidden.mData->StartFadeOut(10);
    EXPECT_FALSE(hidden.mData->IsFading());

    hidden.mData->StartFadeIn(10);
    hidden.mData->Update();
    hidden.mData->StartFadeOut(4);
    EXPECT_TRUE(hidden.mData->IsFading());
    EXPECT_FALSE(hidden.mData->IsFadingIn());
    hidden.mData->FinishFade();
    EXPECT_FALSE(hidden.IsVisible());
}

TEST(GameObj, FadeColourOnlyBelowFullAlpha)
{
    DataPeg peg;
    Graphics g;
    peg.mData->StartFadeIn(1);
    peg.mData->ApplyFadeColor(&g);
    EXPECT_FALSE(g.GetColorizeImages());
    peg.mData->StartFadeIn(2);
    peg.mData->ApplyFadeColor(&g);
    EXPECT_TRUE(g.GetColorizeImages());
    EXPECT_EQ(g.GetColor().mAlpha, 127);
}

// Streams of version 100 and later: one flag byte, the fade when one runs.
TEST(GameObj, CurrentStreamHoldsFlagsThenFade)
{
    DataPeg peg;
    EXPECT_EQ(WriteAt(113, [&](DataSync& s) { peg.mData->Sync(s); }), (Bytes{0x00}));
    peg.mData->StartFadeIn(12);
    peg.mData->Update();
    Bytes bytes = WriteAt(113, [&](DataSync& s) { peg.mData->Sync(s); });
    EXPECT_EQ(bytes, (Bytes{0x05, 2, 0, 12, 0}));

    DataPeg copy;
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { copy.mData->Sync(s); }));
    EXPECT_TRUE(copy.mData->IsFadingIn());
    EXPECT_EQ(copy.mData->GetFadeCounter(), 2);
    EXPECT_EQ(copy.mData->GetFadeLength(), 12);
}

TEST(GameObj, StreamCarriesTheLayerGroup)
{
    DataPeg peg;
    ObjLayerGroup* group = peg.mData->GetOrCreateObjLayerGroup();
    group->SetPositionCount(2);
    group->SetEntryPosition(5.0f, 6.0f);
    Bytes bytes = WriteAt(113, [&](DataSync& s) { peg.mData->Sync(s); });
    DataPeg copy;
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { copy.mData->Sync(s); }));
    ASSERT_NE(copy.mData->GetLayerGroup(), nullptr);
    EXPECT_EQ(copy.mData->GetLayerGroup()->GetObject(), &copy);
    EXPECT_EQ(copy.mData->GetLayerGroup()->GetPositionCount(), 2);
    EXPECT_EQ(copy.mData->GetLayerGroup()->GetPositions()[0].mX, 5.0f);
}

// Version 99 and older: the layer-group bit comes first, and a pair of old
// values may follow, read and dropped.
TEST(GameObj, LegacyStreamDropsItsPair)
{
    Bytes bytes{0x0A, 3, 0, 10, 0};
    PutLong(bytes, 77);
    PutLong(bytes, -5);
    DataPeg peg;
    peg.mData->GetOrCreateObjLayerGroup();
    EXPECT_TRUE(ReadAt(99, bytes, [&](DataSync& s) { peg.mData->Sync(s); }));
    EXPECT_EQ(peg.mData->GetLayerGroup(), nullptr);
    EXPECT_FALSE(peg.mData->IsFadingIn());
    EXPECT_EQ(peg.mData->GetFadeCounter(), 3);
    EXPECT_EQ(peg.mData->GetFadeLength(), 10);
}

// A fade of length 0 in a stream would divide by zero in every alpha query.
TEST(GameObj, StreamedFadeOfNoLengthIsNoFade)
{
    DataPeg peg;
    EXPECT_TRUE(ReadAt(113, Bytes{0x01, 5, 0, 0, 0}, [&](DataSync& s) { peg.mData->Sync(s); }));
    EXPECT_FALSE(peg.mData->IsFading());
    EXPECT_EQ(peg.mData->GetFadeAlpha(), 255);
}

// Cutting the layer count to 0 through the editor drops the group.
TEST(GameObj, LayerCountZeroDropsTheGroup)
{
    DataPeg peg;
    peg.mData->GetOrCreateObjLayerGroup()->SetPositionCount(3);
    LarkString text("0");
    EXPECT_TRUE(peg.mData->SyncProperty(LarkString("LayerObj_Num"), text, false));
    EXPECT_EQ(peg.mData->GetLayerGroup(), nullptr);
    EXPECT_FALSE(peg.mData->SyncProperty(LarkString("LayerObj_Num"), text, true));
}

// The door to the game: the level's state and the game mode's answers.
TEST(GameObj, ReachesTheGameThroughItsLevel)
{
    RefPtr<TestGameLogic> logic(new TestGameLogic());
    RefPtr<LevelInstance> level(new LevelInstance(logic.Get()));
    RefPtr<DataPeg> peg(new DataPeg());
    EXPECT_EQ(peg->mData->GetUpdateCount(), 0);
    EXPECT_EQ(peg->mData->GetControlScheme(), GameLogic::kDefaultControlScheme);
    level->AddObject(peg.Get());
    EXPECT_EQ(peg->mData->GetLevel(), level.Get());
    level->SetActivePowerups(kPowerupMultiBall | kPowerupBoost);
    logic->mScheme = 9;
    logic->mMouseSpeed = 4;
    logic->mLevelFlag = true;
    level->Update();
    EXPECT_EQ(peg->mData->GetUpdateCount(), 1);
    EXPECT_TRUE(peg->mData->HasMultiBall());
    EXPECT_TRUE(peg->mData->HasBoost());
    EXPECT_EQ(peg->mData->GetControlScheme(), 9);
    EXPECT_EQ(peg->mData->GetProfileSetting(), 4);
    EXPECT_TRUE(peg->mData->GetLevelFlag());
    peg->mData->NoteHitEvent(true);
    peg->mData->CountPowerupUse(kPowerupLaserBall);
    EXPECT_EQ(logic->mHits, std::vector<bool>{true});
    EXPECT_EQ(logic->mPowerupUses, std::vector<int>{kPowerupLaserBall});
    EXPECT_TRUE(peg->mData->IsPlayActive());
    logic->mTransition = true;
    EXPECT_FALSE(peg->mData->IsPlayActive());
    level->Clear();
}

// Sounds go to the board's player, except while paths are predicted or
// sounds are suppressed.
TEST(GameObj, SoundsGoToTheBoardsPlayer)
{
    Board board(nullptr);
    RefPtr<TestGameLogic> logic(new TestGameLogic(&board));
    RefPtr<LevelInstance> level(new LevelInstance(logic.Get()));
    RefPtr<DataPeg> peg(new DataPeg());
    peg->mData->PlaySoundDelayed(3, 5);
    level->AddObject(peg.Get());
    peg->mData->PlaySoundDelayed(3, 5);
    EXPECT_EQ(board.GetSoundMgr()->GetQueueSize(), 1);
    gSimulatingPath = true;
    peg->mData->PlaySoundDelayed(3, 5);
    gSimulatingPath = false;
    gSuppressSounds = true;
    peg->mData->PlaySoundDelayed(3, 5);
    gSuppressSounds = false;
    EXPECT_EQ(board.GetSoundMgr()->GetQueueSize(), 1);
    logic->PlaySoundDelayed(4, 2);
    EXPECT_EQ(board.GetSoundMgr()->GetQueueSize(), 2);
    level->Clear();
}

// Between updates an object is drawn between its last two positions, a ball
// ahead along its velocity; the translation is undone once.
TEST(GameObj, DrawOffsetsFollowTheInterpolation)
{
    gDrawInterpolation = true;
    gDrawInterpolationFraction = 0.25f;
    DataPeg peg;
    peg.BeginStep();
    Vec2 moved(4.0f, -8.0f);
    peg.SetPosition(&moved);
    peg.EndStep();
    Graphics g;
    peg.mData->BeginDrawOffset(&g);
    EXPECT_EQ(g.mTransX, -3.0f);
    EXPECT_EQ(g.mTransY, 6.0f);
    peg.mData->EndDrawOffset(&g);
    peg.mData->EndDrawOffset(&g);
    EXPECT_EQ(g.mTransX, 0.0f);
    peg.mData->BeginBallDrawOffset(&g, Vec2(8.0f, 4.0f));
    EXPECT_EQ(g.mTransX, 2.0f);
    EXPECT_EQ(g.mTransY, 1.0f);
    peg.mData->EndDrawOffset(&g);
    gDrawInterpolation = false;
    peg.mData->BeginDrawOffset(&g);
    EXPECT_EQ(g.mTransX, 0.0f);
}
