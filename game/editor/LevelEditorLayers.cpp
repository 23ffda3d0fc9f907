// The level editor's layers (layer positions, trains, reordering, the
// moving view), mirroring, duplicates and cutting a block into pieces.
#include "editor/LevelEditor.h"

#include "Line.h"
#include "Mover.h"
#include "PhysObj.h"
#include "editor/ObjectListStream.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"

#include "core/OakException.h"
#include "parse/StringScanner.h"
#include "widgets/SimpleInputDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lark
{

namespace
{
constexpr int kFirstLayerStep = 40;  // updates from a reset to the first step
// Number of updates between later layer steps; StepLayerCycle puts the countdown back to this
// after each step.
constexpr int kLayerStepUpdates = 100;
constexpr float kPi = 3.1415927f;
}

// The hook receives only the title and the text, not the prompt. Either way, the result says
// whether the text was answered.
bool LevelEditor::AskText(const LarkString& title, const LarkString& prompt, LarkString& text)
{
    if (mAskTextHook)
        return mAskTextHook(title, text);
    return RunSimpleInputDialog(text, title, prompt, 0, std::string(), 300);
}

// Puts everything back at its start. Layer 0 is set in both the editor and the manager. The
// countdown is set so the first step comes after 40 updates instead of 100. Each mover is rewound
// to time 0 and applied, and each layer group finishes its transition. SaveLevel calls this before
// writing the file.
void LevelEditor::ResetMovement()
{
    mCurrentLayer = 0;
    ObjLayerMgr* layers = mLevel ? mLevel->GetLayerMgr() : nullptr;
    if (layers != nullptr)
        layers->SetCurrentLayer(0);
    RefreshPanel();
    mLayerCountdown = kFirstLayerStep;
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
    // A manager with a period of at least 1 times itself through Update; the editor's countdown is
    // used only otherwise.
    if (layers->GetPeriod() >= 1)
    {
        layers->Update();
        return;
    }
    // Post-decrement: starting from 40, the first 39 calls return and the 40th advances. After
    // that, the countdown of 100 makes every 100th call advance.
    if (mLayerCountdown-- > 1)
        return;
    layers->Advance();
    // The manager counts the steps of a back-and-forth cycle; the editor
    // shows the layer that step stands for.
    const int n = layers->GetLayerCount();
    const int step = layers->GetCurrent();
    // Ping-pong steps fold back. With n = 4, steps 0..5 show layers 0, 1, 2, 3, 2, 1 (step 4 gives
    // 8-2-4 = 2).
    mCurrentLayer = layers->IsPingPong() && step >= n ? 2 * n - 2 - step : step;
    mLayerCountdown = kLayerStepUpdates;
}

void LevelEditor::MakeLayers()
{
    if (!mPrimary)
        return;
    if (MessageBox("Do you want to create layers for the selected objects?", "Make Layers?", kYesNoFlags) !=
        kAnswerYes)
        return;
    for (RefPtr<PhysObj>& obj : mSelection)
    {
        ObjLayerGroup* group = GameObj::GetOrCreateObjLayerGroupOf(obj.Get());
        if (group == nullptr)
            continue;
        // Gives positions up to the current layer: at layer 2 the group has 3 positions, with
        // index 2 selected. Objects that get no group are skipped.
        group->SetPositionCount(mCurrentLayer + 1);
        group->SelectPosition(mCurrentLayer);
    }
    RefreshPanel();
}

// Needs two or more selected objects. n counts the groups actually obtained, not the selection.
void LevelEditor::MakeLayerTrain()
{
    if (!mPrimary || mSelection.size() < 2)
        return;
    if (MessageBox("Do you want to make a layer train with the selected objects?", "Make Layer Train?",
                   kYesNoFlags) != kAnswerYes)
        return;
    std::vector<ObjLayerGroup*> groups;
    for (RefPtr<PhysObj>& obj : mSelection)
        if (ObjLayerGroup* group = GameObj::GetOrCreateObjLayerGroupOf(obj.Get()))
            groups.push_back(group);
    const int n = int(groups.size());
    for (ObjLayerGroup* group : groups)
    {
        group->ResizePositions(n);
        group->SelectPosition(0);
    }
    // Each step d gives every object the position at d-1 of the next object in the cycle. With A,
    // B and C, at d = 1 C takes A's spot, A takes B's and B takes C's.
    for (int d = 1; d < n; ++d)
    {
        ObjLayerGroup* m = groups.back();
        for (ObjLayerGroup* t : groups)
        {
            // Only on the first pass, each object is moved right after the previous one in the
            // level's object list.
            if (d == 1)
                MoveObjectAfter(t->GetObject(), m->GetObject());
            t->SelectPosition(d - 1);
            m->SelectPosition(d);
            float x = 0.0f;
            float y = 0.0f;
            t->GetCurrentPosition(x, y);
            m->SetEntryPosition(x, y);
            m->SetEntryAngle(t->GetCurrentAngle());
            m = t;
        }
    }
    SetLayer(mCurrentLayer);
}

// Moves a so that it directly follows b. b's index is looked up again after the erase, because
// erasing a shifts b. For example, [a, x, b] becomes [x, b] with b at 1, and a is inserted at 2.
// If either object is not in the list, nothing changes.
void LevelEditor::MoveObjectAfter(PhysObj* a, PhysObj* b)
{
    if (!mLevel || a == nullptr || b == nullptr || a == b)
        return;
    std::vector<RefPtr<PhysObj>>& objects = mLevel->GetObjects();
    const size_t from = mLevel->FindObjectNode(a);
    if (from >= objects.size() || mLevel->FindObjectNode(b) >= objects.size())
        return;
    RefPtr<PhysObj> keep = objects[from];
    objects.erase(objects.begin() + std::ptrdiff_t(from));
    const size_t after = mLevel->FindObjectNode(b);
    objects.insert(objects.begin() + std::ptrdiff_t(after + 1), keep);
}

// Reads numbers separated by spaces, commas or tabs. Anything that is not a number, or a number
// followed by another character, gives false. A value below 1 ends the list early with true:
// "3,1,0,2" gives {3, 1}.
bool LevelEditor::ParseLayerOrder(const std::string& text, std::vector<int>& order)
{
    order.clear();
    StringScanner scanner(text);
    for (;;)
    {
        scanner.SkipChars(" ,\t");
        if (scanner.AtEnd())
            return true;
        const int start = scanner.GetPosition();
        const int value = scanner.ReadInt(0);
        if (scanner.GetPosition() == start)
            return false; // not a number
        // At the end of the text, operator[] yields '\0', so a number at the very end is accepted.
        const char next = text[size_t(scanner.GetPosition())];
        if (next != '\0' && std::strchr(" ,\t", next) == nullptr)
            return false; // "3x", "2.5"
        if (value < 1)
            return true;
        order.push_back(value);
    }
}

void LevelEditor::RearrangeLayers()
{
    LarkString typed;
    if (!AskText("Rearrange Layers", "Type the new layer order", typed))
        return;
    // An empty or unreadable order would take every layer position away:
    // it counts as a cancel.
    std::vector<int> order;
    if (!ParseLayerOrder(typed.ToStdString(), order) || order.empty())
        return;
    if (!mLevel)
        return;
    // The snapshot is taken only after a usable order and a level exist, so a cancel leaves both
    // the undo and the changed flag as they were.
    TakeUndoSnapshot();
    // Without a selection, every object is reordered. Objects without a layer group are skipped.
    std::vector<RefPtr<PhysObj>> targets = mSelection.empty() ? mLevel->GetObjects() : mSelection;
    for (RefPtr<PhysObj>& obj : targets)
        if (ObjLayerGroup* group = GameObj::GetObjLayerGroup(obj.Get()))
            group->ReorderPositions(order);
    SetLayer(mCurrentLayer);
}

void LevelEditor::MirrorSelection(bool horizontal)
{
    if (!mPrimary)
        return;
    if (MessageBox("Mirror Selected?", horizontal ? "Horizontal Mirror" : "Vertical Mirror", kYesNoFlags) !=
        kAnswerYes)
        return;
    // The mirror point is taken from the primary before the copy and paste. The loop then works on
    // mSelection as it stands after PasteBuffer.
    const Vec2 c = mPrimary->GetCenter();
    CopyToBuffer(false, 0);
    PasteBuffer(false, 0);
    std::vector<RefPtr<PhysObj>> selection = mSelection;
    for (RefPtr<PhysObj>& obj : selection)
    {
        Vec2 p = obj->GetCenter();
        if (horizontal)
            p.x = 2.0f * c.x - p.x;
        else
            p.y = 2.0f * c.y - p.y;
        PlaceObjectAt(obj.Get(), p);
        // A line is shifted by half the vector from its end to its start. Then its ends swap the
        // mirrored coordinate: horizontally, the start gets the end's x and the end gets the
        // start's x, and each keeps its own y.
        if (obj->GetShapeKind() == kShapeLine)
        {
            Line* line = static_cast<Line*>(obj.Get());
            const Vec2 half((line->GetStart().x - line->GetEnd().x) * 0.5f,
                            (line->GetStart().y - line->GetEnd().y) * 0.5f);
            MoveObjectBy(line, half);
            const Vec2 a = line->GetStart();
            const Vec2 b = line->GetEnd();
            if (horizontal)
                line->Set(b.x, a.y, a.x, b.y);
            else
                line->Set(a.x, b.y, b.x, a.y);
        }
        else if (obj->GetShapeKind() == kShapePoly)
        {
            // Polygon rotation becomes π minus the rotation (0.5 becomes about 2.64) for both
            // mirror axes.
            obj->SetRotation(kPi - obj->GetRotation());
        }
    }
    RefreshPanel();
}

// The selection is written once and read back mSubdivisionCount-1 times. Each read adds a new set
// of copies to the level and to the selection, so a count of 3 adds two copies. If the write
// fails, nothing is added; if a read fails, copies already added stay.
void LevelEditor::MakeDuplicates()
{
    if (!mPrimary || !mLevel)
        return;
    DataSync stream;
    try
    {
        WriteObjectListStream(stream, mSelection);
    }
    catch (const OakException&)
    {
        MessageBox("Make Dups Error", "Error", 0);
        return;
    }
    // Checked on the originals before copying. When it is true, each batch of copies gets its own
    // value from AssignNewEditorInt.
    const bool shared = ShareEditorInt(mSelection);
    for (int k = 1; k < mSubdivisionCount; ++k)
    {
        std::vector<RefPtr<PhysObj>> copies;
        try
        {
            ReadObjectListStream(stream, copies);
        }
        catch (const OakException&)
        {
            MessageBox("Make Dups Error", "Error", 0);
            return;
        }
        if (shared)
            AssignNewEditorInt(copies);
        for (RefPtr<PhysObj>& obj : copies)
        {
            mLevel->AddObject(obj.Get());
            AddToSelection(obj.Get());
        }
    }
}

void LevelEditor::SubdivideBlock()
{
    if (!mPrimary || mPrimary->GetClassType() != BlockRect::kClassType || mSubdivisionCount <= 1)
        return;
    RefPtr<PhysObj> block = mPrimary;
    const int n = mSubdivisionCount;
    const float angle = block->GetRotation();
    const int length = static_cast<BlockRect*>(block.Get())->GetLength();
    // Cuts the block's length into n pieces, and the first length % n pieces are one longer: 100
    // in 3 gives 34, 33 and 33. A length below n gives a piece of 0 and returns before any
    // snapshot or change.
    const int piece = length / n;
    if (piece <= 0)
        return;
    int remainder = length % n;
    TakeUndoSnapshot();
    ClearSelection(false);
    AddToSelection(block.Get());
    // The selection now holds the block and its n-1 copies, and the loop reshapes each of them as
    // one piece.
    MakeDuplicates();
    const Vec2 p = block->GetPosition();
    // The direction has its y negated. s starts at one end, half the length back from the block's
    // position.
    const Vec2 d(std::cos(angle), -std::sin(angle));
    Vec2 s(p.x - d.x * float(length) * 0.5f, p.y - d.y * float(length) * 0.5f);
    std::vector<RefPtr<PhysObj>> pieces = mSelection;
    for (RefPtr<PhysObj>& obj : pieces)
    {
        if (obj->GetClassType() != BlockRect::kClassType)
            continue;
        const int l = remainder > 0 ? piece + 1 : piece;
        static_cast<BlockRect*>(obj.Get())->SetRadius(l, true);
        // Each piece is centred half its length past s, and then s moves on by that length. For
        // position (0,0), angle 0, length 100 and n = 3, the centres are -33, 0.5 and 33.5.
        PlaceObjectAt(obj.Get(), Vec2(s.x + d.x * float(l) * 0.5f, s.y + d.y * float(l) * 0.5f));
        if (remainder > 0)
            --remainder;
        s = Vec2(s.x + d.x * float(l), s.y + d.y * float(l));
    }
    RefreshPanel();
}

}
