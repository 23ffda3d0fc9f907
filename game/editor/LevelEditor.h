#pragma once
#include "Vec2.h"
#include "core/RefPtr.h"
#include "graphics/Rect.h"
#include "parse/PropSync.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"
#include "widgets/PropEditListener.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Lark
{

class Board;
class Graphics;
class GroupObj;
class LevelInstance;
class Line;
class PhysObj;
class PropEditGroup;

// The developer's level editor: one widget over the whole board that edits
// the board's current level in place. It selects, creates, moves, copies and
// deletes the level's physics objects, shows them frozen or moving, keeps one
// undo snapshot and writes the level back as a level file.
//
// Three spaces meet here: level units (800 x 600 for the visible level),
// design pixels (1024 x 768; mouse events arrive in them and objects draw at
// level x 1.28) and "800-space" points (design x 0.78125, truncated).
//
// The board makes it on the first Ctrl-E and keeps it until the board goes;
// while closed it is out of the widget tree. Main thread only.
//
// The code is split by subject: LevelEditor.cpp (state, selection, view,
// update), LevelEditorMouse.cpp (picking and mouse editing),
// LevelEditorKeys.cpp (commands), LevelEditorDraw.cpp (drawing and help),
// LevelEditorFiles.cpp (saving, closing, undo), LevelEditorBuffers.cpp
// (copy buffers and their files), LevelEditorLayers.cpp (layers, mirroring,
// duplicates), LevelEditorPanel.cpp (the property panel) and
// LevelEditorTools.cpp (the construction tools).
class LevelEditor : public Widget, public PropSync, public DialogListener, public PropEditListener
{
public:
    static constexpr int kHelpDialogId = 3;
    static constexpr int kPanelRows = 8;
    static constexpr int kCopyBufferCount = 12;
    static constexpr int kUndoCapacity = 10000;
    static constexpr int kDragDelayUpdates = 10;
    static constexpr int kPickLimit = 20;
    // Yes/No message boxes and their Yes.
    static constexpr int kYesNoFlags = 36;
    static constexpr int kAnswerYes = 6;

    // A point in whole units (level units or 800-space, as named).
    struct IntPoint
    {
        int x = 0;
        int y = 0;
        bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
    };

    explicit LevelEditor(Board* board);
    ~LevelEditor() override;

    // ---- Widget slots.
    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    // The part of the editor the level shows in: all of it less the
    // property panel while the panel is shown.
    Rect GetLevelViewRect() const;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUpCount(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDrag(int32_t x, int32_t y) override;
    void MouseWheel(int32_t steps) override;

    // ---- Listener faces.
    // Closes the dialog (the help dialog).
    void DialogButtonDepress(int dialogId, int buttonId) override;
    // Ctrl-E, Ctrl-L, Ctrl-N, Ctrl-R and Ctrl-S reach the editor even while a
    // property field has the focus.
    bool WantsChar(uint16_t character) override;
    void PropertyChanged() override;
    // The editor exposes no properties of its own.
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

    // ---- State and selection (LevelEditor.cpp).
    void LoadLevel(LevelInstance* level);
    void ResetState();
    void ClearSelection(bool deletePlaced);
    void SetPrimary(PhysObj* obj);
    void AddToSelection(PhysObj* obj);
    void RemoveFromSelection(PhysObj* obj);
    void UpdatePanelSelection();
    bool IsSelected(PhysObj* obj) const;
    void DeleteSelection();
    void SetLayer(int n);
    void ScrollBy(int dx, int dy);
    void ResetView();
    // step +1 zooms in, -1 out; the level point under the mouse stays.
    void Zoom(int step);
    // The mission holding the edited level (the player's current one first),
    // -1 for none.
    int FindMissionIndex();
    // Editor display flags on (opening) and back to their play values.
    static void SetEditorFlags();
    static void ResetEditorFlags();
    void RefreshPanel();

    // Mapping. A design point to 800-space, to level units, and back.
    static IntPoint DesignTo800(int x, int y);
    IntPoint ScreenToLevel(int designX, int designY) const;
    IntPoint P800ToLevel(const IntPoint& p800) const;
    IntPoint ScreenToSnappedLevel(const IntPoint& p800) const;
    IntPoint LevelToScreen(float x, float y) const;
    // The mouse's last point in 800-space.
    IntPoint MouseP800() const;

    // ---- Picking and mouse editing (LevelEditorMouse.cpp).
    PhysObj* PickObject(const Vec2& p) const;
    float DistanceToObject(PhysObj* obj, const Vec2& p) const;
    Vec2 GetControlPoint(PhysObj* obj) const;
    void SnapToGrid(int& x, int& y) const;
    void ApplyAxisLock(IntPoint& p);
    void MoveSelectionTo(const IntPoint& p800);
    void MoveObjectBy(PhysObj* obj, const Vec2& d);
    void PlaceObjectAt(PhysObj* obj, const Vec2& p);
    void StartPlacing();
    // True when the press dropped a carried object (and ends there).
    bool DropPlaced();
    void FollowMouse();
    bool PassesSelectClass(PhysObj* obj) const;
    bool IntersectsRect(PhysObj* obj, int x, int y, int w, int h) const;
    static bool LineIntersectsRect(const Line* line, int x, int y, int w, int h);
    static bool LineCrossesAt(const Line* line, float a, float lo, float hi, int axis);

    // ---- Commands (LevelEditorKeys.cpp).
    void DigitKey(int digit);
    void SetTypeOfSelection(int digit);
    void SetSelectClass(int index);
    void MoveSelectionToEnd(bool toEnd);
    void GridOnPrimary();
    void NewLevel();
    void ShowMap();
    void PlayMission();
    void LoadAdjacentLevel(bool previous);

    // ---- Drawing and help (LevelEditorDraw.cpp).
    void BeginView(Graphics* g);
    void EndView(Graphics* g);
    void DrawSelection(Graphics* g);
    void DrawObjectOutline(Graphics* g, PhysObj* obj);
    void DrawGrid(Graphics* g);
    void DrawStatus(Graphics* g);
    std::string GetStatusText() const;
    void ShowHelp();

    // ---- Files and undo (LevelEditorFiles.cpp).
    // An empty path asks for a level name. False when nothing was written
    // (cancelled, or the write failed: the old file stays, the level stays
    // changed and a message says so).
    bool SaveLevel(const std::string& path);
    // Saves a changed level to the working file and hands the board back;
    // false (the editor stays open) when that save failed.
    bool CloseEditor();
    void LoadLevelFile(const std::string& path);
    std::string GetEditLevelPath() const;
    // The application's pass over all level files hands each level here,
    // loaded into a relax game on a board of its own that goes right after;
    // nothing is done with them in this program.
    static void OnBatchLevelLoaded(Board* board) { (void)board; }
    // A typed level name as a path in "levels/" with ".bin"; false for a
    // name that is empty or would leave the folder.
    static bool LevelPathFromName(const std::string& name, std::string& path);
    // Whether a file name (no folder) may become the remembered file: not
    // the working file, not a backup.
    static bool IsRememberedName(const std::string& path);
    void TakeUndoSnapshot();
    void SyncUndoSnapshot(DataSync& sync);
    void PerformUndo();
    int MessageBox(const LarkString& text, const LarkString& title, int flags);

    // ---- Copy buffers (LevelEditorBuffers.cpp). Buffer 0 is the clipboard
    // and mirroring's scratch; 1 to 10 are kept as files in the editor
    // folder; 11 exists but nothing reaches it.
    void CopyToBuffer(bool cut, int n);
    void PasteBuffer(bool toMouse, int n);
    // A pasted group's members (nested groups' too) join the level before
    // the group, which then comes after them in the drawing order.
    void AddGroupMembers(GroupObj* group);
    // Reads the files of buffers 1 to 10; one that is missing leaves its
    // buffer empty, one that cannot be read or is damaged too, with a trace
    // line.
    void ReadCopyBufferFiles();
    std::string GetCopyBufferPath(int n) const;
    bool IsCopyBufferEmpty(int n) const;

    // ---- Layers, mirroring and duplicates (LevelEditorLayers.cpp).
    void ResetMovement();
    void StepLayerCycle();
    void MakeLayers();
    void MakeLayerTrain();
    // a directly after b in the level's list; nothing when either is not
    // listed or they are the same.
    void MoveObjectAfter(PhysObj* a, PhysObj* b);
    void RearrangeLayers();
    // The layer numbers (1-based) of a typed order: numbers separated by
    // blanks and commas, ending at the text's end or at a number below 1.
    // False for a text with anything else in it.
    static bool ParseLayerOrder(const std::string& text, std::vector<int>& order);
    void MirrorSelection(bool horizontal);
    void MakeDuplicates();
    void SubdivideBlock();

    // ---- Property panel (LevelEditorPanel.cpp).
    void BuildPropertyPanel();
    void CyclePanelPosition();

    // ---- Construction tools (LevelEditorTools.cpp).
    void AddBorder();
    void RemoveBorder();
    void MakeBlockCircle();
    void RotateSelection();
    void SpaceEvenly();
    // The box around the selection's boxes; false for an empty selection.
    bool GetBounds(float& minX, float& minY, float& maxX, float& maxY) const;
    void NewSelectGroup();
    void SelectGroupOfPrimary();
    void AssignNewEditorInt(const std::vector<RefPtr<PhysObj>>& objects);
    static bool ShareEditorInt(const std::vector<RefPtr<PhysObj>>& objects);
    void MakeGroupObj();
    void UpdateGroups();
    void AddChildrenToGroup();
    void ToggleSpawnMode();
    void AssignSpawnOrder();
    void FixOrbHatOrder();

    // ---- State read by the tests and the board.
    LevelInstance* GetLevel() const { return mLevel.Get(); }
    PhysObj* GetPrimary() const { return mPrimary.Get(); }
    const std::vector<RefPtr<PhysObj>>& GetSelection() const { return mSelection; }
    PropEditGroup* GetPanel() const { return mPanel; }
    bool IsChanged() const { return mChanged; }
    bool IsUndoEmpty() const;
    const std::string& GetRememberedFile() const { return mRememberedFile; }

    // Ways out to the desktop, replaced by tests: the message box (answers
    // the button pressed) and the level-name prompt (false on Cancel).
    std::function<int(const LarkString& text, const LarkString& title, int flags)> mMessageBoxHook;
    std::function<bool(LarkString& name)> mAskNameHook;
    // Other prompts (the layer order): title and text in, the typed text
    // out; false on Cancel.
    std::function<bool(const LarkString& title, LarkString& text)> mAskTextHook;

    // Block circle settings (construction tools).
    int mCircleEndAngle = 360;
    bool mCircleMoves = false;
    int mCircleCount = 8;
    int mCircleRadius = 100;
    int mCircleBlockSize = 100;
    int mCircleStartAngle = 0;
    Board* mBoard; // not owned; the owner
    // Border tool settings.
    int mBorderBottomCount = 6;
    int mBorderBottomY = 590;
    int mBorderLeftCount = 4;
    int mBorderLeftX = 10;
    int mBorderRightCount = 4;
    int mBorderRightX = 790;
    int mBorderTopY = 0;
    int mBorderMaterial = 2;
    DataSync mCopyBuffers[kCopyBufferCount];
    int mCurrentLayer = 0;
    bool mGridOn = false;
    int mSpawnCounter = 0; // 0: spawn numbering off
    bool mRectActive = false;
    // Selection rectangle corners (level units); x0, y0 also hold the drag
    // offset of the control point from the mouse.
    int mX0 = 0;
    int mX1 = 0;
    int mY0 = 0;
    int mY1 = 0;
    bool mDrawConnections = false;
    bool mDrawPaths = false;
    PropEditGroup* mPanel; // owned child
    int mGridHeight = 20;
    int mGridWidth = 20;
    int mGridX = 0;
    int mGridY = 0;
    int mAnchor = 0; // 0 the centre, 1..8 a control point
    int mDragDelay = 0;
    RefPtr<LevelInstance> mLevel;
    bool mChanged = false;
    int mStampBuffer = 0;
    int mClassCounter = 0; // modulo 3: WaterBall, BlockRect, Paddle
    bool mBuffersPending = true;
    int mLayerCountdown = 0;
    bool mDragSuppressed = false;
    int mSubdivisionCount = 5;
    std::vector<RefPtr<PhysObj>>* mObjects = nullptr; // the level's list; not owned
    bool mFrozen = true;
    float mRotationAmount = 0.0f; // degrees
    int mSelectClassCode = -1;
    int mSelectClassIndex = 0;
    std::string mSelectClassName;
    bool mInvertSelectClass = false;
    RefPtr<PhysObj> mPrimary;
    std::vector<RefPtr<PhysObj>> mSelection;
    bool mPlacing = false;
    int mAxisLock = 0; // 0 undecided, 1 horizontal, 2 vertical
    IntPoint mAxisRef;  // 800-space
    bool mTranslateLayers = false;
    int mScrollX = 0; // level units
    int mScrollY = 0;
    DataSync mUndo;
    std::string mEditorFolder; // ends in '/'
    float mZoom = 1.0f;
    // The level file a later save offers (never the working file or a
    // backup).
    std::string mRememberedFile;

private:
    bool AskText(const LarkString& title, const LarkString& prompt, LarkString& text);
    bool IsKeyHeld(int key) const;
    bool AskLevelPath(std::string& path);
    bool WriteLevelFile(const std::string& path);
    RefPtr<PhysObj> MakeNewObject(int classIndex) const;
};

}
