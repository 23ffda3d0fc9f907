#pragma once
#include "play/GameLogic.h"
#include "progress/ProfileRecord.h"

#include <functional>
#include <string>

namespace Lark
{

class BulwarkProfile;
class InterfaceMgr;
class LevelInfo;

// The path of the last level file that RelaxLogic::LoadLevel or
// RelaxLogic::SwitchToLevel loaded in this run of the program (empty at
// start); RelaxLogic::UseLastLevelName takes it.
extern std::string gLastRelaxLevel;
// Raised while a developer key command is handled: a level switch then
// happens at once, without the sliding transition.
extern bool gKeyCommandActive;

// The free-play game mode (mode 2): one level at a time with its own ball
// allowance and medal targets, a celebration when it is cleared and an
// endless supply of further levels from the level list. Single level files
// are loaded, created and edited in it, headless level previews run in it,
// and the duel modes derive from it. A switch to another level file slides
// the old level out to the left (a horizontal LevelTransition) unless it is
// the same file or a developer key asked for it. Held through counting
// pointers; main thread only.
class RelaxLogic : public GameLogic
{
public:
    static constexpr int kQuitConfirmDialog = 5;
    static constexpr int kOutOfBallsDialog = 33;
    static constexpr int kPowerupDialog = 34;
    static constexpr int kHintDialog = 42;
    // The out-of-balls notice: its text and its button's text.
    static constexpr int kOutOfBallsText = 98;
    static constexpr int kOutOfBallsButtonText = 100;
    // Flags of the message box of a level file that does not load.
    static constexpr int kLoadErrorBoxFlags = 16;

    // What the relax and duel modes reach of the application. Empty hooks
    // answer null, false or "", and do nothing; the application installs
    // them (RelaxSetup), tests install their own.
    struct Hooks
    {
        // The active player's game profile (records); null: none kept.
        std::function<BulwarkProfile*()> mProfile;
        // The application's duel profile of player 0 or 1; null: none.
        std::function<BulwarkProfile*(int index)> mDuelProfile;
        // The next level file the level list draws for the mode, never
        // the current file name; "" when none.
        std::function<std::string(int mode, const std::string& currentName)> mNextLevel;
        std::function<void(int track, bool restart)> mPlayMusicTrack;
        // Loads the previous or next level of the current level's mission
        // (developer keys).
        std::function<void(RelaxLogic*, bool previous)> mLoadAdjacentLevel;
    };
    static Hooks sHooks;

    explicit RelaxLogic(Board* board);
    ~RelaxLogic() override;

    // ---- Own operations
    // The pending level, else the next one of the level list; false when
    // it did not load.
    bool PlayNextLevel();
    // The current level's file again; false without a path.
    bool ReloadCurrentLevel();
    // Prepares the switch to another level file (the network duel too).
    void LoadLevelFile(const std::string& path);
    // A headless preview of the level: loaded, with the relax background.
    bool LoadPreviewLevel(LevelInfo* info);
    int GetBestShots() const { return mBestShots; }
    // The next level starts without the power-up choice (a direct start
    // for the level editor).
    void SkipNextPowerupChoice() { mSkipPowerupChoice = true; }
    const std::string& GetPendingLevelName() const { return mPendingLevelName; }
    // The player's record of the current level as it was when loaded.
    const ProfileRecord& GetRecord() const { return mRecord; }
    InterfaceMgr* GetInterface() const;
    bool IsCelebrating() const;

    // ---- GameLogic contract
    void OnTransitionDone() override;
    void LoadRecord() override;
    bool GoToNextLevel() override;
    void ResetState(bool full) override;
    bool KeyChar(int ch) override;
    void Restart(bool full) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void DrawInterface(Graphics* g) override;
    int GetPaddleControlValue() override;
    int GetMedalRank() override;
    int GetShotLimit() override;
    bool PrepareNextShot() override;
    void MouseDown(int button) override;
    bool AcceptsInput() override;
    void OnBallRefunded() override;
    void OnLevelComplete() override;
    void OnLevelEnd() override;
    void RestartGame() override { ReloadCurrentLevel(); }
    void SetLevelName(const std::string& name) override { mPendingLevelName = name; }
    void UseLastLevelName() override;
    void BeginPlay() override;
    void Sync(DataSync& sync) override;
    void Update() override;
    bool UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot) override;
    void SaveProfile() override;

    // ---- Added slots
    // Loads a level file in place (level loading, the editor); a failure
    // shows "Level Load Error" and leaves an empty level.
    virtual bool LoadLevel(const std::string& path);
    // An empty level (the editor).
    virtual void NewLevel();
    // Switches to a level file, sliding when it is another file; a failure
    // shows the board's load error.
    virtual bool SwitchToLevel(const std::string& path);

protected:
    // The profile whose records the level's results go to.
    virtual BulwarkProfile* GetRecordProfile() const;
    void ClearForNewLevel();
    void ShowOutOfBallsNotice();
    void ShowBoardLoadError(const LarkString& message);

    int mBestShots = -1;
    std::string mPendingLevelName;
    ProfileRecord mRecord;
    bool mSkipPowerupChoice = false;
};

}
