// Screen switching behind transitions, the music tracks, the duel players
// and the dialog helpers.
#include "MyApp.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/ReplayFileDialog.h"
#include "editor/LevelEditor.h"

#include "common/LocStrings.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "net/NetDuelLogic.h"
#include "net/NetMgr.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionSetup.h"
#include "play/RelaxSetup.h"
#include "play/DuelLogic.h"
#include "play/TutorialLogic.h"
#include "shell/LevelScreen.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "progress/BulwarkProfile.h"
#include "progress/ChallengeScores.h"
#include "progress/MyProfileMgr.h"
#include "progress/PlayerFileNotices.h"
#include "progress/ProgressServices.h"
#include "progress/TrophyMgr.h"
#include "effects/TransitionScreen_Orb.h"
#include "effects/TransitionScreen_Paddle.h"
#include "effects/TransitionScreen_Paddle2.h"
#include "common/ResourceIds.h"
#include "resources/ResourceManager.h"
#include "screens/FameHost.h"
#include "screens/FameScreen.h"
#include "shell/LoadingScreen.h"
#include "dialogs/AudioConfigDialog.h"
#include "core/OakException.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "dialogs/HelpDialog.h"
#include "screens/CreditsScreen.h"
#include "screens/ScreenHost.h"
#include "screens/StoryScreen.h"
#include "common/ResourceIds.h"
#include "resources/ResourceManager.h"

#include "sound/MusicInterface.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Lark
{

namespace
{
// Remove-flag mask of the screens while a transition runs: no updates (1)
// and no mouse input (16).
constexpr int32_t kScreenFlagsDuringTransition = 0x11;
// The drawing flag, taken out while the screens must not draw.
constexpr int32_t kDrawFlag = 4;
// Message the music interface's song end sends to the application.
constexpr int kSongEndedMessage = 25;
}

// Clears every parameter the midpoint methods read. Each starter calls it before setting its own
// values, so nothing from an earlier request carries over: mode 2, story 0 and 0, an empty name,
// no level or mission, tutorial -1.
void MyApp::ResetPendingScreen()
{
    mPendingFlag = false;
    mPendingLevelMode = 2;
    mPendingStoryIndex = 0;
    mPendingStoryArg = 0;
    mPendingName.clear();
    mPendingLevel = nullptr;
    mPendingMission = nullptr;
    mPendingTutorial = -1;
}

// Only one transition exists: any old one is removed first. mNoTransitionOnce runs the callback at
// once and is cleared, so it affects just one call. Kind 1 makes an orb wipe, -1 or 3 the second
// paddle wipe, and any other kind (2, say) the first paddle wipe.
void MyApp::StartTransition(ScreenCallback callback, int kind, bool sound)
{
    RemoveTransition();
    if (mNoTransitionOnce)
    {
        mNoTransitionOnce = false;
        (this->*callback)();
        return;
    }
    if (kind == 1)
        mTransition = new TransitionScreen_Orb(this, callback, sound);
    else if (kind == -1 || kind == 3)
        mTransition = new TransitionScreen_Paddle2(this, callback, sound);
    else
        mTransition = new TransitionScreen_Paddle(this, callback, sound);
    mTransition->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(mTransition);
    // The screens below lose updates and mouse input while the wipe runs.
    UpdateScreenTransitionFlags();
    ClearUpdateBacklog(false);
}

// Even without a transition the flags are recomputed, which clears them, and the mouse-over is
// refreshed.
void MyApp::RemoveTransition()
{
    if (mTransition != nullptr)
    {
        mWidgetManager->RemoveWidget(mTransition);
        SafeDeleteWidget(mTransition);
        mTransition = nullptr;
    }
    UpdateScreenTransitionFlags();
    mWidgetManager->RefreshMouseOver();
}

// Assigns the whole remove mask, so a drawing flag taken out by SetScreensDrawn(false) is cleared
// here as well.
void MyApp::UpdateScreenTransitionFlags()
{
    for (Widget** slot : mScreenSlots)
        if (*slot != nullptr)
            (*slot)->mFlagsRemove = mTransition != nullptr ? kScreenFlagsDuringTransition : 0;
}

// Touches only bit 4. During a wipe 0x11 becomes 0x15 when hidden and goes back to 0x11 when
// drawn.
void MyApp::SetScreensDrawn(bool drawn)
{
    for (Widget** slot : mScreenSlots)
        if (*slot != nullptr)
            (*slot)->mFlagsRemove = drawn ? ((*slot)->mFlagsRemove & ~kDrawFlag) : ((*slot)->mFlagsRemove | kDrawFlag);
}

// Each slot is emptied, so checks such as mBoard != nullptr afterwards see no screen.
void MyApp::RemoveAllScreens()
{
    for (Widget** slot : mScreenSlots)
    {
        if (*slot == nullptr)
            continue;
        mWidgetManager->RemoveWidget(*slot);
        SafeDeleteWidget(*slot);
        *slot = nullptr;
    }
}

// The slot is set before the flags are updated, so a screen placed at a wipe's midpoint gets the
// wipe's flags.
void MyApp::PlaceScreen(Widget** slot, Widget* screen)
{
    *slot = screen;
    screen->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(screen);
    mWidgetManager->SetFocus(screen);
    UpdateScreenTransitionFlags();
}

// Returns the slot's Widget pointer; callers cast it to Board.
Widget* MyApp::MakeBoard()
{
    RemoveAllScreens();
    PlaceScreen(&mBoard, new Board(this));
    return mBoard;
}

void MyApp::ShowLoadingScreen()
{
    RemoveAllScreens();
    PlaceScreen(&mLoadingScreen, new LoadingScreen(this));
}

void MyApp::ShowMainMenu()
{
    RemoveAllScreens();
    PlaceScreen(&mMainMenu, new MainMenu(this));
}

// Saves both duel players and the current player, disconnects the network, plays the menu track,
// then wipes (kind 2) to the main menu.
void MyApp::QuitToMainMenu()
{
    for (RefPtr<BulwarkProfile>& profile : mDuelProfiles)
        if (profile)
            profile->SaveIfDirty();
    // Whatever the game left changed (hints seen, a lesson, a level's
    // record) is kept when the player leaves it, not only at the quit.
    if (BulwarkProfile* player = GetCurrentProfile())
        player->SaveIfDirty();
    mNetMgr->Disconnect(true);
    mPowerupDialogNoSlideOnce = false;
    PlayMusicTrack(kTrackMenu, false);
    StartTransition(&MyApp::ShowMainMenu, 2, true);
}

// Unless skipChecks is set, a pending rank-up above 0, or one of 0 taken from the main menu, shows
// that story instead. A negative value passes through. A player with current level and levels
// reached both 0 gets tutorial 0, or mission 0 if that tutorial was seen.
void MyApp::ShowMapScreen(bool direct, bool skipChecks)
{
    BulwarkProfile* player = GetCurrentProfile();
    if (!skipChecks && player != nullptr)
    {
        const int rankUp = player->TakePendingRankUp();
        if (rankUp > 0 || (rankUp == 0 && mMainMenu != nullptr))
        {
            ShowStoryScreen(rankUp, 0);
            return;
        }
        // A taken rank-up leaves the current level not set: the opening
        // story's end brings a player who has had the tutorial to the map.
        if (player->GetStoredCurrentLevel() == 0 && player->GetLevelsReached() == 0)
        {
            if (!StartTutorial(0, false))
                StartMission(0);
            return;
        }
    }
    ResetPendingScreen();
    // Carried to the MapScreen constructor at the midpoint.
    mPendingFlag = direct;
    StartTransition(&MyApp::ShowMapScreenNow, 2, true);
}

// From the main menu the map's checks run. From anywhere else the player's current mission starts,
// or mission 0 without a player.
void MyApp::StartAdventure()
{
    if (mMainMenu != nullptr)
    {
        ShowMapScreen(false, false);
        return;
    }
    BulwarkProfile* player = GetCurrentProfile();
    StartMission(player != nullptr ? player->GetCurrentLevel() : 0);
}

// The mission is looked up at request time and may be null; StartMissionNow handles that.
void MyApp::StartMission(int missionIndex)
{
    MissionInfo* mission = mLevelParser->GetMission(missionIndex);
    ResetPendingScreen();
    mPendingMission = mission;
    // A list without this mission (or with no adventure at all) still
    // takes the player to the board, which says that there are no levels.
    const bool boss = mission != nullptr && mission->IsBoss();
    if (boss)
        PlayMusicTrack(kTrackBoss, true);
    else
        PlayMusicTrack(kTrackGame, false);
    // A boss mission's own music makes the wipe's sound; without music the
    // wipe sounds as usual.
    const bool sound = !boss || GetMusicVolume() == 0;
    StartTransition(&MyApp::StartMissionNow, 1, sound);
}

// Returns false, doing nothing, when the player already has the tutorial's flag and force is off,
// so a caller can fall back as ShowMapScreen does.
bool MyApp::StartTutorial(int tutorial, bool force)
{
    BulwarkProfile* player = GetCurrentProfile();
    if (!force && player != nullptr && player->TestFlag(tutorial))
        return false;
    ResetPendingScreen();
    mPendingFlag = force;
    mPendingTutorial = tutorial;
    PlayMusicTrack(kTrackMenu, false);
    StartTransition(&MyApp::StartTutorialNow, 1, true);
    return true;
}

// A fresh run reloads the levels and restarts at challenge 1 with score 0 and a new score run.
// Otherwise the next challenge number is used. A winning track already playing is left on.
void MyApp::StartBoard(bool fresh)
{
    if (fresh)
    {
        LoadLevels();
        mHeldMission = nullptr;
        mChallengeNumber = 1;
        mChallengeScore = 0;
        if (mChallengeScores)
            ChallengeScores::StartRun(*mChallengeScores, mProfileMgr, GetCurrentProfile());
    }
    else
    {
        ++mChallengeNumber;
    }
    if (mCurrentTrack != kTrackWinning)
        PlayMusicTrack(kTrackGame, false);
    ResetPendingScreen();
    StartTransition(&MyApp::StartChallengeNow, 1, true);
}

void MyApp::StartDuel(LevelInfo* level)
{
    ResetPendingScreen();
    mPendingLevel = level;
    // Cleared again by QuitToMainMenu.
    mPowerupDialogNoSlideOnce = true;
    PlayMusicTrack(kTrackGame, false);
    StartTransition(&MyApp::StartDuelNow, 1, true);
}

void MyApp::StartRelax(LevelInfo* level)
{
    ResetPendingScreen();
    mPendingLevel = level;
    mPowerupDialogNoSlideOnce = true;
    StartTransition(&MyApp::StartRelaxNow, 1, true);
}

// No transition: the board is made at once. The skip flag is restored afterwards, so only this
// load skips the choice.
void MyApp::StartRelaxDirect(const std::string& levelFile)
{
    // At once on the level, without the power-up choice in front of it.
    const bool skipChoice = mSkipPowerupChoice;
    mSkipPowerupChoice = true;
    StartRelaxFile(static_cast<Board*>(MakeBoard()), levelFile);
    mSkipPowerupChoice = skipChoice;
}

// "Castle.BIN" gives true after lower-casing its last four characters. "_test.bin" gives false
// because of its underscore, and "a.b", with under four characters, gives false.
bool MyApp::IsBatchLevelFile(const std::string& name)
{
    if (name.empty() || name[0] == '_' || name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".bin";
}

void MyApp::ProcessAllLevelFiles()
{
    std::vector<std::string> names;
    ListDirectory("levels", names, false);
    // Sorted so the files are processed in a fixed order.
    std::sort(names.begin(), names.end());
    int loaded = 0;
    int failed = 0;
    for (const std::string& name : names)
    {
        if (!IsBatchLevelFile(name))
            continue;
        if (BatchLoadLevel("levels/" + name))
            ++loaded;
        else
            ++failed;
    }
    LogPrintf("Level files processed: %d loaded, %d failed", loaded, failed);
}

// Success means the board is in relax mode with a level whose file path equals path exactly; any
// other outcome counts as failed. The board is in the widget manager only for this call, and
// gAppBoard is put back afterwards, whatever the board did to it.
bool MyApp::BatchLoadLevel(const std::string& path)
{
    // The board of the running screen stays the one level pictures are
    // drawn on.
    Board* const appBoard = gAppBoard;
    auto* board = new Board(this);
    board->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(board);
    const bool skipChoice = mSkipPowerupChoice;
    mSkipPowerupChoice = true;
    StartRelaxFile(board, path);
    mSkipPowerupChoice = skipChoice;
    GameLogic* logic = board->GetLogic();
    const bool ok = logic != nullptr && logic->GetMode() == GameLogic::kModeRelax && logic->GetLevel() != nullptr &&
                    logic->GetLevel()->GetFilePath() == path;
    if (ok)
        LevelEditor::OnBatchLevelLoaded(board);
    else
    {
        // The board's load error must not outlive the board it answers to.
        LogPrintf("Level file %s did not load", path.c_str());
        KillDialog(Board::kLoadErrorDialog);
    }
    mWidgetManager->RemoveWidget(board);
    SafeDeleteWidget(board);
    gAppBoard = appBoard;
    return ok;
}

// A null mission is ignored. The mission is held in mHeldMission, which ResetPendingScreen does
// not clear.
void MyApp::StartMissionRun(MissionInfo* mission)
{
    if (mission == nullptr)
        return;
    mHeldMission = mission;
    PlayMusicTrack(kTrackGame, false);
    StartTransition(&MyApp::StartMissionRunNow, 1, true);
}

void MyApp::LoadSavedGame(const std::string& path)
{
    ResetPendingScreen();
    mPendingName = path;
    PlayMusicTrack(kTrackGame, false);
    StartTransition(&MyApp::LoadSavedGameNow, 1, true);
}

// A given name keeps its mode. An empty name while a board exists takes the board's level and
// mode. Otherwise the defaults left by ResetPendingScreen stay.
void MyApp::ShowLevelScreen(const std::string& name, int mode)
{
    if (mNetMgr->IsConnected())
        mNetMgr->SendPlayerActivity(2);
    ResetPendingScreen();
    if (!name.empty())
    {
        mPendingName = name;
        mPendingLevelMode = mode;
    }
    else if (mBoard != nullptr)
    {
        // From a game: its level is selected and back plays it again.
        Board* board = static_cast<Board*>(mBoard);
        mPendingName = board->GetLevelName();
        // A level loaded by its file (relax, duel) names it by its path.
        LevelInstance* level = board->GetLogic() != nullptr ? board->GetLogic()->GetLevel() : nullptr;
        if (mPendingName.empty() && level != nullptr)
            mPendingName = level->GetFilePath();
        mPendingLevelMode = board->GetGameMode();
    }
    StartTransition(&MyApp::ShowLevelScreenNow, 2, true);
}

void MyApp::ShowStoryScreen(int story, int argument)
{
    ResetPendingScreen();
    mPendingStoryIndex = story;
    mPendingStoryArg = argument;
    // Kind 2 from a game, 1 from elsewhere.
    StartTransition(&MyApp::ShowStoryScreenNow, mBoard != nullptr ? 2 : 1, true);
}

void MyApp::ShowCreditsScreen(bool shortForm)
{
    ResetPendingScreen();
    mPendingFlag = shortForm;
    StartTransition(&MyApp::ShowCreditsScreenNow, shortForm ? 2 : 1, true);
}

void MyApp::ShowTrophyScreen()
{
    StartTransition(&MyApp::ShowTrophyScreenNow, 2, true);
}

void MyApp::StartNetDuel()
{
    mNetMgr->StartNetDuel();
}

// The midpoints. Screens that have not landed yet leave the previous screens
// in place; the per-mode starts join the boards made here with their modes.
void MyApp::ShowMapScreenNow()
{
    const bool direct = mPendingFlag;
    RemoveAllScreens();
    PlaceScreen(&mMapScreen, new MapScreen(this, direct));
}

void MyApp::ShowLevelScreenNow()
{
    // Copied before RemoveAllScreens, and the values are passed to the new screen.
    const std::string name = mPendingName;
    const int mode = mPendingLevelMode;
    RemoveAllScreens();
    PlaceScreen(&mLevelScreen, new LevelScreen(this, name, mode));
}

void MyApp::ShowStoryScreenNow()
{
    RemoveAllScreens();
    PlaceScreen(&mStoryScreen,
                new StoryScreen(new AppScreenHost<MyApp>(this), mPendingStoryIndex, mPendingStoryArg));
}

void MyApp::ShowCreditsScreenNow()
{
    RemoveAllScreens();
    PlaceScreen(&mCreditsScreen, new CreditsScreen(new AppScreenHost<MyApp>(this), mPendingFlag));
}

bool MyApp::LoadScreenResources(const std::string& group)
{
    // Both steps must succeed; extraction is not tried after a failed load. Either failure shows
    // the resource error.
    if (mResourceManager->LoadResources(group) && ExtractResourcesByName(*mResourceManager, group))
        return true;
    ShowResourceError(true);
    return false;
}

void MyApp::DeleteScreenResources(const std::string& group)
{
    mResourceManager->DeleteResources(group);
}

// An open help dialog, including the replay help under the same id, blocks a second one. The
// dialog is centred horizontally: at a width of 1024, a 600-wide dialog sits at x = 212.
void MyApp::ShowHelpDialog(bool keyboardPage)
{
    if (GetDialog(HelpDialog::kDialogId) != nullptr)
        return;
    HelpDialog* dialog = new HelpDialog();
    dialog->Move((mWidth - dialog->mWidth) / 2, 80);
    if (keyboardPage)
        dialog->ShowKeyboardPage();
    AddDialog(HelpDialog::kDialogId, dialog);
    mWidgetManager->SetFocus(dialog);
}

void MyApp::ShowOptionsDialog()
{
    if (GetDialog(OptionsDialog::kDialogId) != nullptr)
        return;
    Board* board = static_cast<Board*>(mBoard);
    // -1 when there is no board or it has no game logic.
    const int mode = board != nullptr && board->GetLogic() != nullptr ? board->GetGameMode() : -1;
    auto* dialog = new OptionsDialog(this, mode);
    dialog->Move((mWidth - dialog->mWidth) / 2, 128);
    AddDialog(OptionsDialog::kDialogId, dialog);
    dialog->FadeIn();
    mWidgetManager->SetFocus(dialog);
}

void MyApp::ShowReplayFileDialog(bool save)
{
    // Unlike the help dialogs, this one is not given the focus here.
    if (GetDialog(ReplayFileDialog::kDialogId) != nullptr)
        return;
    auto* dialog = new ReplayFileDialog(this, save);
    dialog->Move((mWidth - dialog->mWidth) / 2, 80);
    AddDialog(ReplayFileDialog::kDialogId, dialog);
    dialog->FadeIn();
}

void MyApp::ShowReplayHelpDialog()
{
    if (GetDialog(HelpDialog::kDialogId) != nullptr)
        return;
    HelpDialog* dialog = new HelpDialog();
    dialog->ShowReplayHelp();
    dialog->Move((mWidth - dialog->mWidth) / 2, 80);
    AddDialog(HelpDialog::kDialogId, dialog);
    mWidgetManager->SetFocus(dialog);
}

void MyApp::ShowAudioConfigDialog()
{
    // The options offer it only where it is supported. A dialog already
    // open under its id gives way to the new one.
    AudioConfigDialog* dialog = new AudioConfigDialog();
    // Centred horizontally, 20 from the top.
    dialog->Move((mWidth - dialog->mWidth) / 2, 20);
    AddDialog(AudioConfigDialog::kDialogId, dialog);
    mWidgetManager->SetFocus(dialog);
}

namespace
{

// The trophy screen's view of the application.
class MyFameHost final : public FameHost
{
public:
    // Forwards each call to the application, which must outlive the host.
    explicit MyFameHost(MyApp* app) : mApp(app) {}
    void PlayMusicTrack(int track, bool restart) override { mApp->PlayMusicTrack(track, restart); }
    void QuitToMainMenu() override { mApp->QuitToMainMenu(); }
    BulwarkProfile* GetCurrentProfile() override { return mApp->GetCurrentProfile(); }
    TrophyMgr* GetTrophyMgr() override { return mApp->mTrophyMgr; }
    void CheckTrophiesSilently(BulwarkProfile* profile) override
    {
        // Does nothing without a trophy manager.
        if (mApp->mTrophyMgr != nullptr)
            mApp->mTrophyMgr->CheckTrophies(profile, -1, false);
    }
    bool LoadFameResources() override
    {
        return mApp->LoadScreenResources("Fame");
    }

private:
    MyApp* mApp; // not owned
};

}

void MyApp::ShowTrophyScreenNow()
{
    RemoveAllScreens();
    PlaceScreen(&mFameScreen, new FameScreen(new MyFameHost(this)));
}

void MyApp::StartMissionNow()
{
    Board* board = static_cast<Board*>(MakeBoard());
    // A null mission leads to the board's load error with the no-levels text instead of a game.
    if (mPendingMission != nullptr)
        StartMissionGame(board, mPendingMission, GameLogic::kModeMission);
    else
        board->ShowLoadError(LarkString(LevelParser::kNoLevelsText));
}

void MyApp::StartTutorialNow()
{
    StartTutorialGame(static_cast<Board*>(MakeBoard()), mPendingTutorial, mPendingFlag);
}

void MyApp::StartChallengeNow()
{
    // The challenge of the run's current number, made by the level list.
    Board* board = static_cast<Board*>(MakeBoard());
    // Holds the made challenge while its game starts. An exception leaves it empty and starts no
    // game.
    RefPtr<MissionInfo> challenge;
    try
    {
        if (mLevelParser != nullptr)
            challenge = mLevelParser->MakeChallengeMission(mChallengeNumber, false);
    }
    catch (const OakException& e)
    {
        // The level list holds no levels for this round (for the player's
        // progress): the board says so and its OK leads back to the menu.
        board->ShowLoadError(e.mMessage);
        return;
    }
    StartMissionGame(board, challenge.Get(), GameLogic::kModeChallenge);
}

void MyApp::StartDuelNow()
{
    // A connected session makes the duel a network duel.
    if (mNetMgr != nullptr && mNetMgr->IsConnected())
        StartNetDuelGame(static_cast<Board*>(MakeBoard()), mPendingLevel);
    else
        StartDuelGame(static_cast<Board*>(MakeBoard()), mPendingLevel);
}

void MyApp::StartRelaxNow()
{
    StartRelaxGame(static_cast<Board*>(MakeBoard()), mPendingLevel);
}

void MyApp::StartMissionRunNow()
{
    // Reads the held mission, not the pending one.
    StartMissionGame(static_cast<Board*>(MakeBoard()), mHeldMission.Get(), GameLogic::kModeMissionRun);
}

void MyApp::LoadSavedGameNow()
{
    static_cast<Board*>(MakeBoard())->LoadGame(mPendingName);
}

BulwarkProfile* MyApp::GetCurrentProfile()
{
    return mProfileMgr != nullptr ? mProfileMgr->GetCurrentProfile() : nullptr;
}

// The current player's levels reached, raised by duel 1 and duel 2 in mode 3. Modes 2 and 3 are
// raised to at least 9 unless onlyWhenConnected is set with no connection. A player at 4 in
// connected mode 2 gives 9; a player at 12 gives 12.
int MyApp::GetMaxProfileProgress(int mode, bool onlyWhenConnected)
{
    BulwarkProfile* player = GetCurrentProfile();
    int progress = player != nullptr ? player->GetLevelsReached() : 0;
    if (mode == 3)
        for (RefPtr<BulwarkProfile>& duel : mDuelProfiles)
            if (duel)
                progress = std::max(progress, duel->GetLevelsReached());
    if ((mode == 2 || mode == 3) && (!onlyWhenConnected || mNetMgr->IsConnected()))
        progress = std::max(progress, 9);
    return progress;
}

void MyApp::SetDuelProfile(int index, BulwarkProfile* profile)
{
    // Only indices 0 and 1 are taken. Setting the same profile again does nothing, so no extra
    // save happens.
    if (index < 0 || index > 1 || mDuelProfiles[index].Get() == profile)
        return;
    // The outgoing player is saved before being replaced.
    if (mDuelProfiles[index])
        mDuelProfiles[index]->SaveIfDirty();
    mDuelProfiles[index] = profile;
}

// Guests are made once, with ids -1 and -2, never saved, and named from two consecutive strings.
// The second duelist is the first player's stored opponent when one is found and differs from the
// first, and guest 2 otherwise. The first may be null without a current profile.
void MyApp::PrepareDuelProfiles()
{
    for (int i = 0; i < 2; ++i)
    {
        if (!mGuestProfiles[i])
        {
            mGuestProfiles[i] = new BulwarkProfile();
            mGuestProfiles[i]->mId = -1 - i;
            mGuestProfiles[i]->mNoSave = true;
            mGuestProfiles[i]->mName = GetLocString(293 + i);
            mGuestProfiles[i]->ClearOpponentRecords();
            mGuestProfiles[i]->ClearDuelTotals();
        }
    }
    for (size_t i = 0; i < mProfileMgr->GetProfileCount(); ++i)
        mProfileMgr->GetProfile(i)->ClearOpponentRecords();
    BulwarkProfile* first = GetCurrentProfile();
    BulwarkProfile* second = nullptr;
    if (first != nullptr && first->GetOpponent() >= 0)
        second = mProfileMgr->FindProfileById(first->GetOpponent(), true);
    if (second == nullptr || second == first)
        second = mGuestProfiles[1].Get();
    SetDuelProfile(0, first);
    SetDuelProfile(1, second);
    gNextDuelStarter = 0;
}

// Calling this cancels any scheduled start. A track that stopped playing is forgotten. The same
// track is faded back in if it was fading out. Boss or winning music with restart stops the old
// track at once; any other change fades the old out and the new in. Offset 0 restarts, -1 does
// not.
void MyApp::PlayMusicTrack(int track, bool restart)
{
    mMusicDelay = 0;
    if (mCurrentTrack != kTrackNone && !mMusicInterface->IsPlaying(mCurrentTrack))
        mCurrentTrack = kTrackNone;
    if (track == mCurrentTrack)
    {
        if (track != kTrackNone && mMusicInterface->IsFadingOut(track))
            mMusicInterface->FadeIn(track, -1, kMusicFadeStep, false);
        return;
    }
    bool fadedOut = false;
    if ((track == kTrackBoss || track == kTrackWinning) && restart)
    {
        if (mCurrentTrack != kTrackNone)
            mMusicInterface->StopMusic(mCurrentTrack);
    }
    else if (mCurrentTrack != kTrackNone)
    {
        mMusicInterface->FadeOut(mCurrentTrack, true, kMusicFadeStep);
        fadedOut = true;
    }
    mCurrentTrack = track;
    if (track == kTrackNone)
        return;
    const int offset = restart ? 0 : -1;
    if (fadedOut)
        mMusicInterface->FadeIn(track, offset, kMusicFadeStep, false);
    else
        mMusicInterface->PlayMusic(track, offset, false);
}

void MyApp::ScheduleMusic(int updates, int track, bool restart)
{
    // 1000 stands for the track now playing.
    if (track == 1000)
        track = mCurrentTrack;
    PlayMusicTrack(kTrackNone, false);
    mCurrentTrack = track;
    // MusicTick starts the track after this many updates. With 0 or less it never starts it there,
    // and any PlayMusicTrack call before then cancels the start.
    mMusicDelay = updates;
    mMusicDelayRestart = restart;
}

void MyApp::MusicTick()
{
    if (mMusicDelay > 0 && --mMusicDelay == 0)
        ResumeScheduledMusic(mMusicDelayRestart);
    if (mMusicInterface->CheckSongEnded())
        HandleAppMessage(kSongEndedMessage, nullptr);
}

void MyApp::ResumeScheduledMusic(bool restart)
{
    int track = mCurrentTrack;
    // Game or boss music is swapped for the menu track once neither a board nor the map is up.
    if ((track == kTrackGame || track == kTrackBoss) && mBoard == nullptr && mMapScreen == nullptr)
        track = kTrackMenu;
    PlayMusicTrack(track, restart);
}

void MyApp::KillAllDialogs()
{
    // Relies on KillDialogObject taking the dialog off the list; newest first.
    while (!mDialogList.empty())
        KillDialogObject(mDialogList.back());
}

bool MyApp::IsGameDialog(int id)
{
    // Every dialog counts except the player file notices.
    return id != PlayerFileNotices::kDialogId;
}

void MyApp::KillGameDialogs()
{
    // Newest first, as KillAllDialogs: each modal state is given back in
    // the order it was taken.
    for (;;)
    {
        auto game = std::find_if(mDialogList.rbegin(), mDialogList.rend(),
                                 [](const Dialog* dialog) { return IsGameDialog(dialog->mId); });
        // A failed kill ends the loop, which would otherwise pick the same dialog forever.
        if (game == mDialogList.rend() || !KillDialogObject(*game))
            return;
    }
}

void MyApp::SetDialogsVisible(bool show)
{
    for (Dialog* dialog : mDialogList)
        dialog->SetVisible(show);
}

// The newest dialog gets the focus. Without any dialog the first filled screen slot does, in
// mScreenSlots order.
void MyApp::RestoreFocus()
{
    if (!mDialogList.empty())
    {
        mWidgetManager->SetFocus(mDialogList.back());
        return;
    }
    for (Widget** slot : mScreenSlots)
        if (*slot != nullptr)
        {
            mWidgetManager->SetFocus(*slot);
            return;
        }
}

void MyApp::CloseDialogById(int id)
{
    Dialog* dialog = GetDialog(id);
    if (dialog == nullptr)
        return;
    // During a wipe the close is queued with the transition instead of happening at once.
    if (mTransition != nullptr)
        mTransition->QueueDialogClose(dialog);
    else
        KillDialogObject(dialog);
}

}
