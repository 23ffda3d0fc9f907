/*
 * Connects the mission mode to the running application through hook lambdas, registers the
 * saved-game makers of the three mission modes, and starts mission games on a board. Every hook
 * goes through LiveApp, so once the global app differs from the installed one, hooks do nothing
 * and answer defaults (null, volume 1.0, challenge 1). MissionLogic's hooks are replaced on every
 * install, while GameLogic's and the thumbnail renderer are filled only where empty.
 * StartMissionGame installs all of this before handing the new game to the board.
 */
#include "play/MissionSetup.h"

#include "MyApp.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/CurrentPlayerLink.h"
#include "play/GameFactories.h"
#include "play/MissionLogic.h"
#include "play/PlayerProfileLink.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"

namespace Lark
{

namespace
{

// The application the hooks reach; they answer nothing once it is gone.
MyApp* gMissionApp = nullptr;

MyApp* LiveApp()
{
    // Returns the installed app only while it is still the global app, and null otherwise.
    return gMissionApp != nullptr && gLarkApp == gMissionApp ? gMissionApp : nullptr;
}

// The link over one player's profile, whether current or not (a duel's two
// players).
class BulwarkLink : public CurrentPlayerLink
{
public:
    // The base gets null because Player is overridden to return the given profile rather than the
    // current player's.
    explicit BulwarkLink(BulwarkProfile* profile) : CurrentPlayerLink(nullptr), mProfile(profile) {}

    BulwarkProfile* Player() const override { return mProfile; }

private:
    BulwarkProfile* mProfile; // not owned
};

void InstallAppHooks()
{
    MissionLogic::Hooks& h = MissionLogic::sHooks;
    h.mProfile = []() -> BulwarkProfile* { return LiveApp() ? LiveApp()->GetCurrentProfile() : nullptr; };
    h.mLevels = []() -> LevelParser* { return LiveApp() ? LiveApp()->mLevelParser : nullptr; };
    h.mQuitToMainMenu = []
    {
        if (LiveApp())
            LiveApp()->QuitToMainMenu();
    };
    h.mShowMap = []
    {
        if (LiveApp())
            LiveApp()->ShowMapScreen(false, true);
    };
    h.mShowStory = [](int rank)
    {
        if (LiveApp())
            LiveApp()->ShowStoryScreen(rank, 0);
    };
    h.mPlayMusicTrack = [](int track, bool restart)
    {
        if (LiveApp())
            LiveApp()->PlayMusicTrack(track, restart);
    };
    h.mScheduleMusic = [](int updates, int track, bool restart)
    {
        if (LiveApp())
            LiveApp()->ScheduleMusic(updates, track, restart);
    };
    h.mMusicVolume = [] { return LiveApp() ? LiveApp()->GetMusicVolume() : 1.0; };
    h.mPowerupDialogNoSlide = []
    {
        if (LiveApp())
            LiveApp()->mPowerupDialogNoSlideOnce = true;
    };
    h.mScreenTransitionRunning = [] { return LiveApp() != nullptr && LiveApp()->mTransition != nullptr; };
    h.mChallengeNumber = [] { return LiveApp() ? LiveApp()->mChallengeNumber : 1; };
    h.mSetChallengeNumber = [](int n)
    {
        if (LiveApp())
            LiveApp()->mChallengeNumber = n;
    };
    h.mKillAllDialogs = []
    {
        if (LiveApp())
            LiveApp()->KillAllDialogs();
    };
    h.mReloadLevels = []
    {
        if (LiveApp())
            LiveApp()->LoadLevels();
    };

    GameLogic::AppHooks& g = GameLogic::sHooks;
    // The hint dialog hooks are installed only when no hint dialog maker exists yet.
    if (!g.mMakeHintDialog)
        InstallHintDialogHooks();
    if (!g.mStartBoard)
        g.mStartBoard = [](bool fresh)
        {
            if (LiveApp())
                LiveApp()->StartBoard(fresh);
        };
    if (!g.mQuitToMainMenu)
        g.mQuitToMainMenu = []
        {
            if (LiveApp())
                LiveApp()->QuitToMainMenu();
        };
    if (!g.mPlayMusicTrack)
        g.mPlayMusicTrack = [](int track)
        {
            if (LiveApp())
                LiveApp()->PlayMusicTrack(track, false);
        };
}

// The level pictures of a mission, drawn as the map shows them: every
// round built by a preview game of the mission on the given board.
void RenderMissionThumbnails(Board* board, MissionInfo* mission)
{
    // A throwaway mission-mode game that builds every round and renders them with the in-game
    // width; the RefPtr releases it at scope end.
    RefPtr<MissionLogic> preview(new MissionLogic(board, GameLogic::kModeMission, mission));
    preview->BuildRoundLevels();
    preview->RenderRoundPreviews(0);
    // Not detached: that would drop the pictures just made.
    for (int i = 0; i < preview->GetRoundCount(); ++i)
        if (LevelInstance* level = preview->GetRoundLevel(i))
            level->Clear();
}

GameLogic* MakeSavedMission(Board* board, int mode)
{
    // No mission is given here; in the saved-game form, Sync reads the mission from the stream.
    return new MissionLogic(board, mode, nullptr);
}

}

void InstallMissionHooks(MyApp* app)
{
    gMissionApp = app;
    InstallAppHooks();
    if (!gMissionThumbnailRenderer)
        gMissionThumbnailRenderer = RenderMissionThumbnails;
}

void InstallMissionMode(MyApp* app)
{
    InstallMissionHooks(app);
    // Each maker captures its own mode, so a saved game is rebuilt in the mode it was saved in.
    for (int mode : {GameLogic::kModeMission, GameLogic::kModeChallenge, GameLogic::kModeMissionRun})
        RegisterGameLogicType(mode, [mode](Board* board) { return MakeSavedMission(board, mode); });
}

void StartMissionGame(Board* board, MissionInfo* mission, int mode)
{
    // Does nothing without a board or a mission.
    if (board == nullptr || mission == nullptr)
        return;
    InstallMissionMode(board->GetApp());
    board->StartGame(new MissionLogic(board, mode, mission));
}

PlayerProfileLink* MakeBulwarkPlayerLink(BulwarkProfile* profile)
{
    // Gives null for a null profile; otherwise the caller owns the new link.
    return profile != nullptr ? new BulwarkLink(profile) : nullptr;
}

}
