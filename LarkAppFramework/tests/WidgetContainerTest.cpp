/*
 * Checks how a widget container orders, walks, marks dirty, hit-tests and removes its children.
 * Each test builds a WidgetTree from the test support: Add creates a named LogWidget and places it
 * under mManager, Make creates one without placing it, and mLog gathers "name:Event" entries in
 * the order the widgets receive them. Table-driven tests build a fresh tree for each case, so
 * ordering, dirty flags and log entries never carry over from one case to the next.
 */
#include "widgets/WidgetContainer.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/Checkbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace Lark;

namespace
{
using Names = std::vector<std::string>;

// The cases show the rule: a new child goes after every child of equal or lower priority and
// before the first higher one. For example, {0, -1, 0, -1} gives b before a, d after b but still
// before a, then c after a, so b d a c.
TEST(WidgetContainer, AddingInsertsByPriority)
{
    struct Case
    {
        const char* name;
        // Priorities are given in the order they are added, so the k-th entry belongs to the k-th
        // letter.
        std::vector<int32_t> priorities; // added in this order, named a, b, c, ...
        Names order;
    };
    const Case cases[] = {
        {"0, 1, 0", {0, 1, 0}, {"a", "c", "b"}},
        {"another 1 goes last", {0, 1, 0, 1}, {"a", "c", "b", "d"}},
        {"descending", {2, 1, 0}, {"c", "b", "a"}},
        {"negative below zero", {0, -1, 0, -1}, {"b", "d", "a", "c"}},
    };
    for (const Case& c : cases)
    {
        WidgetTree tree;
        // Incremented after each Add, so names follow the priorities one letter at a time.
        char name = 'a';
        for (int32_t p : c.priorities)
            tree.Add(std::string(1, name++), Rect(0, 0, 10, 10), p);
        EXPECT_EQ(ChildNames(tree.mManager), c.order) << c.name;
    }
}

// A reorder never takes a child out of its band. When the target lies in another band, the child
// goes to the edge of its own band nearest that target: PutInFront(f, a) makes f the first of band
// 1, and PutBehind(a, e) makes a the last of band 0. A null target sends the child to the end of
// its band, and a widget that is not a child leaves the order unchanged.
TEST(WidgetContainer, ReordersStayInsideTheirPriorityBand)
{
    // Start: a0 b0 c0 d1 e1 f1 (letter, priority).
    struct Case
    {
        const char* name;
        // Gets the manager and every widget by name, x included.
        std::function<void(WidgetContainer&, std::map<std::string, LogWidget*>&)> apply;
        Names order;
    };
    const Case cases[] = {
        {"front of band 0", [](auto& m, auto& w) { m.BringToFront(w["a"]); }, {"b", "c", "a", "d", "e", "f"}},
        {"back of band 1", [](auto& m, auto& w) { m.BringToBack(w["f"]); }, {"a", "b", "c", "f", "d", "e"}},
        {"behind an equal", [](auto& m, auto& w) { m.PutBehind(w["c"], w["a"]); }, {"c", "a", "b", "d", "e", "f"}},
        {"in front of an equal", [](auto& m, auto& w) { m.PutInFront(w["a"], w["b"]); },
         {"b", "a", "c", "d", "e", "f"}},
        {"in front of a lower one: front of its own band", [](auto& m, auto& w) { m.PutInFront(w["f"], w["a"]); },
         {"a", "b", "c", "f", "d", "e"}},
        {"behind a higher one: top of its own band", [](auto& m, auto& w) { m.PutBehind(w["a"], w["e"]); },
         {"b", "c", "a", "d", "e", "f"}},
        {"other not a child: to the top of the band", [](auto& m, auto& w) { m.PutBehind(w["d"], nullptr); },
         {"a", "b", "c", "e", "f", "d"}},
        {"not a child: nothing", [](auto& m, auto& w) { m.BringToFront(w["x"]); }, {"a", "b", "c", "d", "e", "f"}},
    };
    for (const Case& c : cases)
    {
        WidgetTree tree;
        std::map<std::string, LogWidget*> widgets;
        for (const char* n : {"a", "b", "c"})
            widgets[n] = tree.Add(n, Rect(0, 0, 10, 10), 0);
        for (const char* n : {"d", "e", "f"})
            widgets[n] = tree.Add(n, Rect(0, 0, 10, 10), 1);
        // Made but never added, so the not-a-child case has a real widget to pass.
        widgets["x"] = tree.Make("x");
        c.apply(tree.mManager, widgets);
        EXPECT_EQ(ChildNames(tree.mManager), c.order) << c.name;
    }
}

// Each case sets one callback that runs during that widget's update and then checks which widgets
// were updated in the same frame. A removal ahead of the walk skips the removed widget. A removal
// behind the walk, or of the current widget, neither skips nor repeats anyone. A widget moved to
// the end is not updated a second time, and removing everything ends the walk.
TEST(WidgetContainer, UpdateWalkSurvivesChildrenRemovingThemselvesAndOthers)
{
    struct Case
    {
        const char* name;
        std::function<void(WidgetTree&, std::map<std::string, LogWidget*>&)> arrange;
        Names updated; // in order, over one update
    };
    const Case cases[] = {
        {"b removes itself", [](auto& t, auto& w) { w["b"]->mOnUpdate = [&t, &w]() { t.mManager.RemoveWidget(w["b"]); }; },
         {"a", "b", "c", "d"}},
        {"b removes the next one", [](auto& t, auto& w) { w["b"]->mOnUpdate = [&t, &w]() { t.mManager.RemoveWidget(w["c"]); }; },
         {"a", "b", "d"}},
        {"c removes an earlier one", [](auto& t, auto& w) { w["c"]->mOnUpdate = [&t, &w]() { t.mManager.RemoveWidget(w["a"]); }; },
         {"a", "b", "c", "d"}},
        {"d removes itself last", [](auto& t, auto& w) { w["d"]->mOnUpdate = [&t, &w]() { t.mManager.RemoveWidget(w["d"]); }; },
         {"a", "b", "c", "d"}},
        {"b moves itself to the end: walked again, updated once",
         [](auto& t, auto& w) { w["b"]->mOnUpdate = [&t, &w]() { t.mManager.BringToFront(w["b"]); }; },
         {"a", "b", "c", "d"}},
        {"a removes everything", [](auto& t, auto& w) { w["a"]->mOnUpdate = [&t]() { t.mManager.RemoveAllWidgets(false, false); }; },
         {"a"}},
    };
    for (const Case& c : cases)
    {
        WidgetTree tree;
        std::map<std::string, LogWidget*> widgets;
        for (const char* n : {"a", "b", "c", "d"})
            widgets[n] = tree.Add(n);
        c.arrange(tree, widgets);
        // Drops the entries from setup, so only the one UpdateFrame is counted.
        tree.mLog.clear();
        tree.mManager.UpdateFrame();
        Names updated;
        // Keeps only the entries ending in ":Update" and strips that 7-character suffix to get the
        // name. The size check leaves out an entry that is only the suffix.
        for (const std::string& entry : tree.mLog)
            if (entry.size() > 7 && entry.compare(entry.size() - 7, 7, ":Update") == 0)
                updated.push_back(entry.substr(0, entry.size() - 7));
        EXPECT_EQ(updated, c.updated) << c.name;
    }
}

// A child added through its parent still reports the tree's manager. Its absolute position is its
// parent's plus its own: (10,10) + (5,5) = (15,15).
TEST(WidgetContainer, NestedChildrenAreUpdatedAndDrawnInOrder)
{
    WidgetTree tree;
    LogWidget* parent = tree.Add("p", Rect(10, 10, 200, 200));
    LogWidget* child = tree.Make("c", Rect(5, 5, 20, 20));
    parent->AddWidget(child);
    EXPECT_EQ(child->mManager, &tree.mManager);
    EXPECT_EQ(child->GetAbsPos(), Point(15, 15));
    tree.mLog.clear();
    tree.mManager.UpdateFrame();
    // DrawScreen needs a target image, so a 1024x768 one is given to the manager here.
    MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    tree.mManager.mScreenImage = &screen;
    tree.mManager.DrawScreen();
    // The parent is both updated and drawn before its child.
    EXPECT_EQ(tree.mLog, (EventLog{"p:Update", "c:Update", "p:Draw", "c:Draw"}));
    // Removing FlagUpdate from the parent alone also stops its child from being updated.
    parent->mFlagsRemove = FlagUpdate; // the whole subtree
    tree.mLog.clear();
    tree.mManager.UpdateFrame();
    EXPECT_TRUE(tree.mLog.empty());
}

// Rectangles: a (0,0,100,100) opaque, b (50,50,100,100), c (400,400,10,10),
// d (60,60,20,20) above b; b is marked dirty; which are dirty then.
TEST(WidgetContainer, DirtyMarkingFollowsOverlapsAndTransparency)
{
    // Describes one way of setting up b and a, and the dirty widgets expected from it.
    struct Case
    {
        const char* name;
        bool bTransparent;
        bool aCoversB; // a grows to cover b
        Names dirty;
    };
    const Case cases[] = {
        {"opaque b: only the overlapping siblings above", false, false, {"b", "d"}},
        {"transparent b: also the overlapping ones below", true, false, {"a", "b", "d"}},
        {"transparent b over an opaque cover: down to it", true, true, {"a", "b", "d"}},
    };
    for (const Case& c : cases)
    {
        WidgetTree tree;
        // Added first, so z sits lowest and lies under a and b.
        LogWidget* low = tree.Add("z", Rect(0, 0, 300, 300)); // under a
        LogWidget* a = tree.Add("a", c.aCoversB ? Rect(40, 40, 200, 200) : Rect(0, 0, 100, 100));
        LogWidget* b = tree.Add("b", Rect(50, 50, 100, 100));
        tree.Add("c", Rect(400, 400, 10, 10));
        tree.Add("d", Rect(60, 60, 20, 20));
        (void)a;
        b->mHasTransparency = c.bTransparent;
        // Add may leave widgets and the manager dirty, so every flag is cleared first; only what
        // MarkDirty does remains.
        for (Widget* w : tree.mManager.mChildren)
            w->mDirty = false;
        tree.mManager.mDirty = false;
        // An opaque b marks itself and the overlapping siblings above it (d, not the far-off c). A
        // transparent b also marks the overlapping siblings below it, and the walk down stops at
        // the first opaque one that covers b.
        b->MarkDirty();
        Names dirty;
        for (Widget* w : tree.mManager.mChildren)
            if (w->mDirty)
                dirty.push_back(static_cast<LogWidget*>(w)->mName);
        // z lies under a in every case: with the cover, a stops the walk; without
        // it, z overlaps b as well and is reached when b is transparent.
        EXPECT_EQ(low->mDirty, c.bTransparent && !c.aCoversB) << c.name;
        // z is checked on its own above, so it is taken out before the list is compared.
        dirty.erase(std::remove(dirty.begin(), dirty.end(), "z"), dirty.end());
        EXPECT_EQ(dirty, c.dirty) << c.name;
        EXPECT_TRUE(tree.mManager.mDirty) << c.name;
    }
}

// Hiding the opaque o marks u beneath it, because that area must be redrawn. Showing o again marks
// only o and the parent.
TEST(WidgetContainer, HidingRedrawsWhatLayBeneathAndShowingMarksDirty)
{
    WidgetTree tree;
    LogWidget* under = tree.Add("u", Rect(0, 0, 100, 100));
    LogWidget* over = tree.Add("o", Rect(20, 20, 50, 50));
    under->mDirty = over->mDirty = false;
    over->SetVisible(false);
    EXPECT_TRUE(under->mDirty);
    under->mDirty = false;
    // o is already dirty here, yet the parent's flag must still be set, so showing cannot skip the
    // parent just because the widget's own flag is set.
    over->mDirty = true; // left set: showing must still tell the parent
    tree.mManager.mDirty = false;
    over->SetVisible(true);
    EXPECT_TRUE(over->mDirty);
    EXPECT_TRUE(tree.mManager.mDirty);
    EXPECT_FALSE(under->mDirty) << "an opaque widget shown marks nothing beneath";
}

// A widget that paints a band of 20 pixels above its rectangle (as a hint
// draws its arrow), transparent as dialogs are.
class OverhangWidget : public LogWidget
{
public:
    OverhangWidget(std::string name, EventLog* log) : LogWidget(std::move(name), log)
    {
        mHasTransparency = true;
    }
    // The draw rectangle reaches 20 pixels above the widget rectangle; hit tests keep using the
    // widget rectangle.
    Rect GetDrawRect() override { return Rect(mX, mY - 20, mWidth, mHeight + 20); }
    void Draw(Graphics* g) override
    {
        LogWidget::Draw(g);
        g->SetColor(Color(255, 0, 0, 255));
        // Local coordinates start at the widget rectangle, so y = -20 is the top of the band.
        g->FillRect(0, -20, mWidth, mHeight + 20);
    }
};

// The band above shows, is redrawn with what lies under it and over it,
// and takes no clicks.
TEST(WidgetContainer, AWidgetPaintingPastItsRectangleShowsThereAndRedrawsWhatItPaintsOver)
{
    // The hint's rectangle is (100,100,50,50), so its drawn area is (100,80,50,70). under lies
    // only in the band, at y 80 to 89, and over is added after the hint, so it lies above the band
    // at y 85 to 94.
    WidgetTree tree;
    LogWidget* screen = tree.Add("screen", Rect(0, 0, 1024, 768));
    LogWidget* under = tree.Add("under", Rect(100, 80, 50, 10)); // beneath the band only
    OverhangWidget hint("hint", &tree.mLog);
    hint.Resize(100, 100, 50, 50);
    tree.mManager.AddWidget(&hint);
    LogWidget* over = tree.Add("over", Rect(130, 85, 10, 10)); // above the band only
    MemoryImage picture(nullptr);
    picture.Create(1024, 768);
    tree.mManager.mScreenImage = &picture;
    tree.mManager.MarkAllDirty();
    tree.mManager.DrawScreen();
    // Pixel (110,90) is at index 90 * 1024 + 110. It lies in the band below under, away from over,
    // so only the hint's red fill reaches it.
    EXPECT_EQ(picture.GetBits()[90 * 1024 + 110], 0xFFFF0000u) << "the band above the rectangle is drawn";

    // (110,85) is inside both the band and under's rectangle. Because the band takes no hit, the
    // point goes to under.
    EXPECT_EQ(tree.mManager.GetWidgetAt(110, 85, nullptr, nullptr), under) << "the band takes no click";
    EXPECT_EQ(tree.mManager.GetWidgetAt(110, 110, nullptr, nullptr), &hint);

    // Clears every child's flag, runs the change, and reports which of screen, under and over it
    // marked dirty.
    auto dirtyAfter = [&](const std::function<void()>& change)
    {
        for (Widget* w : tree.mManager.mChildren)
            w->mDirty = false;
        change();
        Names dirty;
        for (Widget* w :
             {static_cast<Widget*>(screen), static_cast<Widget*>(under), static_cast<Widget*>(over)})
            if (w->mDirty)
                dirty.push_back(static_cast<LogWidget*>(w)->mName);
        return dirty;
    };
    EXPECT_EQ(dirtyAfter([&] { hint.MarkDirty(); }), (Names{"screen", "under", "over"}))
        << "redrawn in place";
    // Moving the hint away still marks what lay under and over its old drawn area, band included.
    EXPECT_EQ(dirtyAfter([&] { hint.Resize(300, 300, 50, 50); }), (Names{"screen", "under", "over"}))
        << "moved away";
    // Puts the hint back over the others, so removing it has something to mark.
    hint.Resize(100, 100, 50, 50);
    EXPECT_EQ(dirtyAfter([&] { tree.mManager.RemoveWidget(&hint); }), (Names{"screen", "under", "over"}))
        << "removed";
}

// SetModalStateFlags takes FlagUpdate and FlagMouse away from the widgets below modal only. modal
// and the widgets above it are still updated and still hit; a null modal widget gives below its
// hits back.
TEST(WidgetContainer, ModalWidgetSplitsFlagsForWalksAndHitTests)
{
    WidgetTree tree;
    LogWidget* below = tree.Add("below", Rect(0, 0, 500, 500));
    LogWidget* modal = tree.Add("modal", Rect(100, 100, 100, 100));
    LogWidget* above = tree.Add("above", Rect(300, 300, 100, 100));
    tree.mManager.SetModalStateFlags(modal, 0, FlagUpdate | FlagMouse);
    tree.mLog.clear();
    tree.mManager.UpdateFrame();
    EXPECT_EQ(tree.mLog, (EventLog{"modal:Update", "above:Update"}));
    EXPECT_EQ(tree.mManager.GetWidgetAt(50, 50, nullptr, nullptr), nullptr) << "below the modal widget";
    EXPECT_EQ(tree.mManager.GetWidgetAt(150, 150, nullptr, nullptr), modal);
    EXPECT_EQ(tree.mManager.GetWidgetAt(350, 350, nullptr, nullptr), above);
    tree.mManager.SetModalStateFlags(nullptr, 0, 0);
    EXPECT_EQ(tree.mManager.GetWidgetAt(50, 50, nullptr, nullptr), below);
}

class HoleWidget : public LogWidget
{
public:
    using LogWidget::LogWidget;
    // Reports the 10x10 square at local 10 to 19 as a hole.
    bool IsPointVisible(int32_t x, int32_t y) override { return !(x >= 10 && x < 20 && y >= 10 && y < 20); }
};

// top is a stack object added over bottom, and inner is a child of top at (30,30).
TEST(WidgetContainer, HitTestsFindTheTopMostVisiblePoint)
{
    WidgetTree tree;
    LogWidget* bottom = tree.Add("bottom", Rect(0, 0, 100, 100));
    HoleWidget top("top", &tree.mLog);
    top.Resize(0, 0, 50, 50);
    tree.mManager.AddWidget(&top);
    LogWidget* inner = tree.Make("inner", Rect(30, 30, 10, 10));
    top.AddWidget(inner);
    int32_t lx = 0;
    int32_t ly = 0;
    EXPECT_EQ(tree.mManager.GetWidgetAt(5, 5, &lx, &ly), &top);
    // (15,15) falls in top's hole, so the hit test goes on to bottom.
    EXPECT_EQ(tree.mManager.GetWidgetAt(15, 15, nullptr, nullptr), bottom) << "through the hole";
    EXPECT_EQ(tree.mManager.GetWidgetAt(35, 36, &lx, &ly), inner) << "a descendant wins";
    // Local coordinates of the hit: (35,36) - (30,30) = (5,6).
    EXPECT_EQ(Point(lx, ly), Point(5, 6));
    top.mInsets = BoxMargins(0, 0, 25, 0);
    // With these insets, (30,5) is no longer inside top's hit area, so bottom gets it.
    EXPECT_EQ(tree.mManager.GetWidgetAt(30, 5, nullptr, nullptr), bottom) << "outside the insets";
    // With mAcceptsMouse off, top itself is skipped; its children can still be hit until
    // mMouseChildren is also turned off below.
    top.mAcceptsMouse = false;
    EXPECT_EQ(tree.mManager.GetWidgetAt(5, 5, nullptr, nullptr), bottom);
    top.mMouseChildren = false;
    EXPECT_EQ(tree.mManager.GetWidgetAt(35, 36, nullptr, nullptr), bottom);
    // top lives on the stack, so it is taken out of the tree before the tree is destroyed.
    tree.mManager.RemoveWidget(&top);
}

// IsBelow follows the depth-first order: a child comes right after its parent. A widget counts as
// below itself, and widgets not in the tree are below nothing.
TEST(WidgetContainer, IsBelowFollowsTheDepthFirstOrder)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a");
    LogWidget* b = tree.Add("b");
    LogWidget* child = tree.Make("child");
    a->AddWidget(child);
    LogWidget* loose = tree.Make("loose");
    LogWidget* loose2 = tree.Make("loose2");
    EXPECT_TRUE(tree.mManager.IsBelow(a, b));
    EXPECT_FALSE(tree.mManager.IsBelow(b, a));
    EXPECT_TRUE(tree.mManager.IsBelow(child, b));
    EXPECT_FALSE(tree.mManager.IsBelow(child, a)) << "a parent is met before its children";
    EXPECT_TRUE(tree.mManager.IsBelow(b, b));
    EXPECT_FALSE(tree.mManager.IsBelow(loose, loose2));
}

// Five checked boxes with ids 1 to 5. SetRadioGroup(2, 4, 3) unchecks ids 2 and 4, keeps 3
// checked, and leaves 1 and 5, outside 2 to 4, untouched.
TEST(WidgetContainer, RadioGroupChecksOneWithoutTellingListeners)
{
    WidgetTree tree;
    LogWidget* panel = tree.Add("panel", Rect(0, 0, 300, 300));
    std::vector<std::unique_ptr<Checkbox>> boxes;
    for (int id = 1; id <= 5; ++id)
    {
        boxes.push_back(std::make_unique<Checkbox>(nullptr, nullptr, id, nullptr));
        boxes.back()->mChecked = true;
        panel->AddWidget(boxes.back().get());
    }
    panel->SetRadioGroup(2, 4, 3);
    std::vector<bool> checked;
    for (auto& box : boxes)
        checked.push_back(box->mChecked);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, true, false, true}));
    // The boxes are destroyed before the tree because they are declared after it, so they are
    // detached from the panel first.
    panel->RemoveAllWidgets(false, false);
}

// Type 0 begins a touch, 1 moves it, and both 2 and 3 end it; 4 and -1 call nothing.
TEST(WidgetContainer, TouchEventsOfUnknownTypesDoNothing)
{
    struct TouchCounter : public Widget
    {
        int began = 0, moved = 0, ended = 0;
        void TouchBegan(int32_t, int32_t, int32_t) override { ++began; }
        void TouchMoved(int32_t, int32_t, int32_t) override { ++moved; }
        void TouchEnded(int32_t, int32_t, int32_t) override { ++ended; }
    } w;
    for (int type : {0, 1, 2, 3, 4, -1})
        w.TouchEvent(type, 0, 1, 1);
    EXPECT_EQ(w.began, 1);
    EXPECT_EQ(w.moved, 1);
    EXPECT_EQ(w.ended, 2) << "a cancel ends the touch";
}

// Arguments (true, true) delete the parent and also its own child, so the destructor count reaches
// 2 and the manager ends with no children.
TEST(WidgetContainer, RemovingAllWidgetsCanDeleteThemRecursively)
{
    int deleted = 0;
    struct Counted : public Widget
    {
        int* mDeleted;
        explicit Counted(int* d) : mDeleted(d) {}
        ~Counted() override { ++*mDeleted; }
    };
    TestWidgetManager manager;
    auto* parent = new Counted(&deleted);
    parent->AddWidget(new Counted(&deleted));
    manager.AddWidget(parent);
    manager.RemoveAllWidgets(true, true);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(manager.mChildren.empty());
}
}
