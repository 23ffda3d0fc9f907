/*
 * Builds the level-up award and wires it into the background. Four hooks installed on
 * BackgroundMgr::sHooks create the award, relayout it, refresh its network buttons and hide the
 * board's buttons. InstallLevelUpNetServices fills the static sNetServices, and each award built
 * from a game copies those functions into its own services, so they must be installed before the
 * award is made. The award gathers its facts, computes a timeline from them, and then advances one
 * age step per Update. Each step is keyed to that age: medal flight, sparkles, sounds, records
 * refresh, trophy dialog, the hint chain (closing hint 1 opens hint 2, closing hint 2 sets a
 * profile flag) and the button slide.
 */
#include "effects/LevelUpParticle.h"

#include "MyApp.h"
#include "ParticleRandom.h"
#include "ParticleSystem.h"
#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "effects/LevelUpMedalParticle.h"
#include "effects/SparkleParticle.h"
#include "graphics/CalcBoundsImageEx.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "math/Interpolation.h"
#include "math/Path2.h"
#include "net/NetMgr.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/InterfaceMgr.h"
#include "play/PlayerProfileLink.h"
#include "play/TutorialDialog.h"
#include "scenery/BackgroundMgr.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"

#include <cmath>

namespace Lark
{

// Empty by default, so LoadMedalPath reads the bare "images/levelup/..." name.
std::function<std::string(const std::string&)> LevelUpParticle::sResolveDataFile;
// Copied into an award's services only when that award is built from a game, so installing new
// functions later does not reach awards that already exist.
LevelUpParticle::Services LevelUpParticle::sNetServices;

void InstallLevelUpHooks()
{
    BackgroundMgr::AppHooks& hooks = BackgroundMgr::sHooks;
    // Yields no award without a game; the other hooks use dynamic_cast so they ignore particles of
    // any other kind.
    hooks.mMakeLevelUpSequence = [](GameLogic* game) -> ParticleBase* {
        return game != nullptr ? new LevelUpParticle(game) : nullptr;
    };
    hooks.mResetLevelUpSequence = [](ParticleBase* award) {
        if (auto* levelUp = dynamic_cast<LevelUpParticle*>(award))
            levelUp->Relayout();
    };
    hooks.mRefreshLevelUpButtons = [](ParticleBase* award) {
        if (auto* levelUp = dynamic_cast<LevelUpParticle*>(award))
            levelUp->UpdateNetButtons();
    };
    hooks.mHideCelebrationButtons = [](GameLogic* game) {
        Board* board = game != nullptr ? game->GetBoard() : nullptr;
        if (board == nullptr)
            return;
        // Only buttons currently visible are hidden; missing or already hidden ones are left
        // alone.
        for (int id : {Board::kReplayButton, Board::kNextLevelButton, Board::kRestartButton})
        {
            Widget* button = board->GetGameButton(id);
            if (button != nullptr && button->mVisible)
                button->SetVisible(false);
        }
    };
}

void RemoveLevelUpHooks()
{
    BackgroundMgr::AppHooks& hooks = BackgroundMgr::sHooks;
    hooks.mMakeLevelUpSequence = nullptr;
    hooks.mResetLevelUpSequence = nullptr;
    hooks.mRefreshLevelUpButtons = nullptr;
    hooks.mHideCelebrationButtons = nullptr;
    // Reset as well, so awards built after removal get empty network functions and their services
    // treat them as absent.
    LevelUpParticle::sNetServices = LevelUpParticle::Services();
}

void InstallLevelUpNetServices(MyApp* app)
{
    LevelUpParticle::Services& net = LevelUpParticle::sNetServices;
    // The manager pointer is read again at each call, so a manager the application swaps in later
    // is still seen.
    auto manager = [app]() -> NetMgr* { return app != nullptr ? app->mNetMgr : nullptr; };
    net.mNetConnected = [manager] {
        NetMgr* m = manager();
        return m != nullptr && m->IsConnected();
    };
    net.mLocalPlayerMayChoose = [manager] {
        NetMgr* m = manager();
        // Without a manager the local player may choose, while connected and both-ready answer
        // false, activity is 0 and the remote index is 1.
        return m == nullptr || m->LocalPlayerMayChoose();
    };
    net.mBothPlayersReady = [manager] {
        NetMgr* m = manager();
        return m != nullptr && m->AreBothPlayersReady();
    };
    net.mRemoteActivity = [manager] {
        NetMgr* m = manager();
        return m != nullptr ? m->GetPlayerActivity(m->GetRemoteIndex()) : 0;
    };
    net.mRemoteIndex = [manager] {
        NetMgr* m = manager();
        return m != nullptr ? m->GetRemoteIndex() : 1;
    };
}

LevelUpParticle::LevelUpParticle(GameLogic* game) : mGame(game)
{
    // Services come first because Init uses them: SetUpSparkles asks mAccelerated and
    // MeasureBounds calls mShowTotalScore. FindButtons must precede LayoutButtons.
    mServices = MakeGameServices();
    mFacts = GatherLevelUpFacts(game);
    Init();
    FindButtons();
    LayoutButtons(true);
}

LevelUpParticle::LevelUpParticle(const LevelUpFacts& facts, const Services& services)
    : mServices(services), mFacts(facts)
{
    // No FindButtons here, so mButtons stay null and the destructor removes no slider moves.
    Init();
}

LevelUpParticle::~LevelUpParticle()
{
    // A hint still open must not call back into a freed award.
    LarkAppBase* app = gLarkApp;
    // The dialog is only looked up while a hint is recorded as open (mHintShown nonzero).
    Dialog* hint = app != nullptr && mHintShown != 0 ? app->GetDialog(kHintDialog) : nullptr;
    if (hint != nullptr && hint->mDialogListener == this)
        hint->mDialogListener = nullptr;
    // Drops the slider's moves for each button found, since the buttons belong to the board and
    // outlive the award.
    for (Widget* button : mButtons)
        if (button != nullptr)
            mSlider.RemoveMoves(button);
}

void LevelUpParticle::Init()
{
    mId = kId;
    mLife = 0;
    // The timeline comes first because the trophy and hint ages are copied from it. MeasureBounds
    // runs last because it draws with the title, end point and sparkle setup already in place.
    mTimeline = LevelUpTimeline::Compute(mFacts.mMedalRank, mFacts.mMissionGame, mFacts.mTrophiesDue, mFacts.mHintDue);
    mTrophyAge = mTimeline.mTrophyAge;
    mHintAge = mTimeline.mHintAge;
    BuildTitle();
    GetMedalEndPoint(mFacts.mDuel, mMedalEndX, mMedalEndY);
    mMedalPath = LoadMedalPath(mFacts.mMedalRank, mFacts.mDuel, sResolveDataFile);
    SetUpSparkles();
    MeasureBounds();
}

// Draws everything as it stands at the end (the medal landed at full size)
// into a bounds image. The challenge score drawn there or not also tells
// the in-game display which score to show from the start.
void LevelUpParticle::MeasureBounds()
{
    // Age 1000 lies past every step of any timeline (the latest, buttons with trophy and hint, is
    // at most 70+80+70+30 = 250), so everything draws as fully arrived. Every field changed here
    // is saved and restored so measuring does not disturb the running animation.
    constexpr int kEndAge = 1000;
    const int age = mAge;
    const float progress = mMedalProgress, x = mMedalX, y = mMedalY, scale = mMedalScale;
    mAge = kEndAge;
    mMeasuring = true;
    mMedalProgress = 1.0f;
    mMedalScale = 1.0f;
    mMedalX = mMedalEndX;
    mMedalY = mMedalEndY;
    bool scoreDrawn = false;
    {
        // The scope ends the measuring image after its rect is read.
        CalcBoundsImageEx measure(nullptr, false);
        Graphics* g = measure.GetContext();
        Draw(g);
        DrawMedal(g);
        scoreDrawn = DrawChallengeScore(g);
        mBounds = measure.GetBoundsRect();
    }
    mAge = age;
    mMeasuring = false;
    mMedalProgress = progress;
    mMedalScale = scale;
    mMedalX = x;
    mMedalY = y;
    if (mServices.mShowTotalScore)
        mServices.mShowTotalScore(scoreDrawn);
}

void LevelUpParticle::SetUpSparkles()
{
    // Counts as not accelerated when no service is given.
    const bool accelerated = mServices.mAccelerated && mServices.mAccelerated();
    mSparkles = GetMedalSparkleStyle(mFacts.mMedalRank, accelerated);
    // Only gold and silver get colours; an empty list makes ShedSparkles shed nothing for other
    // ranks.
    if (mFacts.mMedalRank == 0)
        mSparkleColors = {0xFFFF00, 0xFFCC00, 0xFFFF44, 0xFFBB00};
    else if (mFacts.mMedalRank == 1)
        mSparkleColors = {0x888888, 0xAAAAAA, 0xCCCCCC, 0xFFFFFF};
    else
        mSparkleColors.clear();
}

LevelUpParticle::Services LevelUpParticle::MakeGameServices()
{
    Services s;
    GameLogic* game = mGame;
    s.mAccelerated = [] { return gLarkApp != nullptr && gLarkApp->Is3DAccelerated(); };
    // Either dialog on top freezes the award's age.
    s.mWaiting = [] { return IsTopDialog(kPausingDialog) || IsTopDialog(kHintDialog); };
    s.mPlaySound = [game](int sound) { game->PlaySoundDelayed(sound, 0); };
    s.mShowTrophyDialog = [game] {
        if (game->GetBoard() != nullptr)
            game->GetBoard()->ShowNextTrophyDialog();
    };
    // With targets set (hint 1) the dialog shows the mission's medal targets and the substitutions
    // are ignored.
    s.mShowHint = [this, game](int textId, const std::vector<LarkString>& substitutions, bool targets) {
        if (gLarkApp == nullptr)
            return;
        TutorialDialog* dialog = new TutorialDialog(textId, 0, -1);
        dialog->mId = kHintDialog;
        if (targets)
            dialog->SetMedalTargets(mFacts.mMissionInfo);
        else
            dialog->SetSubstitutions(substitutions);
        dialog->Show();
        game->AddWidget(dialog);
        // The award hears its hint: the board, which AddWidget makes a
        // dialog's listener, would hand the answer to the game, which
        // would take it for a hint before a shot.
        dialog->mDialogListener = this;
    };
    s.mSetHintFlag = [game] {
        if (PlayerProfileLink* link = game->GetActiveProfile())
            link->SetFlag(kHintFlag, true);
    };
    s.mDeveloperRefresh = [] { return gPropertiesReloaded; };
    s.mShowTotalScore = [game](bool show) {
        if (auto* display = dynamic_cast<InterfaceMgr*>(game->GetDisplay()))
            display->SetShowTotalScore(show);
    };
    // Copies of the network functions as installed at this moment.
    s.mNetConnected = sNetServices.mNetConnected;
    s.mLocalPlayerMayChoose = sNetServices.mLocalPlayerMayChoose;
    s.mBothPlayersReady = sNetServices.mBothPlayersReady;
    s.mRemoteActivity = sNetServices.mRemoteActivity;
    s.mRemoteIndex = sNetServices.mRemoteIndex;
    return s;
}

void LevelUpParticle::Relayout()
{
    // Without a game (the test constructor) the given facts are kept.
    if (mGame != nullptr)
        mFacts = GatherLevelUpFacts(mGame);
    // Dropped so the challenge score image reflects the new facts.
    mChallengeScoreImage.reset();
    BuildTitle();
    MeasureBounds();
    mMedalPath = LoadMedalPath(mFacts.mMedalRank, mFacts.mDuel, sResolveDataFile);
    SetUpSparkles();
    // Places the medal on the new path at the current age; the buttons are laid out again without
    // animation.
    UpdateMedal();
    LayoutButtons(false);
}

bool LevelUpParticle::Update()
{
    // Checked before the wait, so a refresh still applies while a hint is open. Every path returns
    // true.
    if (mServices.mDeveloperRefresh && mServices.mDeveloperRefresh())
        Relayout();
    // The whole sequence, the button slide too, waits under a hint.
    if (mServices.mWaiting && mServices.mWaiting())
        return true;
    ++mAge;
    // The medal particle is created once, on the first update that advances the age.
    if (mAge == 1 && !mMedalParticleAdded)
    {
        mMedalParticleAdded = true;
        if (ParticleSystem* system = GetCurrentSystem())
            system->AddParticleNear(new LevelUpMedalParticle(this), this, false);
    }
    RefreshButtonVisibility();
    // The ready flags change with the peer's messages at any update.
    UpdateNetButtons();
    if (mFacts.mChallenge && mFacts.mChallengeScore > 0)
    {
        // The whoosh plays only on the exact start age; the total score is then shown on every
        // later update.
        if (mAge == mTimeline.mChallengeScoreStart && mServices.mPlaySound)
            mServices.mPlaySound(SOUND_WHOOSH2);
        if (mAge > mTimeline.mChallengeScoreStart && mServices.mShowTotalScore)
            mServices.mShowTotalScore(true);
    }
    // Only the current record, statistic lines and total score are replaced; the rest of the facts
    // (rank, mode, title inputs) stay as gathered.
    if (mAge == mTimeline.mRecordsStart && mGame != nullptr)
    {
        // The results are written when the level's end delay runs out,
        // after the award began: read the records and statistics again.
        const LevelUpFacts fresh = GatherLevelUpFacts(mGame);
        mFacts.mCurrent = fresh.mCurrent;
        mFacts.mStatLines = fresh.mStatLines;
        mFacts.mTotalScore = fresh.mTotalScore;
    }
    // Rank 0 plays the gold sound, rank 1 the silver sound, any other rank the pass-round sound.
    if (mAge == mTimeline.mMedalStart && mServices.mPlaySound)
        mServices.mPlaySound(mFacts.mMedalRank == 0 ? SOUND_MEDALGOLD
                             : mFacts.mMedalRank == 1 ? SOUND_MEDALSILVER
                                                      : SOUND_PASSROUND);
    UpdateMedal();
    ShedSparkles();
    // Clearing the age makes the dialog fire once. For example, gold in a mission with trophies
    // fires at 70+80+60 = 210.
    if (mTrophyAge != 0 && mAge == mTrophyAge)
    {
        mTrophyAge = 0;
        if (mServices.mShowTrophyDialog)
            mServices.mShowTrophyDialog();
        if (mServices.mPlaySound)
            mServices.mPlaySound(SOUND_TROPHY);
    }
    if (mHintAge != 0 && mAge == mHintAge)
    {
        mHintAge = 0;
        ShowHint(1);
    }
    // The slider does not run before the buttons' start age.
    if (mAge >= mTimeline.mButtonsStart)
        mSlider.Update();
    return true;
}

void LevelUpParticle::UpdateMedal()
{
    // Negative progress (before the medal start) leaves position and scale as they were.
    mMedalProgress = MedalFlightProgress(mAge, mTimeline, mFacts.mMedalRank);
    if (mMedalProgress < 0.0f)
        return;
    if (mMedalProgress < 1.0f && mMedalPath)
    {
        const PathPoint p = mMedalPath->GetPoint(mMedalProgress);
        mMedalX = p.first;
        mMedalY = p.second;
        mMedalScale = InterpolateFloatF(mMedalProgress, 0.4f, 1.0f, 1.0f);
        return;
    }
    // At progress 1, or with no path, the medal snaps to the end point at full size.
    mMedalX = mMedalEndX;
    mMedalY = mMedalEndY;
    mMedalScale = 1.0f;
}

void LevelUpParticle::ShedSparkles()
{
    // Reset every update, so the count reads 0 whenever no sparkles are shed.
    mLastSparkles = 0;
    if (mMedalProgress < 0.0f || mMedalProgress >= 1.0f || mSparkleColors.empty())
        return;
    // For example, silver's count of 5 starts at 10 and falls to 5 over the first 5 updates, while
    // gold's 15 stays at 15. Speed scales with the medal's current size.
    const int n = MedalSparklesAt(mSparkles.mCount, mAge - mTimeline.mMedalStart);
    const float v = mSparkles.mSpeed * mMedalScale;
    ParticleSystem* system = GetCurrentSystem();
    for (int i = 0; i < n && system != nullptr; ++i)
    {
        SparkleParticle* sparkle = new SparkleParticle(mMedalX, mMedalY);
        sparkle->mColor = mSparkleColors[ParticleRandBelow(static_cast<int32_t>(mSparkleColors.size()))];
        sparkle->mRainbow = false;
        sparkle->mVX = RandomFloat(-v, v);
        sparkle->mVY = RandomFloat(-v, v);
        system->AddParticleNear(sparkle, this, false);
    }
    mLastSparkles = n;
}

void LevelUpParticle::ShowHint(int number)
{
    // Recorded even without a service, so the close handler's chain and the destructor's check
    // still see it.
    mHintShown = number;
    if (!mServices.mShowHint)
        return;
    if (number == 1)
    {
        mServices.mShowHint(kFirstHintText, {}, true);
        return;
    }
    const int text = GetSecondHintText(mFacts.mShots, mFacts.mPerfect, mFacts.mMedalRank);
    // Hint 2's text depends on shots, perfection and rank, with the shot count as its only
    // substitution.
    mServices.mShowHint(text, {LarkString(std::to_string(static_cast<unsigned>(mFacts.mShots)))}, false);
}

void LevelUpParticle::DialogButtonDepress(int dialogId, int buttonId)
{
    (void)buttonId;
    LarkAppBase* app = gLarkApp;
    if (dialogId != kHintDialog)
    {
        if (app != nullptr)
            app->KillDialog(dialogId);
        return;
    }
    // The dialog is killed only if it still exists, since it may already be gone.
    if (app != nullptr && app->GetDialog(kHintDialog) != nullptr)
        app->KillDialog(kHintDialog);
    const int closed = mHintShown;
    // Cleared before ShowHint(2), which sets it to 2 again.
    mHintShown = 0;
    if (closed == 1)
        ShowHint(2);
    else if (closed == 2 && mServices.mSetHintFlag)
        mServices.mSetHintFlag();
}

}
