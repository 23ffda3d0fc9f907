// The level editor's copy buffers, layers, property panel and construction
// tools.
//
// Least versions, to be completed with the construction tools: the panel is
// built without categories, the copy buffers live in memory only (no files,
// no group rule, no fresh editor numbers), and the layer, mirroring, spawn,
// orb-order and select-group commands do nothing yet. ResetMovement and the
// layer cycle are complete, since saving and the moving view rely on them.
#include "editor/LevelEditor.h"

#include "Mover.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "levels/LevelInstance.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"
#include "play/SyncSaveVersion.h"

#include "core/OakException.h"
#include "files/FileUtil.h"
#include "streams/DataReader.h"
#include "widgets/PropEditGroup.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

namespace
{
// Copy buffers hold the game's objects whatever factory is installed.
class GameObjectFactoryScope
{
public:
    GameObjectFactoryScope() : mOld(gPhysObjFactory) { gPhysObjFactory = CreateGameObject; }
    ~GameObjectFactoryScope() { gPhysObjFactory = mOld; }
    GameObjectFactoryScope(const GameObjectFactoryScope&) = delete;
    GameObjectFactoryScope& operator=(const GameObjectFactoryScope&) = delete;

private:
    PhysObjFactoryFn mOld;
};

void SyncObjectList(DataSync& sync, std::vector<RefPtr<PhysObj>>& objects)
{
    int count = int(objects.size());
    sync.SyncLong(count);
    if (sync.IsReading())
    {
        if (count < 0 || int64_t(count) * 4 > sync.GetReader()->GetBytesLeft())
            ThrowOakException("Copy buffer object count %d is out of range", count);
        objects.assign(size_t(count), RefPtr<PhysObj>());
    }
    for (RefPtr<PhysObj>& obj : objects)
    {
        SyncPhysObjRef(sync, obj);
        if (!obj)
            ThrowOakException("Copy buffer lists an empty object");
    }
}
}

void LevelEditor::BuildPropertyPanel()
{
    if (mPanel == nullptr)
        return;
    const bool hadCategories = !mPanel->mCategories.empty();
    const int index = mPanel->mCurrentCategory;
    mPanel->Clear();
    // The categories and their rows come with the construction tools.
    mPanel->SortCategories();
    if (hadCategories)
        mPanel->SelectCategory(index);
    else
        mPanel->SelectCategoryByName("Dimension");
}

void LevelEditor::CyclePanelPosition()
{
    if (mPanel == nullptr)
        return;
    const int height = mPanel->mHeight;
    if (mPanel->mVisible && mPanel->mY + height < mHeight - 1)
        mPanel->SetVisible(false);
    else if (mPanel->mVisible)
        mPanel->Resize(0, 0, mWidth, height);
    else
    {
        mPanel->SetVisible(true);
        mPanel->Resize(0, mHeight - height, mWidth, height);
    }
}

void LevelEditor::CopyToBuffer(bool cut, int n)
{
    if (n < 0 || n >= kCopyBufferCount || mSelection.empty())
        return;
    DataSync& buffer = mCopyBuffers[n];
    buffer.SetWriterMemory(1024);
    GameObjectFactoryScope factory;
    SyncSaveVersion(buffer);
    std::vector<RefPtr<PhysObj>> objects = mSelection;
    SyncObjectList(buffer, objects);
    buffer.AlignToByte();
    if (cut)
        DeleteSelection();
}

void LevelEditor::PasteBuffer(bool toMouse, int n)
{
    if (n < 0 || n >= kCopyBufferCount || mCopyBuffers[n].GetWriter() == nullptr ||
        mCopyBuffers[n].GetWriter()->GetLength() == 0 || !mLevel)
        return;
    std::vector<RefPtr<PhysObj>> objects;
    try
    {
        GameObjectFactoryScope factory;
        DataSync read;
        read.SetReaderFromSync(mCopyBuffers[n]);
        SyncSaveVersion(read);
        SyncObjectList(read, objects);
    }
    catch (const OakException&)
    {
        return; // a buffer that cannot be read pastes nothing
    }
    if (objects.empty())
        return;
    RefPtr<PhysObj> reference = objects.front();
    Vec2 centre = reference->GetCenter();
    for (RefPtr<PhysObj>& obj : objects)
        if (centre.x > obj->mMinX)
        {
            reference = obj;
            centre = obj->GetCenter();
        }
    Vec2 offset(0.0f, 0.0f);
    if (toMouse)
    {
        const IntPoint l = P800ToLevel(MouseP800());
        offset = Vec2(float(l.x) - centre.x, float(l.y) - centre.y);
    }
    for (RefPtr<PhysObj>& obj : objects)
    {
        if (toMouse)
            MoveObjectBy(obj.Get(), offset);
        mLevel->AddObject(obj.Get());
    }
    ClearSelection(true);
    mSelection = objects;
    SetPrimary(reference.Get());
    UpdatePanelSelection();
}

void LevelEditor::ResetMovement()
{
    mCurrentLayer = 0;
    ObjLayerMgr* layers = mLevel ? mLevel->GetLayerMgr() : nullptr;
    if (layers != nullptr)
        layers->SetCurrentLayer(0);
    RefreshPanel();
    mLayerCountdown = 40;
    if (layers != nullptr)
        layers->RestartTimer();
    if (!mLevel)
        return;
    for (RefPtr<PhysObj>& obj : mLevel->GetObjects())
    {
        if (Mover* mover = obj->GetMover())
        {
            mover->SetTime(0.0f);
            mover->EvaluatePath();
            obj->ApplyMover();
        }
        if (ObjLayerGroup* group = GameObj::GetObjLayerGroup(obj.Get()))
            group->FinishTransition();
    }
}

void LevelEditor::StepLayerCycle()
{
    ObjLayerMgr* layers = mLevel ? mLevel->GetLayerMgr() : nullptr;
    if (layers == nullptr)
        return;
    if (layers->GetPeriod() >= 1)
    {
        layers->Update();
        return;
    }
    if (mLayerCountdown-- > 1)
        return;
    layers->Advance();
    const int n = layers->GetLayerCount();
    const int step = layers->GetCurrent();
    mCurrentLayer = layers->IsPingPong() && step >= n ? 2 * n - 2 - step : step;
    mLayerCountdown = 100;
}

void LevelEditor::MakeLayers() {}

void LevelEditor::MirrorSelection(bool horizontal)
{
    (void)horizontal;
}

void LevelEditor::ToggleSpawnMode() {}

void LevelEditor::AssignSpawnOrder() {}

void LevelEditor::FixOrbHatOrder() {}

void LevelEditor::SelectGroupOfPrimary() {}

void LevelEditor::AssignNewEditorInt(const std::vector<RefPtr<PhysObj>>& objects)
{
    (void)objects;
}

void LevelEditor::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    if (!mBuffersPending)
        return;
    // The first time: the editor folder is made; the copy-buffer files are
    // read here too once they are kept (construction tools).
    mBuffersPending = false;
    MakeDirectoryTree(mEditorFolder);
}

}
