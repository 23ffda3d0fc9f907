// The level editor's keys: character commands, key codes, digits, and the
// small commands no other file owns (z-order, select class, new level,
// map, play the mission, level navigation).
#include "editor/LevelEditor.h"

#include "MyApp.h"
#include "PhysDraw.h"
#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GroupObj.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "progress/BulwarkProfile.h"

#include "platform/KeyCodes.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>

namespace Lark
{

namespace
{
// Gives the control character a keyboard sends for Ctrl with a lowercase letter: 'a' gives 1 and
// 'z' gives 26. Only lowercase letters map into that range.
constexpr uint16_t Ctrl(char letter)
{
    return uint16_t(letter - 'a' + 1);
}
}

// The first switch matches the exact character, so case matters there: 'a' assigns the spawn order
// while 'A' toggles spawn mode. A character it does not match falls through to the second switch,
// which ignores case.
void LevelEditor::KeyChar(uint16_t character)
{
    // Shift is read once. Ctrl-A uses it to choose the material-set direction, and Ctrl-G uses it
    // to choose between its two commands.
    const bool shift = IsKeyHeld(kKeyShift);
    switch (character)
    {
    case Ctrl('a'):
        // The argument is !shift, so holding Shift reverses the cycling direction.
        if (mBoard != nullptr)
            mBoard->CycleMaterialSet(!shift);
        return;
    case Ctrl('c'):
        CopyToBuffer(false, 0);
        return;
    case Ctrl('e'):
        CloseEditor();
        return;
    case Ctrl('g'):
        if (shift)
            AssignNewEditorInt(mSelection);
        else
            SelectGroupOfPrimary();
        return;
    // With an empty path, LoadLevelFile returns at once, so Ctrl-L leaves the level being edited
    // as it is.
    case Ctrl('l'):
        LoadLevelFile(std::string());
        return;
    case Ctrl('n'):
        NewLevel();
        return;
    // With an empty path, SaveLevel asks for the level's name and offers the remembered level.
    case Ctrl('s'):
        SaveLevel(std::string());
        return;
    case Ctrl('v'):
        PasteBuffer(true, 0);
        return;
    case Ctrl('x'):
        CopyToBuffer(true, 0);
        return;
    // Ctrl-Z restores the single snapshot that TakeUndoSnapshot wrote; an empty snapshot makes it
    // do nothing.
    case Ctrl('z'):
        PerformUndo();
        return;
    case ' ':
        mFrozen = !mFrozen;
        return;
    case '?':
        ShowHelp();
        return;
    case '^':
        ShowMap();
        return;
    case 'a':
        AssignSpawnOrder();
        return;
    case 'A':
        ToggleSpawnMode();
        return;
    case 'f':
        MoveSelectionToEnd(true);
        return;
    case 'F':
        MoveSelectionToEnd(false);
        return;
    case 'g':
        mGridOn = !mGridOn;
        return;
    case 'G':
        GridOnPrimary();
        return;
    case 'l':
        MakeLayers();
        return;
    case 'L':
        mTranslateLayers = !mTranslateLayers;
        return;
    case 'm':
        MirrorSelection(true);
        return;
    case 'M':
        MirrorSelection(false);
        return;
    // SetSelectClass turns any index past 3 back into 0 (no filter), so repeated presses cycle
    // through none, Block, WaterBall and Group.
    case 's':
        SetSelectClass(mSelectClassIndex + 1);
        return;
    case 'S':
        mInvertSelectClass = !mInvertSelectClass;
        return;
    case '{':
        LoadAdjacentLevel(true);
        return;
    case '}':
        LoadAdjacentLevel(false);
        return;
    case '|':
        PlayMission();
        return;
    default:
        break;
    }
    // Values of 128 and above become 0 so that tolower only sees a character value. The letters
    // here act the same in either case, and none of them is matched by the first switch.
    switch (std::tolower(character < 128 ? int(character) : 0))
    {
    case 'e':
        CyclePanelPosition();
        break;
    case 'i':
        FixOrbHatOrder();
        break;
    case 'o':
        // Cycles the collision display through 0, 1, 2 and back to 0.
        gCollisionDisplayMode = (gCollisionDisplayMode + 1) % 3;
        break;
    case 'p':
        mDrawPaths = !mDrawPaths;
        break;
    case 'r':
        // ResetMovement also puts the layer back to 0 and rewinds every mover.
        ResetView();
        ResetMovement();
        break;
    case 'v':
        gShowHiddenObjects = !gShowHiddenObjects;
        break;
    case 'x':
        Zoom(-1);
        break;
    case 'z':
        Zoom(1);
        break;
    default:
        break;
    }
}

void LevelEditor::KeyDown(int32_t key)
{
    // Digits are handled before the scroll step is worked out, so a digit key never scrolls.
    if (key >= '0' && key <= '9')
    {
        DigitKey(key - '0');
        return;
    }
    // Scroll step: 100 with Shift, 5 with Ctrl, otherwise 20. Shift wins when both keys are held.
    const int step = IsKeyHeld(kKeyShift) ? 100 : IsKeyHeld(kKeyControl) ? 5 : 20;
    switch (key)
    {
    case kKeyEscape:
        ClearSelection(true);
        break;
    case kKeyPageUp:
        SetLayer(mCurrentLayer - 1);
        break;
    case kKeyPageDown:
        SetLayer(mCurrentLayer + 1);
        break;
    case kKeyLeft:
        ScrollBy(-step, 0);
        break;
    case kKeyUp:
        ScrollBy(0, -step);
        break;
    case kKeyRight:
        ScrollBy(step, 0);
        break;
    case kKeyDown:
        ScrollBy(0, step);
        break;
    case kKeyDelete:
        DeleteSelection();
        break;
    default:
        break;
    }
}

// Shift with a digit does nothing. Without Ctrl, and with a primary selected, the digit sets the
// material type. Otherwise the digit names one of ten buffers: Ctrl copies into that buffer, and a
// plain digit starts carrying that buffer.
void LevelEditor::DigitKey(int digit)
{
    if (IsKeyHeld(kKeyShift))
        return;
    const bool ctrl = IsKeyHeld(kKeyControl);
    if (!ctrl && mPrimary)
    {
        SetTypeOfSelection(digit);
        return;
    }
    // Key 0 stands for buffer 10, so keys 1 to 9 and then 0 name buffers 1 to 10.
    const int n = digit == 0 ? 10 : digit;
    if (ctrl)
    {
        CopyToBuffer(false, n);
        return;
    }
    // A nonzero mStampBuffer makes StartPlacing paste this buffer instead of making a new object.
    mStampBuffer = n;
    StartPlacing();
}

// A WaterBall gets digit-1 clamped to 0..6, so key 1 gives 0 and keys 8 or 9 give 6. A BlockRect
// gets the digit clamped to 1..8, so key 0 gives 1 and key 9 gives 8. Objects of other classes are
// left as they are.
void LevelEditor::SetTypeOfSelection(int digit)
{
    for (RefPtr<PhysObj>& obj : mSelection)
    {
        if (obj->GetClassType() == WaterBall::kClassType)
            static_cast<WaterBall*>(obj.Get())->SetMaterialType(std::clamp(digit - 1, 0, 6), true);
        else if (obj->GetClassType() == BlockRect::kClassType)
            static_cast<BlockRect*>(obj.Get())->SetMaterialType(std::clamp(digit, 1, 8), true, true);
    }
    RefreshPanel();
}

// Indexes 1 to 3 choose a class. Any other index resets to 0 and sets the code to -1, which
// PassesSelectClass lets through for every object.
void LevelEditor::SetSelectClass(int index)
{
    mSelectClassIndex = index;
    switch (index)
    {
    case 1:
        mSelectClassCode = BlockRect::kClassType;
        mSelectClassName = "Block";
        break;
    case 2:
        mSelectClassCode = WaterBall::kClassType;
        mSelectClassName = "WaterBall";
        break;
    case 3:
        mSelectClassCode = GroupObj::kClassType;
        mSelectClassName = "Group";
        break;
    default:
        mSelectClassIndex = 0;
        mSelectClassCode = -1;
        mSelectClassName.clear();
        break;
    }
}

void LevelEditor::MoveSelectionToEnd(bool toEnd)
{
    if (!mLevel)
        return;
    for (RefPtr<PhysObj>& obj : mSelection)
        mLevel->MoveObjectToEnd(obj.Get(), toEnd);
}

// The grid origin becomes the primary's control point, truncated to integers, or (0,0) with no
// primary. SnapToGrid then lines the cells up with that point.
void LevelEditor::GridOnPrimary()
{
    mGridOn = true;
    const Vec2 c = mPrimary ? GetControlPoint(mPrimary.Get()) : Vec2(0.0f, 0.0f);
    mGridX = int(c.x);
    mGridY = int(c.y);
}

void LevelEditor::NewLevel()
{
    // The question is asked before the board is checked, so without a board a Yes answer still
    // changes nothing.
    if (MessageBox("Do you want to start a new level?", "New Level?", kYesNoFlags) != kAnswerYes)
        return;
    if (mBoard == nullptr)
        return;
    mBoard->NewEditorLevel();
    LoadLevel(mBoard->GetLogic() != nullptr ? mBoard->GetLogic()->GetLevel() : nullptr);
}

void LevelEditor::ShowMap()
{
    MyApp* app = mBoard != nullptr ? mBoard->GetApp() : nullptr;
    // The profile's current level is set only when the level being edited is found among the
    // missions.
    const int mission = FindMissionIndex();
    if (mission >= 0 && app != nullptr)
        if (BulwarkProfile* profile = app->GetCurrentProfile())
            profile->SetCurrentLevel(mission);
    ResetEditorFlags();
    if (app == nullptr)
        return;
    // The board goes with the screen change, and the editor with it; it
    // leaves the widget tree now so that nothing reaches it meanwhile.
    if (mManager != nullptr)
        mManager->RemoveWidget(this);
    // At once, without the screen transition.
    const bool skip = app->mNoTransitionOnce;
    // The old flag is saved and put back afterwards, so a value set elsewhere survives this one
    // transition-free change.
    app->mNoTransitionOnce = true;
    app->ShowMapScreen(true, false);
    app->mNoTransitionOnce = skip;
}

// LoadLevels runs before the mission lookup. If no mission is found, the editor stays open. The
// mission starts only if CloseEditor succeeds, and that fails when a changed level cannot be
// written to the working file.
void LevelEditor::PlayMission()
{
    MyApp* app = mBoard != nullptr ? mBoard->GetApp() : nullptr;
    if (app == nullptr)
        return;
    app->LoadLevels();
    const int mission = FindMissionIndex();
    if (mission < 0)
        return;
    if (BulwarkProfile* profile = app->GetCurrentProfile())
        profile->SetCurrentLevel(mission);
    if (CloseEditor())
        app->StartMission(mission);
}

void LevelEditor::LoadAdjacentLevel(bool previous)
{
    if (mBoard == nullptr)
        return;
    // LoadLevel then takes whatever level the board holds after the move, or null without game
    // logic.
    mBoard->LoadAdjacentLevel(previous, false);
    LoadLevel(mBoard->GetLogic() != nullptr ? mBoard->GetLogic()->GetLevel() : nullptr);
}

}
