// The level editor's copy buffers (pasting, the group rule, fresh editor
// numbers, the buffer files through a new editor), layers (trains,
// reordering, the moving view), mirroring, duplicates and subdividing, the
// construction tools and the property panel, on an application with a test
// platform.
#include "Mover.h"
#include "PhysObj.h"
#include "editor/LevelEditor.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/GroupObj.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"
#include "objects/WaterBall.h"

#include "debug/Trace.h"
#include "files/PathUtil.h"
#include "platform/KeyCodes.h"
#include "streams/DataWriter.h"
#include "support/LevelEditorBench.h"
#include "widgets/PropEditBag.h"
#include "widgets/PropEditGroup.h"
#include "widgets/PropEditInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Lark;
using namespace LevelEditorTesting;

namespace
{

// Single-precision pi, compared against object rotations with tolerances of 1e-5 or 1e-4.
constexpr float kPi = 3.1415927f;

// Gives the object's position in the level's object list, so tests can check order rules such as a
// group coming after its members.
size_t IndexOf(LevelInstance* level, PhysObj* obj)
{
    return level->FindObjectNode(obj);
}

// Compares the class type instead of using dynamic_cast. Any non-block object yields nullptr, so
// callers can skip orbs and groups.
BlockRect* AsBlock(const RefPtr<PhysObj>& obj)
{
    return obj->GetClassType() == BlockRect::kClassType ? static_cast<BlockRect*>(obj.Get()) : nullptr;
}

// The entries' x values of an object's layer positions.
std::vector<float> LayerXs(PhysObj* obj)
{
    // An object without a layer group gives an empty vector. Comparisons against an expected list
    // then fail visibly instead of crashing.
    std::vector<float> xs;
    if (ObjLayerGroup* group = GameObj::GetObjLayerGroup(obj))
        for (const LayerPosition& p : group->GetPositions())
            xs.push_back(p.mX);
    return xs;
}

// Creates the layer group if the object has none and sizes it to xs. Each entry takes its x from
// xs and the y the object has now. Position 0 is selected at the end, so the object shows its
// first layer once set up.
void GiveLayers(PhysObj* obj, const std::vector<float>& xs)
{
    ObjLayerGroup* group = GameObj::GetOrCreateObjLayerGroupOf(obj);
    group->ResizePositions(int(xs.size()));
    for (size_t i = 0; i < xs.size(); ++i)
    {
        group->SelectPosition(int(i));
        group->SetEntryPosition(xs[i], obj->GetPosition().y);
    }
    group->SelectPosition(0);
}

// Control is held only around the one key, so later key presses in the test are not taken as
// shortcuts. A digit of 0 sends the character '0'.
void CtrlDigit(EditorBench& bench, int digit)
{
    bench.Hold(kKeyControl, true);
    bench.mEditor->KeyDown('0' + digit);
    bench.Hold(kKeyControl, false);
}

// The panel's bag showing the row with this label in the current category.
PropEditBag* Row(LevelEditor& editor, const char* category, const char* label)
{
    // Only the rows of the current category are visible, so the category is selected before the
    // search. A missing row records a non-fatal failure and returns nullptr, which Type and Press
    // simply skip.
    PropEditGroup* panel = editor.GetPanel();
    panel->SelectCategoryByName(category);
    for (PropEditBag* bag : panel->mBags)
        if (bag->mVisible && bag->mLabel.ToStdString() == label)
            return bag;
    ADD_FAILURE() << "no row " << label << " in " << category;
    return nullptr;
}

// Sets the row's editor text and then applies it, the same path a typed value takes. The row's own
// limits and parsing therefore decide what is stored.
void Type(LevelEditor& editor, const char* category, const char* label, const char* text)
{
    if (PropEditBag* bag = Row(editor, category, label))
    {
        bag->mActiveEditor->SetValueText(LarkString(text));
        bag->Apply();
    }
}

// Button rows carry no text, so applying the row is what runs its action.
void Press(LevelEditor& editor, const char* category, const char* label)
{
    if (PropEditBag* bag = Row(editor, category, label))
        bag->Apply();
}

// The trace file is closed first so everything written so far is on disk. Then the two trace files
// are read back and joined.
std::string ReadTraces(const std::string& folder)
{
    CloseTraceFile();
    return ReadAll(folder + "trace1.txt") + ReadAll(folder + "trace2.txt");
}

}

// The reference decides where a paste lands: its centre goes under the mouse, and every other
// object keeps its offset from it. Each case places blocks whose centres are spaced 50 apart in y.
// The third column is the index that the table expects to end up as the reference and primary.
TEST(LevelEditorBuffers, CutAndPasteBringTheReferenceObjectsCentreUnderTheMouse)
{
    // The reference starts as the first object; each object whose left edge
    // lies left of the reference's centre takes its place, in list order.
    struct Case
    {
        const char* mName;
        std::vector<float> mCentresX;
        size_t mReference;
    };
    // In the first case the block centred at 100 has its left edge left of 300, so it takes over
    // from the first block. The block at 500 does not reach left of 100. In the third case nothing
    // reaches left of the first block's centre, 100, so index 0 stays the reference.
    const Case cases[] = {
        {"a later object further left", {300, 100, 500}, 1},
        {"the first object's own edge", {500, 300}, 1},
        {"nothing left of the first", {100, 300}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        for (size_t i = 0; i < c.mCentresX.size(); ++i)
            e.AddToSelection(bench.Add(MakeBlock(c.mCentresX[i], 100.0f + 50.0f * float(i))));
        // Cutting copies the selection into buffer 0 and removes it from the level, which is why
        // the level and the selection are both empty afterwards.
        bench.Char(EditorBench::Ctrl('x'));
        EXPECT_TRUE(bench.mLevel->GetObjects().empty()) << "cut";
        EXPECT_TRUE(e.GetSelection().empty());
        bench.MouseAt(600, 400);
        bench.Char(EditorBench::Ctrl('v'));
        const auto& objects = bench.mLevel->GetObjects();
        ASSERT_EQ(objects.size(), c.mCentresX.size());
        ASSERT_EQ(e.GetSelection().size(), c.mCentresX.size());
        EXPECT_EQ(e.GetPrimary(), objects[c.mReference].Get());
        // Worked case: with the first row the reference centre is (100, 150). The offset is
        // therefore (500, 250), and the block at (300, 100) lands at (800, 350).
        const float dx = 600.0f - c.mCentresX[c.mReference];
        const float dy = 400.0f - (100.0f + 50.0f * float(c.mReference));
        for (size_t i = 0; i < objects.size(); ++i)
        {
            EXPECT_EQ(e.GetSelection()[i].Get(), objects[i].Get()) << "selected in list order";
            EXPECT_NEAR(objects[i]->GetPosition().x, c.mCentresX[i] + dx, 0.01f);
            EXPECT_NEAR(objects[i]->GetPosition().y, 100.0f + 50.0f * float(i) + dy, 0.01f);
        }

        // Ctrl-C with nothing selected keeps what buffer 0 holds.
        e.ClearSelection(false);
        // With no selection, Ctrl-C leaves buffer 0 unchanged. The following paste therefore adds
        // a second full set, doubling the object count.
        bench.Char(EditorBench::Ctrl('c'));
        bench.Char(EditorBench::Ctrl('v'));
        EXPECT_EQ(objects.size(), 2 * c.mCentresX.size());
    }
}

// Builds an outer group holding b3 and an inner group, and the inner group holds b1 and b2.
// Copying only the outer group must carry the whole tree.
TEST(LevelEditorBuffers, AGroupPastesAloneWithItsNestedMembersAndNeverWithOne)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* b1 = bench.Add(MakeBlock(100, 100));
    BlockRect* b2 = bench.Add(MakeBlock(100, 200));
    BlockRect* b3 = bench.Add(MakeBlock(300, 300));
    RefPtr<GroupObj> inner(new GroupObj());
    inner->SetMembers({RefPtr<PhysObj>(b1), RefPtr<PhysObj>(b2)});
    bench.Add(inner);
    RefPtr<GroupObj> outer(new GroupObj());
    outer->SetMembers({RefPtr<PhysObj>(b3), RefPtr<PhysObj>(inner.Get())});
    bench.Add(outer);

    e.AddToSelection(outer.Get());
    bench.Char(EditorBench::Ctrl('c'));
    bench.Char(EditorBench::Ctrl('v'));
    LevelInstance* level = bench.mLevel.Get();
    // There are five originals (three blocks and two groups) plus five pasted copies. This shows
    // the inner group's members come along even though only the outer group was selected.
    ASSERT_EQ(level->GetObjects().size(), 10u) << "the group, its members and the inner group's";
    ASSERT_EQ(e.GetSelection().size(), 1u);
    auto* pasted = dynamic_cast<GroupObj*>(e.GetPrimary());
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, outer.Get());
    ASSERT_EQ(pasted->GetMembers().size(), 2u);
    // Member 1 is the inner group because SetMembers was given {b3, inner} in that order.
    auto* pastedInner = dynamic_cast<GroupObj*>(pasted->GetMembers()[1].mObject.Get());
    ASSERT_NE(pastedInner, nullptr);
    EXPECT_NE(pastedInner, inner.Get());
    for (const GroupObj::Member& m : pasted->GetMembers())
        EXPECT_LT(IndexOf(level, m.mObject.Get()), IndexOf(level, pasted)) << "the group after its members";
    for (const GroupObj::Member& m : pastedInner->GetMembers())
    {
        EXPECT_LT(IndexOf(level, m.mObject.Get()), IndexOf(level, pastedInner));
        EXPECT_LT(IndexOf(level, m.mObject.Get()), level->GetObjects().size()) << "nested members joined the level";
    }

    // A group copied together with one of its members pastes nothing.
    e.ClearSelection(false);
    e.AddToSelection(outer.Get());
    e.AddToSelection(b3);
    bench.Char(EditorBench::Ctrl('c'));
    bench.Char(EditorBench::Ctrl('v'));
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mText, "You can only copy and paste one group object at a time.  Copy only the group "
                                     "object.  The other objects will be copied automatically.");
    EXPECT_EQ(bench.mBoxes[0].mTitle, "Error");
    EXPECT_EQ(bench.mBoxes[0].mFlags, 0);
    EXPECT_EQ(level->GetObjects().size(), 10u);
}

// Tests how copies get editor numbers. A number shared by several copied objects is renumbered to
// the lowest free number on each paste. A number held by one object, or 0, is kept.
TEST(LevelEditorBuffers, PastedSelectGroupsGetTheFirstFreeNumber)
{
    struct Case
    {
        const char* mName;
        std::vector<int> mNumbers;      // of the copied blocks
        std::vector<int> mFirstPaste;   // their copies' numbers
        std::vector<int> mSecondPaste;
    };
    // Shared case: only 4 is in use, so the first paste takes 1. The second paste finds 1 in use
    // and takes 2. Each copy keeps the shared number in common with the others.
    const Case cases[] = {
        {"shared", {4, 4}, {1, 1}, {2, 2}},
        {"not shared", {4, 5}, {4, 5}, {4, 5}},
        {"none", {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        for (size_t i = 0; i < c.mNumbers.size(); ++i)
        {
            BlockRect* block = bench.Add(MakeBlock(100.0f + 200.0f * float(i), 100));
            block->SetEditorInt(c.mNumbers[i]);
            e.AddToSelection(block);
        }
        bench.Char(EditorBench::Ctrl('c'));
        for (const std::vector<int>* expected : {&c.mFirstPaste, &c.mSecondPaste})
        {
            bench.Char(EditorBench::Ctrl('v'));
            ASSERT_EQ(e.GetSelection().size(), expected->size());
            for (size_t i = 0; i < expected->size(); ++i)
                EXPECT_EQ(e.GetSelection()[i]->GetEditorInt(), (*expected)[i]);
        }
        EXPECT_EQ(bench.mLevel->GetObjects()[0]->GetEditorInt(), c.mNumbers[0]) << "the originals keep theirs";
    }
}

// The folder becomes the base folder so that trace output lands next to the buffer files. The old
// data folder is saved and restored once the traces are read.
TEST(LevelEditorBuffers, NumberedBuffersOutliveTheEditorAndBadFilesLeaveTheirBufferEmpty)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    const std::string folder = e.mEditorFolder;
    const std::string oldData = GetAppDataDir();
    SetBaseFolder(folder); // the trace files
    CloseTraceFile();
    e.AddToSelection(bench.Add(MakeOrb(100, 100)));
    e.AddToSelection(bench.Add(MakeBlock(300, 200)));
    // Ctrl-3 copies the selection into buffer 3. Ctrl-0 copies it into buffer 10. Each buffer is
    // also written to a CopyBuf<n>.bin file in the editor folder.
    CtrlDigit(bench, 3);
    CtrlDigit(bench, 0);
    const DataWriter* buffer3 = e.mCopyBuffers[3].GetWriter();
    ASSERT_NE(buffer3, nullptr);
    // The file must hold exactly the bytes of the in-memory writer.
    EXPECT_EQ(ReadAll(folder + "CopyBuf3.bin"),
              std::string(reinterpret_cast<const char*>(buffer3->GetData()), size_t(buffer3->GetLength())));
    EXPECT_TRUE(std::filesystem::exists(folder + "CopyBuf10.bin")) << "Ctrl-0 is buffer 10";
    EXPECT_TRUE(bench.mBoxes.empty());

    // A buffer file that cannot be written is reported; the buffer holds
    // the copy for this run.
    std::filesystem::create_directory(folder + "CopyBuf2.bin");
    CtrlDigit(bench, 2);
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mTitle, "Copy Buffer");
    EXPECT_NE(bench.mBoxes[0].mText.find("CopyBuf2.bin"), std::string::npos);
    EXPECT_FALSE(e.IsCopyBufferEmpty(2));

    // A damaged file and one that cannot be read.
    {
        std::ofstream damaged(folder + "CopyBuf5.bin", std::ios::binary);
        damaged << "not a copy buffer";
    }
    // A directory in the place of buffer 7's file makes it unreadable when the next editor loads.
    std::filesystem::create_directory(folder + "CopyBuf7.bin");

    // The program again: a new editor over the same folder.
    bench.Manager()->RemoveWidget(bench.mEditor);
    LevelEditor second(nullptr);
    second.mEditorFolder = folder;
    second.Resize(0, 0, 1024, 768);
    bench.Manager()->AddWidget(&second);
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    // Loading a level is when the second editor reads the buffer files. Buffers 3 and 10 come
    // back. Buffers 5 and 7 stay empty and are named in the trace. Buffer 2 stays empty because
    // its file was never written.
    second.LoadLevel(level.Get());
    EXPECT_FALSE(second.IsCopyBufferEmpty(3));
    EXPECT_FALSE(second.IsCopyBufferEmpty(10));
    EXPECT_TRUE(second.IsCopyBufferEmpty(5)) << "damaged";
    EXPECT_TRUE(second.IsCopyBufferEmpty(7)) << "unreadable";
    EXPECT_TRUE(second.IsCopyBufferEmpty(2)) << "never written";
    // The traces are read before the base folder is restored, because they were written under this
    // folder.
    const std::string traces = ReadTraces(folder);
    SetBaseFolder(oldData);
    EXPECT_NE(traces.find("Copy buffer 5"), std::string::npos) << traces;
    EXPECT_NE(traces.find("Copy buffer 7"), std::string::npos) << traces;

    // The digit 3 with nothing selected carries the copy; a click drops it.
    bench.MouseAt(500, 300);
    // A plain digit key with nothing selected picks up the buffer to carry it with the mouse.
    // Buffer 5 is empty, so there is no primary.
    second.KeyDown('5');
    EXPECT_EQ(second.GetPrimary(), nullptr) << "an empty buffer carries nothing";
    second.KeyDown('3');
    ASSERT_EQ(level->GetObjects().size(), 2u);
    EXPECT_EQ(level->GetObjects()[0]->GetClassType(), WaterBall::kClassType);
    // The orb, at (100, 100) when copied, is the reference and sits at the mouse x of 500. The
    // block was 200 to its right, so it lands at 700.
    EXPECT_NEAR(level->GetObjects()[0]->GetCenter().x, 500.0f, 1.0f) << "the reference object at the mouse";
    EXPECT_NEAR(level->GetObjects()[1]->GetPosition().x, 700.0f, 1.0f);
    // A click at the carry position drops the objects. The later mouse move to (100, 100)
    // therefore leaves the orb at 500 and adds nothing.
    second.MouseDown(EditorBench::D(500), EditorBench::D(300), 1);
    second.MouseUpCount(EditorBench::D(500), EditorBench::D(300), 1);
    second.MouseMove(EditorBench::D(100), EditorBench::D(100));
    EXPECT_NEAR(level->GetObjects()[0]->GetCenter().x, 500.0f, 1.0f) << "dropped";
    EXPECT_EQ(level->GetObjects().size(), 2u);
    bench.Manager()->RemoveWidget(&second);
}

// With the current layer at 3, making layers gives each selected object at least four entries, one
// for each of layers 0 to 3. A list that is already longer keeps its length. Either way the
// group's current position becomes 3.
TEST(LevelEditorLayers, MakeLayersGrowsEachSelectedObjectToTheCurrentLayer)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* plain = bench.Add(MakeBlock(100, 100));
    BlockRect* longer = bench.Add(MakeBlock(300, 100));
    GiveLayers(longer, {300, 310, 320, 330, 340, 350});
    e.SetLayer(3);
    e.AddToSelection(plain);
    e.AddToSelection(longer);
    // The first answer is taken as declining: the box is shown, but the plain block gets no layer
    // group. The second answer, set below, goes ahead.
    bench.mAnswers = {0};
    bench.Char('l');
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mText, "Do you want to create layers for the selected objects?");
    EXPECT_EQ(bench.mBoxes[0].mTitle, "Make Layers?");
    EXPECT_EQ(bench.mBoxes[0].mFlags, 36);
    EXPECT_EQ(GameObj::GetObjLayerGroup(plain), nullptr) << "No changes nothing";
    bench.mAnswers = {6};
    bench.Char('l');
    EXPECT_EQ(LayerXs(plain), std::vector<float>(4, 100.0f)) << "four entries at its place";
    EXPECT_EQ(GameObj::GetObjLayerGroup(plain)->GetCurrent(), 3);
    EXPECT_EQ(LayerXs(longer).size(), 6u) << "a longer list keeps its length";
    EXPECT_EQ(GameObj::GetObjLayerGroup(longer)->GetCurrent(), 3);
}

// A train links the selected objects in selection order. On layer n, each object stands where the
// object n places later in the train stood, wrapping around at the end. The orb added between a
// and b is not selected, and the train moves it out of the block run.
TEST(LevelEditorLayers, ATrainMovesEachObjectToWhereTheNextStoodAndKeepsThemAdjacent)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* a = bench.Add(MakeBlock(100, 100));
    bench.Add(MakeOrb(700, 500));
    BlockRect* b = bench.Add(MakeBlock(300, 200));
    BlockRect* c = bench.Add(MakeBlock(500, 300));
    for (BlockRect* obj : {a, b, c})
        e.AddToSelection(obj);
    bench.mAnswers = {6};
    e.MakeLayerTrain();
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mTitle, "Make Layer Train?");
    LevelInstance* level = bench.mLevel.Get();
    // The train's objects end up consecutive in the level list, with b right after a and c right
    // after b.
    EXPECT_EQ(IndexOf(level, b), IndexOf(level, a) + 1);
    EXPECT_EQ(IndexOf(level, c), IndexOf(level, b) + 1);
    struct Layer
    {
        int mLayer;
        Vec2 mA, mB, mC;
    };
    const Vec2 pa(100, 100);
    const Vec2 pb(300, 200);
    const Vec2 pc(500, 300);
    // Layer 1 is a one-step shift: a takes b's place, b takes c's, and c wraps to a's. Layer 2
    // shifts by two. Each object has exactly three entries.
    const Layer layers[] = {{0, pa, pb, pc}, {1, pb, pc, pa}, {2, pc, pa, pb}};
    for (const Layer& l : layers)
    {
        SCOPED_TRACE(l.mLayer);
        e.SetLayer(l.mLayer);
        for (auto [obj, p] : {std::pair<BlockRect*, Vec2>{a, l.mA}, {b, l.mB}, {c, l.mC}})
        {
            EXPECT_NEAR(obj->GetPosition().x, p.x, 0.01f);
            EXPECT_NEAR(obj->GetPosition().y, p.y, 0.01f);
            EXPECT_EQ(LayerXs(obj).size(), 3u);
        }
    }
}

// The prompt text is a list of old layer numbers, from 1 to n, separated by blanks or commas. It
// gives the new order of each target's layer entries. Texts that are empty, cancelled or cannot be
// read change nothing and leave no undo snapshot.
TEST(LevelEditorLayers, RearrangeReordersTheTargetsLayersAndCanBeUndone)
{
    struct Case
    {
        const char* mName;
        const char* mText; // null: Cancel
        bool mSelectFirst;
        std::vector<float> mFirst, mSecond;
        bool mSnapshot;
    };
    const std::vector<float> first = {100, 110, 120};
    const std::vector<float> second = {300, 310};
    // Worked rows. "3, 1, 2" turns {100,110,120} into {120,100,110}. The second object has two
    // entries, so its 3 points past its list and it stays as it was. "3 0 1" stops at the 0,
    // leaving only {120}. With a selection, only the selected object is reordered.
    const Case cases[] = {
        {"old layer 3 first", "3, 1, 2", false, {120, 100, 110}, {300, 310}, true},
        {"a number past the list leaves that group", "2 1 3", false, {110, 100, 120}, {300, 310}, true},
        {"only the selection", "2,1", true, {110, 100}, {300, 310}, true},
        {"ends at a number below 1", "3 0 1", false, {120}, {300, 310}, true},
        {"repeats", "1 1", false, {100, 100}, {300, 300}, true},
        {"cancelled", nullptr, false, first, second, false},
        {"empty", "", false, first, second, false},
        {"blanks and commas only", " , ", false, first, second, false},
        {"unreadable", "2, x", false, first, second, false},
        {"a fraction", "2.5", false, first, second, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        BlockRect* one = bench.Add(MakeBlock(100, 100));
        BlockRect* two = bench.Add(MakeBlock(300, 300));
        // The orb has no layer group, so rearranging never touches it.
        bench.Add(MakeOrb(500, 500)); // no layers: left alone
        GiveLayers(one, first);
        GiveLayers(two, second);
        if (c.mSelectFirst)
            e.AddToSelection(one);
        // With no queued text, the prompt behaves as cancelled, which is the null row.
        if (c.mText != nullptr)
            bench.mTexts = {c.mText};
        e.RearrangeLayers();
        ASSERT_EQ(bench.mPromptTitles.size(), 1u);
        EXPECT_EQ(bench.mPromptTitles[0], "Rearrange Layers");
        EXPECT_EQ(LayerXs(one), c.mFirst);
        EXPECT_EQ(LayerXs(two), c.mSecond);
        EXPECT_EQ(!e.IsUndoEmpty(), c.mSnapshot);
        if (!c.mSnapshot)
            continue;
        // Undo must bring both lists back. They are read through the level's list instead of
        // through the one and two pointers.
        bench.Char(EditorBench::Ctrl('z'));
        const auto& objects = bench.mLevel->GetObjects();
        EXPECT_EQ(LayerXs(objects[0].Get()), first) << "undone";
        EXPECT_EQ(LayerXs(objects[1].Get()), second);
    }
}

// After the view is reset, the first layer step comes on update 40 and each later step comes 100
// updates after that. Without ping pong the layers wrap 0, 1, 2, 0. With ping pong they run back
// down: 1, 2, 1, 0, 1.
TEST(LevelEditorLayers, TheMovingViewStepsLayersFortyUpdatesAfterAResetThenEveryHundred)
{
    struct Case
    {
        bool mPingPong;
        std::vector<int> mLayers; // after each step
    };
    const Case cases[] = {{false, {1, 2, 0, 1}}, {true, {1, 2, 1, 0, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPingPong);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        BlockRect* block = bench.Add(MakeBlock(100, 100));
        GiveLayers(block, {100, 200, 300});
        bench.mLevel->GetLayerMgr()->SetLayerCount(3);
        bench.mLevel->GetLayerMgr()->SetPingPong(c.mPingPong);
        bench.Char(' ');
        e.SetLayer(2);
        // 'r' returns the view to layer 0, and the block goes back to its first entry's x of 100,
        // even though layer 2 was set just before.
        bench.Char('r');
        EXPECT_EQ(e.mCurrentLayer, 0) << "reset";
        EXPECT_NEAR(block->GetPosition().x, 100.0f, 0.01f);
        // 39 updates must pass without a step, so the 40th update in the loop is the first that
        // changes the layer.
        bench.Updates(39);
        EXPECT_EQ(e.mCurrentLayer, 0);
        for (size_t i = 0; i < c.mLayers.size(); ++i)
        {
            bench.Updates(1);
            EXPECT_EQ(e.mCurrentLayer, c.mLayers[i]) << "step " << i;
            bench.Updates(99);
            EXPECT_EQ(e.mCurrentLayer, c.mLayers[i]);
        }
    }
}

// Mirroring asks first. On going ahead, it adds mirrored copies and selects them, while the
// originals stay where they were. 'm' mirrors horizontally and 'M' vertically.
TEST(LevelEditorLayers, MirroringSelectsMirroredCopiesAndKeepsTheOriginals)
{
    struct Case
    {
        const char* mKey;
        bool mHorizontal;
        Vec2 mOther; // where the second object's copy lands
    };
    // The expected positions put the axis through the first block: b at (300, 150) mirrors to x
    // 100 about x 200, or to y 50 about y 100. In both directions a rotation r becomes pi minus r,
    // so b's 0 turns into pi.
    const Case cases[] = {{"m", true, Vec2(100, 150)}, {"M", false, Vec2(300, 50)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mKey);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        BlockRect* a = bench.Add(MakeBlock(200, 100));
        a->SetRotation(0.3f);
        BlockRect* b = bench.Add(MakeBlock(300, 150));
        e.AddToSelection(a);
        e.AddToSelection(b);
        bench.mAnswers = {0};
        bench.Char(uint16_t(c.mKey[0]));
        EXPECT_EQ(bench.mLevel->GetObjects().size(), 2u) << "No: nothing";
        bench.mAnswers = {6};
        bench.Char(uint16_t(c.mKey[0]));
        // Box 0 comes from the declined attempt, so the second mirror's box is index 1.
        ASSERT_EQ(bench.mBoxes.size(), 2u);
        EXPECT_EQ(bench.mBoxes[1].mText, "Mirror Selected?");
        EXPECT_EQ(bench.mBoxes[1].mTitle, c.mHorizontal ? "Horizontal Mirror" : "Vertical Mirror");
        const auto& objects = bench.mLevel->GetObjects();
        ASSERT_EQ(objects.size(), 4u);
        EXPECT_NEAR(a->GetPosition().x, 200.0f, 0.01f) << "the originals stay";
        EXPECT_NEAR(b->GetPosition().x, 300.0f, 0.01f);
        ASSERT_EQ(e.GetSelection().size(), 2u);
        PhysObj* a2 = e.GetSelection()[0].Get();
        PhysObj* b2 = e.GetSelection()[1].Get();
        EXPECT_TRUE(a2 != a && b2 != b) << "the copies are selected";
        EXPECT_NEAR(a2->GetPosition().x, 200.0f, 0.01f);
        EXPECT_NEAR(a2->GetPosition().y, 100.0f, 0.01f);
        EXPECT_NEAR(a2->GetRotation(), kPi - 0.3f, 1e-5f);
        EXPECT_NEAR(b2->GetPosition().x, c.mOther.x, 0.01f);
        EXPECT_NEAR(b2->GetPosition().y, c.mOther.y, 0.01f);
        EXPECT_NEAR(b2->GetRotation(), kPi, 1e-5f);

        // Buffer 0 holds the objects as they were.
        e.PasteBuffer(false, 0);
        ASSERT_EQ(e.GetSelection().size(), 2u);
        EXPECT_NEAR(e.GetSelection()[1]->GetPosition().x, 300.0f, 0.01f);
        EXPECT_NEAR(e.GetSelection()[0]->GetRotation(), 0.3f, 1e-5f);
    }
}

// Subdividing cuts a block along its length into count pieces. Any remainder adds one unit to each
// of the first pieces: 103 into 5 is 20 with 3 left over, giving 21, 21, 21, 20, 20. A count of 1,
// or a block shorter than the count, changes nothing and leaves no undo entry.
TEST(LevelEditorLayers, SubdividingCutsABlockIntoEqualPiecesTheFirstOnesLonger)
{
    struct Case
    {
        const char* mName;
        int mLength, mCount;
        float mRotation;
        std::vector<int> mPieces; // empty: nothing happens
    };
    const Case cases[] = {
        {"103 into 5", 103, 5, 0.0f, {21, 21, 21, 20, 20}},
        {"upright", 90, 3, 1.5707964f, {30, 30, 30}},
        {"one piece", 100, 1, 0.0f, {}},
        {"shorter than the count", 3, 5, 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        BlockRect* block = bench.Add(MakeBlock(400, 300, c.mLength));
        block->SetRotation(c.mRotation);
        e.AddToSelection(block);
        e.mSubdivisionCount = c.mCount;
        Press(e, "Subdivisions", "SubDiv");
        const auto& objects = bench.mLevel->GetObjects();
        if (c.mPieces.empty())
        {
            EXPECT_EQ(objects.size(), 1u);
            EXPECT_TRUE(e.IsUndoEmpty());
            continue;
        }
        ASSERT_EQ(objects.size(), c.mPieces.size());
        ASSERT_EQ(e.GetSelection().size(), c.mPieces.size());
        EXPECT_FALSE(e.IsUndoEmpty());
        // The pieces lie end to end over the old block.
        const Vec2 d(std::cos(c.mRotation), -std::sin(c.mRotation));
        // The first piece starts half a length before the centre. For 103, its middle is -51.5 +
        // 10.5 = -41, so its x is 359.
        float along = -float(c.mLength) * 0.5f;
        for (size_t i = 0; i < c.mPieces.size(); ++i)
        {
            BlockRect* piece = AsBlock(e.GetSelection()[i]);
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->GetLength(), c.mPieces[i]);
            const float mid = along + float(c.mPieces[i]) * 0.5f;
            EXPECT_NEAR(piece->GetPosition().x, 400.0f + d.x * mid, 0.01f);
            EXPECT_NEAR(piece->GetPosition().y, 300.0f + d.y * mid, 0.01f);
            along += float(c.mPieces[i]);
        }
    }
}

// Dup adds four copies of each selected object at the same place, ten objects in all, and selects
// all ten. Each round of copies takes the next free editor number for the shared 4. That gives 1,
// 2, 3 and then 5, with 4 skipped because the originals hold it.
TEST(LevelEditorLayers, DuplicatesStackOnTheSelectionWithTheirOwnSelectGroups)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* a = bench.Add(MakeBlock(100, 100));
    BlockRect* b = bench.Add(MakeBlock(300, 200));
    a->SetEditorInt(4);
    b->SetEditorInt(4);
    e.AddToSelection(a);
    e.AddToSelection(b);
    Press(e, "Subdivisions", "Dup");
    const auto& objects = bench.mLevel->GetObjects();
    ASSERT_EQ(objects.size(), 10u);
    ASSERT_EQ(e.GetSelection().size(), 10u) << "all selected";
    int atA = 0;
    int atB = 0;
    std::vector<int> numbers;
    for (const RefPtr<PhysObj>& obj : objects)
    {
        atA += obj->GetPosition().x == 100.0f && obj->GetPosition().y == 100.0f ? 1 : 0;
        atB += obj->GetPosition().x == 300.0f && obj->GetPosition().y == 200.0f ? 1 : 0;
        numbers.push_back(obj->GetEditorInt());
    }
    EXPECT_EQ(atA, 5);
    EXPECT_EQ(atB, 5);
    EXPECT_EQ(numbers, (std::vector<int>{4, 4, 1, 1, 2, 2, 3, 3, 5, 5}));
}

// Adding a border lays a bottom row of blocks at y 590 and side walls made of the counted blocks.
// The gap from the edges depends on the material. The left count of 0, and the right count of 600
// that is too large for the wall, each leave their wall out.
TEST(LevelEditorTools, BordersFollowTheSettingsAndTheMaterialsInset)
{
    struct Case
    {
        const char* mName;
        int mMaterial, mLeft, mRight;
        std::vector<int> mBottom; // lengths, left to right
        float mBottomFrom, mBottomTo;
        std::vector<int> mSide;   // lengths of each side wall, top down
    };
    // Worked bottom rows. Six blocks of 132 span 792, from 4 to 796. With the vine material, four
    // of 131 and two of 130 span 784, from 8 to 792. For material 5, two of 132 and four of 131
    // span 788, from 6 to 794.
    const Case cases[] = {
        {"defaults", 2, 4, 4, {132, 132, 132, 132, 132, 132}, 4, 796, {146, 146, 146, 146}},
        {"vine", 4, 4, 4, {131, 131, 131, 131, 130, 130}, 8, 792, {147, 147, 147, 147}},
        {"thick vine, no left wall, a right wall too short for its count", 5, 0, 600,
         {132, 132, 131, 131, 131, 131}, 6, 794, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        e.mBorderMaterial = c.mMaterial;
        e.mBorderLeftCount = c.mLeft;
        e.mBorderRightCount = c.mRight;
        e.AddToSelection(bench.Add(MakeOrb(400, 300)));
        Press(e, "Border", "Add");
        EXPECT_TRUE(e.GetSelection().empty()) << "the new blocks are not selected";
        std::vector<int> bottom;
        std::vector<int> left;
        std::vector<int> right;
        float from = 1e9f;
        float to = -1e9f;
        for (const RefPtr<PhysObj>& obj : bench.mLevel->GetObjects())
        {
            BlockRect* block = AsBlock(obj);
            if (block == nullptr)
                continue;
            EXPECT_EQ(block->GetMaterialType(), c.mMaterial);
            const Vec2 p = block->GetPosition();
            // Blocks at y 590 are the bottom row. Every other border block goes to the left or
            // right wall according to its side of x 400.
            if (std::fabs(p.y - 590.0f) < 0.01f)
            {
                bottom.push_back(block->GetLength());
                from = std::min(from, block->mMinX);
                to = std::max(to, block->mMaxX);
                EXPECT_FALSE(block->IsInfiniteUp());
                continue;
            }
            (p.x < 400.0f ? left : right).push_back(block->GetLength());
            // Within a wall, only the blocks above y 100 are marked as reaching infinitely up.
            EXPECT_EQ(block->IsInfiniteUp(), p.y < 100.0f) << "only the top blocks reach up";
        }
        EXPECT_EQ(bottom, c.mBottom);
        EXPECT_NEAR(from, c.mBottomFrom, 0.01f);
        EXPECT_NEAR(to, c.mBottomTo, 0.01f);
        EXPECT_EQ(left, c.mLeft > 0 ? c.mSide : std::vector<int>());
        EXPECT_EQ(right, c.mRight == 4 ? c.mSide : std::vector<int>());
    }
}

// Remove takes out the border blocks that lie within fixed limits, except any that are selected.
// The three ordinary blocks stay: one mid-level, one flat at y 540 and one upright post at x 40.
TEST(LevelEditorTools, RemoveBorderTakesBlocksWithinTheFixedLimitsUnlessSelected)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    // Not border blocks: within the level, a flat block high up, a short
    // post inside the edges.
    bench.Add(MakeBlock(400, 300));
    bench.Add(MakeBlock(400, 540));
    RefPtr<BlockRect> post = MakeBlock(40, 300, 100);
    post->SetRotation(1.5707964f);
    bench.Add(post);
    e.mBorderMaterial = 4;
    e.AddBorder();
    const size_t all = bench.mLevel->GetObjects().size();
    // 14 border blocks are added: four on each side and six along the bottom, the default counts
    // seen in the border test.
    ASSERT_EQ(all, 3u + 14u);
    // Index 3 is the first border block added, since the three ordinary blocks come first.
    PhysObj* kept = bench.mLevel->GetObjects()[3].Get();
    e.AddToSelection(kept);
    Press(e, "BorderPos", "Remove");
    const auto& objects = bench.mLevel->GetObjects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[3].Get(), kept) << "a selected border block stays";
    bench.Char(EditorBench::Ctrl('z'));
    EXPECT_EQ(bench.mLevel->GetObjects().size(), all) << "undone";
}

// With "move" on, each block of the circle keeps a mover whose phase comes from its angle. A full
// 360 spreads eight blocks in eighths. The two 180 degree arcs step by a quarter, and the 90 to
// 270 arc starts at phase 0.5. A count of 1 makes nothing.
TEST(LevelEditorTools, BlockCirclePhasesFollowTheAngles)
{
    struct Case
    {
        const char* mName;
        int mCount, mStart, mEnd;
        std::vector<float> mPhases; // empty: nothing made
    };
    const Case cases[] = {
        {"defaults", 8, 0, 360, {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f}},
        {"start 90, end 270", 3, 90, 270, {0.5f, 0.75f, 1.0f}},
        {"start 0, end 180", 3, 0, 180, {0.25f, 0.5f, 0.75f}},
        {"one block", 1, 0, 360, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        e.mCircleCount = c.mCount;
        e.mCircleStartAngle = c.mStart;
        e.mCircleEndAngle = c.mEnd;
        e.mCircleMoves = true;
        Press(e, "BlockCircle", "Make");
        const auto& objects = bench.mLevel->GetObjects();
        ASSERT_EQ(objects.size(), c.mPhases.size());
        EXPECT_EQ(e.GetSelection().size(), c.mPhases.size());
        for (size_t i = 0; i < c.mPhases.size(); ++i)
        {
            Mover* mover = objects[i]->GetMover();
            ASSERT_NE(mover, nullptr) << "moving blocks keep their path";
            EXPECT_EQ(mover->GetType(), 9);
            EXPECT_NEAR(mover->GetPhase(), c.mPhases[i], 1e-6f);
            EXPECT_EQ(AsBlock(objects[i])->GetLength(), 100);
        }
    }

    // Without "move" the blocks stay where the path put them, turned by it.
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    e.mCircleCount = 4;
    e.mCircleRadius = 50;
    e.MakeBlockCircle();
    const auto& objects = bench.mLevel->GetObjects();
    ASSERT_EQ(objects.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Worked point: for i = 1, a is pi/2, so the block sits at (450, 300) and its rotation
        // equals pi/2 up to a whole turn.
        const float a = 2.0f * kPi * 0.25f * float(i);
        EXPECT_EQ(objects[i]->GetMover(), nullptr);
        EXPECT_NEAR(objects[i]->GetPosition().x, 400.0f + 50.0f * std::sin(a), 0.01f);
        EXPECT_NEAR(objects[i]->GetPosition().y, 300.0f + 50.0f * std::cos(a), 0.01f);
        EXPECT_NEAR(std::remainder(objects[i]->GetRotation() - a, 2.0f * kPi), 0.0f, 1e-4f);
    }
}

// Rotation turns positions about the centre of the selection's box and adds the amount, in
// degrees, to each object's rotation. Two blocks with the same shape at (100, 100) and (300, 100)
// centre on (200, 100). A quarter turn then brings them to (200, 200) and (200, 0).
TEST(LevelEditorTools, RotateTurnsTheSelectionAboutItsBoxCentre)
{
    struct Case
    {
        const char* mName;
        std::vector<Vec2> mFrom, mTo;
    };
    const Case cases[] = {
        {"one object at its box centre", {Vec2(200, 200)}, {Vec2(200, 200)}},
        {"two objects", {Vec2(100, 100), Vec2(300, 100)}, {Vec2(200, 200), Vec2(200, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        for (const Vec2& p : c.mFrom)
            e.AddToSelection(bench.Add(MakeBlock(p.x, p.y)));
        Type(e, "Rotation", "amount", "90");
        EXPECT_FLOAT_EQ(e.mRotationAmount, 90.0f);
        Press(e, "Rotation", "Rotate");
        for (size_t i = 0; i < c.mTo.size(); ++i)
        {
            PhysObj* obj = e.GetSelection()[i].Get();
            EXPECT_NEAR(obj->GetPosition().x, c.mTo[i].x, 0.01f);
            EXPECT_NEAR(obj->GetPosition().y, c.mTo[i].y, 0.01f);
            EXPECT_NEAR(obj->GetRotation(), kPi / 2.0f, 1e-5f);
        }
    }
}

// The first and last selected objects are the ends. The middle objects go onto the line between
// them at x values truncated to whole units: 10 split in thirds gives 3.33 and 6.67, stored as 3
// and 6, both with y 0.
TEST(LevelEditorTools, SpaceEvenlyPutsTheMiddleObjectsOnWholeUnitsBetweenTheEnds)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    const Vec2 from[] = {Vec2(0, 0), Vec2(50, 50), Vec2(70, 20), Vec2(10, 0)};
    for (const Vec2& p : from)
        e.AddToSelection(bench.Add(MakeOrb(p.x, p.y)));
    Press(e, "Subdivisions", "SpaceEvenly");
    const float xs[] = {0, 3, 6, 10};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(e.GetSelection()[i]->GetPosition().x, xs[i]);
        EXPECT_EQ(e.GetSelection()[i]->GetPosition().y, 0.0f);
    }
    bench.Char(EditorBench::Ctrl('z'));
    EXPECT_EQ(bench.mLevel->GetObjects()[1]->GetPosition().x, 50.0f) << "undone";

    // Two objects have nothing between them.
    e.ClearSelection(false);
    e.AddToSelection(bench.mLevel->GetObjects()[1].Get());
    e.AddToSelection(bench.mLevel->GetObjects()[2].Get());
    e.SpaceEvenly();
    EXPECT_EQ(bench.mLevel->GetObjects()[2]->GetPosition().x, 70.0f);
}

TEST(LevelEditorTools, NewEditorNumbersTakeTheFirstFreeAndSelectGroupsFollowThem)
{
    struct Case
    {
        std::vector<int> mUsed;
        int mNew;
    };
    // The new number is the lowest positive one not in use. {1, 2, 4} gives 3, and {1, 1, 2} gives
    // 3 because repeats count once. {-5, 1} gives 2 because the negative number fills no slot.
    const Case cases[] = {{{1, 2, 4}, 3}, {{2, 3}, 1}, {{}, 1}, {{1, 1, 2}, 3}, {{-5, 1}, 2}};
    for (const Case& c : cases)
    {
        EditorBench bench;
        LevelEditor& e = *bench.mEditor;
        for (int n : c.mUsed)
            bench.Add(MakeOrb(100, 100))->SetEditorInt(n);
        BlockRect* a = bench.Add(MakeBlock(300, 300));
        BlockRect* b = bench.Add(MakeBlock(500, 300));
        e.AddToSelection(a);
        e.AddToSelection(b);
        Press(e, "SelectGroup", "New Group");
        EXPECT_EQ(a->GetEditorInt(), c.mNew) << testing::PrintToString(c.mUsed);
        EXPECT_EQ(b->GetEditorInt(), c.mNew);
    }

    // Ctrl-G selects the primary's group in list order; Shift+Ctrl-G gives
    // the selection a new number.
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    // Objects 0 and 2 share number 3. Ctrl-G from object 2 selects both, in list order, and object
    // 0 becomes the primary.
    const int numbers[] = {3, 0, 3, 5};
    std::vector<PhysObj*> objects;
    for (int i = 0; i < 4; ++i)
    {
        objects.push_back(bench.Add(MakeBlock(100.0f + 150.0f * float(i), 100)));
        objects.back()->SetEditorInt(numbers[i]);
    }
    e.AddToSelection(objects[2]);
    bench.Char(EditorBench::Ctrl('g'));
    ASSERT_EQ(e.GetSelection().size(), 2u);
    EXPECT_EQ(e.GetSelection()[0].Get(), objects[0]);
    EXPECT_EQ(e.GetPrimary(), objects[0]);
    bench.Hold(kKeyShift, true);
    bench.Char(EditorBench::Ctrl('g'));
    bench.Hold(kKeyShift, false);
    // With 0, 3 and 5 in use, Shift+Ctrl-G gives both selected objects the number 1.
    EXPECT_EQ(objects[0]->GetEditorInt(), 1);
    EXPECT_EQ(objects[2]->GetEditorInt(), 1);
}

// "New" makes a group of the selection, appends it to the level and leaves only the group
// selected. "Update" drops members no longer in the level. "Add Child" adds the other selected
// objects to the primary group, without repeating members it already holds.
TEST(LevelEditorTools, GroupObjsAreMadeUpdatedAndGiven)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* a = bench.Add(MakeBlock(100, 100));
    BlockRect* b = bench.Add(MakeBlock(301, 201));
    BlockRect* c = bench.Add(MakeBlock(500, 400));
    e.AddToSelection(a);
    e.AddToSelection(b);
    Press(e, "GroupObj", "New");
    ASSERT_EQ(e.GetSelection().size(), 1u);
    auto* group = dynamic_cast<GroupObj*>(e.GetPrimary());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(bench.mLevel->GetObjects().back().Get(), group);
    // The box of a at (100, 100) and b at (301, 201) centres on (200.5, 150.5), which is stored as
    // (200, 150).
    EXPECT_EQ(group->GetPosition().x, 200.0f) << "the box centre, truncated";
    EXPECT_EQ(group->GetPosition().y, 150.0f);
    ASSERT_EQ(group->GetMembers().size(), 2u);

    // A member gone from the level leaves the group at "Update".
    bench.mLevel->QueueRemoveObject(a);
    Press(e, "GroupObj", "Update");
    ASSERT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(group->GetMembers()[0].mObject.Get(), b);

    // "Add Child" with the group as primary.
    e.AddToSelection(c);
    e.AddToSelection(b);
    Press(e, "GroupObj", "Add Child");
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(group->GetMembers()[1].mObject.Get(), c);
    e.SetPrimary(c);
    e.AddChildrenToGroup();
    EXPECT_EQ(group->GetMembers().size(), 2u) << "only with a group as primary";
}

// "Add Child" looks at the groups above the one it adds to, so that none is
// nested deeper than the reader takes; an object that a group above reaches
// already may be added, and the level saved with it opens again.
TEST(LevelEditorTools, AddChildKeepsTheGroupsAboveReadable)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* a = bench.Add(MakeBlock(100, 100));
    BlockRect* c = bench.Add(MakeBlock(500, 400));
    // Each call clears the selection, groups the listed objects with "New" and returns the group,
    // which becomes the primary.
    auto groupOf = [&](std::initializer_list<PhysObj*> objects) {
        e.ClearSelection(true);
        for (PhysObj* obj : objects)
            e.AddToSelection(obj);
        Press(e, "GroupObj", "New");
        return dynamic_cast<GroupObj*>(e.GetPrimary());
    };
    GroupObj* inner = groupOf({a});
    GroupObj* outer = groupOf({inner});
    GroupObj* side = groupOf({c});
    ASSERT_TRUE(inner && outer && side);
    e.ClearSelection(true);
    e.AddToSelection(outer);
    e.AddToSelection(side);
    Press(e, "GroupObj", "Add Child");
    ASSERT_EQ(outer->GetMembers().size(), 2u);

    e.ClearSelection(true);
    e.AddToSelection(side);
    e.AddToSelection(a);
    Press(e, "GroupObj", "Add Child");
    EXPECT_EQ(side->GetMembers().size(), 2u) << "the outer group reaches the block twice";

    // The level is saved and then loaded from memory. A failed load prints the reader's error
    // text.
    const std::string path = e.mEditorFolder + "shared.bin";
    ASSERT_TRUE(e.SaveLevel(path));
    RefPtr<LevelInstance> read(new LevelInstance(nullptr));
    const std::string bytes = ReadAll(path);
    EXPECT_TRUE(read->LoadFromMemory(bytes.data(), int(bytes.size()), path)) << read->GetErrorText().ToStdString();
}

// 'A' switches numbering on or off. While it is on, 'a' numbers the selected blocks whose spawn
// order is not 0 with the counter, then advances the counter. The counter also advances when
// nothing is selected. Switching off sets the counter back to 0.
TEST(LevelEditorTools, SpawnOrderNumbersTheSelectedSpawnBlocks)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    BlockRect* a = bench.Add(MakeBlock(100, 100));
    BlockRect* none = bench.Add(MakeBlock(300, 100));
    BlockRect* border = bench.Add(MakeBlock(500, 100));
    a->SetSpawnOrder(3);
    none->SetSpawnOrder(0);
    border->SetSpawnOrder(2);
    border->SetBorder(true);
    e.AddToSelection(a);
    // While numbering is off, 'a' leaves both the counter and the spawn orders as they were.
    bench.Char('a');
    EXPECT_EQ(e.mSpawnCounter, 0) << "off: nothing";
    EXPECT_EQ(a->GetSpawnOrder(), 3);
    // Switching on numbers the selected block at once, so a goes from 3 to 1 and the counter reads
    // 1.
    bench.Char('A');
    EXPECT_EQ(e.mSpawnCounter, 1);
    EXPECT_EQ(a->GetSpawnOrder(), 1);
    EXPECT_EQ(none->GetSpawnOrder(), 0);
    EXPECT_EQ(border->GetSpawnOrder(), 2);
    e.ClearSelection(false);
    bench.Char('a');
    EXPECT_EQ(e.mSpawnCounter, 2) << "counts on with nothing selected";
    e.AddToSelection(a);
    e.AddToSelection(none);
    bench.Char('a');
    EXPECT_EQ(a->GetSpawnOrder(), 2);
    EXPECT_EQ(none->GetSpawnOrder(), 0);
    EXPECT_EQ(e.mSpawnCounter, 3);
    // While numbering is on, a drag from the block does not move it.
    bench.Drag(100, 100, 200, 200);
    EXPECT_NEAR(a->GetPosition().x, 100.0f, 0.01f) << "no dragging while numbering";
    bench.Char('A');
    EXPECT_EQ(e.mSpawnCounter, 0);
}

// Once an orb is a boss, 'i' or 'I' asks whether to sort the level's orbs. On going ahead, the
// non-orb objects come first, then the orbs in rows of rising y, left to right within a row. Equal
// positions keep their list order.
TEST(LevelEditorTools, OrbHatOrderSortsTheOrbsOfABossLevelByRowsWithTiesInListOrder)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    WaterBall* o1 = bench.Add(MakeOrb(300, 200));
    WaterBall* o2 = bench.Add(MakeOrb(100, 200));
    BlockRect* block = bench.Add(MakeBlock(400, 400));
    WaterBall* o3 = bench.Add(MakeOrb(200, 100));
    WaterBall* o4 = bench.Add(MakeOrb(100, 200));
    bench.Char('i');
    EXPECT_TRUE(bench.mBoxes.empty()) << "no boss orb: nothing";
    o1->SetBoss(true);
    bench.mAnswers = {0};
    bench.Char('I');
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mText, "Fix orb hat order?");
    EXPECT_EQ(bench.mBoxes[0].mTitle, "Fix Orb Hats?");
    EXPECT_EQ(bench.mLevel->GetObjects()[0].Get(), o1);
    EXPECT_FALSE(e.IsChanged());
    bench.mAnswers = {6};
    bench.Char('i');
    std::vector<PhysObj*> order;
    for (const RefPtr<PhysObj>& obj : bench.mLevel->GetObjects())
        order.push_back(obj.Get());
    // o3 has the smallest y, 100, so it leads. In row 200, o2 and o4 share x 100 and stay in list
    // order, and o1 at x 300 comes last.
    EXPECT_EQ(order, (std::vector<PhysObj*>{block, o3, o2, o4, o1}));
    EXPECT_TRUE(e.IsChanged());
}

TEST(LevelEditorPanel, CategoriesAreSortedWithTheirRowsAndTheShownOneIsKept)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    PropEditGroup* panel = e.GetPanel();
    // The panel first shows "Dimension" even though "BlockCircle" sorts ahead of it.
    EXPECT_EQ(panel->GetCurrentCategoryName().ToStdString(), "Dimension") << "the first build";
    struct Category
    {
        const char* mName;
        std::vector<std::string> mLabels;
    };
    // Category names are in alphabetical order. Each category's rows keep their own order, so
    // labels are not sorted.
    const Category categories[] = {
        {"BlockCircle", {"Make", "num", "radius", "size", "start ang", "end ang", "move"}},
        {"Border", {"Type", "Left", "Right", "Bottom", "Add", "Remove"}},
        {"BorderPos", {"Left", "Top", "Right", "Bottom", "Add", "Remove"}},
        {"Boss", {"boss", "respawn rate", "respawn offset", "respawn id", "mat health", "scale"}},
        {"Dimension", {"type", "radius", "rotation", "x", "y", "spawn", "inf up"}},
        {"Grid", {"x", "y", "width", "height", "anchor"}},
        {"GroupObj", {"New", "Update", "Add Child", "Move Kids", "Draw Cons"}},
        {"Layer",
         {"obj layers", "obj cycle", "game cycle", "cycle time", "cycle speed", "ping pong", "Make Train", "Rearrange"}},
        {"Level", {"par", "start-y"}},
        {"Mover", {"type", "time", "radius", "phase", "radius2", "rot-offset", "rot-offset2"}},
        {"Physics", {"id", "userint", "bouncy", "rolly", "visible"}},
        {"Rotation", {"amount", "Rotate"}},
        {"SelectGroup", {"id", "New Group", "Select"}},
        {"Subdivisions", {"num", "SubDiv", "Dup", "SpaceEvenly"}},
    };
    ASSERT_EQ(panel->mCategoryNames.size(), std::size(categories));
    for (size_t i = 0; i < std::size(categories); ++i)
    {
        SCOPED_TRACE(categories[i].mName);
        EXPECT_EQ(panel->mCategoryNames[i].ToStdString(), categories[i].mName);
        std::vector<std::string> labels;
        for (const PropertyRow& row : panel->mCategories[i])
            labels.push_back(row.mLabel.ToStdString());
        EXPECT_EQ(labels, categories[i].mLabels);
    }
    // Index 1 is "Border" in the sorted list. Its "Type" row has six choices, with "Lava" last,
    // and its fifth row, "Add", is a button.
    const auto& border = panel->mCategories[1];
    EXPECT_EQ(border[0].mChoices.size(), 6u);
    EXPECT_EQ(border[0].mChoices[5].second.ToStdString(), "Lava");
    EXPECT_EQ(border[4].mKind, int(PropEditInterface::KIND_BUTTON));

    panel->SelectCategoryByName("Border");
    RefPtr<LevelInstance> other(new LevelInstance(nullptr));
    e.LoadLevel(other.Get());
    EXPECT_EQ(panel->GetCurrentCategoryName().ToStdString(), "Border") << "kept across loads";
}

TEST(LevelEditorPanel, BoundRowsHoldTheirLimitsAndObjectRowsReachTheWholeSelection)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    struct Case
    {
        const char* mCategory;
        const char* mLabel;
        const char* mText;
        std::function<float()> mValue;
        float mExpected;
    };
    // Bound rows clamp what is typed. Grid width 2 becomes 5 and 2000 becomes 1000, anchor 12
    // becomes 8, circle count 0 becomes 1 and par 300 becomes 255. Text that cannot be read, such
    // as "abc" for x, leaves the earlier -35 in place.
    const Case cases[] = {
        {"Grid", "width", "2", [&] { return float(e.mGridWidth); }, 5},
        {"Grid", "width", "2000", [&] { return float(e.mGridWidth); }, 1000},
        {"Grid", "height", "30", [&] { return float(e.mGridHeight); }, 30},
        {"Grid", "anchor", "12", [&] { return float(e.mAnchor); }, 8},
        {"Grid", "x", "-35", [&] { return float(e.mGridX); }, -35},
        {"Grid", "x", "abc", [&] { return float(e.mGridX); }, -35},
        {"BlockCircle", "num", "0", [&] { return float(e.mCircleCount); }, 1},
        {"Level", "par", "300", [&] { return float(bench.mLevel->GetLevelInfo()->GetPar()); }, 255},
        {"Level", "start-y", "42.5", [&] { return bench.mLevel->GetBallCeiling(); }, 42.5f},
        {"Layer", "game cycle", "4", [&] { return float(bench.mLevel->GetLayerMgr()->GetLayerCount()); }, 4},
        {"Layer", "ping pong", "y", [&] { return bench.mLevel->GetLayerMgr()->IsPingPong() ? 1.0f : 0.0f; }, 1},
        {"GroupObj", "Move Kids", "n", [&] { return gGroupMembersFollow ? 1.0f : 0.0f; }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mLabel) + " " + c.mText);
        Type(e, c.mCategory, c.mLabel, c.mText);
        EXPECT_FLOAT_EQ(c.mValue(), c.mExpected);
    }
    // The global follow flag was switched off by the "Move Kids" row. It is set back here so other
    // tests see it on again.
    gGroupMembersFollow = true;

    // A value typed with three objects selected reaches all three.
    RefPtr<LevelInstance> fresh(new LevelInstance(nullptr));
    // Loading a level resets the changed flag. A value typed into an object row then sets it
    // again.
    e.LoadLevel(fresh.Get());
    EXPECT_FALSE(e.IsChanged());
    std::vector<PhysObj*> selected;
    for (int i = 0; i < 3; ++i)
    {
        RefPtr<BlockRect> block = MakeBlock(100.0f + 200.0f * float(i), 100.0f * float(i + 1));
        fresh->AddObject(block.Get());
        e.AddToSelection(block.Get());
        selected.push_back(block.Get());
    }
    // A value typed into an object row goes to all three selected blocks. Only x changes, so the
    // third block keeps its y of 300.
    Type(e, "Dimension", "x", "123");
    for (PhysObj* obj : selected)
        EXPECT_FLOAT_EQ(obj->GetPosition().x, 123.0f);
    EXPECT_FLOAT_EQ(selected[2]->GetPosition().y, 300.0f);
    EXPECT_TRUE(e.IsChanged());
}

// Whatever is typed, a field keeps a value that the level file holds and
// reads back: the level saved after every one of these opens again. Object
// rows leave the value for a text out of range; bound rows hold theirs.
TEST(LevelEditorPanel, EveryFieldKeepsWhatTheSavedLevelOpensWith)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    WaterBall* orb = bench.Add(MakeOrb(300.0f, 200.0f));
    BlockRect* block = bench.Add(MakeBlock(500.0f, 300.0f));
    // A string of 65536 characters, used for the text fields.
    const std::string tooLong(0x10000, 'a');
    // Reads back the text the object gives for a property key through SyncProp. This is compared
    // before and after typing.
    auto shown = [](PhysObj* obj, const char* key) {
        LarkString text;
        obj->SyncProp(LarkString(key), text, true);
        return text.ToStdString();
    };
    struct Case
    {
        PhysObj* mObject;
        const char* mCategory;
        const char* mLabel;
        const char* mKey;
        std::string mText;
        const char* mShown; // null: the value stays
    };
    // Values the object row cannot keep leave the old text unchanged: radius 1500 or -5, x given
    // as inf, nan or 1e38, spawn order 300, scale 0, a respawn rate of 70000, a negative offset
    // and the over-long ids. Values within range are shown as typed.
    const Case cases[] = {
        {orb, "Dimension", "radius", "Dim_Radius", "1500", nullptr},
        {orb, "Dimension", "radius", "Dim_Radius", "-5", nullptr},
        {orb, "Dimension", "radius", "Dim_Radius", "40", "40"},
        {orb, "Dimension", "x", "Dim_X", "inf", nullptr},
        {orb, "Dimension", "x", "Dim_X", "nan", nullptr},
        {orb, "Dimension", "x", "Dim_X", "1e38", nullptr},
        {orb, "Dimension", "x", "Dim_X", "250", "250"},
        {block, "Dimension", "rotation", "Dim_Rotation", "3e38", nullptr},
        {block, "Dimension", "spawn", "Block_SpawnOrder", "300", nullptr},
        {block, "Dimension", "spawn", "Block_SpawnOrder", "7", "7"},
        {orb, "Boss", "scale", "Orb_Scale", "0", nullptr},
        {orb, "Boss", "respawn rate", "Orb_BossRespawnRate", "70000", nullptr},
        {orb, "Boss", "respawn offset", "Orb_BossRespawnOffset", "-1", nullptr},
        {orb, "Boss", "respawn rate", "Orb_BossRespawnRate", "300", "300"},
        {orb, "Boss", "respawn id", "Orb_RespawnId", tooLong, nullptr},
        {orb, "Physics", "id", "PhysObj_UserId", tooLong, nullptr},
        {orb, "Mover", "type", "Mover_Type", "1", "1"},
        {orb, "Mover", "radius", "Mover_Radius", "1e38", nullptr},
        {orb, "Mover", "rot-offset", "Mover_RotOffset", "inf", nullptr},
        {orb, "Mover", "radius", "Mover_Radius", "30", "30"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mLabel) + " " + c.mText.substr(0, 10));
        e.ClearSelection(true);
        e.AddToSelection(c.mObject);
        const std::string before = shown(c.mObject, c.mKey);
        Type(e, c.mCategory, c.mLabel, c.mText.c_str());
        EXPECT_EQ(shown(c.mObject, c.mKey), c.mShown != nullptr ? c.mShown : before);
    }
    struct Bound
    {
        const char* mCategory;
        const char* mLabel;
        const char* mText;
        std::function<float()> mValue;
        float mExpected;
    };
    ObjLayerMgr* layers = bench.mLevel->GetLayerMgr();
    // Bound rows clamp to their limits instead. A game cycle of 70000 becomes 65535 and a cycle
    // time of -5 becomes 0, start-y inf falls back to 50, and a rotation amount of 1e38 becomes
    // 360.
    const Bound bounds[] = {
        {"Layer", "game cycle", "70000", [&] { return float(layers->GetLayerCount()); }, 65535},
        {"Layer", "cycle time", "-5", [&] { return float(layers->GetPeriod()); }, 0},
        {"Layer", "cycle speed", "65536", [&] { return float(layers->GetMoveTime()); }, 65535},
        {"Level", "start-y", "inf", [&] { return bench.mLevel->GetBallCeiling(); }, 50},
        {"Rotation", "amount", "1e38", [&] { return e.mRotationAmount; }, 360},
    };
    for (const Bound& b : bounds)
    {
        SCOPED_TRACE(std::string(b.mLabel) + " " + b.mText);
        Type(e, b.mCategory, b.mLabel, b.mText);
        EXPECT_FLOAT_EQ(b.mValue(), b.mExpected);
    }
    e.ClearSelection(true);
    e.AddToSelection(block);
    // The block is rotated with the clamped 360 amount before saving, so that value goes into the
    // file too.
    Press(e, "Rotation", "Rotate");

    const std::string path = e.mEditorFolder + "bounded.bin";
    ASSERT_TRUE(e.SaveLevel(path));
    RefPtr<LevelInstance> read(new LevelInstance(nullptr));
    const std::string bytes = ReadAll(path);
    ASSERT_TRUE(read->LoadFromMemory(bytes.data(), int(bytes.size()), path)) << read->GetErrorText().ToStdString();
    ASSERT_EQ(read->GetObjects().size(), 2u);
    // The layer count clamped to 65535 survives the save and the load.
    EXPECT_FLOAT_EQ(read->GetLayerMgr()->GetLayerCount(), 65535);
}

// 'e' and 'E' do the same thing. The panel starts at the bottom of the 768-high screen, then moves
// to the top, then hides, and the next press brings it back to the bottom. The panel spans the
// full 1024 width.
TEST(LevelEditorPanel, ECyclesThePanelBottomTopHidden)
{
    EditorBench bench;
    PropEditGroup* panel = bench.mEditor->GetPanel();
    const int height = panel->mHeight;
    EXPECT_EQ(panel->mY, 768 - height);
    bench.Char('e');
    EXPECT_TRUE(panel->mVisible);
    EXPECT_EQ(panel->mY, 0);
    bench.Char('E');
    EXPECT_FALSE(panel->mVisible);
    bench.Char('e');
    EXPECT_TRUE(panel->mVisible);
    EXPECT_EQ(panel->mY, 768 - height);
    EXPECT_EQ(panel->mWidth, 1024);
}
