// The joins between the game's subsystems, seen in the real game in a real
// window (Xvfb) on the build's data set, started as main starts it:
// - at the main menu every hook that one subsystem declares for another is
//   filled (the few that stay empty on this platform say so where they are
//   declared and are left out below);
// - a relax level played with two button power-ups shows the mouse-button
//   hint over the paddle and the new balls' fly-in sparkles, and cleared
//   with its first shot zooms in the "Level Complete!" banner and asks the
//   sound manager for the fanfare;
// - a boss mission keeps the boss track after a restart;
// - a challenge run's display reads challenge 1 and its estimate, and the
//   award of its first level carries the run's total;
// - the map's tutorial hint stands centred on x 400, and the announcement
//   of a power-up points at its button of the power-up row;
// - the credits' hat, switched on by a player's clicks, puts a hat on the
//   minions a boss brings back.
// Each test runs the game's whole start-up and loading (several seconds
// under the sanitizers), and the play walk plays three games in a row;
// every wait is for an event of the game, bounded by a count of updates.
#include "MyApp.h"

#include "ParticleSystem.h"
#include "PhysObj.h"
#include "common/ResourceIds.h"
#include "common/SoundMgr.h"
#include "common/ToolTipHelper.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PowerupWidget.h"
#include "effects/BonusBallParticle.h"
#include "effects/LevelUpParticle.h"
#include "effects/ParticleMgr.h"
#include "effects/PowerupButtonParticle.h"
#include "effects/ZoomParticle.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/BoardHooks.h"
#include "play/GameLogic.h"
#include "play/InterfaceMgr.h"
#include "play/MissionLogic.h"
#include "play/RelaxLogic.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "profiles/PlayerFiles.h"
#include "registry/Registry.h"
#include "screens/CreditsScreen.h"
#include "scenery/BackgroundMgr.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "sound/MusicInterface.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A run that loses its way quits after this many updates.
constexpr int kGiveUpUpdates = 30000;

struct HookState
{
    const char* mName;
    bool mSet;
};

#define GLIMMER_HOOK(owner, field) HookState{#owner "." #field, static_cast<bool>(owner.field)}

// Every hook the game's subsystems expect the application to fill.
std::vector<HookState> GameHooks()
{
    const GameLogic::AppHooks& game = GameLogic::sHooks;
    const InterfaceMgr::Hooks& display = InterfaceMgr::sHooks;
    const TutorialDialog::Hooks& hint = TutorialDialog::sHooks;
    const BackgroundMgr::AppHooks& scenery = BackgroundMgr::sHooks;
    const PowerupWidget::Hooks& row = PowerupWidget::sHooks;
    const MissionLogic::Hooks& mission = MissionLogic::sHooks;
    const RelaxLogic::Hooks& relax = RelaxLogic::sHooks;
    const TutorialLogic::Hooks& tutorial = TutorialLogic::sHooks;
    const LevelUpParticle::Services& net = LevelUpParticle::sNetServices;
    const OptionsDialog::VoiceChatHooks& voice = OptionsDialog::sVoice;
    const BoardShellHooks& shell = gBoardShellHooks;
    const MyApp& app = *static_cast<MyApp*>(gLarkApp);
    return {
        // The game modes' base (mShowHintDialog stays empty on purpose).
        GLIMMER_HOOK(game, mQuitToMainMenu), GLIMMER_HOOK(game, mStartBoard), GLIMMER_HOOK(game, mPlayMusicTrack),
        GLIMMER_HOOK(game, mMusicChangePending), GLIMMER_HOOK(game, mIsMusicPlaying),
        GLIMMER_HOOK(game, mMakeHintDialog), GLIMMER_HOOK(game, mMakeQuitConfirm),
        GLIMMER_HOOK(game, mMakeReplayDialog), GLIMMER_HOOK(game, mMakePowerupDialog),
        GLIMMER_HOOK(game, mPowerupChoiceAvailable), GLIMMER_HOOK(game, mTakePlainPowerupChoice),
        GLIMMER_HOOK(game, mPowerupMissionId), GLIMMER_HOOK(game, mShowReplayHelp),
        GLIMMER_HOOK(game, mCheckTrophies), GLIMMER_HOOK(game, mHasNewTrophies),
        GLIMMER_HOOK(game, mRenderResultBanner), GLIMMER_HOOK(game, mResultSound),
        GLIMMER_HOOK(game, mLastModalCloseUpdate), HookState{"game.mGamePad", game.mGamePad != nullptr},
        GLIMMER_HOOK(game, mIsCurrentMission), GLIMMER_HOOK(game, mLevelSuppressesHints),
        GLIMMER_HOOK(game, mTopHintText), GLIMMER_HOOK(game, mLevelWantsBossMusic),
        // The in-game display.
        GLIMMER_HOOK(display, mChallengeNumber), GLIMMER_HOOK(display, mChallengeTotal),
        GLIMMER_HOOK(display, mChallengeScore), GLIMMER_HOOK(display, mBonusBallsEarned),
        HookState{"PowerupButtonParticle::sPowerupImageHook", PowerupButtonParticle::sPowerupImageHook != nullptr},
        // The hint dialog.
        GLIMMER_HOOK(hint, mMapIsCurrent), GLIMMER_HOOK(hint, mScreenTransitionRunning),
        GLIMMER_HOOK(hint, mPowerupAnchor), GLIMMER_HOOK(hint, mCountSelectedPowerups),
        GLIMMER_HOOK(hint, mRefreshMapLocks), GLIMMER_HOOK(hint, mPropertiesReloaded),
        GLIMMER_HOOK(hint, mMentorPicture),
        HookState{"the mentor's picture", hint.mMentorPicture && hint.mMentorPicture(false) != nullptr},
        HookState{"the mentor's other picture", hint.mMentorPicture && hint.mMentorPicture(true) != nullptr},
        // The scenery.
        GLIMMER_HOOK(scenery, mPlayMusicTrack), GLIMMER_HOOK(scenery, mMusicChangePending),
        GLIMMER_HOOK(scenery, mMakeLevelUpSequence), GLIMMER_HOOK(scenery, mResetLevelUpSequence),
        GLIMMER_HOOK(scenery, mRefreshLevelUpButtons), GLIMMER_HOOK(scenery, mIsFastForwarding),
        GLIMMER_HOOK(scenery, mHideCelebrationButtons),
        // The power-up row.
        GLIMMER_HOOK(row, mLoadResources), GLIMMER_HOOK(row, mLevelList), GLIMMER_HOOK(row, mMaxProgress),
        GLIMMER_HOOK(row, mCurrentProfile), GLIMMER_HOOK(row, mMapScreenExists),
        GLIMMER_HOOK(row, mSelectionDialogMode), GLIMMER_HOOK(row, mSelectionDialogCentre),
        GLIMMER_HOOK(row, mNetConnected), GLIMMER_HOOK(row, mSendPowerupSelection),
        GLIMMER_HOOK(row, mSendNotReady), GLIMMER_HOOK(row, mRefreshDialogNetState), GLIMMER_HOOK(row, mShowHint),
        GLIMMER_HOOK(row, mDeveloperReload), GLIMMER_HOOK(row, mResourceError),
        // The game modes (mShowEndDialog stays empty on purpose).
        GLIMMER_HOOK(mission, mProfile), GLIMMER_HOOK(mission, mLevels), GLIMMER_HOOK(mission, mQuitToMainMenu),
        GLIMMER_HOOK(mission, mShowMap), GLIMMER_HOOK(mission, mShowStory), GLIMMER_HOOK(mission, mPlayMusicTrack),
        GLIMMER_HOOK(mission, mScheduleMusic), GLIMMER_HOOK(mission, mMusicVolume),
        GLIMMER_HOOK(mission, mPowerupDialogNoSlide), GLIMMER_HOOK(mission, mScreenTransitionRunning),
        GLIMMER_HOOK(mission, mChallengeNumber), GLIMMER_HOOK(mission, mSetChallengeNumber),
        GLIMMER_HOOK(mission, mShowChallengeEndDialog), GLIMMER_HOOK(mission, mAddChallengeScore),
        GLIMMER_HOOK(mission, mKillAllDialogs), GLIMMER_HOOK(mission, mReloadLevels),
        GLIMMER_HOOK(relax, mProfile), GLIMMER_HOOK(relax, mDuelProfile), GLIMMER_HOOK(relax, mNextLevel),
        GLIMMER_HOOK(relax, mPlayMusicTrack), GLIMMER_HOOK(relax, mLoadAdjacentLevel),
        GLIMMER_HOOK(tutorial, mStartAdventure),
        HookState{"gMissionThumbnailRenderer", static_cast<bool>(gMissionThumbnailRenderer)},
        // The award's network answers.
        GLIMMER_HOOK(net, mNetConnected), GLIMMER_HOOK(net, mLocalPlayerMayChoose),
        GLIMMER_HOOK(net, mBothPlayersReady), GLIMMER_HOOK(net, mRemoteActivity), GLIMMER_HOOK(net, mRemoteIndex),
        // The options dialog's voice chat.
        GLIMMER_HOOK(voice, mExists), GLIMMER_HOOK(voice, mGetVolume), GLIMMER_HOOK(voice, mSetVolume),
        GLIMMER_HOOK(voice, mLevel), GLIMMER_HOOK(voice, mSetMonitoring), GLIMMER_HOOK(voice, mPlayTestSound),
        // The board's ways into the shell.
        GLIMMER_HOOK(shell, mShowOptionsDialog), GLIMMER_HOOK(shell, mShowReplayFileDialog),
        GLIMMER_HOOK(shell, mSuppressPowerupZoom), GLIMMER_HOOK(shell, mShowTrophyDialog),
        // Tool-tips, the level list and the trophies.
        HookState{"ToolTipHelper::sTipsAllowed", static_cast<bool>(ToolTipHelper::sTipsAllowed)},
        HookState{"ToolTipHelper::sScreenTransitionRunning",
                  static_cast<bool>(ToolTipHelper::sScreenTransitionRunning)},
        HookState{"LevelParser::mProgressHook", static_cast<bool>(app.mLevelParser->mProgressHook)},
        HookState{"TrophyMgr::mBoardExists", app.mTrophyMgr != nullptr},
        HookState{"gPhysObjFactory", gPhysObjFactory != nullptr},
        // Problems with the player's files reach the player.
        HookState{"SetPlayerFileReportHook", HasPlayerFileReportHook()},
        HookState{"SetRegistryReportHook", HasRegistryReportHook()},
    };
}

#undef GLIMMER_HOOK

// The game until its main menu is up, then out.
class MenuApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (mSeen || mMainMenu == nullptr || mTransition != nullptr)
            return;
        mSeen = true;
        mHooks = GameHooks();
        PushQuit();
    }

    bool mSeen = false;
    std::vector<HookState> mHooks;
};

class AppJoins : public GameTest::GameWindowTest
{
};

// The game as main runs it, with a script of phases; each phase waits for
// what it needs and gives up with a reason.
class ScriptApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            Fail("gave up in phase " + std::to_string(mPhase));
        if (mDone || (mMainMenu == nullptr && mBoard == nullptr && mMapScreen == nullptr && mCreditsScreen == nullptr))
            return;
        if (GetCurrentProfile() == nullptr)
            mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
        Step();
    }

    std::string mFailure;
    bool mDone = false;

protected:
    virtual void Step() = 0;

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    Board* GetBoard() const { return dynamic_cast<Board*>(mBoard); }
    GameLogic* Logic() const { return GetBoard() != nullptr ? GetBoard()->GetLogic() : nullptr; }
    LevelInstance* Level() const { return Logic() != nullptr ? Logic()->GetLevel() : nullptr; }
    int InPhase() const { return mUpdates - mPhaseStart; }
    void Next()
    {
        ++mPhase;
        mPhaseStart = mUpdates;
    }
    void Fail(const std::string& why)
    {
        if (mFailure.empty())
            mFailure = why;
        Finish();
    }
    void Finish()
    {
        if (!mDone)
            PushQuit();
        mDone = true;
    }
    // Gives up when a wait lasts too long.
    bool Waited(int updates, const char* what)
    {
        if (InPhase() <= updates)
            return false;
        Fail(std::string("waited too long for ") + what);
        return true;
    }
    void CloseDialogs() { GameTest::CloseAllDialogs(*this); }
    bool ReadyForShot()
    {
        GameLogic* logic = Logic();
        LevelInstance* level = Level();
        return level != nullptr && logic->GetTransition() == nullptr && logic->GetCelebrationFrame() == 0 &&
               level->GetPlayState() != LevelInstance::kShotInPlay && mTransition == nullptr && InPhase() > 60;
    }
    std::vector<uint32_t> Grab()
    {
        DrawFrame(true);
        WaitForXServer(Window());
        return GrabShownWindow(Window(), 0, 0, 1024, 768);
    }
    int MissionIndex(const char* id) const
    {
        for (int i = 0; mLevelParser->GetMission(i) != nullptr; ++i)
            if (mLevelParser->GetMission(i)->GetId() == id)
                return i;
        return -1;
    }

    int mUpdates = 0;
    int mPhase = 0;
    int mPhaseStart = 0;
};

// Relax with two button power-ups, a boss mission and a challenge run.
class PlayApp : public ScriptApp
{
public:
    bool mHintOverPaddle = false;
    bool mHintHasPictures = false;
    int mHintAlpha = -1;
    int mMostFlyInSparkles = 0;
    bool mBanner = false;
    bool mFanfareAsked = false;
    std::vector<uint32_t> mHintShot;
    std::vector<uint32_t> mBannerShot;
    int mBossTrackBefore = 0;
    int mBossTrackAfter = 0;
    bool mBossTrackPlaying = false;
    int mDisplayedChallenge = -1;
    int mEstimate = -1;
    bool mAwardIsChallenge = false;
    int mAwardTotal = -1;
    int mRunTotal = -1;

private:
    int mHintSeenAt = -1;

    int CountFlyInSparkles()
    {
        ParticleSystem* particles = GetBoard()->GetParticles();
        int count = 0;
        for (int i = 0; particles != nullptr && i < particles->CountParticles(); ++i)
            if (dynamic_cast<BonusBallParticle*>(particles->GetParticle(i)) != nullptr)
                ++count;
        return count;
    }

    ZoomParticle* FindBanner()
    {
        ParticleSystem* particles = GetBoard()->GetParticles();
        Image* banner = Logic()->GetResultTextImage(false);
        for (int i = 0; particles != nullptr && banner != nullptr && i < particles->CountParticles(); ++i)
            if (auto* zoom = dynamic_cast<ZoomParticle*>(particles->GetParticle(i)))
                if (zoom->GetImage() == banner)
                    return zoom;
        return nullptr;
    }

    void Step() override
    {
        switch (mPhase)
        {
        case 0: // the menu: a player who chose two power-ups for the action buttons
            if (mMainMenu == nullptr || mTransition != nullptr)
                return;
            GetCurrentProfile()->SetControlScheme(6);
            GetCurrentProfile()->SetSelectedPowerups(kPowerupExplosiveBall | kPowerupLaserBall);
            StartRelaxDirect("levels/first_light.bin");
            Next();
            break;
        case 1: // the first shot waits with the hint over the paddle
            CloseDialogs();
            if (Level() != nullptr && Level()->GetPaddle() != nullptr && Level()->GetPaddle()->GetFlyInTimer() > 0)
                mMostFlyInSparkles = std::max(mMostFlyInSparkles, CountFlyInSparkles());
            if (ReadyForShot() && GetBoard()->GetParticles()->CountById(kParticleIdPowerupHint) > 0)
            {
                // The paddle faces the pointer above it; the hint has faded in.
                if (mHintSeenAt < 0)
                {
                    mHintSeenAt = mUpdates;
                    GameTest::MovePointerTo(Window(), 512, 120);
                }
                if (mUpdates - mHintSeenAt < 40)
                    return;
                auto* hint = dynamic_cast<PowerupButtonParticle*>(
                    GetBoard()->GetParticles()->FindParticle(kParticleIdPowerupHint));
                mHintOverPaddle = hint != nullptr && hint->GetFirstPowerup() != 0 && hint->GetSecondPowerup() != 0;
                mHintAlpha = hint != nullptr ? hint->GetFadeAlpha(255) : -1;
                mHintHasPictures = PowerupButtonParticle::sPowerupImageHook != nullptr &&
                                   PowerupButtonParticle::sPowerupImageHook(kPowerupExplosiveBall) != nullptr &&
                                   PowerupButtonParticle::sPowerupImageHook(kPowerupLaserBall) != nullptr;
                mHintShot = Grab();
                Next();
            }
            else
                Waited(3000, "the power-up hint over the paddle");
            break;
        case 2: // a shot that clears the level: every orb pops on the way
            GameTest::ClickAt(Window(), 700, 250);
            PushKey(true, SDLK_TAB, 0);
            Next();
            break;
        case 3:
            if (Level()->GetPlayState() == LevelInstance::kShotInPlay)
            {
                for (const RefPtr<PhysObj>& obj : Level()->GetObjects())
                    if (obj->GetClassType() == WaterBall::kClassType)
                        obj->SetCollidable(false);
            }
            if (FindBanner() != nullptr)
            {
                PushKey(false, SDLK_TAB, 0);
                Next();
            }
            else
                Waited(4000, "the result banner");
            break;
        case 4: // the banner zooms in
            if (InPhase() < 25)
                return;
            mBanner = FindBanner() != nullptr;
            mFanfareAsked = SOUND_FANFARE3 >= 0 && GetBoard()->GetSoundMgr()->IsRepeatBlocked(SOUND_FANFARE3, 1 << 30);
            mBannerShot = Grab();
            StartMission(MissionIndex("boss01"));
            Next();
            break;
        case 5: // the boss mission plays its own track, also after a restart
            CloseDialogs();
            if (!ReadyForShot() || dynamic_cast<MissionLogic*>(Logic()) == nullptr)
            {
                Waited(3000, "the boss mission");
                return;
            }
            mBossTrackBefore = mCurrentTrack;
            GetBoard()->RestartGame();
            Next();
            break;
        case 6:
            CloseDialogs();
            if (InPhase() < 120)
                return;
            mBossTrackAfter = mCurrentTrack;
            mBossTrackPlaying = mMusicInterface->IsPlaying(kTrackBoss);
            StartBoard(true);
            Next();
            break;
        case 7: // challenge 1
        {
            CloseDialogs();
            auto* logic = dynamic_cast<MissionLogic*>(Logic());
            if (logic == nullptr || logic->GetMode() != GameLogic::kModeChallenge || !ReadyForShot())
            {
                Waited(3000, "the challenge");
                return;
            }
            auto* display = dynamic_cast<InterfaceMgr*>(logic->GetDisplay());
            mDisplayedChallenge = display != nullptr ? display->GetChallengeNumber() : -1;
            GameTest::ClickAt(Window(), 700, 250);
            Next();
            break;
        }
        case 8: // a shot counts towards the estimate beside the meter
        {
            auto* display = dynamic_cast<InterfaceMgr*>(Logic()->GetDisplay());
            if (display != nullptr)
                mEstimate = std::max(mEstimate, display->GetChallengeEstimate());
            if (InPhase() > 30 && Level()->GetPlayState() != LevelInstance::kShotInPlay)
            {
                Logic()->OnLevelComplete();
                Next();
            }
            else
                Waited(4000, "the challenge shot");
            break;
        }
        case 9: // the award of the challenge level
        {
            CloseDialogs();
            // The award comes with the last of the challenge's rounds.
            auto* award = dynamic_cast<LevelUpParticle*>(Logic()->GetBackground()->FindLevelUpSequence());
            if (award == nullptr)
            {
                if (Logic()->GetCelebrationFrame() == 0 && ReadyForShot())
                    Logic()->OnLevelComplete();
                Waited(6000, "the challenge award");
                return;
            }
            mAwardIsChallenge = award->GetFacts().mChallenge;
            mAwardTotal = award->GetFacts().mChallengeTotal;
            mRunTotal = mChallengeScore;
            Finish();
            break;
        }
        default:
            break;
        }
    }
};

// The map of a player who just reached mission 1.
class MapApp : public ScriptApp
{
public:
    int mMapHintCentre = -1;
    int mMapHintText = -1;
    int mPowerupHintText = -1;
    int mArrowX = -1;
    int mButtonX = -2;
    int mHintBottom = -1;
    int mButtonTop = -2;
    std::vector<uint32_t> mMapShot;
    std::vector<uint32_t> mPowerupShot;
    std::string mHintsSeen;

private:
    TutorialDialog* Hint() { return dynamic_cast<TutorialDialog*>(GetDialog(TutorialDialog::kDialogId)); }

    void Step() override
    {
        TutorialDialog* hint = Hint();
        const int text = hint != nullptr ? hint->mTextId : -1;
        if (hint != mLastHint || text != mLastText)
        {
            mLastHint = hint;
            mLastText = text;
            mHintAge = 0;
            if (hint != nullptr)
                mHintsSeen += std::to_string(hint->mTextId) + " ";
        }
        ++mHintAge;
        switch (mPhase)
        {
        case 0:
            if (mMainMenu == nullptr || mTransition != nullptr)
                return;
            for (int flag : {0, 1, 2, 3})
                GetCurrentProfile()->SetFlag(flag, true);
            GetCurrentProfile()->SetRankUpPending(false);
            GetCurrentProfile()->AdvanceLevel(false);
            GetCurrentProfile()->SetCurrentLevel(1);
            ShowMapScreen(false, true);
            Next();
            break;
        case 1: // the first map hint, centred on the map's middle
            if (hint == nullptr || mTransition != nullptr || hint->mTextId != 725 || mHintAge < 60)
            {
                Waited(3000, "the map's first hint");
                return;
            }
            mMapHintText = hint->mTextId;
            mMapHintCentre = hint->mX + hint->mWidth / 2;
            mMapShot = Grab();
            hint->ButtonDepress(Dialog::kFirstButtonId);
            Next();
            break;
        case 2: // the medal hint; then mission 2 is reached, which brings a power-up
            if (hint == nullptr || hint->mTextId != 726 || mHintAge < 30)
            {
                Waited(3000, "the medal hint");
                return;
            }
            hint->ButtonDepress(Dialog::kFirstButtonId);
            GetCurrentProfile()->AdvanceLevel(false);
            GetCurrentProfile()->SetFlag(40, true);
            ShowMapScreen(false, true);
            Next();
            break;
        case 3: // the power-up's announcement points at its button of the row
            if (hint == nullptr || hint->mPowerupKind == 0 || mHintAge < 60 || mTransition != nullptr)
            {
                Waited(3000, "the power-up hint");
                return;
            }
            {
                auto* map = dynamic_cast<MapScreen*>(mMapScreen);
                const Point anchor = map->GetPowerupWidget()->GetButtonAnchor(hint->mPowerupKind);
                mPowerupHintText = hint->mTextId;
                mArrowX = hint->mArrow1;
                mButtonX = anchor.mX;
                mHintBottom = hint->mY + hint->mHeight;
                mButtonTop = anchor.mY;
            }
            mPowerupShot = Grab();
            Finish();
            break;
        default:
            break;
        }
    }

    TutorialDialog* mLastHint = nullptr;
    int mLastText = -1;
    int mHintAge = 0;
};

// A player who finds the hat in the credits (menu, options, credits, a
// click on the hatless character), then plays a boss level whose boss
// brings a popped orb back.
class HatApp : public ScriptApp
{
public:
    bool mOptionBefore = true;
    bool mOptionAfterClick = false;
    bool mHatsAtShot = false;
    bool mMinionShown = false;
    int mHatPixels = -1;
    std::vector<uint32_t> mMinionShot;

private:
    CreditsScreen* Credits() const { return dynamic_cast<CreditsScreen*>(mCreditsScreen); }

    WaterBall* FindMinion() const
    {
        for (const RefPtr<PhysObj>& obj : Level()->GetObjects())
            if (auto* orb = dynamic_cast<WaterBall*>(obj.Get()))
                if (orb->IsMinion() && orb->IsCollidable() && orb->GetReviveTimer() == 0.0f)
                    return orb;
        return nullptr;
    }

    // Pixels of the band above the orb (where a hat stands) that differ
    // between two frames of the same update: one as the game draws it, one
    // with the hats taken off.
    int CountHatPixels(const WaterBall* orb)
    {
        const std::vector<uint32_t> with = Grab();
        gMinionHats = false;
        const std::vector<uint32_t> without = Grab();
        gMinionHats = true;
        const Vec2 at = orb->GetPosition();
        const int cx = static_cast<int>(at.x * 1.28f);
        const int cy = static_cast<int>(at.y * 1.28f);
        int differing = 0;
        for (int y = std::max(cy - 110, 0); y < std::max(cy - 10, 0); ++y)
            for (int x = std::max(cx - 50, 0); x < std::min(cx + 50, 1024); ++x)
                differing += with[size_t(y) * 1024 + size_t(x)] != without[size_t(y) * 1024 + size_t(x)] ? 1 : 0;
        mMinionShot = with;
        return differing;
    }

    void Step() override
    {
        switch (mPhase)
        {
        case 0: // the menu, slid in: its options button
        {
            auto* menu = dynamic_cast<MainMenu*>(mMainMenu);
            ButtonWidget* options = menu != nullptr ? menu->GetButton(6) : nullptr;
            if (options == nullptr || !options->mVisible || menu->GetSlideCounter() != 0 || mTransition != nullptr ||
                InPhase() < 120)
            {
                Waited(3000, "the main menu");
                return;
            }
            mOptionBefore = GetCurrentProfile()->GetSpareFlag();
            GameTest::ClickWidgetCentre(Window(), mWidgetManager, options);
            Next();
            break;
        }
        case 1: // the options' credits button
        {
            auto* dialog = dynamic_cast<OptionsDialog*>(GetDialog(OptionsDialog::kDialogId));
            if (dialog == nullptr || !dialog->IsControlShown(SimpleOptionsDialog::ID_CREDITS) || InPhase() < 60)
            {
                Waited(600, "the options dialog");
                return;
            }
            GameTest::ClickWidgetCentre(Window(), mWidgetManager, dialog->GetControl(SimpleOptionsDialog::ID_CREDITS));
            Next();
            break;
        }
        case 2: // down the credits with the arrow key to the hatless character
        {
            CreditsScreen* credits = Credits();
            if (credits == nullptr || mTransition != nullptr)
            {
                Waited(3000, "the credits");
                return;
            }
            ButtonWidget* hat = credits->mHatButton;
            const int middle = hat->mY + hat->mHeight / 2;
            if (hat->mVisible && middle > 200 && middle < 560)
            {
                GameTest::ClickWidgetCentre(Window(), mWidgetManager, hat);
                Next();
            }
            else if (InPhase() % 10 == 0)
            {
                PushKey(true, SDLK_DOWN, 0);
                PushKey(false, SDLK_DOWN, 0);
            }
            Waited(3000, "the hat in the credits");
            break;
        }
        case 3: // hat on; then a boss level
            if (!GetCurrentProfile()->GetSpareFlag())
            {
                Waited(100, "the hat option");
                return;
            }
            mOptionAfterClick = true;
            StartRelaxDirect("levels/boss01_a.bin");
            Next();
            break;
        case 4: // the first shot waits; the player aims it down and out
            CloseDialogs();
            if (!ReadyForShot())
            {
                Waited(3000, "the boss level");
                return;
            }
            mHatsAtShot = gMinionHats;
            GameTest::MovePointerTo(Window(), 60, 740);
            Next();
            break;
        case 5: // the paddle has turned to the pointer
            if (InPhase() < 30)
                return;
            GameTest::ClickAt(Window(), 60, 740);
            Next();
            break;
        case 6: // an orb of the boss's group pops during the shot
            if (Level()->GetPlayState() != LevelInstance::kShotInPlay)
            {
                Waited(600, "the launch");
                return;
            }
            for (const RefPtr<PhysObj>& obj : Level()->GetObjects())
            {
                auto* orb = dynamic_cast<WaterBall*>(obj.Get());
                if (orb != nullptr && !orb->IsBoss() && orb->IsCollidable())
                {
                    // As an explosion takes it: the orb's own pop.
                    orb->TakeHit();
                    break;
                }
            }
            Next();
            break;
        case 7: // the next shot: the boss brings it back as a minion
        {
            CloseDialogs();
            WaterBall* minion = FindMinion();
            if (minion == nullptr || InPhase() < 30)
            {
                Waited(4000, "the minion");
                return;
            }
            mMinionShown = minion->IsVisible();
            mHatPixels = CountHatPixels(minion);
            Finish();
            break;
        }
        default:
            break;
        }
    }
};

}

TEST_F(AppJoins, AtTheMainMenuEveryHookTheGameDeclaresIsFilled)
{
    MenuApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    ASSERT_TRUE(app.mSeen);
    for (const HookState& hook : app.mHooks)
        EXPECT_TRUE(hook.mSet) << hook.mName << " is empty";
    // A hook added to one of these structures must join the list above.
    const size_t slot = sizeof(std::function<void()>);
    EXPECT_EQ(sizeof(GameLogic::AppHooks), 23 * slot + sizeof(void*));
    EXPECT_EQ(sizeof(InterfaceMgr::Hooks), 4 * slot);
    EXPECT_EQ(sizeof(TutorialDialog::Hooks), 7 * slot);
    EXPECT_EQ(sizeof(BackgroundMgr::AppHooks), 7 * slot);
    EXPECT_EQ(sizeof(PowerupWidget::Hooks), 14 * slot);
    EXPECT_EQ(sizeof(MissionLogic::Hooks), 17 * slot);
    EXPECT_EQ(sizeof(RelaxLogic::Hooks), 5 * slot);
    EXPECT_EQ(sizeof(TutorialLogic::Hooks), 1 * slot);
    EXPECT_EQ(sizeof(OptionsDialog::VoiceChatHooks), 6 * slot);
    EXPECT_EQ(sizeof(BoardShellHooks), 4 * slot);
}

TEST_F(AppJoins, RelaxBannerAndPowerupHintThenBossMusicThenAChallengeRun)
{
    PlayApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.mFailure, "");
    EXPECT_TRUE(app.mHintOverPaddle);
    EXPECT_TRUE(app.mHintHasPictures);
    EXPECT_EQ(app.mHintAlpha, 255);
    EXPECT_GT(app.mMostFlyInSparkles, 0);
    EXPECT_TRUE(app.mBanner);
    EXPECT_TRUE(app.mFanfareAsked);
    EXPECT_EQ(app.mBossTrackBefore, MyApp::kTrackBoss);
    EXPECT_EQ(app.mBossTrackAfter, MyApp::kTrackBoss);
    EXPECT_TRUE(app.mBossTrackPlaying);
    EXPECT_EQ(app.mDisplayedChallenge, 1);
    EXPECT_GT(app.mEstimate, 0);
    EXPECT_TRUE(app.mAwardIsChallenge);
    EXPECT_EQ(app.mAwardTotal, app.mRunTotal);
    KeepScreenshot(app.mHintShot, 1024, 768, "AppJoins_powerup_hint.png");
    KeepScreenshot(app.mBannerShot, 1024, 768, "AppJoins_banner.png");
}

TEST_F(AppJoins, TheCreditsHatPutsAHatOnTheMinionsOfABoss)
{
    HatApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.mFailure, "");
    EXPECT_FALSE(app.mOptionBefore) << "a new player starts without the hat";
    EXPECT_TRUE(app.mOptionAfterClick);
    EXPECT_TRUE(app.mHatsAtShot) << "the shot start copies the player's option";
    EXPECT_TRUE(app.mMinionShown);
    // The hat picture stands above the minion's face.
    EXPECT_GT(app.mHatPixels, 100);
    KeepScreenshot(app.mMinionShot, 1024, 768, "AppJoins_minion_hat.png");
}

TEST_F(AppJoins, TheMapCentresItsHintAndPointsThePowerupHintAtItsButton)
{
    MapApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.mFailure, "") << "hints seen: " << app.mHintsSeen;
    EXPECT_EQ(app.mMapHintText, 725);
    EXPECT_EQ(app.mMapHintCentre, 400);
    EXPECT_GE(app.mPowerupHintText, 0);
    EXPECT_EQ(app.mArrowX, app.mButtonX);
    EXPECT_EQ(app.mHintBottom, app.mButtonTop - 55);
    KeepScreenshot(app.mMapShot, 1024, 768, "AppJoins_map_hint.png");
    KeepScreenshot(app.mPowerupShot, 1024, 768, "AppJoins_powerup_row_hint.png");
}
