// The level editor on an application with a test platform: the mapping and
// the zoom, the selection, picking, snapping, mouse editing, the keys, the
// status line, saving and closing in a temporary folder, and undo. The
// mouse and keys reach the editor's slots with the widget manager's state
// set as the platform would set it; message boxes and the level-name prompt
// are answered by the test.
#include "Ball.h"
#include "Line.h"
#include "Mover.h"
#include "Peg.h"
#include "PhysDraw.h"
#include "editor/LevelEditor.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/GroupObj.h"
#include "objects/Material.h"
#include "objects/ObjLayerGroup.h"
#include "objects/ObjLayerMgr.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"

#include "app/LarkAppBase.h"
#include "files/FileUtil.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/KeyCodes.h"
#include "streams/DataWriter.h"
#include "support/LevelEditorBench.h"
#include "widgets/PropEditGroup.h"
#include "widgets/SimpleHelpDialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lark;

using namespace LevelEditorTesting;

// Each case maps a design pixel to a level unit as level = design / 1.28 / zoom + scroll,
// truncated. For "zoomed out and scrolled", 100 / 1.28 = 78.1, / 0.75 = 104.2, + 10 = 114 on both
// axes. "Truncated" shows 3 / 1.28 = 2.3 becoming 2.
TEST(LevelEditor, MappingAndZoomKeepTheLevelPointUnderTheMouse)
{
    struct Case
    {
        const char* mName;
        // Scroll is in level units: the "scrolled" case adds 30 and -20 to the unscrolled (400,
        // 300).
        int mScrollX, mScrollY;
        float mZoom;
        int mDesignX, mDesignY;
        int mLevelX, mLevelY;
    };
    const Case cases[] = {
        {"plain", 0, 0, 1.0f, 512, 384, 400, 300},
        {"truncated to 800-space", 0, 0, 1.0f, 3, 3, 2, 2},
        {"scrolled", 30, -20, 1.0f, 512, 384, 430, 280},
        {"zoomed in", 0, 0, 2.0f, 512, 384, 200, 150},
        {"zoomed out and scrolled", 10, 10, 0.75f, 100, 100, 114, 114},
    };
    EditorBench bench;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The bench is reused across cases, so each case sets all three view fields itself and
        // none inherits the previous case's view.
        bench.mEditor->mScrollX = c.mScrollX;
        bench.mEditor->mScrollY = c.mScrollY;
        bench.mEditor->mZoom = c.mZoom;
        const LevelEditor::IntPoint l = bench.mEditor->ScreenToLevel(c.mDesignX, c.mDesignY);
        EXPECT_EQ(l.x, c.mLevelX);
        EXPECT_EQ(l.y, c.mLevelY);
    }

    // Starts from zoom 1 and no scroll, which the first expected step (1 to 0.75) and the starting
    // point (400, 300) both need.
    bench.mEditor->ResetView();
    // Zoom anchors on the widget manager's last mouse position. The design point (512, 384) must
    // still map to level (400, 300) after every step, within one unit of rounding.
    bench.Manager()->mLastMouseX = 512;
    bench.Manager()->mLastMouseY = 384; // level (400, 300)
    // Each row is a direction and the zoom expected after it. Below 1 a step multiplies or divides
    // by 0.75 (0.75, then 0.5625); above 1 it adds or removes 1 (2, then 3).
    const float steps[][2] = {{-1, 0.75f}, {-1, 0.5625f}, {1, 0.75f}, {1, 1.0f}, {1, 2.0f}, {1, 3.0f}, {-1, 2.0f}};
    for (const auto& step : steps)
    {
        bench.mEditor->Zoom(int(step[0]));
        EXPECT_FLOAT_EQ(bench.mEditor->mZoom, step[1]);
        const LevelEditor::IntPoint l = bench.mEditor->ScreenToLevel(512, 384);
        EXPECT_NEAR(l.x, 400, 1);
        EXPECT_NEAR(l.y, 300, 1);
    }
    bench.mEditor->Zoom(-1);
    EXPECT_EQ(bench.mEditor->mZoom, 1.0f) << "back to exactly 1";
}

// The selection holds no duplicates, and its primary is the first object added. Removing the
// primary hands the role to the first one left, and a null pointer is never reported as selected.
TEST(LevelEditor, SelectionKeepsItsInvariants)
{
    EditorBench bench;
    PhysObj* a = bench.Add(MakeBlock(100, 100));
    PhysObj* b = bench.Add(MakeBlock(300, 100));
    PhysObj* c = bench.Add(MakeBlock(500, 100));
    LevelEditor& e = *bench.mEditor;
    e.AddToSelection(a);
    e.AddToSelection(b);
    e.AddToSelection(c);
    e.AddToSelection(a);
    EXPECT_EQ(e.GetSelection().size(), 3u) << "no object twice";
    EXPECT_EQ(e.GetPrimary(), a);
    e.SetPrimary(b);
    // b is the primary here, so its removal exercises the hand-over and not a plain removal.
    e.RemoveFromSelection(b);
    EXPECT_EQ(e.GetPrimary(), a) << "the first remaining becomes primary";
    e.RemoveFromSelection(a);
    e.RemoveFromSelection(c);
    EXPECT_EQ(e.GetPrimary(), nullptr);
    EXPECT_TRUE(e.GetSelection().empty());
    EXPECT_FALSE(e.IsSelected(nullptr));
}

// The mover makes the block move once the editor runs it. The test sets its type, radius and
// period but checks only that the position changes.
TEST(LevelEditor, UpdateCountsTheDragDelayAndMovesObjectsOnlyWhenNotFrozen)
{
    EditorBench bench;
    BlockRect* block = bench.Add(MakeBlock(400, 300));
    RefPtr<Mover> mover(new Mover());
    mover->SetType(9);
    mover->SetRadius(50.0f);
    mover->SetPeriod(100);
    block->SetMover(mover.Get());
    const Vec2 start = block->GetPosition();
    // The delay counts down by one each update and stops at 0: three left and five updates give 0,
    // not -2.
    bench.mEditor->mDragDelay = 3;
    bench.Updates(5);
    EXPECT_EQ(bench.mEditor->mDragDelay, 0);
    // The editor starts frozen, so updates advance the delay but not the mover. A space unfreezes
    // it, and the next five updates move the block.
    EXPECT_EQ(block->GetPosition().x, start.x);
    EXPECT_EQ(block->GetPosition().y, start.y) << "frozen: nothing moves";
    bench.Char(' ');
    bench.Updates(5);
    EXPECT_TRUE(block->GetPosition().x != start.x || block->GetPosition().y != start.y) << "moving";
}

// The bench's open editor has turned on group markers and member following. 'v' shows hidden
// objects; closing with Ctrl-E turns hidden objects and group markers off again and leaves member
// following on.
TEST(LevelEditor, DisplayFlagsAreSetOnOpeningAndResetOnClosing)
{
    EditorBench bench;
    EXPECT_TRUE(gShowGroupMarkers);
    EXPECT_TRUE(gGroupMembersFollow);
    bench.Char('v');
    EXPECT_TRUE(gShowHiddenObjects);
    bench.Char(EditorBench::Ctrl('e'));
    EXPECT_FALSE(gShowHiddenObjects);
    EXPECT_FALSE(gShowGroupMarkers);
    EXPECT_TRUE(gGroupMembersFollow);
    // A null widget manager is how the editor reads as closed here and in the other tests.
    EXPECT_EQ(bench.mEditor->mManager, nullptr) << "closed";
}

// Each shape has its own pick test: a line within some distance of its segment, a ball or orb
// inside its radius, a block also a few units past its edge, and a group by its box.
TEST(LevelEditor, PickingByShape)
{
    EditorBench bench;
    RefPtr<Line> line(new Line(100.0f, 100.0f, 200.0f, 100.0f));
    bench.Add(line);
    RefPtr<Ball> ball(new Ball());
    ball->SetRadius(10.0f);
    Vec2 bp(400.0f, 100.0f);
    ball->SetPosition(&bp);
    bench.Add(ball);
    WaterBall* orb = bench.Add(MakeOrb(600.0f, 100.0f));
    const float r = orb->GetRadius();
    BlockRect* block = bench.Add(MakeBlock(400.0f, 400.0f));
    RefPtr<GroupObj> group(new GroupObj());
    Vec2 gp(100.0f, 400.0f);
    group->SetPosition(&gp);
    bench.Add(group);
    // The block's bounding-box top, so the "above" cases are measured from its edge and not its
    // centre.
    const float blockTop = block->mMinY;

    struct Case
    {
        const char* mName;
        float mX, mY;
        PhysObj* mExpected;
    };
    // The ball has radius 10: (405, 105) is about 7.1 from its centre and is picked, while (409,
    // 109) is about 12.7 away and is missed. The block accepts 4 units above its top but not 7.
    // The line takes 9 but not 10.5, and nothing past its end at x 200.
    const Case cases[] = {
        {"on the line", 150, 100, line.Get()},
        {"9 from the line", 150, 109, line.Get()},
        {"10 from the line", 150, 110.5f, nullptr},
        {"beyond the line's end", 205, 100, nullptr},
        {"inside the ball", 405, 105, ball.Get()},
        {"outside the ball", 409, 109, nullptr},
        {"inside the orb", 600, 100 + r - 0.5f, orb},
        {"just outside the orb", 600, 100 + r + 1.5f, nullptr},
        {"inside the block", 400, 400, block},
        {"4 above the block", 400, blockTop - 4.0f, block},
        {"7 above the block", 400, blockTop - 7.0f, nullptr},
        {"far from everything", 700, 550, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(bench.mEditor->PickObject(Vec2(c.mX, c.mY)), c.mExpected);
    }
    // A box shape: its bounding box, half open.
    if (group->mMaxX > group->mMinX)
    {
        // This check runs only when the group's box has some width; the minimum corner is on the
        // closed side and must pick the group.
        EXPECT_EQ(bench.mEditor->PickObject(Vec2(group->mMinX, group->mMinY)), group.Get());
    }
}

// Objects later in the list are drawn later and picked first, so the orb added last wins over both
// blocks at the same point.
TEST(LevelEditor, PickingPrefersTheTopmostAndHonoursVisibilityAndTheSelectClass)
{
    EditorBench bench;
    BlockRect* below = bench.Add(MakeBlock(400, 300));
    BlockRect* above = bench.Add(MakeBlock(400, 300));
    WaterBall* orb = bench.Add(MakeOrb(400, 300));
    LevelEditor& e = *bench.mEditor;
    EXPECT_EQ(e.PickObject(Vec2(400, 300)), orb) << "drawn last";
    // While hidden, the orb is passed over until gShowHiddenObjects is on. Class 1 shows as
    // "Block" in the status-line test, and inverting it takes everything else.
    orb->SetVisible(false);
    EXPECT_EQ(e.PickObject(Vec2(400, 300)), above);
    gShowHiddenObjects = true;
    EXPECT_EQ(e.PickObject(Vec2(400, 300)), orb);
    e.SetSelectClass(1);
    EXPECT_EQ(e.PickObject(Vec2(400, 300)), above) << "blocks only";
    e.mInvertSelectClass = true;
    EXPECT_EQ(e.PickObject(Vec2(400, 300)), orb) << "all but blocks";
    (void)below;
}

// Anchors 1 to 8 walk the corners and side middles of the orb's box of half-size r. They go from
// (x - r, y - r) along x - r to (x - r, y + r), across to (x + r, y + r), back to (x + r, y - r)
// and in to (x, y - r).
TEST(LevelEditor, ControlPointsOfPegsAndFourEdgedPolygons)
{
    EditorBench bench;
    WaterBall* orb = bench.Add(MakeOrb(100, 200));
    const float r = orb->GetRadius();
    const float expected[8][2] = {{100 - r, 200 - r}, {100 - r, 200},     {100 - r, 200 + r}, {100, 200 + r},
                                  {100 + r, 200 + r}, {100 + r, 200},     {100 + r, 200 - r}, {100, 200 - r}};
    LevelEditor& e = *bench.mEditor;
    for (int anchor = 0; anchor <= 9; ++anchor)
    {
        SCOPED_TRACE(anchor);
        e.mAnchor = anchor;
        const Vec2 p = e.GetControlPoint(orb);
        // Anchors 0 and 9 fall outside the table and expect the centre (100, 200).
        const float ex = anchor >= 1 && anchor <= 8 ? expected[anchor - 1][0] : 100.0f;
        const float ey = anchor >= 1 && anchor <= 8 ? expected[anchor - 1][1] : 200.0f;
        EXPECT_FLOAT_EQ(p.x, ex);
        EXPECT_FLOAT_EQ(p.y, ey);
    }
    BlockRect* block = bench.Add(MakeBlock(400, 300));
    const auto& edges = block->GetEdges();
    ASSERT_EQ(edges.size(), 4u);
    // For a four-edged polygon the anchors come from its edges: anchor 3 is edge 1's start, and
    // anchor 2 is the middle of the starts of edges 0 and 1.
    e.mAnchor = 3;
    EXPECT_FLOAT_EQ(e.GetControlPoint(block).x, edges[1]->GetStart().x);
    e.mAnchor = 2;
    EXPECT_FLOAT_EQ(e.GetControlPoint(block).x, (edges[0]->GetStart().x + edges[1]->GetStart().x) * 0.5f);
}

// The table follows snapped = origin + cell * floor((v - origin) / cell + 0.5). With cell 10 and
// origin 4, -1 gives floor(-0.5 + 0.5) = 0 and so 4, and 9 gives 14. Halves round toward larger
// values, so -30 with cell 20 goes to -20, not -40.
TEST(LevelEditor, SnapToGrid)
{
    struct Case
    {
        int mX, mY;
        int mCell, mOrigin;
        int mSnappedX, mSnappedY;
    };
    const Case cases[] = {
        {0, 0, 20, 0, 0, 0},       {9, 11, 20, 0, 0, 20},     {10, 30, 20, 0, 20, 40}, // half a cell rounds up
        {-9, -11, 20, 0, 0, -20},  {-10, -30, 20, 0, 0, -20}, {13, 16, 20, 5, 5, 25},
        {-3, 7, 10, 4, -6, 4},     {-1, 9, 10, 4, 4, 14},      {40, 40, 20, 0, 40, 40},
    };
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    // With the grid off, the point is left as it is.
    int x = 9;
    int y = 9;
    e.SnapToGrid(x, y);
    EXPECT_EQ(x, 9) << "grid off: no snapping";
    e.mGridOn = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mX << "," << c.mY << " cell " << c.mCell << " origin " << c.mOrigin);
        // Both axes share one cell size and one origin per case, so each row checks x and y
        // against the same grid.
        e.mGridWidth = e.mGridHeight = c.mCell;
        e.mGridX = e.mGridY = c.mOrigin;
        x = c.mX;
        y = c.mY;
        e.SnapToGrid(x, y);
        EXPECT_EQ(x, c.mSnappedX);
        EXPECT_EQ(y, c.mSnappedY);
    }
}

// A press on a block selects it as primary. A drag moves it only after kDragDelayUpdates updates:
// one update short leaves x at 200, and one more lets the drag to (260, 230) move it.
TEST(LevelEditor, PressDragAndReleaseMoveTheSelectionAfterTheDelay)
{
    EditorBench bench;
    BlockRect* block = bench.Add(MakeBlock(200, 200));
    BlockRect* other = bench.Add(MakeBlock(200, 400));
    bench.Press(200, 200);
    EXPECT_EQ(bench.mEditor->GetPrimary(), block);
    bench.Updates(LevelEditor::kDragDelayUpdates - 1);
    bench.DragTo(260, 200);
    EXPECT_FLOAT_EQ(block->GetPosition().x, 200.0f) << "within the delay nothing moves";
    bench.Updates(1);
    bench.DragTo(260, 230);
    bench.Release(260, 230);
    EXPECT_NEAR(block->GetPosition().x, 260.0f, 1.0f);
    EXPECT_NEAR(block->GetPosition().y, 230.0f, 1.0f);

    // Shift adds, and a drag moves both; with the grid the control point
    // lands on grid points.
    bench.Hold(kKeyShift, true);
    bench.Press(200, 400);
    bench.Hold(kKeyShift, false);
    EXPECT_EQ(bench.mEditor->GetSelection().size(), 2u);
    EXPECT_EQ(bench.mEditor->GetPrimary(), other);
    // With the grid on, the dragged primary's centre goes from (200, 400) by (33, 7) to (233, 407)
    // and snaps to (240, 400). That +40 in x is what the first block gets too, 260 to 300.
    bench.mEditor->mGridOn = true;
    bench.Updates(10);
    bench.DragTo(233, 407);
    bench.Release(233, 407);
    EXPECT_FLOAT_EQ(other->GetCenter().x, 240.0f);
    EXPECT_FLOAT_EQ(other->GetCenter().y, 400.0f);
    EXPECT_NEAR(block->GetPosition().x, 300.0f, 1.0f) << "moved along by the same offset";

    // Ctrl on a selected object removes it and ignores the rest of the drag.
    bench.Hold(kKeyControl, true);
    bench.Press(240, 400);
    bench.Hold(kKeyControl, false);
    EXPECT_FALSE(bench.mEditor->IsSelected(other));
    // The drag after the Ctrl press is ignored, so other keeps its position and the primary falls
    // back to block.
    const Vec2 before = other->GetPosition();
    bench.Updates(10);
    bench.DragTo(100, 100);
    EXPECT_EQ(other->GetPosition().x, before.x);
    EXPECT_EQ(bench.mEditor->GetPrimary(), block);
}

// The first drag step picks the axis. The slanting (30, 10) locks x alone, so later points move
// only x and the centre ends at (230, 200). The step (0, 40) locks y, so (300, 260) ends at (200,
// 260).
TEST(LevelEditor, ShiftLocksTheDragToTheAxisOfItsFirstStep)
{
    struct Case
    {
        const char* mName;
        float mFirstX, mFirstY; // the first drag point
        float mThenX, mThenY;   // a later point
        float mEndX, mEndY;     // where the block's centre ends
    };
    const Case cases[] = {
        {"slanting first step locks horizontal", 230, 210, 230, 300, 230, 200},
        {"vertical first step locks vertical", 200, 240, 300, 260, 200, 260},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A fresh bench per case, so the lock and the block's position start anew each time.
        EditorBench bench;
        BlockRect* block = bench.Add(MakeBlock(200, 200));
        bench.mEditor->mGridOn = true;
        // A cell of 10 keeps each expected end on a grid point.
        bench.mEditor->mGridWidth = bench.mEditor->mGridHeight = 10;
        bench.Hold(kKeyShift, true);
        bench.Press(200, 200);
        bench.Updates(10);
        bench.DragTo(c.mFirstX, c.mFirstY);
        bench.DragTo(c.mThenX, c.mThenY);
        EXPECT_NEAR(block->GetCenter().x, c.mEndX, 1.0f);
        EXPECT_NEAR(block->GetCenter().y, c.mEndY, 1.0f);
        // Shift released: free again from the last point.
        bench.Hold(kKeyShift, false);
        bench.DragTo(300, 300);
        EXPECT_NEAR(block->GetCenter().x, 300.0f, 1.0f);
        EXPECT_NEAR(block->GetCenter().y, 300.0f, 1.0f);
        bench.Release(300, 300);
    }
}

TEST(LevelEditor, RectanglesSelectWhatTheyMeetWhenLargerThanFourUnits)
{
    EditorBench bench;
    BlockRect* a = bench.Add(MakeBlock(200, 200));
    BlockRect* b = bench.Add(MakeBlock(500, 200));
    WaterBall* hidden = bench.Add(MakeOrb(300, 450));
    hidden->SetVisible(false);
    LevelEditor& e = *bench.mEditor;

    // The rectangle from (125, 100) to (325, 500) meets block a at (200, 200) and the orb at (300,
    // 450). During the drag the status line reports its size as 200 x 400, and only a is taken
    // because the orb is invisible.
    bench.Press(125, 100);
    bench.DragTo(325, 500);
    EXPECT_EQ(e.GetStatusText(), "Editing (200 x 400)");
    bench.Release(325, 500);
    ASSERT_EQ(e.GetSelection().size(), 1u) << "the invisible orb is not taken";
    EXPECT_EQ(e.GetPrimary(), a);

    bench.Hold(kKeyShift, true);
    bench.Press(480, 150);
    bench.DragTo(520, 250);
    bench.Release(520, 250);
    bench.Hold(kKeyShift, false);
    EXPECT_EQ(e.GetSelection().size(), 2u) << "Shift adds";
    EXPECT_TRUE(e.IsSelected(b));

    // Without Shift a rectangle replaces the selection, so this 4 by 4 one, which takes nothing,
    // leaves both earlier blocks unselected.
    bench.Press(700, 500);
    bench.DragTo(704, 504);
    bench.Release(704, 504);
    EXPECT_TRUE(e.GetSelection().empty()) << "4 x 4 selects nothing and clears";

    // With hidden objects shown, a rectangle over (300, 450) takes the invisible orb.
    gShowHiddenObjects = true;
    bench.Press(250, 400);
    bench.DragTo(350, 500);
    bench.Release(350, 500);
    EXPECT_TRUE(e.IsSelected(hidden));
}

// The wheel steps through the classes of new objects, each carried in the level under the mouse: a
// WaterBall first, then a block of length 100, then a paddle of radius 200. -2 goes back two
// steps. Each step replaces the carried object, so the count stays 1.
TEST(LevelEditor, TheWheelCarriesNewObjectsAndAClickDropsThem)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    bench.MouseAt(300, 300);
    e.MouseWheel(1);
    ASSERT_NE(e.GetPrimary(), nullptr);
    EXPECT_EQ(e.GetPrimary()->GetClassType(), WaterBall::kClassType) << "the first step carries the current class";
    EXPECT_NEAR(e.GetPrimary()->GetCenter().x, 300.0f, 1.0f);
    e.MouseWheel(1);
    ASSERT_EQ(bench.mLevel->GetObjects().size(), 1u) << "the carried orb was replaced";
    EXPECT_EQ(e.GetPrimary()->GetClassType(), BlockRect::kClassType);
    EXPECT_EQ(static_cast<BlockRect*>(e.GetPrimary())->GetLength(), 100);
    EXPECT_NEAR(e.GetPrimary()->GetCenter().x, 300.0f, 1.0f);
    e.MouseWheel(1);
    ASSERT_EQ(e.GetPrimary()->GetClassType(), Paddle::kClassType);
    EXPECT_EQ(static_cast<Paddle*>(e.GetPrimary())->GetRadius(), 200);
    e.MouseWheel(-2);
    EXPECT_EQ(e.GetPrimary()->GetClassType(), WaterBall::kClassType);
    bench.MouseAt(350, 320);
    // The carried object follows mouse moves, keeping its centre at the mouse.
    e.MouseMove(EditorBench::D(350), EditorBench::D(320));
    EXPECT_NEAR(e.GetPrimary()->GetCenter().x, 350.0f, 1.0f);
    // A left press drops the carried orb where it is and carries a new one, so the level holds
    // two.
    bench.Press(350, 320);
    EXPECT_EQ(bench.mLevel->GetObjects().size(), 2u) << "dropped, and the next one carried";
    bench.Release(350, 320);
    // MouseDown with -1 is the right button here. It removes only the carried object and leaves
    // the dropped one.
    e.MouseDown(10, 10, -1);
    EXPECT_EQ(bench.mLevel->GetObjects().size(), 1u) << "a right click deletes the carried one";
    EXPECT_EQ(e.GetPrimary(), nullptr);
    e.MouseWheel(1);
    EXPECT_EQ(bench.mLevel->GetObjects().size(), 2u);
    // An object carried by the wheel is removed again by Escape; a placed one is not, as the key
    // table checks.
    e.KeyDown(kKeyEscape);
    EXPECT_EQ(bench.mLevel->GetObjects().size(), 1u) << "so does Escape";
}

// Scroll steps are 20 level units plain, 5 with Ctrl and 100 with Shift, and Shift with Ctrl still
// gives 100. ResetView before each row makes the expected value the whole scroll.
TEST(LevelEditor, KeyTable)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    struct Scroll
    {
        int mKey;
        bool mShift, mCtrl;
        int mDx, mDy;
    };
    const Scroll scrolls[] = {
        {kKeyLeft, false, false, -20, 0}, {kKeyRight, false, true, 5, 0}, {kKeyUp, true, false, 0, -100},
        {kKeyDown, true, true, 0, 100},
    };
    for (const Scroll& s : scrolls)
    {
        SCOPED_TRACE(s.mKey);
        e.ResetView();
        bench.Hold(kKeyShift, s.mShift);
        bench.Hold(kKeyControl, s.mCtrl);
        e.KeyDown(s.mKey);
        EXPECT_EQ(e.mScrollX, s.mDx);
        EXPECT_EQ(e.mScrollY, s.mDy);
    }
    bench.Hold(kKeyShift, false);
    bench.Hold(kKeyControl, false);

    // Digits set the types of the selection: a WaterBall and a block.
    WaterBall* orb = bench.Add(MakeOrb(100, 100));
    BlockRect* block = bench.Add(MakeBlock(300, 100));
    e.AddToSelection(orb);
    e.AddToSelection(block);
    struct Digit
    {
        int mDigit;
        bool mShift;
        int mOrbType, mBlockMaterial;
    };
    // Each row gives the orb type and block material expected after a digit. The last row repeats
    // the third's values, so a digit with Shift leaves both as they were.
    const Digit digits[] = {{8, false, 6, 8}, {0, false, 0, 1}, {3, false, 2, 3}, {7, true, 2, 3}};
    for (const Digit& d : digits)
    {
        SCOPED_TRACE(d.mDigit);
        bench.Hold(kKeyShift, d.mShift);
        e.KeyDown('0' + d.mDigit);
        EXPECT_EQ(orb->GetMaterial()->GetType(), d.mOrbType);
        EXPECT_EQ(block->GetMaterialType(), d.mBlockMaterial);
    }
    bench.Hold(kKeyShift, false);

    // Drawing order: "f" to the front, "F" to the back.
    auto& objects = bench.mLevel->GetObjects();
    e.ClearSelection(false);
    e.AddToSelection(orb);
    // 'f' moves the selection to the end of the object list, which is drawn last and picked first;
    // 'F' moves it to the start.
    bench.Char('f');
    EXPECT_EQ(objects.back().Get(), orb);
    bench.Char('F');
    EXPECT_EQ(objects.front().Get(), orb);

    // Modes and the view.
    bench.Char('g');
    EXPECT_TRUE(e.mGridOn);
    bench.Char('g');
    // With anchor 0 the control point is the centre. 'G' therefore puts the grid origin at the
    // orb's centre (100, 100) and turns the grid on, after 'g' twice left it off.
    e.mAnchor = 0;
    bench.Char('G');
    EXPECT_TRUE(e.mGridOn);
    EXPECT_EQ(e.mGridX, 100);
    EXPECT_EQ(e.mGridY, 100);
    // 'o' and 'O' step gCollisionDisplayMode: after the two it is 2, and the next 'o' gives 0.
    bench.Char('o');
    bench.Char('O');
    EXPECT_EQ(gCollisionDisplayMode, 2);
    bench.Char('o');
    EXPECT_EQ(gCollisionDisplayMode, 0);
    // From zoom 1, 'z' gives 2 and 'X' returns to 1.
    bench.Char('z');
    EXPECT_EQ(e.mZoom, 2.0f);
    bench.Char('X');
    EXPECT_EQ(e.mZoom, 1.0f);
    bench.Char('L');
    EXPECT_TRUE(e.mTranslateLayers);
    bench.Char('p');
    EXPECT_TRUE(e.mDrawPaths);
    // 's' cycles the select class through Block, WaterBall and Group and back to none, shown as an
    // empty name.
    const char classes[][10] = {"Block", "WaterBall", "Group", ""};
    for (const char* name : classes)
    {
        bench.Char('s');
        EXPECT_EQ(e.mSelectClassName, name);
    }
    // PageUp stops at layer 0 and PageDown moves to layer 1. Later, 'r' resets scroll and layer
    // together.
    e.KeyDown(kKeyPageUp);
    EXPECT_EQ(e.mCurrentLayer, 0) << "not below layer 0";
    e.KeyDown(kKeyPageDown);
    EXPECT_EQ(e.mCurrentLayer, 1);
    e.mScrollX = 50;
    bench.Char('r');
    EXPECT_EQ(e.mScrollX, 0);
    EXPECT_EQ(e.mCurrentLayer, 0) << "r resets the movement";

    // Escape and Delete.
    e.KeyDown(kKeyEscape);
    EXPECT_TRUE(e.GetSelection().empty());
    EXPECT_EQ(objects.size(), 2u) << "escape does not delete a placed object";
    e.AddToSelection(block);
    e.KeyDown(kKeyDelete);
    EXPECT_EQ(objects.size(), 1u);

    // A digit with nothing selected carries a paste of that buffer: none
    // with an empty buffer; Ctrl with a digit copies (0 means buffer 10).
    e.KeyDown('4');
    // Buffer 4 is empty, so nothing is carried. After Ctrl-0 copies the orb, 0 with no selection
    // carries a copy at the mouse (600, 500). That copy is in the level, so the count goes from 1
    // to 2.
    EXPECT_EQ(e.GetPrimary(), nullptr);
    e.AddToSelection(orb);
    bench.Hold(kKeyControl, true);
    e.KeyDown('0');
    bench.Hold(kKeyControl, false);
    e.ClearSelection(false);
    bench.MouseAt(600, 500);
    e.KeyDown('0');
    ASSERT_NE(e.GetPrimary(), nullptr);
    EXPECT_EQ(e.GetPrimary()->GetClassType(), WaterBall::kClassType);
    EXPECT_NEAR(e.GetPrimary()->GetCenter().x, 600.0f, 1.0f);
    EXPECT_EQ(objects.size(), 2u);
}

TEST(LevelEditor, NewLevelAsksFirst)
{
    EditorBench bench;
    // Ctrl-N only asks. The bench records the box, and its answer leaves the editor on the same
    // level object.
    bench.Char(EditorBench::Ctrl('n'));
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mText, "Do you want to start a new level?");
    EXPECT_EQ(bench.mBoxes[0].mTitle, "New Level?");
    EXPECT_EQ(bench.mBoxes[0].mFlags, 36);
    EXPECT_EQ(bench.mEditor->GetLevel(), bench.mLevel.Get()) << "No keeps the level";
}

TEST(LevelEditor, StatusLine)
{
    struct Case
    {
        const char* mExpected;
        int mSpawn;
        bool mTrans;
        int mClass;
        bool mInvert;
        int mLayer;
        bool mVisible;
        bool mMoving;
    };
    // Parts appear in a fixed order, each only when set: Spawn for a nonzero counter, Trans
    // Layers, the select class with "inv" when inverted, and the layer counted from 1 (layer 1
    // shows as "Layer 2", 0 not at all). Vis follows for shown hidden objects, and Move when not
    // frozen.
    const Case cases[] = {
        {"Editing", 0, false, 0, false, 0, false, false},
        {"Editing (Spawn) (Block inv) (Layer 2) (Move)", 3, false, 1, true, 1, false, true},
        {"Editing (Trans Layers) (WaterBall) (Vis)", 0, true, 2, false, 0, true, false},
        {"Editing (Group) (Layer 5)", 0, false, 3, false, 4, false, false},
    };
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    for (const Case& c : cases)
    {
        e.mSpawnCounter = c.mSpawn;
        e.mTranslateLayers = c.mTrans;
        e.SetSelectClass(c.mClass);
        e.mInvertSelectClass = c.mInvert;
        e.mCurrentLayer = c.mLayer;
        gShowHiddenObjects = c.mVisible;
        e.mFrozen = !c.mMoving;
        EXPECT_EQ(e.GetStatusText(), c.mExpected);
    }
}

// Saving over an existing file keeps its old bytes in _backup1.bin in the same folder, except for
// the working file. That name check is exact in case, so editlevel.bin gets backups.
TEST(LevelEditor, SavingRotatesBackupsExceptForTheWorkingFile)
{
    EditorBench bench;
    bench.Add(MakeBlock(200, 200));
    const std::string folder = bench.mEditor->mEditorFolder;
    struct Case
    {
        const char* mName;
        bool mBackups;
    };
    const Case cases[] = {{"level.bin", true}, {"EditLevel.bin", false}, {"editlevel.bin", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Each case empties the folder first, so _backup1.bin can only come from its second save.
        std::filesystem::remove_all(folder);
        const std::string path = folder + c.mName;
        ASSERT_TRUE(bench.mEditor->SaveLevel(path));
        const std::string first = ReadAll(path);
        EXPECT_FALSE(first.empty());
        bench.Add(MakeBlock(300, 300));
        ASSERT_TRUE(bench.mEditor->SaveLevel(path));
        EXPECT_EQ(FileExists(folder + "_backup1.bin"), c.mBackups);
        if (c.mBackups)
        {
            EXPECT_EQ(ReadAll(folder + "_backup1.bin"), first);
        }
        // A good save clears the changed flag and makes the saved path the level's path.
        EXPECT_FALSE(bench.mEditor->IsChanged());
        EXPECT_EQ(bench.mLevel->GetFilePath(), path);
    }
}

TEST(LevelEditor, SavingWritesLayerZeroAndShowsTheLayerAgain)
{
    EditorBench bench;
    BlockRect* block = bench.Add(MakeBlock(100, 100));
    ObjLayerGroup* layers = GameObj::GetOrCreateObjLayerGroupOf(block);
    ASSERT_NE(layers, nullptr);
    // The block has four stored positions and is moved to (500, 400) at position 3. Saving must
    // write the layer-0 position (x 100) and then show layer 3 again.
    layers->SetPositionCount(4);
    layers->SelectPosition(3);
    Vec2 moved(500.0f, 400.0f);
    block->SetPosition(&moved);
    layers->StoreCurrentPosition();
    bench.mEditor->SetLayer(3);
    const std::string path = bench.mEditor->mEditorFolder + "layers.bin";
    ASSERT_TRUE(bench.mEditor->SaveLevel(path));
    EXPECT_EQ(bench.mEditor->mCurrentLayer, 3);
    EXPECT_NEAR(block->GetPosition().x, 500.0f, 0.01f) << "layer 3 shown again";

    // The file is read back from its bytes into a separate LevelInstance, so the check sees what
    // was written and not the editor's objects.
    RefPtr<LevelInstance> read(new LevelInstance(nullptr));
    const std::string bytes = ReadAll(path);
    ASSERT_TRUE(read->LoadFromMemory(bytes.data(), int(bytes.size()), path));
    ASSERT_EQ(read->GetObjects().size(), 1u);
    EXPECT_NEAR(read->GetObjects()[0]->GetPosition().x, 100.0f, 0.01f) << "written at layer 0";
}

TEST(LevelEditor, AFailedSaveKeepsTheOldFileAndTheChangedFlagAndSaysSo)
{
    EditorBench bench;
    const std::string path = bench.mEditor->mEditorFolder + "level.bin";
    bench.Add(MakeBlock(200, 200));
    ASSERT_TRUE(bench.mEditor->SaveLevel(path));
    const std::string old = ReadAll(path);
    // The press and release mark the level changed, so the flag is set before the failed save.
    bench.Press(200, 200); // an edit
    bench.Release(200, 200);
    bench.mLevel->GetLevelInfo()->SetPar(300); // the level stream refuses it
    EXPECT_FALSE(bench.mEditor->SaveLevel(path));
    EXPECT_TRUE(bench.mEditor->IsChanged());
    // The failed save leaves the file with the good save's bytes and reports itself in one box
    // titled "Save Level".
    EXPECT_EQ(ReadAll(path), old);
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mTitle, "Save Level");

    // Closing cannot write the working file either: the editor stays open.
    bench.Char(EditorBench::Ctrl('e'));
    // Closing needs the working file written. When that fails, the editor stays open, no working
    // file exists and a second box appears.
    EXPECT_NE(bench.mEditor->mManager, nullptr);
    EXPECT_FALSE(FileExists(bench.mEditor->GetEditLevelPath()));
    EXPECT_EQ(bench.mBoxes.size(), 2u);
}

TEST(LevelEditor, CtrlSAsksForALevelNameInsideTheLevelsFolder)
{
    struct Case
    {
        const char* mTyped;
        const char* mPath; // "" when refused
    };
    // Typed names are trimmed and placed under levels/, with .bin added unless already there.
    // Refused names: empty ones, absolute paths, parent steps such as ../mine or sub/../../mine,
    // backslashes, and names ending in a slash.
    const Case cases[] = {
        {"mine", "levels/mine.bin"},         {"levels/mine.bin", "levels/mine.bin"}, {" sub/mine ", "levels/sub/mine.bin"},
        {"", ""},                            {"/etc/passwd", ""},                    {"../mine", ""},
        {"sub/../../mine", ""},              {"a\\b", ""},                           {"sub/", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTyped);
        std::string path;
        const bool ok = LevelEditor::LevelPathFromName(c.mTyped, path);
        EXPECT_EQ(ok, c.mPath[0] != 0);
        if (ok)
        {
            EXPECT_EQ(path, c.mPath);
        }
    }

    // Cancelled: nothing written, still changed; a refused name says why.
    EditorBench bench;
    bench.Press(100, 100);
    bench.Release(100, 100);
    // An empty path stands for a cancelled prompt.
    EXPECT_FALSE(bench.mEditor->SaveLevel(std::string()));
    EXPECT_TRUE(bench.mEditor->IsChanged());
    // mNames holds the bench's answers to the name prompt. The refused name leaves the level
    // changed and raises one box.
    bench.mNames = {"../../outside"};
    bench.Char(EditorBench::Ctrl('s'));
    EXPECT_TRUE(bench.mEditor->IsChanged());
    ASSERT_EQ(bench.mBoxes.size(), 1u);
}

TEST(LevelEditor, TheRememberedFileSkipsTheWorkingFileAndBackups)
{
    struct Case
    {
        const char* mPath;
        bool mRemembered;
    };
    // LoadLevel remembers the level's path unless the file is the working file or a _backup file,
    // both matched without regard to case. backup.bin without the underscore is remembered.
    const Case cases[] = {
        {"levels/mission1/level3.bin", true}, {"/data/LevelEditor/EditLevel.bin", false},
        {"levels/_backup7.bin", false},       {"levels/_BACKUP12.bin", false},
        {"levels/editlevel.bin", false},      {"levels/backup.bin", true},
    };
    EditorBench bench;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        // "before" shows whether loading replaced the remembered file.
        bench.mEditor->mRememberedFile = "before";
        bench.mLevel->SetFilePath(c.mPath);
        bench.mEditor->LoadLevel(bench.mLevel.Get());
        EXPECT_EQ(bench.mEditor->GetRememberedFile(), c.mRemembered ? c.mPath : "before");
    }
}

TEST(LevelEditor, ClosingSavesTheWorkingFileOnlyWhenChanged)
{
    for (bool edit : {false, true})
    {
        SCOPED_TRACE(edit ? "after a drag" : "only looking");
        EditorBench bench;
        bench.Add(MakeBlock(200, 200));
        // Zoom, grid and a press in empty space come before the branch in both runs. Without a
        // drag, the level is loaded again just before closing and no working file appears. After a
        // drag, the working file is written and becomes the level's path.
        bench.Char('z');
        bench.Char('g');
        bench.Press(700, 500); // empty space: still a press
        bench.Release(700, 500);
        if (!edit)
            bench.mEditor->LoadLevel(bench.mLevel.Get()); // a fresh look without a press
        else
            bench.Drag(200, 200, 250, 250);
        bench.Char(EditorBench::Ctrl('e'));
        const std::string working = bench.mEditor->GetEditLevelPath();
        EXPECT_EQ(FileExists(working), edit);
        if (edit)
        {
            EXPECT_EQ(bench.mLevel->GetFilePath(), working);
        }
    }
}

TEST(LevelEditor, UndoRestoresTheSnapshotOfTheLastPress)
{
    enum Step
    {
        kDrag,
        kDelete,
        kTwice
    };
    for (Step step : {kDrag, kDelete, kTwice})
    {
        SCOPED_TRACE(step);
        EditorBench bench;
        bench.Add(MakeBlock(200, 200));
        bench.Add(MakeBlock(400, 200));
        // Each press stores a snapshot of the level and the selection. The second press is taken
        // with the first block already selected, so undoing restores it, selected and primary, at
        // (200, 200), whether it was dragged or deleted.
        bench.Press(200, 200); // selects the block
        bench.Release(200, 200);
        bench.Press(200, 200); // the snapshot holds it selected
        if (step == kDelete)
        {
            bench.Release(200, 200);
            bench.mEditor->KeyDown(kKeyDelete);
            EXPECT_EQ(bench.mLevel->GetObjects().size(), 1u);
        }
        else
        {
            bench.Updates(10);
            bench.DragTo(300, 350);
            bench.Release(300, 350);
        }
        // In the twice case, the drag after the first undo has no press, so no new snapshot is
        // taken and the second undo restores the same one. The drags go to 325 and then 350, so
        // each pass undoes a real move.
        const int times = step == kTwice ? 2 : 1;
        for (int i = 0; i < times; ++i)
        {
            bench.Char(EditorBench::Ctrl('z'));
            // The list is looked up again after each undo, and the primary is compared with the
            // object now at index 0.
            auto& objects = bench.mLevel->GetObjects();
            ASSERT_EQ(objects.size(), 2u);
            EXPECT_NEAR(objects[0]->GetPosition().x, 200.0f, 0.01f);
            EXPECT_NEAR(objects[0]->GetPosition().y, 200.0f, 0.01f);
            ASSERT_EQ(bench.mEditor->GetSelection().size(), 1u) << "selected as at the press";
            EXPECT_EQ(bench.mEditor->GetPrimary(), objects[0].Get());
            if (step == kTwice)
            {
                bench.Updates(10);
                const float x = 325.0f + 25.0f * float(i);
                bench.DragTo(x, 350); // the selection is the restored object
                EXPECT_NEAR(objects[0]->GetPosition().x, x, 1.0f);
            }
        }
        EXPECT_TRUE(bench.mEditor->IsChanged()) << "an undo does not clear the changed flag";
    }
}

TEST(LevelEditor, UndoDoesNothingAfterALoadAndADamagedSnapshotLeavesTheLevel)
{
    EditorBench bench;
    bench.Add(MakeBlock(200, 200));
    bench.Press(200, 200);
    bench.Release(200, 200);
    // Loading a level empties the undo snapshot, so the Ctrl-Z below does nothing and shows no
    // box.
    bench.mEditor->LoadLevel(bench.mLevel.Get());
    EXPECT_TRUE(bench.mEditor->IsUndoEmpty());
    bench.Char(EditorBench::Ctrl('z'));
    EXPECT_EQ(bench.mLevel->GetObjects().size(), 1u);
    EXPECT_TRUE(bench.mBoxes.empty());

    // A snapshot cut short: the error is shown and the level stays.
    bench.Press(200, 200);
    bench.Release(200, 200);
    bench.mEditor->KeyDown(kKeyDelete);
    DataWriter* writer = bench.mEditor->mUndo.GetWriter();
    std::vector<uint8_t> bytes(writer->GetData(), writer->GetData() + writer->GetLength());
    bench.mEditor->mUndo.ResetWriter();
    bench.mEditor->mUndo.SyncBytes(bytes.data(), int(bytes.size()) / 2);
    bench.Char(EditorBench::Ctrl('z'));
    ASSERT_EQ(bench.mBoxes.size(), 1u);
    EXPECT_EQ(bench.mBoxes[0].mTitle, "PerformUndo Error");
    EXPECT_EQ(bench.mBoxes[0].mFlags, 0);
    EXPECT_FALSE(bench.mBoxes[0].mText.empty());
    EXPECT_TRUE(bench.mLevel->GetObjects().empty()) << "the level as it was before the undo";
}

TEST(LevelEditor, DrawingShowsTheLevelAreaInItsFrameAndOutlinesTheSelection)
{
    // The canvas is 1024 by 768 design pixels, at 1.28 per level unit. Each peg has radius 10, so
    // its box starts at x 390 and its outline 2 units further out at 388, drawn at 388 * 1.28 =
    // 496.6.
    EditorBench bench;
    RefPtr<Peg> primary(new Peg());
    primary->SetRadius(10.0f);
    Vec2 p(400.0f, 300.0f);
    primary->SetPosition(&p);
    bench.Add(primary);
    RefPtr<Peg> other(new Peg());
    other->SetRadius(10.0f);
    Vec2 q(200.0f, 100.0f);
    other->SetPosition(&q);
    bench.Add(other);
    LevelEditor& e = *bench.mEditor;
    e.AddToSelection(primary.Get());
    e.AddToSelection(other.Get());

    MemoryImage canvas;
    canvas.Create(1024, 768);
    auto pixel = [&canvas](int x, int y) { return canvas.GetBits()[y * 1024 + x] & 0xFFFFFF; };
    {
        Graphics g(&canvas);
        e.Draw(&g);
    }
    EXPECT_EQ(pixel(300, 200), 0xCCCCCCu) << "zoom 1, no scroll: the level area fills the editor";
    // The outline: 2 units outside the bounding box, in design pixels.
    EXPECT_EQ(pixel(int(388 * 1.28f), int(300 * 1.28f)), 0xFFFFFFu) << "the primary in white";
    EXPECT_EQ(pixel(int(188 * 1.28f), int(100 * 1.28f)), 0x808080u) << "the others in grey";

    // At zoom 0.75 the level area is 800 * 1.28 * 0.75 = 768 by 576 design pixels, so (1000, 700)
    // lies in the frame and (10, 300) in the level.
    e.Zoom(-1); // the mouse at (0, 0): the view keeps its origin
    {
        Graphics g(&canvas);
        e.Draw(&g);
    }
    EXPECT_EQ(pixel(10, 300), 0xCCCCCCu);
    EXPECT_EQ(pixel(1000, 700), 0x999999u) << "the frame around the level area";
    bool outlined = false; // the zoomed outline's left edge, within a pixel of rounding
    for (int x = int(388 * 1.28f * 0.75f) - 1; x <= int(388 * 1.28f * 0.75f) + 1; ++x)
        outlined |= pixel(x, int(300 * 1.28f * 0.75f)) == 0xFFFFFFu;
    EXPECT_TRUE(outlined) << "the outline zoomed too";

    // Scrolled by 100 level units to the right: the view moves by 128
    // design pixels, as the mouse mapping does.
    e.ResetView();
    // 100 level units are 128 design pixels, so the level area ends at 1024 - 128 = 896: x 1000 is
    // frame, 890 is level. The outline moves to (388 - 100) * 1.28 = 368.6, and design x 369 maps
    // back to 369 / 1.28 + 100 = 388.
    e.mScrollX = 100;
    {
        Graphics g(&canvas);
        e.Draw(&g);
    }
    EXPECT_EQ(pixel(1000, 300), 0x999999u);
    EXPECT_EQ(pixel(890, 300), 0xCCCCCCu);
    EXPECT_EQ(pixel(int((388 - 100) * 1.28f), int(300 * 1.28f)), 0xFFFFFFu);
    EXPECT_EQ(e.ScreenToLevel(int((388 - 100) * 1.28f) + 1, 384).x, 388);
}

// The property panel is see-through: the level is drawn only beside it,
// wherever "e" puts it (bottom, top, hidden).
TEST(LevelEditor, TheLevelStopsAtThePropertyPanel)
{
    EditorBench bench;
    LevelEditor& e = *bench.mEditor;
    Widget* panel = e.GetPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->mHeight, 0);
    MemoryImage canvas;
    canvas.Create(1024, 768);
    auto pixel = [&canvas](int x, int y) { return canvas.GetBits()[y * 1024 + x] & 0xFFFFFF; };
    for (const char* where : {"bottom", "top", "hidden"})
    {
        SCOPED_TRACE(where);
        {
            Graphics g(&canvas);
            e.Draw(&g);
        }
        // The level view is the window minus the panel: below the panel when it sits at y 0, above
        // it otherwise. With the panel hidden it is the whole 1024 by 768, with level colour
        // reaching y 760.
        const Rect view = e.GetLevelViewRect();
        if (panel->mVisible)
        {
            EXPECT_EQ(view.mHeight, 768 - panel->mHeight);
            EXPECT_EQ(view.mY, panel->mY == 0 ? panel->mHeight : 0);
            EXPECT_EQ(pixel(512, panel->mY + panel->mHeight / 2), 0x999999u) << "no level under the panel";
            EXPECT_EQ(pixel(512, view.mY + view.mHeight / 2), 0xCCCCCCu);
        }
        else
        {
            EXPECT_EQ(view, Rect(0, 0, 1024, 768));
            EXPECT_EQ(pixel(512, 760), 0xCCCCCCu);
        }
        // Cycling after each round gives bottom, top and hidden in the order the loop's names
        // expect, starting from the bottom.
        e.CyclePanelPosition();
    }
}

TEST(LevelEditor, HelpDialogListsTheCommandsInTwoColumns)
{
    EditorBench bench;
    // '?' opens the help dialog, with 16 lines and 17 lines in two columns and the third column
    // empty. It is centred across the 1024-pixel width at y 10, with the editor as its listener,
    // so that its button 0 closes it.
    bench.Char('?');
    auto* help = dynamic_cast<SimpleHelpDialog*>(bench.mApp.GetDialog(LevelEditor::kHelpDialogId));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->mColumns[0].size(), 16u);
    EXPECT_EQ(help->mColumns[1].size(), 17u);
    EXPECT_TRUE(help->mColumns[2].empty());
    EXPECT_EQ(help->mColumns[0].front().ToStdString(), "e - Toggle Edit Control Position");
    EXPECT_EQ(help->mColumns[1].back().ToStdString(), "Click on bottom - give focus back to Editor");
    EXPECT_EQ(help->mX, (1024 - help->mWidth) / 2);
    EXPECT_EQ(help->mY, 10);
    EXPECT_EQ(help->mDialogListener, bench.mEditor);
    bench.mEditor->DialogButtonDepress(LevelEditor::kHelpDialogId, 0);
    EXPECT_EQ(bench.mApp.GetDialog(LevelEditor::kHelpDialogId), nullptr);
}
