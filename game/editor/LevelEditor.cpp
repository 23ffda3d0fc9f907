// The level editor's state: construction, the selection, the view (scroll
// and zoom), the mapping between the mouse and the level, and the update.
#include "editor/LevelEditor.h"

#include "MyApp.h"
#include "PhysDraw.h"
#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/BlockRect.h"
#include "objects/GroupObj.h"
#include "objects/ObjLayerMgr.h"
#include "play/Board.h"
#include "progress/BulwarkProfile.h"

#include "files/PathUtil.h"
#include "widgets/PropEditGroup.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

// The editor folder sits under the app data folder. ResetState runs after the panel exists, so the
// panel's sync is cleared too.
LevelEditor::LevelEditor(Board* board)
    : mBoard(board), mPanel(nullptr), mEditorFolder(AppendPathSeparator(GetAppDataDir()) + "LevelEditor/")
{
    mAcceptsFocus = true;
    // Undo memory is sized once here; LoadLevel only resets the writer.
    mUndo.SetWriterMemory(kUndoCapacity);
    mPanel = new PropEditGroup(this, kPanelRows);
    AddWidget(mPanel);
    ResetState();
}

LevelEditor::~LevelEditor()
{
    // Children are taken off before the panel is deleted, and the selection and level references
    // are dropped with the editor.
    RemoveAllWidgets(false, false);
    delete mPanel;
    mPanel = nullptr;
    mSelection.clear();
    mPrimary = nullptr;
    mLevel = nullptr;
}

bool LevelEditor::SyncProp(const LarkString& name, LarkString& text, bool toText)
{
    (void)name;
    (void)text;
    (void)toText;
    return false;
}

bool LevelEditor::WantsChar(uint16_t character)
{
    return character == 5 || character == 12 || character == 14 || character == 18 || character == 19;
}

void LevelEditor::PropertyChanged()
{
    mChanged = true;
}

bool LevelEditor::IsKeyHeld(int key) const
{
    // With no manager, or a key outside the manager's table, the key reads as not held.
    return mManager != nullptr && key >= 0 && key < WidgetManager::kKeyCount && mManager->mKeyDown[key];
}

void LevelEditor::SetEditorFlags()
{
    gShowGroupMarkers = true;
    gGroupMembersFollow = true;
}

void LevelEditor::ResetEditorFlags()
{
    gShowHiddenObjects = false;
    gShowGroupMarkers = false;
    gGroupMembersFollow = true;
}

void LevelEditor::LoadLevel(LevelInstance* level)
{
    // The reset first drops the previous selection and view. mObjects then points at the level's
    // own object list, not a copy.
    ResetState();
    mLevel = level;
    if (level != nullptr)
    {
        level->RemoveAllBalls();
        mObjects = &level->GetObjects();
    }
    SetEditorFlags();
    mChanged = false;
    // Loaded levels start frozen, so Update runs no objects until mFrozen is cleared.
    mFrozen = true;
    mUndo.ResetWriter();
    BuildPropertyPanel();
    mCurrentLayer = 0;
    if (level != nullptr && level->GetLayerMgr() != nullptr)
        level->GetLayerMgr()->SetCurrentLayer(0);
    RefreshPanel();
    // A file path is kept as mRememberedFile only when IsRememberedName accepts it.
    if (level != nullptr && IsRememberedName(level->GetFilePath()))
        mRememberedFile = level->GetFilePath();
}

void LevelEditor::ResetState()
{
    mGridOn = false;
    mSpawnCounter = 0;
    mRectActive = false;
    mX0 = mX1 = mY0 = mY1 = 0;
    mAnchor = 0;
    mDragDelay = 0;
    mChanged = false;
    mStampBuffer = 0;
    mClassCounter = 0;
    mDragSuppressed = false;
    mObjects = nullptr;
    mInvertSelectClass = false;
    mDrawConnections = false;
    mDrawPaths = false;
    mPrimary = nullptr;
    mSelection.clear();
    mPlacing = false;
    mAxisLock = 0;
    mAxisRef = IntPoint();
    mTranslateLayers = false;
    ResetView();
    SetSelectClass(0);
    if (mPanel != nullptr)
        mPanel->SetPropSync(nullptr);
}

void LevelEditor::ClearSelection(bool deletePlaced)
{
    // With no primary nothing is deleted. When the selection is still being placed and
    // deletePlaced is set, the placed objects are queued for removal.
    if (mPrimary)
    {
        if (deletePlaced && mPlacing)
            DeleteSelection();
        SetPrimary(nullptr);
    }
    mSelection.clear();
    mPlacing = false;
}

void LevelEditor::SetPrimary(PhysObj* obj)
{
    // The panel is re-synced only when the primary actually changes.
    if (obj != mPrimary.Get() && mPanel != nullptr)
        mPanel->SetPropSync(obj);
    mPrimary = obj;
}

void LevelEditor::AddToSelection(PhysObj* obj)
{
    // Null and already-selected objects are ignored, and the first object added becomes the
    // primary.
    if (obj == nullptr || IsSelected(obj))
        return;
    mSelection.push_back(RefPtr<PhysObj>(obj));
    if (!mPrimary)
        SetPrimary(obj);
    UpdatePanelSelection();
}

void LevelEditor::RemoveFromSelection(PhysObj* obj)
{
    auto it = std::find_if(mSelection.begin(), mSelection.end(),
                           [obj](const RefPtr<PhysObj>& o) { return o.Get() == obj; });
    if (it == mSelection.end())
        return;
    RefPtr<PhysObj> keep(obj); // the selection's reference may be the last
    mSelection.erase(it);
    // A removed primary passes to the first remaining object, while an emptied selection clears
    // the primary and returns at once.
    if (obj == mPrimary.Get())
    {
        if (mSelection.empty())
        {
            mPrimary = nullptr;
            return;
        }
        SetPrimary(mSelection.front().Get());
    }
    UpdatePanelSelection();
}

void LevelEditor::UpdatePanelSelection()
{
    if (mPanel == nullptr)
        return;
    std::vector<PropSync*> sources;
    for (RefPtr<PhysObj>& obj : mSelection)
        sources.push_back(obj.Get());
    mPanel->SetPropSyncList(sources);
}

bool LevelEditor::IsSelected(PhysObj* obj) const
{
    if (obj == nullptr)
        return false;
    return std::any_of(mSelection.begin(), mSelection.end(),
                       [obj](const RefPtr<PhysObj>& o) { return o.Get() == obj; });
}

void LevelEditor::DeleteSelection()
{
    if (!mPrimary)
        return;
    // Removal is queued on the level, not done at once. Without a level, the selection is only
    // cleared.
    if (mLevel)
        for (RefPtr<PhysObj>& obj : mSelection)
            mLevel->QueueRemoveObject(obj.Get());
    SetPrimary(nullptr);
    mSelection.clear();
}

void LevelEditor::SetLayer(int n)
{
    // Negative layers clamp to 0 before the layer manager is told.
    mCurrentLayer = std::max(n, 0);
    if (mLevel && mLevel->GetLayerMgr() != nullptr)
        mLevel->GetLayerMgr()->SetCurrentLayer(mCurrentLayer);
    RefreshPanel();
}

void LevelEditor::RefreshPanel()
{
    if (mPanel != nullptr)
        mPanel->RefreshAll();
}

void LevelEditor::ScrollBy(int dx, int dy)
{
    mScrollX += dx;
    mScrollY += dy;
    // Scroll is measured in level units, and FollowMouse runs after each view change.
    FollowMouse();
}

void LevelEditor::ResetView()
{
    mScrollX = 0;
    mScrollY = 0;
    mZoom = 1.0f;
}

void LevelEditor::Zoom(int step)
{
    // The level point under the mouse stays put across the zoom. At or below 1, steps multiply by
    // 0.75 or 4/3; above 1, they add the step. From zoom 1, step -1 gives 0.75, and with the mouse
    // at (400, 300) and no scroll, the scroll becomes (-133, -100).
    const IntPoint m = MouseP800();
    const int lx = int(float(m.x) / mZoom) + mScrollX;
    const int ly = int(float(m.y) / mZoom) + mScrollY;
    if (step < 0 && mZoom <= 1.0f)
        mZoom *= 0.75f;
    else if (step > 0 && mZoom < 1.0f)
        mZoom *= 1.3333334f;
    else
        mZoom += float(step);
    // 0.75 times 1.3333334 is not exactly 1, so values close to 1 snap back and the zoom can
    // return to exactly 1.
    if (std::fabs(mZoom - 1.0f) < 0.01f)
        mZoom = 1.0f;
    mScrollX = int(float(lx) - float(m.x) / mZoom);
    mScrollY = int(float(ly) - float(m.y) / mZoom);
    FollowMouse();
}

int LevelEditor::FindMissionIndex()
{
    if (!mLevel || mLevel->GetFilePath().empty())
        return -1;
    MyApp* app = mBoard != nullptr ? mBoard->GetApp() : nullptr;
    LevelParser* levels = app != nullptr ? app->mLevelParser : nullptr;
    if (levels == nullptr)
        return -1;
    const std::string& path = mLevel->GetFilePath();
    // The profile's current mission wins when it holds this level; otherwise the parser's own
    // search decides.
    if (BulwarkProfile* profile = app->GetCurrentProfile())
    {
        const int current = profile->GetCurrentLevel();
        MissionInfo* mission = levels->GetMission(current);
        if (mission != nullptr && mission->FindLevel(path) >= 0)
            return current;
    }
    return levels->FindMissionOfLevel(path);
}

LevelEditor::IntPoint LevelEditor::DesignTo800(int x, int y)
{
    // Scaling by 0.78125 turns design x 1024 into 800 and 512 into 400.
    return IntPoint{int(float(x) * 0.78125f), int(float(y) * 0.78125f)};
}

LevelEditor::IntPoint LevelEditor::P800ToLevel(const IntPoint& p800) const
{
    // Coordinates are divided by the zoom, then the scroll is added: at zoom 2 with scroll 100, 50
    // becomes 125. LevelToScreen reverses this, apart from truncation.
    return IntPoint{int(float(p800.x) / mZoom) + mScrollX, int(float(p800.y) / mZoom) + mScrollY};
}

LevelEditor::IntPoint LevelEditor::ScreenToLevel(int designX, int designY) const
{
    return P800ToLevel(DesignTo800(designX, designY));
}

LevelEditor::IntPoint LevelEditor::ScreenToSnappedLevel(const IntPoint& p800) const
{
    IntPoint p = P800ToLevel(p800);
    SnapToGrid(p.x, p.y);
    return p;
}

LevelEditor::IntPoint LevelEditor::LevelToScreen(float x, float y) const
{
    return IntPoint{int((x - float(mScrollX)) * mZoom), int((y - float(mScrollY)) * mZoom)};
}

LevelEditor::IntPoint LevelEditor::MouseP800() const
{
    if (mManager == nullptr)
        return IntPoint();
    // The mouse position is taken relative to the editor's own position, then scaled.
    return DesignTo800(mManager->mLastMouseX - mX, mManager->mLastMouseY - mY);
}

void LevelEditor::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    // The panel keeps its height and stays at the bottom across the full width.
    if (mPanel != nullptr)
        mPanel->Resize(0, height - mPanel->mHeight, width, mPanel->mHeight);
}

void LevelEditor::Update()
{
    // The editor repaints every frame, and the drag delay counts down even while frozen or without
    // a level.
    MarkDirty();
    if (mDragDelay > 0)
        --mDragDelay;
    if (mFrozen || !mLevel)
        return;
    StepLayerCycle();
    // Movers and animations run without the game's collision step; the
    // list is copied because an update may queue removals.
    std::vector<RefPtr<PhysObj>> objects = mLevel->GetObjects();
    for (RefPtr<PhysObj>& obj : objects)
        obj->Update();
}

}
