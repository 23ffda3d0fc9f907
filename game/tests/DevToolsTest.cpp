// The play field's developer tools: which demo entry a key loads, demo
// paths kept inside "replays/", the demo fast-forward towards its target
// (driven update by update), the material set's wrap, the adjacent level
// across missions, and the dialog a debug key puts aside.
#include "play/DevTools.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

using namespace Lark;

TEST(DevTools, DemoKeysSelectEntries)
{
    struct Case
    {
        const char* keys;
        int count;
        std::vector<int> loads; // per key, -1 none
    } cases[] = {
        {"n", 3, {1}},                                                   // the first n loads the second entry
        {"m", 3, {0}},                                                   // the first m loads the first
        {"d", 3, {0}},      {"nnnn", 3, {1, 2, -1, -1}},                 // held at the last
        {"nd", 3, {1, 1}},                                               // d loads the selected entry again
        {"mm", 3, {0, -1}}, {"nmm", 3, {1, 0, -1}},      {"n", 0, {-1}}, // an empty list loads nothing
    };
    for (const Case& c : cases)
    {
        int current = -1;
        int selected = 0;
        std::vector<int> loads;
        for (const char* k = c.keys; *k != 0; ++k)
            loads.push_back(SelectDemoEntry(*k, c.count, current, selected));
        EXPECT_EQ(loads, c.loads) << c.keys;
    }
}

TEST(DevTools, DemoPathsStayInsideTheReplaysFolder)
{
    struct Case
    {
        const char* path;
        const char* file; // null: refused
    } cases[] = {
        {"intro", "/data/replays/intro.replay"},
        {"set/boss", "/data/replays/set/boss.replay"},
        {"..dots", "/data/replays/..dots.replay"},
        {"", nullptr},
        {"../profile", nullptr},
        {"set/../../x", nullptr},
        {"set/..", nullptr},
        {"/etc/passwd", nullptr},
        {"a\\..\\..\\b", nullptr},
    };
    for (const Case& c : cases)
    {
        std::string file;
        const bool ok = DemoReplayFile("/data/", c.path, file);
        EXPECT_EQ(ok, c.file != nullptr) << c.path;
        if (ok && c.file != nullptr)
        {
            EXPECT_EQ(file, c.file);
        }
    }
}

TEST(DevTools, DemoFastForwardReachesItsTargetInStepsOfAtMostFifty)
{
    bool reached = false;
    EXPECT_EQ(DemoStepsTowards(0, 123, reached), 10) << "no target";
    EXPECT_FALSE(reached);
    // An entry with time 3: the replay runs on, update by update, as the
    // board asks, until update 300, where it stops.
    const int target = DemoTargetUpdate(3);
    EXPECT_EQ(target, 300);
    // A time from the file too large for updates is held, not wrapped.
    EXPECT_EQ(DemoTargetUpdate(99999999), INT_MAX);
    EXPECT_EQ(DemoTargetUpdate(-4), 0);
    int update = 0;
    std::vector<int> steps;
    for (int frame = 0; frame < 100; ++frame)
    {
        const int n = DemoStepsTowards(target, update, reached);
        if (reached)
            break;
        steps.push_back(n);
        update += n;
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(update, 300);
    EXPECT_EQ(steps, std::vector<int>(6, 50));
    EXPECT_EQ(DemoStepsTowards(target, 280, reached), 20);
    EXPECT_EQ(DemoStepsTowards(target, 299, reached), 1);
    EXPECT_EQ(DemoStepsTowards(target, 350, reached), 0);
    EXPECT_TRUE(reached);
}

TEST(DevTools, MaterialSetWraps)
{
    EXPECT_EQ(StepMaterialSet(0, true), 4) << "Control-A with Shift from set 0";
    EXPECT_EQ(StepMaterialSet(4, false), 0);
    EXPECT_EQ(StepMaterialSet(2, false), 3);
    EXPECT_EQ(StepMaterialSet(2, true), 1);
}

TEST(DevTools, AdjacentLevelCrossesMissionsButNotBeforeTheFirst)
{
    TestFolder folder;
    LevelParser parser;
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += "<Par path=\"a" + std::to_string(i) + "\" par=\"3\"/>\n";
    text += "<Adventure><Mission id=\"m0\"><Level path=\"a0\"/><Level path=\"a1\"/></Mission>"
            "<Mission id=\"m1\"><Level path=\"a2\"/><Level path=\"a3\"/></Mission></Adventure>\n";
    ASSERT_TRUE(parser.Parse(folder.Write("levels.xml", text), false)) << parser.GetErrorText().ToUTF8();
    const std::string a0 = parser.GetMission(0)->GetLevel(0)->GetPath();
    const std::string a1 = parser.GetMission(0)->GetLevel(1)->GetPath();
    const std::string a3 = parser.GetMission(1)->GetLevel(1)->GetPath();
    struct Case
    {
        std::string path;
        bool previous;
        bool found;
        int mission;
        int level;
        bool crossed;
    } cases[] = {
        {a0, false, true, 0, 1, false},
        {a1, false, true, 1, 0, true},  // into the next mission's first level
        {a3, false, false, 2, 0, true}, // past the last mission
        {a3, true, true, 1, 0, false},
        {parser.GetMission(1)->GetLevel(0)->GetPath(), true, true, 0, 1, true},
        {a0, true, false, -1, -1, true}, // before the first: mission -1, never stored
        {"nowhere", false, false, -1, -1, false},
    };
    for (const Case& c : cases)
    {
        int mission = -9;
        int level = -9;
        bool crossed = false;
        EXPECT_EQ(FindAdjacentLevel(parser, c.path, c.previous, mission, level, crossed), c.found) << c.path;
        EXPECT_EQ(crossed, c.crossed) << c.path;
        EXPECT_EQ(mission, c.mission) << c.path;
        if (c.found)
        {
            EXPECT_EQ(level, c.level) << c.path;
        }
    }
}

namespace
{

// A mode that counts its restarts; its own keys are none.
class RestartLogic : public GameLogic
{
public:
    explicit RestartLogic(Board* board) : GameLogic(board) {}
    void Restart(bool full) override { mRestarts.push_back(full); }
    void PlayMusic() override {}
    std::vector<bool> mRestarts;
};

class DevApp : public LarkAppBase
{
public:
    DevApp() : LarkAppBase([](LarkAppBase* app) { return new TestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        mActive = true;
        mDebugKeys = true;
    }
};

}

TEST(DevTools, ADebugKeyThatChangesTheGameDeletesTheDialogOpenBeforeIt)
{
    struct Case
    {
        uint16_t key;
        bool dialogBack;
        int restarts;
    } cases[] = {
        {'r', false, 1}, // a restart: the dialog is gone
        {18, false, 1},  // Control-R
        {'x', true, 0},  // nothing happened: the dialog comes back
        {'z', true, 0},  // the debug zoom changes no game
    };
    for (const Case& c : cases)
    {
        DevApp app;
        Board* board = new Board(nullptr);
        board->Resize(0, 0, 1024, 768);
        app.mWidgetManager->AddWidget(board);
        RefPtr<RestartLogic> logic(new RestartLogic(board));
        board->SetLogic(logic.Get());
        Dialog* dialog = app.DoDialog(21, false, "Title", "Body", "", Dialog::BUTTONS_NONE);
        ASSERT_NE(dialog, nullptr);
        board->KeyChar(c.key);
        EXPECT_EQ(app.GetDialog(21) != nullptr, c.dialogBack) << c.key;
        EXPECT_EQ(int(logic->mRestarts.size()), c.restarts) << c.key;
        EXPECT_EQ(board->GetKeptDialog(1), nullptr);
        EXPECT_FALSE(GetDevTools().mDebugKeyActive);
        app.mWidgetManager->RemoveWidget(board);
        board->SetLogic(nullptr);
        delete board;
    }
    GetDevTools().mDebugZoom = 1.0f;
}
