/*
 * Holds the game state that every game class hangs on its PhysObj, and passes each object's
 * questions on to the level, the game logic and the board. Fades are a counter that UpdateFade
 * moves from Update. A fade-in counts up to its length and then ends at 0. A fade-out counts down
 * and hides the owner when it leaves 1. GetFadeAlpha and ApplyFadeColor turn that counter into an
 * alpha. The draw-offset calls must wrap a draw, Begin first, so the translation is undone once.
 * Sync writes presence flags and then only the parts they mark, with an older layout for stream
 * versions of 99 or below.
 */
#include "objects/GameObj.h"
#include "common/PowerupBits.h"
#include "common/SoundMgr.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "objects/ObjLayerGroup.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "PhysObj.h"
#include "streams/DataSync.h"

#include <cstdint>

namespace Lark
{

bool gSimulatingPath = false;
float gSoundPitchOverride = 0.0f;

namespace
{

// Below 2 the level is not finished (waiting, in play, shot over).
constexpr int kPlayStateFinished = 2;
// Dialogs during which play stands still: the tutorial hint and the
// restart question.
constexpr int kTutorialHintDialog = 42;
constexpr int kRestartDialog = 34;

// What the list queries give an object outside a level (a caller's mistake):
// an empty list, emptied again on every call.
std::vector<RefPtr<PhysObj>>& EmptyList()
{
    static std::vector<RefPtr<PhysObj>> empty;
    empty.clear();
    return empty;
}

}

GameObj::GameObj(PhysObj* owner) : mOwner(owner) {}

GameObj::~GameObj() = default;

// The dynamic_cast gives null when the owner's data is some other PhysObjData kind, so every
// static helper below quietly does nothing for objects that carry no game data.
GameObj* GameObj::FromPhysObj(const PhysObj* obj)
{
    if (obj == nullptr)
        return nullptr;
    return dynamic_cast<GameObj*>(obj->GetData());
}

void GameObj::SetLevelOf(PhysObj* obj, LevelInstance* level)
{
    if (GameObj* data = FromPhysObj(obj))
        data->mLevel = level;
}

void GameObj::ShareLevel(PhysObj* obj) const
{
    SetLevelOf(obj, mLevel);
}

ObjLayerGroup* GameObj::GetObjLayerGroup(const PhysObj* obj)
{
    GameObj* data = FromPhysObj(obj);
    return data != nullptr ? data->mLayerGroup.Get() : nullptr;
}

// The group is made on first request and bound to this object's owner; later calls return the same
// group.
ObjLayerGroup* GameObj::GetOrCreateObjLayerGroup()
{
    if (!mLayerGroup)
        mLayerGroup = new ObjLayerGroup(mOwner);
    return mLayerGroup.Get();
}

ObjLayerGroup* GameObj::GetOrCreateObjLayerGroupOf(PhysObj* obj)
{
    GameObj* data = FromPhysObj(obj);
    return data != nullptr ? data->GetOrCreateObjLayerGroup() : nullptr;
}

void GameObj::Update()
{
    if (mLayerGroup)
        mLayerGroup->Update();
    UpdateFade();
}

// The counter starts at 1, not 0, because 0 means no fade runs. With length 10 the alpha climbs
// 25, 51, … up to 255.
void GameObj::StartFadeIn(int length)
{
    mFadingIn = true;
    mFadeLength = length;
    mFadeCounter = 1;
}

// This refuses to restart a running fade-out or to fade an object that is already hidden. A
// fade-out interrupting a fade-in starts again from full alpha at the new length.
void GameObj::StartFadeOut(int length)
{
    bool fadingIn = mFadeCounter > 0 && mFadingIn;
    bool idleVisible = mFadeCounter <= 0 && mOwner->IsVisible();
    if (!fadingIn && !idleVisible)
        return;
    mFadingIn = false;
    mFadeLength = length;
    mFadeCounter = length;
}

// Fade-in: the counter rises until it equals the length, and the next step clears it. Fade-out
// with length 10: the counter goes 10, 9, … 2, 1, and at 1 the owner is hidden and the fade ends,
// so the object shows for 10 updates.
void GameObj::UpdateFade()
{
    if (mFadeCounter <= 0)
        return;
    if (mFadingIn)
    {
        mFadeCounter = mFadeCounter < mFadeLength ? mFadeCounter + 1 : 0;
        return;
    }
    if (mFadeCounter == 1)
    {
        mFadeCounter = 0;
        mOwner->SetVisible(false);
        return;
    }
    --mFadeCounter;
}

// This jumps to the fade's end at once: a fade-in simply stops, and a fade-out also hides the
// owner, as its last UpdateFade step would.
void GameObj::FinishFade()
{
    if (mFadeCounter <= 0)
        return;
    mFadeCounter = 0;
    if (!mFadingIn)
        mOwner->SetVisible(false);
}

// Example: a fade-out with counter 4 and length 10 gives 4 * 255 / 10 = 102 with integer division.
// The length check keeps a zero length from dividing.
int GameObj::GetFadeAlpha() const
{
    if (mFadeCounter <= 0 || mFadeLength <= 0)
        return 255;
    return mFadeCounter * 255 / mFadeLength;
}

// At full alpha (255) nothing is set, so a fade's first fade-out step and last fade-in step draw
// normally.
void GameObj::ApplyFadeColor(Graphics* g) const
{
    if (mFadeCounter <= 0)
        return;
    int alpha = GetFadeAlpha();
    if (alpha > 254)
        return;
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
}

// The object is shifted back against its velocity by the part of the update not yet reached.
// Example: velocity (8, 0) at fraction 0.25 gives an offset of (-6, 0). A still object draws with
// no shift.
void GameObj::BeginDrawOffset(Graphics* g)
{
    if (!gDrawInterpolation)
        return;
    Vec2 v = mOwner->GetVelocity();
    if (v.x == 0.0f && v.y == 0.0f)
        return;
    mDrawOffset = v * -(1.0f - gDrawInterpolationFraction);
    g->TranslateF(mDrawOffset.x, mDrawOffset.y);
    mDrawOffsetApplied = true;
}

// A ball is pushed ahead instead, scaled by the level's time scale (1 without a level). Velocity
// (8, 0), fraction 0.5 and time scale 1 give (4, 0).
void GameObj::BeginBallDrawOffset(Graphics* g, const Vec2& velocity)
{
    if (!gDrawInterpolation)
        return;
    float timeScale = mLevel != nullptr ? mLevel->GetTimeScale() : 1.0f;
    mDrawOffset = velocity * (gDrawInterpolationFraction * timeScale);
    g->TranslateF(mDrawOffset.x, mDrawOffset.y);
    mDrawOffsetApplied = true;
}

// The flag makes a second call, or a call with no Begin before it, do nothing, so the stored
// offset is taken back exactly once.
void GameObj::EndDrawOffset(Graphics* g)
{
    if (!mDrawOffsetApplied)
        return;
    g->TranslateF(-mDrawOffset.x, -mDrawOffset.y);
    mDrawOffsetApplied = false;
}

// After a read that leaves the group with no positions, the group is dropped, so that Sync writes
// no empty layer group later.
bool GameObj::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    if (!mLayerGroup)
        return false;
    bool handled = mLayerGroup->SyncProp(key, text, toText);
    if (!toText && handled && mLayerGroup->GetPositionCount() == 0)
        mLayerGroup = nullptr;
    return handled;
}

// The order of the flags and sections here must match between writing and reading. The flags are
// packed as bits and then padded to a byte before the data that follows.
void GameObj::Sync(DataSync& sync)
{
    if (sync.GetVersion() <= 99)
    {
        SyncLegacy(sync);
        return;
    }
    bool hasFade = mFadeCounter != 0;
    bool hasLayerGroup = mLayerGroup.Get() != nullptr;
    sync.SyncBool(hasFade);
    sync.SyncBool(hasLayerGroup);
    sync.SyncBool(mFadingIn);
    sync.AlignToByte();
    SyncLayerGroup(sync, hasLayerGroup);
    SyncFade(sync, hasFade);
}

// Legacy streams put the layer-group flag before the fade flag and carry a fourth flag for a pair
// of values. That pair is read and thrown away.
void GameObj::SyncLegacy(DataSync& sync)
{
    if (sync.IsReading())
        mLayerGroup = nullptr;
    bool hasLayerGroup = mLayerGroup.Get() != nullptr;
    bool hasFade = mFadeCounter != 0;
    bool hasLegacyPair = false;
    sync.SyncBool(hasLayerGroup);
    sync.SyncBool(hasFade);
    sync.SyncBool(mFadingIn);
    sync.SyncBool(hasLegacyPair);
    sync.AlignToByte();
    SyncLayerGroup(sync, hasLayerGroup);
    SyncFade(sync, hasFade);
    if (hasLegacyPair)
    {
        int32_t dropped[2] = {0, 0};
        sync.SyncLong(dropped[0]);
        sync.SyncLong(dropped[1]);
    }
}

// On reading, a fresh group is built for the owner before it reads itself. A missing group clears
// any group already held.
void GameObj::SyncLayerGroup(DataSync& sync, bool hasLayerGroup)
{
    if (!hasLayerGroup)
    {
        if (sync.IsReading())
            mLayerGroup = nullptr;
        return;
    }
    if (sync.IsReading())
        mLayerGroup = new ObjLayerGroup(mOwner);
    mLayerGroup->Sync(sync);
}

// The counter and length travel as 16-bit shorts. A stream without a fade leaves the stored length
// as it was.
void GameObj::SyncFade(DataSync& sync, bool hasFade)
{
    if (!hasFade)
    {
        if (sync.IsReading())
            mFadeCounter = 0;
        return;
    }
    uint16_t counter = static_cast<uint16_t>(mFadeCounter);
    uint16_t length = static_cast<uint16_t>(mFadeLength);
    sync.SyncShort(counter);
    sync.SyncShort(length);
    if (!sync.IsReading())
        return;
    mFadeCounter = counter;
    mFadeLength = length;
    // A fade of no length would divide by zero in every alpha query.
    if (mFadeLength == 0)
        mFadeCounter = 0;
}

void GameObj::AddToLevel(PhysObj* obj)
{
    mLevel->AddObject(obj);
}

void GameObj::RemoveFromLevel(PhysObj* obj)
{
    mLevel->QueueRemoveObject(obj);
}

// Outside a level this returns the shared empty list, which is emptied again on every call, so
// anything a caller pushes into it does not last.
std::vector<RefPtr<PhysObj>>& GameObj::GetObjectList() const
{
    return mLevel != nullptr ? mLevel->GetObjects() : EmptyList();
}

std::vector<RefPtr<PhysObj>>& GameObj::GetBallList() const
{
    return mLevel != nullptr ? mLevel->GetBalls() : EmptyList();
}

int GameObj::GetUpdateCount() const
{
    return mLevel != nullptr ? mLevel->GetUpdateCount() : 0;
}

float GameObj::GetReferenceHeight() const
{
    return mLevel != nullptr ? mLevel->GetBallCeiling() : 0.0f;
}

PowerupBits GameObj::GetPowerupBits() const
{
    return mLevel != nullptr ? mLevel->GetActivePowerups() : 0;
}

bool GameObj::HasMultiBall() const
{
    return (GetPowerupBits() & kPowerupMultiBall) != 0;
}

bool GameObj::HasBoost() const
{
    return (GetPowerupBits() & kPowerupBoost) != 0;
}

// The level counts as running only while its play state is below the finished value.
bool GameObj::IsLevelRunning() const
{
    return mLevel != nullptr && mLevel->GetPlayState() < kPlayStateFinished;
}

unsigned GameObj::NextRandom()
{
    return mLevel->NextRandom();
}

GameLogic* GameObj::GetGameLogic() const
{
    return mLevel != nullptr ? mLevel->GetGameLogic() : nullptr;
}

Board* GameObj::GetBoard() const
{
    return mLevel != nullptr ? mLevel->GetBoard() : nullptr;
}

int GameObj::GetControlScheme() const
{
    GameLogic* logic = GetGameLogic();
    return logic != nullptr ? logic->GetControlScheme() : GameLogic::kDefaultControlScheme;
}

int GameObj::GetProfileSetting() const
{
    GameLogic* logic = GetGameLogic();
    return logic != nullptr ? logic->GetMouseSpeed() : GameLogic::kDefaultMouseSpeed;
}

bool GameObj::GetLevelFlag() const
{
    GameLogic* logic = GetGameLogic();
    return logic != nullptr && logic->GetLevelFlag();
}

// The defaults are the centre of the 1024 x 768 screen and are kept when there is no game logic.
void GameObj::GetMousePosition(int& x, int& y) const
{
    x = 512;
    y = 384;
    if (GameLogic* logic = GetGameLogic())
        logic->GetMousePosition(x, y);
}

void GameObj::CountPowerupUse(int bit)
{
    if (GameLogic* logic = GetGameLogic())
        logic->CountPowerupUse(bit);
}

void GameObj::NoteHitEvent(bool big)
{
    if (GameLogic* logic = GetGameLogic())
        logic->NoteHitEvent(big);
}

// With no game logic (outside a game) play counts as active. A running transition, or either of
// the two dialogs on top, stops it.
bool GameObj::IsPlayActive() const
{
    GameLogic* logic = GetGameLogic();
    if (logic == nullptr)
        return true;
    if (logic->HasTransition())
        return false;
    return !logic->IsTopDialog(kTutorialHintDialog) && !logic->IsTopDialog(kRestartDialog);
}

SoundMgr* GameObj::GetSoundMgr() const
{
    Board* board = GetBoard();
    return board != nullptr ? board->GetSoundMgr() : nullptr;
}

bool GameObj::IsSlowedPlayback() const
{
    Board* board = GetBoard();
    return board != nullptr && board->IsSlowMotionPlayback();
}

void GameObj::StartBoardTimer(int milliseconds)
{
    if (Board* board = GetBoard())
        board->SetFastForwardDelay(milliseconds);
}

// This works on a copy, so the caller's parameters are not changed.
void GameObj::PlaySound(const SoundPlayParams& params)
{
    if (gSimulatingPath || gSuppressSounds)
        return;
    SoundMgr* sounds = GetSoundMgr();
    if (sounds == nullptr)
        return;
    SoundPlayParams request = params;
    if (request.mRepeatGap < 0)
        request.mRepeatGap = 4;
    // The global pitch override applies only to sounds due within 19 of now. Sounds set further
    // ahead keep their own pitch.
    if (gSoundPitchOverride != 0.0f && request.mDelay <= 19)
        request.mPitch = gSoundPitchOverride;
    sounds->Play(request);
}

void GameObj::PlaySound(int soundId, int repeatGap)
{
    PlaySound(SoundPlayParams(soundId, repeatGap));
}

void GameObj::PlaySoundDelayed(int soundId, int delay, int repeatGap)
{
    PlaySound(SoundPlayParams::Delayed(soundId, delay, repeatGap));
}

void GameObj::PlaySoundEx(int soundId, float pitch, int repeatGap)
{
    PlaySound(SoundPlayParams::Pitched(soundId, pitch, repeatGap));
}

}
