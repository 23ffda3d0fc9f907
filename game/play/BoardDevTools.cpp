// The board's developer tools: debug keys, the demo replay player with its
// fast-forward, and hosting the level editor (in debug mode only).
#include "play/Board.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "editor/LevelEditor.h"
#include "effects/TextParticle.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "play/DevTools.h"
#include "play/GameLogic.h"
#include "play/RelaxLogic.h"
#include "play/ReplayControl.h"
#include "play/ReplayDemoParser.h"
#include "progress/BulwarkProfile.h"

#include "ParticleSystem.h"
#include "app/LarkAppBase.h"
#include "common/ImageMgr.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "platform/KeyCodes.h"
#include "text/StringUtil.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <climits>
#include <cctype>

namespace Lark
{

namespace
{
// Id of the replay controls dialog: demo keys act only while a dialog with this id is open.
constexpr int kReplayDialogId = 35;
// Updates the demo key r holds a played-back shot before it launches again.
constexpr int kDemoRestartHold = 100;
// Count of material sets; StepMaterialSet wraps indices within 0..kMaterialSets-1.
constexpr int kMaterialSets = 5;
// Most updates one fast-forward call may run, so a far target is reached over several frames.
constexpr int kDemoMaxStep = 50;
// Updates run per call when no fast-forward target is set.
constexpr int kDemoIdleSteps = 10;

// Maps a lowercase letter to the character code Ctrl plus that letter produces: 'a' gives 1, 'e'
// gives 5, 'r' gives 18.
char Control(char letter)
{
    return char(letter - 'a' + 1);
}
}

// One tool state for the whole program, made on first use and shared by every board.
DevToolState& GetDevTools()
{
    static DevToolState state;
    return state;
}

// Key 'd' clears the current entry so the selected one loads again; 'm' and 'n' step the selection
// back and forward. The selection is clamped to the list, and -1 comes back for other keys, an
// empty list, or a selection equal to the current entry. With 3 entries and 2 selected, 'n' clamps
// 3 back to 2; if 2 is also current, nothing loads.
int SelectDemoEntry(char key, int count, int& current, int& selected)
{
    if (key == 'd')
        current = -1;
    else if (key == 'm')
        --selected;
    else if (key == 'n')
        ++selected;
    else
        return -1;
    // An empty list loads nothing, even though 'm' or 'n' has already moved the selection.
    if (count <= 0)
        return -1;
    selected = std::clamp(selected, 0, count - 1);
    if (selected == current)
        return -1;
    current = selected;
    return current;
}

// Accepts only a relative path that stays inside "replays/", and builds its full file name in
// file.
bool DemoReplayFile(const std::string& dataDir, const std::string& path, std::string& file)
{
    // A path that is empty, starts at the root or holds a backslash is refused before the
    // parent-step check.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        return false;
    if (HasParentStep(path))
        return false;
    file = dataDir + "replays/" + path + ".replay";
    return true;
}

// Turns a demo entry's seconds into an update count at 100 updates a second: 30 gives 3000.
// Anything under one second gives 0, which means no target.
int DemoTargetUpdate(int seconds)
{
    if (seconds < 1)
        return 0;
    constexpr int kUpdatesPerSecond = 100;
    // Saturates at INT_MAX instead of overflowing.
    return seconds > INT_MAX / kUpdatesPerSecond ? INT_MAX : seconds * kUpdatesPerSecond;
}

// Updates to run in this call towards target; reached is set once update is at or past target.
int DemoStepsTowards(int target, int update, bool& reached)
{
    reached = false;
    // No target: a fixed idle count, and reached stays false.
    if (target <= 0)
        return kDemoIdleSteps;
    // Target 3000 at update 2980 gives 20; at update 100 the result is capped to 50.
    if (update < target)
        return std::min(target - update, kDemoMaxStep);
    reached = true;
    return 0;
}

// Moves one set up or down with wrap-around: 4 forward gives 0, and 0 backward gives (-1 % 5 + 5)
// % 5 = 4.
int StepMaterialSet(int set, bool backward)
{
    // The added kMaterialSets keeps a negative remainder from leaving the range.
    return ((set + (backward ? -1 : 1)) % kMaterialSets + kMaterialSets) % kMaterialSets;
}

// Runs one debug key. The top dialog is kept aside while the key acts, then either restored or
// deleted, depending on gDiscardKeptDialog.
void Board::HandleDebugKeyChar(uint16_t character)
{
    // A board loaded from a saved game tries the demo keys first; any key they take goes no
    // further.
    if (mFromFile && HandleDemoKey(character))
        return;
    // Handlers set gDiscardKeptDialog when the key replaced the game under the kept dialog.
    KeepTopDialog(1);
    gDiscardKeptDialog = false;
    DevToolState& tools = GetDevTools();
    tools.mDebugKeyActive = true;
    // The game logic gets the key first; the board's own handling runs only when the logic does
    // not take it.
    if (!mLogic || !mLogic->KeyChar(character))
        HandleDebugKey(character);
    // What the key changed is the game's: a notice of the player's files
    // set aside comes back whatever the key did.
    Widget* kept = mKeptDialogs[0];
    auto* keptDialog = dynamic_cast<Dialog*>(kept);
    // Only a widget that is not a Dialog, or a Dialog with a game dialog id, is dropped; any other
    // kept dialog comes back.
    if (gDiscardKeptDialog && kept != nullptr &&
        (keptDialog == nullptr || MyApp::IsGameDialog(keptDialog->mId)))
    {
        delete kept;
        mKeptDialogs[0] = nullptr;
    }
    else
    {
        RestoreKeptDialog(1);
    }
    // mDebugKeyActive is true only for the length of this key's handling.
    tools.mDebugKeyActive = false;
}

// Control codes are matched against the raw character. Plain letters are matched
// case-insensitively through c, so 'R' restarts like 'r'.
void Board::HandleDebugKey(uint16_t character)
{
    const bool shift = IsKeyHeld(kKeyShift);
    const char c = char(std::tolower(character));
    DevToolState& tools = GetDevTools();
    // Shift reverses the direction of the material cycle.
    if (character == uint16_t(Control('a')))
        CycleMaterialSet(!shift);
    else if (character == uint16_t(Control('e')))
    {
        OpenLevelEditor(shift);
        gDiscardKeptDialog = true;
    }
    else if (character == uint16_t(Control('f')))
    {
        // The new state is shown as a white notice in the board's centre for 300 updates.
        tools.mDemoFastForward = !tools.mDemoFastForward;
        if (mParticles)
        {
            RefPtr<TextParticle> text(new TextParticle());
            text->mText =
                LarkString(std::string("Debug Fast Forward: ") + (tools.mDemoFastForward ? "on" : "off"));
            text->mColor = 0xFFFFFF;
            text->mX = float(mWidth / 2);
            text->mY = float(mHeight / 2);
            text->mLife = 300;
            mParticles->AddParticle(text.Get());
        }
    }
    else if (character == uint16_t(Control('l')))
    {
        // No file chosen: nothing changed. A network duel takes a level only
        // by its step into a new duel, which drops the dialog itself when
        // it takes the level and keeps it when it refuses.
        if (LoadLevel(std::string(), true) && !(mLogic && mLogic->IsNetworkDuel()))
            gDiscardKeptDialog = true;
    }
    else if (character == uint16_t(Control('r')) || c == 'r')
    {
        // Restart is refused while a replay plays back. Ctrl+R passes true to Restart, while a
        // plain 'r' passes false.
        if (mLogic && !mLogic->IsReplayPlayback())
        {
            mLogic->Restart(character == uint16_t(Control('r')));
            gDiscardKeptDialog = true;
            mLogic->PlayMusic();
        }
    }
    else if (character == uint16_t(Control('t')))
    {
        // Ctrl+T clears the current profile's hint flags, if there is a profile.
        if (BulwarkProfile* profile = mApp != nullptr ? mApp->GetCurrentProfile() : nullptr)
            profile->ClearHintFlags();
    }
    else if (c == 'o')
        tools.mPaddleDebugView = (tools.mPaddleDebugView + 1) % 3;
    else if (c == 'z')
        tools.mDebugZoom = tools.mDebugZoom == 1.0f ? 0.5f : 1.0f;
}

// Moves the material set one step, then reloads the material image parameters, clears the image
// cache and has the logic reload its graphics, so the new set shows at once.
void Board::CycleMaterialSet(bool forward)
{
    gMaterialSet = StepMaterialSet(gMaterialSet, !forward);
    Material::LoadImageParams();
    if (mImageMgr)
        mImageMgr->Clear();
    if (mLogic)
        mLogic->ReloadGraphics(false);
}

// Replay-control keys; true means the key was used. They act only while the controls dialog is
// open and a level is loaded, and they match lowercase characters exactly.
bool Board::HandleDemoKey(uint16_t character)
{
    LarkAppBase* app = GetAppBase();
    if (app == nullptr || app->GetDialog(kReplayDialogId) == nullptr || !mLogic ||
        mLogic->GetLevel() == nullptr)
        return false;
    Dialog* controls = app->GetDialog(kReplayDialogId);
    // 'd', 'm' and 'n' pick a demo entry, 'h' shows or hides the controls, 'l' opens the file
    // browser, 'p' toggles the pause and 'r' replays the shot.
    switch (character)
    {
    case 'd':
    case 'm':
    case 'n':
        PlayDemoReplay(char(character));
        break;
    case 'h':
        controls->SetVisible(!controls->mVisible);
        break;
    case 'l':
        controls->SetVisible(true);
        // An empty name makes LoadGame open the replay file browser in its load mode.
        LoadGame(std::string());
        break;
    case 'p':
        SetAutoPaused(!mControlsPaused);
        break;
    case 'r':
        controls->SetVisible(false);
        SetAutoPaused(false);
        // Clears the level's first-shot results and holds the replay for kDemoRestartHold updates
        // before the shot launches again.
        mLogic->GetLevel()->SetFirstShotResults(false);
        mLogic->GetReplayMgr()->SetHoldCount(kDemoRestartHold);
        break;
    default:
        return false;
    }
    // Redraws the controls after any key that was taken.
    controls->MarkDirty();
    return true;
}

// Loads the demo entry picked by key from the demo list, then either fast-forwards to the entry's
// time with sound off, or pauses at the start when it gives no time.
void Board::PlayDemoReplay(char key)
{
    DevToolState& tools = GetDevTools();
    if (!tools.mDemoList)
        tools.mDemoList = std::make_unique<ReplayDemoParser>();
    // The list file is parsed again on every key, so edits to it show without a restart.
    if (!tools.mDemoList->Parse(ReplayDemoParser::GetListPath(), false))
        return;
    const auto& entries = tools.mDemoList->GetEntries();
    const int index = SelectDemoEntry(key, int(entries.size()), tools.mCurrentDemo, tools.mSelectedDemo);
    if (index < 0)
        return;
    const ReplayDemoParser::Entry& entry = entries[size_t(index)];
    std::string file;
    if (!DemoReplayFile(GetAppDataDir(), entry.mPath, file))
        return; // a path that leaves "replays/" is never read
    // The loader takes names inside "replays/" and adds the extension itself.
    LoadGame(entry.mPath);
    // An entry time of 30 gives a target of update 3000, which DemoFastForwardSteps runs towards.
    if (entry.mTime >= 1)
    {
        tools.mDemoSoundOff = true;
        tools.mDemoFastForward = true;
        tools.mDemoTargetUpdate = DemoTargetUpdate(entry.mTime);
        SetAutoPaused(false);
    }
    else
    {
        tools.mDemoTargetUpdate = 0;
        tools.mDemoFastForward = false;
        SetAutoPaused(true);
    }
    MarkDirty();
}

// Number of updates to run now for the demo fast-forward. When the target is reached, fast-forward
// and silence end and the board pauses there.
int Board::DemoFastForwardSteps()
{
    DevToolState& tools = GetDevTools();
    int update = 0;
    // The level's update count is read only during replay playback; otherwise 0 is used.
    if (mLogic && mLogic->IsReplayPlayback() && mLogic->GetLevel() != nullptr)
        update = mLogic->GetLevel()->GetUpdateCount();
    bool reached = false;
    const int steps = DemoStepsTowards(tools.mDemoTargetUpdate, update, reached);
    if (reached)
    {
        tools.mDemoSoundOff = false;
        tools.mDemoFastForward = false;
        tools.mDemoTargetUpdate = 0;
        SetAutoPaused(true);
    }
    return steps;
}

// Shows the level editor in place of the board. It loads the editor's working file when
// useWorkingFile is set or no level is loaded, and otherwise the current level's file.
void Board::OpenLevelEditor(bool useWorkingFile)
{
    // Made on the first opening and kept with the board, so that its
    // settings last from one opening to the next.
    if (mEditor == nullptr)
        mEditor = new LevelEditor(this);
    auto* editor = static_cast<LevelEditor*>(mEditor);
    // An editor that already has a manager is already showing.
    if (editor->mManager != nullptr)
        return;
    const std::string current =
        mLogic && mLogic->GetLevel() != nullptr ? mLogic->GetLevel()->GetFilePath() : std::string();
    const std::string name = useWorkingFile || current.empty() ? editor->GetEditLevelPath() : current;
    // Loads without starting a shot, so the level stands still for editing.
    LoadLevel(name, false);
    editor->Resize(mX, mY, mWidth, mHeight);
    if (mManager != nullptr)
    {
        mManager->AddWidget(editor);
        mManager->SetFocus(editor);
    }
    editor->LoadLevel(mLogic ? mLogic->GetLevel() : nullptr);
    // The board is paused and hidden until CloseLevelEditor undoes both.
    SetPaused(true, false);
    SetVisible(false);
}

// The editor's own closing (LevelEditor::CloseEditor) saves its work first
// and then calls this; the editor stays with the board.
void Board::CloseLevelEditor()
{
    // Does nothing unless the editor is showing, that is, has a manager.
    if (mEditor == nullptr || mEditor->mManager == nullptr)
        return;
    mEditor->mManager->RemoveWidget(mEditor);
    SetVisible(true);
    SetPaused(false, false);
    if (mManager != nullptr)
        mManager->SetFocus(this);
}

// Loads a level file into a relax game, reusing the current logic when it is already one. Returns
// false only for an empty name. A file that fails to load still returns true, and then the logic
// is not replaced.
bool Board::LoadLevel(const std::string& name, bool start)
{
    if (name.empty())
    {
        // The file dialog of this platform chooses no file.
        mMouseSettle = 5;
        return false;
    }
    // A relax game made here is installed only after its load succeeds.
    RefPtr<RelaxLogic> relax(dynamic_cast<RelaxLogic*>(mLogic.Get()));
    if (!relax)
        relax = new RelaxLogic(this);
    if (!relax->LoadLevel(name))
        return true;
    if (relax.Get() != mLogic.Get())
        SetLogic(relax.Get());
    // A fly-in of the level before must not carry over.
    if (relax->GetLevel() != nullptr && relax->GetLevel()->GetPaddle() != nullptr)
        relax->GetLevel()->GetPaddle()->ClearFlyIn();
    // A network duel has begun its new duel on both machines, whose first
    // shot waits for the next-shot dialog there: a shot started here alone
    // would hand this machine the next turn.
    if (start && relax->GetLevel() != nullptr && !relax->IsNetworkDuel())
        relax->GetLevel()->StartShot();
    return true;
}

// Finds the level before or after path in mission order, stepping into the neighbour mission at
// either end. crossed tells that a mission boundary was passed, even when the result is false.
// With mission 2 and level 0 going back, the result is the last level of mission 1.
bool FindAdjacentLevel(const LevelParser& levels, const std::string& path, bool previous, int& mission,
                       int& level, bool& crossed)
{
    crossed = false;
    mission = levels.FindMissionOfLevel(path);
    MissionInfo* info = mission >= 0 ? levels.GetMission(mission) : nullptr;
    if (info == nullptr)
        return false;
    level = info->FindLevel(path);
    if (level < 0)
        return false;
    // Steps one level within the same mission first.
    level += previous ? -1 : 1;
    if (level >= 0 && level < info->GetLevelCount())
        return true;
    // From here on mission may be -1 or past the last mission; GetMission then gives null and
    // false comes back.
    crossed = true;
    mission += previous ? -1 : 1;
    info = mission >= 0 ? levels.GetMission(mission) : nullptr;
    if (info == nullptr || info->GetLevelCount() == 0)
        return false;
    // Going back lands on the neighbour's last level; going forward lands on its first.
    level = previous ? info->GetLevelCount() - 1 : 0;
    return true;
}

// Loads the level before or after the current one, by its position in the level list.
void Board::LoadAdjacentLevel(bool previous, bool start)
{
    LevelParser* levels = mApp != nullptr ? mApp->mLevelParser : nullptr;
    LevelInstance* level = mLogic ? mLogic->GetLevel() : nullptr;
    if (levels == nullptr || level == nullptr)
        return;
    int missionIndex = -1;
    int levelIndex = -1;
    bool crossed = false;
    const bool found =
        FindAdjacentLevel(*levels, level->GetFilePath(), previous, missionIndex, levelIndex, crossed);
    // Crossing into a neighbour mission makes it the player's current one;
    // before the first mission there is none, and -1 is never stored.
    if (crossed && missionIndex >= 0)
        if (BulwarkProfile* profile = mApp->GetCurrentProfile())
            profile->SetCurrentLevel(missionIndex);
    // A crossing can update the profile's mission even when no level is found there to load.
    if (!found)
        return;
    LevelInfo* info = levels->GetMission(missionIndex)->GetLevel(levelIndex);
    if (info != nullptr)
        LoadLevel(LevelPath(info->GetPath()), start);
}

// Gives the board an empty level in a relax game, reusing the current relax logic if there is one.
void Board::NewEditorLevel()
{
    RefPtr<RelaxLogic> relax(dynamic_cast<RelaxLogic*>(mLogic.Get()));
    if (!relax)
        relax = new RelaxLogic(this);
    relax->NewLevel();
    if (relax.Get() != mLogic.Get())
        SetLogic(relax.Get());
}

}
