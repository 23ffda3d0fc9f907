#pragma once
#include "common/PowerupBits.h"
#include "core/RefPtr.h"
#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Lark
{

class DataSync;

class ButtonWidget;
class GameLogic;
class Graphics;
class ImageMgr;
class LarkAppBase;
class LarkString;
class LevelInfo;
class MyApp;
class ParticleSystem;
class SoundMgr;

// Set by the board for the duration of the level's drawing: whether it
// draws between updates, and the fraction of a step that has passed since
// the last update (0..1).
extern bool gDrawInterpolation;
extern float gDrawInterpolationFraction;
// The width of the thumbnail being rendered (0 outside a render).
// Deliberately unread: the board publishes it while it renders a thumbnail,
// and the previews take their pictures' size from the image-size class.
extern int gThumbnailWidth;

class Board;
// The application's board (the last board made with an application, until
// it goes); level thumbnails are rendered on it, else on a board of their
// own. Not owned.
extern Board* gAppBoard;

// Renders the level's preview of width pixels (256 when 0) into info's
// thumbnail through a temporary game mode on the board.
void RenderLevelThumbnailHeadless(Board* board, LevelInfo* info, int width);

// The play-field widget on which every game is played. The application
// creates one, sizes it to the window and gives it the focus; it hosts one
// game mode (GameLogic) at a time. Each application update it decides how
// many game steps run (fast-forward, replay speed, slow motion) and runs
// them; it draws the game, pauses and resumes, hands the mouse, keys and
// touches to the mode, answers the play field's buttons and dialogs, and
// renders level thumbnails and previews for the level-select and map
// screens. Mouse moves are not forwarded as events: the board polls the
// mouse once per update.
//
// It owns its particle system, sound wrapper and image cache; it holds the
// mode through a counting pointer. Main thread only.
class Board : public Widget, public DialogListener, public ButtonListener
{
public:
    // Ids of the play field's buttons.
    enum
    {
        kReplayButton = 1,
        kTrophyButton = 2,
        kNextLevelButton = 3,
        kRestartButton = 4,
        kPauseButton = 5,
        kOptionsButton = 6,
        kActionOneButton = 8,
        kActionTwoButton = 9
    };
    // Dialogs the board answers itself.
    static constexpr int kChallengeRestartDialog = 7;
    static constexpr int kLoadErrorDialog = 15;
    static constexpr int kOptionsDialog = 32;
    static constexpr int kRestartDialog = 34;
    // Updates before relative mouse movement and the pad count again.
    static constexpr int kMouseSettleUpdates = 5;
    // Updates with the mouse outside before the board pauses (the next one
    // pauses).
    static constexpr int kOutsidePauseUpdates = 10;
    // Cursors of the application: the normal one and the hidden one over
    // which the board draws its aiming cursor.
    static constexpr int kNormalCursor = 0;
    static constexpr int kHiddenCursor = 11;

    // app may be null (a board without an application, as in tests).
    explicit Board(MyApp* app);
    ~Board() override;
    // The second entry of the constructor: the same board.
    static Board* BoardEntry(MyApp* app) { return new Board(app); }

    MyApp* GetApp() const { return mApp; }
    GameLogic* GetLogic() const { return mLogic.Get(); }
    // Installs the mode (null: none); the board keeps a reference. The mode
    // it replaces is released at the next update, so a mode may replace
    // itself.
    void SetLogic(GameLogic* logic);
    SoundMgr* GetSoundMgr() const { return mSounds.get(); }
    // The particles of the game (a ParticleMgr), drawn over the level.
    ParticleSystem* GetParticles() const { return mParticles.Get(); }
    // The named cache of the pictures the level's objects make.
    ImageMgr* GetImageCache() const { return mImageMgr.Get(); }

    // ---- Widget operations, in the widget's slot order.
    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void TouchEvent(int32_t type, int32_t touchId, int32_t x, int32_t y) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void RefreshAll() override;
    void HandleMessage(int id, AppMessage* message) override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void KeyUp(int32_t key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUp(int32_t x, int32_t y) override;
    // The release with its button: to the mode unless paused.
    void MouseUpCount(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDrag(int32_t x, int32_t y) override;
    void MouseWheel(int32_t steps) override;

    // ---- Listener faces (buttons by id, dialogs by id and button).
    void ButtonDepress(int id) override;
    void ButtonMouseLeave(int id) override;
    void ButtonPress(int id) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // ---- Steps per application update.
    // Recomputes the steps per frame; called once per update.
    int ComputeStepsPerFrame();
    // Steps the player asks for by keys, the pad and the mouse.
    int RequestedSteps();
    int RequestedStepsBase();
    // Steps the developer demo player asks for (0: none; BoardDevTools.cpp).
    virtual int DemoFastForwardSteps();
    void RequestStepsRecompute() { mRecomputeSteps = true; }
    // Holding a fast-forward mouse button has no effect for ms (500 when
    // below 1) from now.
    void SetFastForwardDelay(int ms);
    bool IsFastForwarding() const { return mFastForwarding; }
    int GetStepsPerFrame() const { return mStepsPerFrame; }
    int GetFastForwardFrames() const { return mFastForwardFrames; }
    // The step of this update now running (0 = first).
    int GetStepIndex() const { return mStepIndex; }
    // The replay controls' slow-motion switch.
    void SetSlowMotion(bool on);
    bool GetSlowMotion() const { return mSlowMotion; }
    // Slow motion is on, a replay plays back and no fast-forward frame is
    // counted: each step is drawn over four updates.
    bool IsSlowMotionPlayback() const;

    // ---- Developer tools (BoardDevTools.cpp), debug mode only.
    // A debug key: the demo keys of a game from a file first, then the
    // mode's keys, then the board's; the dialog open when the key came is
    // put aside and back (deleted when the key changed the game and the
    // dialog is the game's: a notice of the player's files comes back).
    void HandleDebugKeyChar(uint16_t character);
    void HandleDebugKey(uint16_t character);
    bool HandleDemoKey(uint16_t character);
    // d (the selected entry again), m (previous) or n (next) of the list.
    void PlayDemoReplay(char key);
    void OpenLevelEditor(bool useWorkingFile);
    void CloseLevelEditor();
    Widget* GetLevelEditor() const { return mEditor; }
    // Empty name: the file dialog (which chooses no file here); false when
    // no file was chosen. A network duel starts no shot: its new duel waits
    // for the next-shot dialog on both machines.
    bool LoadLevel(const std::string& name, bool start);
    void LoadAdjacentLevel(bool previous, bool start);
    void NewEditorLevel();
    void CycleMaterialSet(bool forward);

    // ---- Pause, control and the mouse.
    void SetPaused(bool paused, bool showButton);
    // The replay controls' pause; acts only on a change.
    void SetAutoPaused(bool paused);
    bool IsAutoPaused() const { return mControlsPaused; }
    bool IsPaused() const;
    // Paused by the board itself (focus, mouse outside, controls).
    bool IsPausedByBoard() const { return mPaused; }
    // The mode takes input, the board is not paused, no modal dialog is
    // open, the board has the focus and the application is active.
    bool HasControl() const;
    void ResetMouseSettle() { mMouseSettle = kMouseSettleUpdates; }
    int GetMouseSettle() const { return mMouseSettle; }
    int GetOutsideCount() const { return mOutsideCount; }
    int GetAimCursorAlpha() const { return mAimCursorAlpha; }
    void CheckAutoPause();
    void ForwardMouseMotion();
    void UpdateCursor();
    // The paused update: the delayed sounds count in pause mode, then the
    // mode's paused update.
    void PausedUpdate();

    // ---- Starting games. The per-mode starts (mission, run, challenge,
    // relax, duel, tutorial and their previews) join with their modes; each
    // makes its mode and starts it here.
    // Installs the mode and begins its play.
    void StartGame(GameLogic* logic);

    // ---- Previews and thumbnails.
    // A relax game of the level built for a live preview (loaded, never
    // started) and installed; the preview animates when the level has
    // moving objects.
    void StartRelaxPreview(LevelInfo* level);
    // One update of the previewed game, with the images of a 256-wide
    // preview.
    void UpdatePreview();
    bool IsPreviewAnimated() const { return mPreviewAnimated; }
    // Draws the installed mode's preview (DrawPreview with first and
    // second) scaled to width at (x, y): level-select and map screens.
    void RenderThumbnail(Graphics* g, int x, int y, int width, int first, int second);
    // The last thumbnail render changed the thumbnail size.
    bool IsThumbnailSizeChanged() const { return mRefreshImages; }

    // ---- Other operations of the play field.
    int GetGameMode() const;
    std::string GetLevelName() const;
    bool HasSeveralReplays() const;
    bool IsNetDuel() const;
    bool IsFromFile() const { return mFromFile; }
    void SetFromFile(bool fromFile) { mFromFile = fromFile; }
    void ReloadImages(bool flag);
    void ShowNextTrophyDialog();
    // The game button of that id (kReplayButton, kNextLevelButton,
    // kRestartButton), or null; the award places and shows them.
    ButtonWidget* GetGameButton(int id) const;
    void CloseReplay();
    void RestartGame();
    // Every dialog closes; a bare game is installed behind the load-error
    // dialog (15) showing message.
    void ShowLoadError(const LarkString& message);
    // ---- Saved games (BoardSaveGame.cpp). A name is a file below
    // "replays/" of the user data folder (".replay" is added when missing)
    // and may not leave it; an empty name opens the file browser.
    // Reads a saved game and plays it back. A file that cannot be read
    // gives load error 322, a damaged one 323; the running game is replaced
    // only by a game read in full. The answer is 0 when the loaded game
    // plays, else the text number of the load error shown (-1 when the file
    // browser opened instead).
    int LoadGame(const std::string& name);
    // Writes the game (every replay, or the current one only). False, with
    // a message, when there is nothing to save or the write failed; the old
    // file then stays.
    bool SaveGame(const std::string& name, bool currentOnly);
    // The file's content in either direction. Reading replaces the board's
    // mode only when the whole stream was read; throws OakException.
    void SyncGame(DataSync& sync, bool currentOnly);
    // The path a name saves to and loads from; false when the name is not
    // acceptable.
    static bool ReplayFilePath(const std::string& name, std::string& path);
    // With ask: the question whether to abandon the challenge run. Without:
    // the run is abandoned, nothing of it recorded, and a new run starts
    // from the first challenge.
    void ShowChallengeRestartDialog(bool ask);
    // Told the level's active power-ups when they are applied and when a
    // replay starts or stops.
    virtual void PowerupsChanged(PowerupBits bits) { (void)bits; }
    int MessageBox(const LarkString& text, const LarkString& title, int flags);
    void ReplaceParticleMgr();
    void ShowOptions();
    static bool IsOptionsKey(int32_t key, uint16_t character, bool debugMode);
    // Touch layouts only; this program has none.
    void SlideTouchButtons(bool show) { (void)show; }
    // Takes the application's first dialog off the screen into slot (1
    // debug keys, 2 replay playback) and gives the board the focus; the
    // restore shows it again.
    void KeepTopDialog(int slot);
    void RestoreKeptDialog(int slot);
    Widget* GetKeptDialog(int slot) const;

    // The millisecond clock of the fast-forward delay; the general clock
    // unless a test sets its own.
    std::function<uint32_t()> mClock;

protected:
    // The aiming cursor, the paused dim and text, the pause button.
    void DrawGame(Graphics* g);
    void DrawPauseButton(Graphics* g);
    void DrawAimCursor(Graphics* g);
    // One game step: particles, delayed sounds, the mode's step.
    void RunStep();
    bool IsPlayback() const;
    // The application: the given one, else that of the widget manager.
    LarkAppBase* GetAppBase() const;
    bool IsTopDialogId(int id) const;
    bool HasControlApartFromFocus() const;
    bool IsGamePadFastForwardHeld() const;
    bool IsDebugModeOn() const;
    bool IsKeyHeld(int key) const;
    bool IsEditFieldFocused() const;
    bool IsModalDialogOpen() const;
    bool IsAppActive() const;
    bool IsMouseOverBoard() const;
    void CreateButtons();
    void SetCursor(int cursor);

    MyApp* mApp;  // not owned
    int mAimCursorAlpha = 0;
    bool mRecomputeSteps = false;
    ButtonWidget* mNextLevelButton = nullptr; // child; owned
    bool mFastForwarding = false;
    int mFastForwardFrames = 0;
    int mStepsPerFrame = 1;
    RefPtr<GameLogic> mLogic;
    RefPtr<GameLogic> mRetiredLogic; // the mode replaced last, kept to the next update
    int mFocusFrame = -1;
    int mMouseSettle = kMouseSettleUpdates;
    RefPtr<ImageMgr> mImageMgr;
    bool mFromFile = false;
    int mLastRawMouse[2] = {0, 0};
    int mWarpedRawMouse[2] = {-1, -1};
    int mThumbnailSizeClass = -1;
    Widget* mEditor = nullptr; // the level editor over this board, when built; owned
    int mOutsideCount = 0;
    Widget* mKeptDialogs[2] = {nullptr, nullptr}; // owned while kept
    RefPtr<ParticleSystem> mParticles;
    bool mPaused = false;
    uint32_t mFastForwardStart = 0;
    int mFastForwardDelay = 0;
    bool mControlsPaused = false;
    ButtonWidget* mRestartButton = nullptr; // child; owned
    bool mSlowMotion = false;
    std::unique_ptr<SoundMgr> mSounds;
    bool mRefreshImages = false;
    bool mPreviewAnimated = false;
    int mStepIndex = 0;
    ButtonWidget* mPauseButton = nullptr;  // child, drawn by the board itself; owned
    ButtonWidget* mReplayButton = nullptr; // child; owned
};

}
