/*
 * Implements the default behaviour shared by every game mode. It owns the background manager, the
 * replay control, the optional in-game display, the paused-text font and two result banner images,
 * and it holds counted references to the level and to any running transition. Mouse, touch and
 * InputAction turn player input into press and release ReplayEvents applied through
 * ApplyReplayEvent, and they drop that input while a replay plays back. Drawing runs through
 * DrawLevel (the transition, or the background then the level) and DrawOverlay, and an installed
 * transition replaces level drawing until OnTransitionDone adopts its new level and clears it.
 * Application actions go through the static sHooks, and each hook is tested before it is called.
 */
#include "play/GameLogic.h"
#include "MyApp.h"
#include "ParticleSystem.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "common/SoundMgr.h"
#include "core/OakException.h"
#include "dialogs/DoOverDialog.h"
#include "widgets/SimpleDialog.h"
#include "effects/ParticleMgr.h"
#include "effects/ZoomParticle.h"
#include "graphics/Graphics.h"
#include "levels/LevelInstance.h"
#include "objects/GameObj.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/GameDisplay.h"
#include "play/GameTransition.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "scenery/BackgroundMgr.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

bool gInGameSnapshot = false;
// ResetState puts this back to 30 on every reset of a mode.
int gOffscreenMarkerLine = 30;
bool gDiscardKeptDialog = false;
// Starts with every hook empty; until the application installs them, the calls below that test a
// hook skip it.
GameLogic::AppHooks GameLogic::sHooks;

namespace
{

// Uses the installed factory's control, falling back to a NullReplayControl when there is no
// factory or it returns null. So mReplayMgr is set after construction, and the methods below call
// it unchecked.
ReplayControl* MakeReplayControl(GameLogic* logic)
{
    ReplayControl* control = gReplayControlFactory != nullptr ? gReplayControlFactory(logic) : nullptr;
    return control != nullptr ? control : new NullReplayControl();
}

// Null when no getter is installed; GetActiveProfile then falls back to the default player link.
PlayerProfileLink* CurrentPlayer()
{
    return gCurrentPlayerLink != nullptr ? gCurrentPlayerLink() : nullptr;
}

}

// Without a board mApp stays null, but the background manager and the replay control are always
// created.
GameLogic::GameLogic(Board* board) : mBoard(board)
{
    if (board != nullptr)
        mApp = board->GetApp();
    mBackground.reset(new BackgroundMgr(this));
    mProfile = CurrentPlayer();
    mReplayMgr.reset(MakeReplayControl(this));
}

GameLogic::~GameLogic()
{
    mBackground.reset();
    mDisplay.reset();
    mPausedFont.reset();
    mReplayMgr.reset();
    // The banners are raw owned pointers, so they are deleted by hand and nulled, as
    // FlushTextImages does.
    for (MemoryImage*& image : mResultTextImages)
    {
        delete image;
        image = nullptr;
    }
    mProfile = nullptr;
    mTransition = nullptr;
    mLevel = nullptr;
}

void GameLogic::SetLevel(LevelInstance* level)
{
    mLevel = level;
}

void GameLogic::SetDisplay(GameDisplay* display)
{
    mDisplay.reset(display);
}

// Buttons 1 and 2 read slots 0 and 1; any other button reads 0, e.g. GetPowerupUses(3) is 0.
int GameLogic::GetPowerupUses(int button) const
{
    return button == 1 || button == 2 ? mPowerupUses[button - 1] : 0;
}

// ---- Slots.

void GameLogic::PrepareHintDialog(Dialog* dialog)
{
    (void)dialog;
}

void GameLogic::OnTransitionDone()
{
    if (mTransition)
    {
        // The local reference keeps the transition alive while its new level is taken and after
        // mTransition is cleared.
        RefPtr<GameTransition> done = mTransition;
        if (done->GetNewLevel() != nullptr)
            mLevel = done->GetNewLevel();
        // After a level swap the cursor is forced back onto the paddle's angle.
        SyncCursorToPaddle(true);
        mTransition = nullptr;
    }
    // Runs even with no transition, e.g. when SetTransition receives null.
    mBackground->RenderCache(false);
}

LarkString GameLogic::GetFastForwardText()
{
    return GetLocString(11);
}

void GameLogic::LoadRecord() {}

bool GameLogic::CanPlayCue(int cue)
{
    (void)cue;
    return true;
}

void GameLogic::OnGameEvent(int event)
{
    // Event 31 starts the shot only for a waiting level; every event still reaches the display.
    if (event == 31 && mLevel && mLevel->IsWaitingForShot())
        mLevel->StartShot();
    if (mDisplay)
        mDisplay->OnGameEvent(event);
}

bool GameLogic::CanShowReplay()
{
    // Needs at least one stored replay, no transition, a level, and a play state other than
    // kShotInPlay.
    return mReplayMgr->GetReplayCount() > 0 && !mTransition && mLevel &&
           mLevel->GetPlayState() != LevelInstance::kShotInPlay;
}

void GameLogic::ResetState(bool full)
{
    (void)full;
    // The full flag is ignored, so partial and full resets clear the same state.
    gOffscreenMarkerLine = 30;
    mStarted = false;
    mWheelAim = false;
    mLevelEnded = false;
    mReplayMgr->ClearDetails();
    mTransition = nullptr;
    mPowerupUses[0] = 0;
    mPowerupUses[1] = 0;
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
}

bool GameLogic::KeyChar(int ch)
{
    // The level gets the key first; letters are then folded to lower case, so 'T' and 't' act
    // alike.
    if (mLevel && mLevel->KeyChar(ch))
        return true;
    int lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
    switch (lower)
    {
    case 26: // Control-Z
        mReplayMgr->RestoreLastReplayStart();
        gDiscardKeptDialog = true;
        return true;
    case '*':
        // The tutorial's debug step; other modes have none.
        return false;
    // Only raises the flag and reports the key as used.
    case 't':
        mDebugTrophyCheck = true;
        return true;
    default:
        return false;
    }
}

void GameLogic::ReloadGraphics(bool full)
{
    (void)full;
    if (mLevel)
        mLevel->RefreshGraphics();
}

void GameLogic::Restart(bool full)
{
    (void)full;
    // Both restart kinds rebuild through BeginPlay, which resets state and makes a fresh level.
    BeginPlay();
}

void GameLogic::DialogButtonDepress(int dialogId, int buttonId)
{
    // Only dialog 5 is handled here, and it is killed before its button is acted on.
    if (dialogId != 5)
        return;
    LarkAppBase* app = GetAppBase();
    if (app != nullptr)
        app->KillDialog(5);
    if (buttonId == 1000)
    {
        // Closes dialogs from the top down; the loop stops at the first one KillDialogObject
        // refuses, so it cannot spin on a dialog that stays in the list.
        if (app != nullptr)
            while (!app->mDialogList.empty())
                if (!app->KillDialogObject(app->mDialogList.back()))
                    break;
        if (sHooks.mQuitToMainMenu)
            sHooks.mQuitToMainMenu();
        return;
    }
    // Any other button shows the remaining dialogs again.
    if (app != nullptr)
        for (Dialog* dialog : app->mDialogList)
            dialog->SetVisible(true);
}

bool GameLogic::IsLevelOver()
{
    return mLevel && mLevel->IsLevelEndReported();
}

void GameLogic::AddWidget(Widget* widget)
{
    // A null widget or a missing board is ignored.
    if (widget == nullptr || mBoard == nullptr)
        return;
    Dialog* dialog = dynamic_cast<Dialog*>(widget);
    // Only a dialog that the application returns for its own id takes this path; it is not added
    // to the board, and other widgets are.
    if (dialog != nullptr && GetAppBase() != nullptr && GetAppBase()->GetDialog(dialog->mId) == dialog)
    {
        dialog->mDialogListener = mBoard;
        if (GetAppBase()->mWidgetManager != nullptr)
            GetAppBase()->mWidgetManager->SetFocus(dialog);
        return;
    }
    mBoard->AddWidget(widget);
}

int GameLogic::ShowResultText(bool second, int duration)
{
    // A duration of 0 becomes 80, and the call then answers 100.
    if (duration < 1)
        duration = 80;
    Image* banner = GetResultTextImage(second);
    ParticleSystem* particles = GetParticleMgr();
    if (banner != nullptr && particles != nullptr)
    {
        ZoomParticle* zoom = new ZoomParticle(banner, false);
        zoom->mX = 512.0f;
        zoom->mY = 384.0f;
        zoom->mLife = duration;
        zoom->SetPriority(kResultTextPriority);
        particles->AddParticle(zoom);
    }
    // A missing hook or a negative sound id plays nothing.
    int sound = sHooks.mResultSound ? sHooks.mResultSound(second) : -1;
    if (sound >= 0)
        PlaySound(sound);
    return duration + 20;
}

void GameLogic::InputAction(int action, bool pressed)
{
    if (action == 2 && !SecondActionAvailable())
        return;
    if (IsReplayPlayback())
        return;
    ApplyReplayEvent(pressed ? ReplayEvent::InitActionPress(action) : ReplayEvent::InitActionRelease(action));
}

void GameLogic::ShowPowerupDialog(bool zoom)
{
    // The plain-choice hook is called before any other check, so it runs even when no dialog ends
    // up opened.
    if (sHooks.mTakePlainPowerupChoice && sHooks.mTakePlainPowerupChoice())
        zoom = false;
    // No second power-up dialog while id 34 is registered.
    if (GetAppBase() == nullptr || GetAppBase()->GetDialog(34) != nullptr)
        return;
    if (!sHooks.mPowerupChoiceAvailable || !sHooks.mPowerupChoiceAvailable(this))
        return;
    if (!sHooks.mMakePowerupDialog)
        return;
    Dialog* dialog = sHooks.mMakePowerupDialog(mBoard);
    if (dialog == nullptr)
        return;
    GetAppBase()->AddDialog(34, dialog);
    if (auto* skinned = dynamic_cast<SimpleDialog*>(dialog); skinned != nullptr && zoom)
        skinned->ZoomIn();
    // Goes through AddWidget, so a dialog registered under its own id gets the board as listener
    // and the focus.
    AddWidget(dialog);
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
}

void GameLogic::DrawLevel(Graphics* g)
{
    // A running transition draws instead of the background and the level.
    if (mTransition)
    {
        mTransition->Draw(g);
        return;
    }
    mBackground->Draw(g);
    if (mLevel)
        mLevel->Draw(g);
}

void GameLogic::DrawInterface(Graphics* g)
{
    (void)g;
}

void GameLogic::DrawPausedText(Graphics* g, int y)
{
    if (FONT_HUGE_OUTLINE == nullptr)
        return;
    // The outlined font is made on first use and then reused; the destructor frees it.
    if (!mPausedFont)
    {
        mPausedFont.reset(FONT_HUGE_OUTLINE->Duplicate());
        mPausedFont->SetLayerColorInt("outline", 0x400000);
    }
    const LarkString& text = GetLocString(12);
    g->SetFont(mPausedFont.get());
    g->SetColor(Color::ColorFromIntAlpha(0xFF0000, 255));
    // Centred on x 512 by subtracting half the string's width.
    g->DrawString(text, 512 - mPausedFont->StringWidth(text) / 2, y);
}

void GameLogic::DrawOverlay(Graphics* g)
{
    // Draw order is the interface, then particles, then fast-forward text, then the do-over text
    // on top.
    DrawInterface(g);
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Draw(g);
    Font* font = FONT_ACME_MEDIUM_OUTLINE;
    // Shown only while fast-forwarding and not paused.
    if (mBoard != nullptr && mBoard->IsFastForwarding() && !mBoard->IsPaused() && font != nullptr)
    {
        // The same text at both edges of the top line.
        LarkString text = GetFastForwardText();
        int y = mFastForwardTextY + font->GetAscent();
        g->SetFont(font);
        g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, 255));
        g->DrawString(text, 6, y);
        // Right-aligned at 1018, mirroring the left copy's 6-pixel margin about the centre x 512.
        g->DrawString(text, 1018 - font->StringWidth(text), y);
    }
    if (mLevel)
        mLevel->DrawDoOverText(g);
}

void GameLogic::FinishTransitions()
{
    if (mTransition)
    {
        // Steps the transition until Update answers true; OnTransitionDone runs afterwards whether
        // or not one was running.
        RefPtr<GameTransition> running = mTransition;
        // A transition always ends; the bound only guards a broken one.
        for (int step = 0; step < 100000 && !running->Update(); ++step)
        {
        }
    }
    OnTransitionDone();
}

void GameLogic::OnRestartDialogClosed()
{
    // Dialog 34 is killed and the mouse settle reset before the level restarts.
    if (GetAppBase() != nullptr)
        GetAppBase()->KillDialog(34);
    ResetBoardMouseSettle();
    RestartLevel();
}

int GameLogic::GetShotsTaken()
{
    return mLevel ? mLevel->GetShotsTaken() : 0;
}

int GameLogic::GetPaddleControlValue()
{
    // Game-pad schemes answer -1; a missing level or paddle gives 255, the fully opaque cursor.
    if (UsesGamePadScheme())
        return -1;
    if (!mLevel || mLevel->GetPaddle() == nullptr)
        return 255;
    return mLevel->GetPaddle()->CursorAlpha(GetControlScheme());
}

int GameLogic::GetReplaySpeed()
{
    // Answers 0 outside playback, in slow motion, or while the speed hold is positive.
    if (!IsReplayPlayback() || BoardIsSlowMotion() || mReplaySpeedHold > 0)
        return 0;
    return mReplaySpeed;
}

int GameLogic::GetUpdatesPerFrame()
{
    // A transition runs 2 updates per frame; without a level the answer is 1.
    if (mTransition)
        return 2;
    return mLevel ? mLevel->GetFastForwardSteps() : 1;
}

PowerupBits GameLogic::GetActivePowerups()
{
    PlayerProfileLink* profile = GetActiveProfile();
    return profile != nullptr ? profile->GetSelectedPowerups() : 0;
}

PlayerProfileLink* GameLogic::GetActiveProfile() const
{
    // A null mProfile falls back to the default player link.
    return mProfile != nullptr ? mProfile : GetDefaultPlayerLink();
}

void GameLogic::AfterLoad()
{
    mBackground->UseRelaxBackground();
}

bool GameLogic::GetLevelFlag() const
{
    return mLevel && mLevel->IsSpawnSequenceRunning();
}

void GameLogic::GetInterfaceObject()
{
    if (mDisplay)
        mDisplay->RefreshTargets();
}

void GameLogic::MouseDown(int button)
{
    // With no second action and a ball in play, a right button acts as the left one, e.g. -2
    // becomes action 1.
    if ((button == -1 || button == -2) && !SecondActionAvailable() && mLevel && IsBallInPlay())
        button = 1;
    // Any press ends wheel aiming, as a mouse move does.
    mWheelAim = false;
    if (button == 1 || button == 2)
        InputAction(1, true);
    else if (button == -1 || button == -2)
        InputAction(2, true);
}

void GameLogic::MouseDelta(int dx, int dy)
{
    // Mouse deltas rotate the aim only outside playback.
    if (IsReplayPlayback() || !mLevel)
        return;
    mLevel->MouseDeltaToRotate(dx, dy);
}

void GameLogic::MouseMove(int x, int y)
{
    (void)x;
    (void)y;
    mWheelAim = false;
}

void GameLogic::MouseUp(int button)
{
    if (button == 1 || button == 2)
        InputAction(1, false);
    else if (button == -1 || button == -2)
        InputAction(2, false);
}

bool GameLogic::IsInProgress()
{
    // True only between the start of the game and the level's end.
    return mStarted && !mLevelEnded;
}

bool GameLogic::ShowsPausedText()
{
    return !IsModalDialogOpen();
}

bool GameLogic::IsPausingDialog(int dialogId)
{
    if (IsPausingDialogId(dialogId))
        return true;
    // Dialog 42 pauses only when the hint check says so.
    if (dialogId == 42)
        return IsHintDialogPausing();
    return false;
}

bool GameLogic::IsBallInPlay()
{
    return mLevel && mLevel->GetPlayState() == LevelInstance::kShotInPlay && !mLevel->AllBallsHeld();
}

void GameLogic::CountPowerupUse(int bit)
{
    // Playback never counts power-up uses.
    if (IsReplayPlayback())
        return;
    PlayerProfileLink* profile = GetActiveProfile();
    PowerupBits active = mLevel ? mLevel->GetActivePowerups() : 0;
    int rank = profile->GetPowerupPrecedence(static_cast<PowerupBits>(bit), active);
    // Precedence ranks 1 and 2 count into slots 0 and 1; other ranks are not counted.
    if (rank == 1 || rank == 2)
        ++mPowerupUses[rank - 1];
}

void GameLogic::CountRefundedShot()
{
    GetActiveProfile()->CountBonusBall();
}

std::vector<int> GameLogic::GetProfilePowerupList() const
{
    PlayerProfileLink* profile = GetActiveProfile();
    // Without a profile the list is empty.
    return profile != nullptr ? profile->GetPowerupOrder() : std::vector<int>();
}

int GameLogic::GetProfileOption() const
{
    PlayerProfileLink* profile = GetActiveProfile();
    return profile != nullptr && profile->GetHatOption() ? 1 : 0;
}

void GameLogic::CountPoppedOrb()
{
    GetActiveProfile()->CountOrbPop();
}

void GameLogic::PlayMusic()
{
    if (!mLevel || !sHooks.mPlayMusicTrack)
        return;
    // Track 3 when the boss hook answers true, else track 2.
    bool boss = sHooks.mLevelWantsBossMusic && sHooks.mLevelWantsBossMusic(mLevel.Get());
    sHooks.mPlayMusicTrack(boss ? 3 : 2);
}

void GameLogic::Detach()
{
    mReplayMgr->Clear();
    mBackground->Clear();
}

void GameLogic::RestartLevel()
{
    if (!mLevel)
        return;
    // A level waiting for its shot just starts the shot; otherwise the current power-ups are
    // applied again.
    if (mLevel->IsWaitingForShot())
    {
        mLevel->StartShot();
        return;
    }
    mLevel->SetPowerups(GetActivePowerups());
    mLevel->ApplyPowerups();
}

void GameLogic::BeginPlay()
{
    ResetState(true);
    // The new level replaces mLevel, and the counted pointer drops the old one.
    mLevel = new LevelInstance(this);
}

void GameLogic::FlushTextImages()
{
    for (MemoryImage*& image : mResultTextImages)
    {
        delete image;
        image = nullptr;
    }
    // The display flushes its own text images as well.
    if (mDisplay)
        mDisplay->FlushTextImages();
}

void GameLogic::DrawPreview(Graphics* g, int first, int second)
{
    (void)first;
    (void)second;
    // The round range is ignored; without a level nothing is drawn.
    if (!mLevel)
        return;
    mBackground->Draw(g);
    mLevel->DrawOverlays(g);
}

bool GameLogic::HasAnimatedPreview()
{
    return mLevel && mLevel->HasMovingObjects();
}

void GameLogic::UpdatePreview()
{
    if (mLevel)
        mLevel->Update();
}

bool GameLogic::HandleTouch(int phase, int touchId, int x, int y)
{
    // During playback touches are not used.
    if (IsReplayPlayback())
        return false;
    if (touchId != mTouchId)
    {
        Paddle* paddle = mLevel ? mLevel->GetPaddle() : nullptr;
        // An untracked touch that begins while none is tracked and the paddle reports a touch id
        // of 0 or more becomes the tracked one and presses action 1.
        if (phase == 0 && mTouchId == -1 && paddle != nullptr && paddle->GetTouchId() >= 0)
        {
            mTouchId = touchId;
            InputAction(1, true);
            return true;
        }
        // Other untracked touches go to the paddle.
        return paddle != nullptr && paddle->HandleTouch(phase, touchId, x, y);
    }
    // Ending or cancelling the tracked touch frees the slot and releases action 1; its other
    // phases are consumed too.
    if (phase == 2 || phase == 3)
    {
        mTouchId = -1;
        InputAction(1, false);
    }
    return true;
}

void GameLogic::UpdatePaused()
{
    if (mDisplay)
        mDisplay->UpdatePaused();
}

// ---- What the level and the objects ask.

int GameLogic::GetControlScheme() const
{
    return GetActiveProfile()->GetControlScheme();
}

int GameLogic::GetMouseSpeed() const
{
    return GetActiveProfile()->GetAimingRadius();
}

void GameLogic::GetMousePosition(int& x, int& y) const
{
    // Without an application or widget manager the answer is the point 512, 384.
    x = 512;
    y = 384;
    if (GetAppBase() == nullptr || GetAppBase()->mWidgetManager == nullptr)
        return;
    x = GetAppBase()->mWidgetManager->mLastMouseX;
    y = GetAppBase()->mWidgetManager->mLastMouseY;
}

bool GameLogic::IsTopDialog(int dialogId) const
{
    if (GetAppBase() == nullptr || GetAppBase()->mDialogList.empty())
        return false;
    // The back of the dialog list is taken as the top dialog; an empty list answers false.
    return GetAppBase()->mDialogList.back()->mId == dialogId;
}

bool GameLogic::OpenDoOverDialog()
{
    // Answers false without an application or a level.
    if (GetAppBase() == nullptr || !mLevel)
        return false;
    return DoOverDialog::Open(GetAppBase(), this, mLevel.Get());
}

int GameLogic::GetCelebrationFrame() const
{
    return mBackground->GetCelebrationFrame();
}

bool GameLogic::AllowsDeveloperKeys() const
{
    // A mode without a board answers for the running application.
    LarkAppBase* app = GetAppBase();
    if (app == nullptr || !app->mDebugKeys)
        return false;
    return !IsReplayPlayback() && !IsNetworkDuel();
}

bool GameLogic::UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot)
{
    (void)path;
    (void)shots;
    (void)score;
    (void)oneShot;
    // The base mode keeps no record, so nothing changes.
    return false;
}

// ---- Non-virtual operations.

bool GameLogic::UsesGamePadScheme() const
{
    return IsGamePadScheme(GetControlScheme());
}

ParticleSystem* GameLogic::GetParticleMgr() const
{
    return mBoard != nullptr ? mBoard->GetParticles() : nullptr;
}

int GameLogic::GetUpdateCount() const
{
    return mLevel ? mLevel->GetUpdatesInPlay() : 0;
}

void GameLogic::SetTransition(GameTransition* transition)
{
    mTransition = transition;
    // With a null transition OnTransitionDone runs at once, which also re-renders the background
    // cache.
    if (!mTransition)
        OnTransitionDone();
}

}
