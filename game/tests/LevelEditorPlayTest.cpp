// The level editor in the real game in a window (Xvfb), driven by SDL
// events only: a relax game starts on a level of the build's data set,
// Ctrl-E opens the editor, a block dragged with the mouse comes back with
// Ctrl-Z, a second drag is kept, Ctrl-E closes the editor and writes the
// working file, and Shift+Ctrl-E in play opens the editor on that file with
// the block where the second drag left it. The editor is kept as a
// screenshot after the second drag.
#include "MyApp.h"

#include "PhysObj.h"
#include "editor/LevelEditor.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "progress/MyProfileMgr.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 8000;
constexpr int kPause = 20; // updates between scripted inputs
constexpr const char* kLevel = "levels/first_light.bin";

class EditorWalkApp : public MyApp
{
public:
    enum Step
    {
        kStart,
        kOpen,
        kFirstPress,
        kFirstDrag,
        kFirstRelease,
        kUndo,
        kUndone,
        kSecondPress,
        kSecondDrag,
        kSecondRelease,
        kClose,
        kClosed,
        kReopen,
        kReopened,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mMainMenu == nullptr && mBoard == nullptr)
            return;
        if (mUpdates - mLastInput < kPause || mTransition != nullptr || mStep == kDone)
            return;
        RunScript();
    }

    int mUpdates = 0;
    int mLastInput = -1000;
    Step mStep = kStart;
    bool mEditorOpened = false;
    int mBlockIndex = -1;
    Vec2 mStart;          // the block's centre before the first drag
    Vec2 mAfterFirst;     // after the first drag
    Vec2 mAfterUndo;      // after Ctrl-Z
    Vec2 mAfterSecond;    // after the second drag
    bool mUndoSelectionEmpty = false;
    bool mWorkingFileWritten = false;
    bool mClosedToPlay = false;
    Vec2 mReopened;       // the block's centre in the reopened editor
    std::string mReopenedPath;
    std::vector<uint32_t> mShot;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    Board* GetBoard() { return static_cast<Board*>(mBoard); }
    LevelEditor* Editor()
    {
        return GetBoard() != nullptr ? static_cast<LevelEditor*>(GetBoard()->GetLevelEditor()) : nullptr;
    }
    bool EditorOpen() { return Editor() != nullptr && Editor()->mManager != nullptr; }
    LevelInstance* Level()
    {
        return GetBoard() != nullptr && GetBoard()->GetLogic() != nullptr ? GetBoard()->GetLogic()->GetLevel()
                                                                            : nullptr;
    }
    Vec2 BlockCentre()
    {
        LevelInstance* level = Level();
        if (level == nullptr || mBlockIndex < 0 || mBlockIndex >= int(level->GetObjects().size()))
            return Vec2(-1.0f, -1.0f);
        return level->GetObjects()[size_t(mBlockIndex)]->GetCenter();
    }
    static int Design(float level) { return int(std::lround(level * 1.28f)); }

    void Input() { mLastInput = mUpdates; }
    void CtrlKey(SDL_Keycode key, bool shift)
    {
        const uint16_t mods = uint16_t(KMOD_LCTRL | (shift ? KMOD_LSHIFT : 0));
        if (shift)
            PushKey(true, SDLK_LSHIFT, KMOD_LSHIFT);
        PushKey(true, SDLK_LCTRL, mods);
        PushKey(true, key, mods);
        PushKey(false, key, mods);
        PushKey(false, SDLK_LCTRL, shift ? KMOD_LSHIFT : 0);
        if (shift)
            PushKey(false, SDLK_LSHIFT, 0);
        Input();
    }
    void Press(const Vec2& p)
    {
        const int x = Design(p.x);
        const int y = Design(p.y);
        GameTest::MovePointerTo(Window(), x, y);
        PushButton(true, SDL_BUTTON_LEFT, x, y);
        Input();
    }
    void DragBy(const Vec2& from, float dx, float dy)
    {
        // Three motions, as a hand makes them; the button stays down.
        for (int i = 1; i <= 3; ++i)
            GameTest::MovePointerTo(Window(), Design(from.x + dx * float(i) / 3.0f),
                                    Design(from.y + dy * float(i) / 3.0f));
        Input();
    }
    void Release(const Vec2& p)
    {
        PushButton(false, SDL_BUTTON_LEFT, Design(p.x), Design(p.y));
        Input();
    }

    // A block on screen that the editor picks at its centre, with room for
    // the drags.
    int FindBlock()
    {
        LevelInstance* level = Level();
        for (size_t i = 0; i < level->GetObjects().size(); ++i)
        {
            PhysObj* obj = level->GetObjects()[i].Get();
            const Vec2 c = obj->GetCenter();
            if (obj->GetClassType() == BlockRect::kClassType && c.x > 100 && c.x < 600 && c.y > 100 && c.y < 560 &&
                Editor()->PickObject(c) == obj)
                return int(i);
        }
        return -1;
    }

    void RunScript()
    {
        switch (mStep)
        {
        case kStart:
            if (mMainMenu == nullptr || GetDialogCount() != 0)
                return;
            if (GetCurrentProfile() == nullptr)
                mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ed"), false));
            mDebugKeys = true;
            StartRelaxDirect(kLevel);
            Input();
            mStep = kOpen;
            break;
        case kOpen:
            if (Level() == nullptr || GetDialogCount() != 0)
                return;
            CtrlKey(SDLK_e, false);
            mStep = kFirstPress;
            break;
        case kFirstPress:
            if (!EditorOpen())
                return;
            mEditorOpened = true;
            mBlockIndex = FindBlock();
            if (mBlockIndex < 0)
            {
                PushQuit();
                mStep = kDone;
                return;
            }
            mStart = BlockCentre();
            Press(mStart);
            mStep = kFirstDrag;
            break;
        case kFirstDrag:
            DragBy(mStart, 100.0f, -50.0f);
            mStep = kFirstRelease;
            break;
        case kFirstRelease:
            Release(Vec2(mStart.x + 100.0f, mStart.y - 50.0f));
            mStep = kUndo;
            break;
        case kUndo:
            mAfterFirst = BlockCentre();
            CtrlKey(SDLK_z, false);
            mStep = kUndone;
            break;
        case kUndone:
            mAfterUndo = BlockCentre();
            mUndoSelectionEmpty = Editor()->GetSelection().empty() && Editor()->GetPrimary() == nullptr;
            mStep = kSecondPress;
            break;
        case kSecondPress:
            Press(mAfterUndo);
            mStep = kSecondDrag;
            break;
        case kSecondDrag:
            DragBy(mAfterUndo, -60.0f, -75.0f);
            mStep = kSecondRelease;
            break;
        case kSecondRelease:
            Release(Vec2(mAfterUndo.x - 60.0f, mAfterUndo.y - 75.0f));
            mStep = kClose;
            break;
        case kClose:
            mAfterSecond = BlockCentre();
            DrawFrame(true);
            WaitForXServer(Window());
            mShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
            Lark::RemoveFile(Editor()->GetEditLevelPath());
            CtrlKey(SDLK_e, false);
            mStep = kClosed;
            break;
        case kClosed:
            if (EditorOpen())
                return;
            mClosedToPlay = GetBoard()->mVisible && mWidgetManager->mFocusWidget == GetBoard();
            mWorkingFileWritten = Lark::FileExists(Editor()->GetEditLevelPath());
            mStep = kReopen;
            break;
        case kReopen:
            CtrlKey(SDLK_e, true);
            mStep = kReopened;
            break;
        case kReopened:
            if (!EditorOpen())
                return;
            mReopened = BlockCentre();
            mReopenedPath = Level()->GetFilePath();
            mStep = kDone;
            PushQuit();
            break;
        case kDone:
            break;
        }
    }
};

class LevelEditorPlay : public GameTest::GameWindowTest
{
};

}

TEST_F(LevelEditorPlay, DragUndoAndTheWorkingFileThroughRealEvents)
{
    EditorWalkApp app;
    app.Init();
    app.mSpeed = 2.0;
    app.Start();
    app.Shutdown();
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "stuck at step " << app.mStep;
    ASSERT_EQ(app.mStep, EditorWalkApp::kDone) << "stopped at step " << app.mStep;
    EXPECT_TRUE(app.mEditorOpened);
    ASSERT_GE(app.mBlockIndex, 0) << "no block to drag";
    EXPECT_NEAR(app.mAfterFirst.x, app.mStart.x + 100.0f, 1.5f);
    EXPECT_NEAR(app.mAfterFirst.y, app.mStart.y - 50.0f, 1.5f);
    EXPECT_FLOAT_EQ(app.mAfterUndo.x, app.mStart.x) << "Ctrl-Z put the block back";
    EXPECT_FLOAT_EQ(app.mAfterUndo.y, app.mStart.y);
    EXPECT_TRUE(app.mUndoSelectionEmpty) << "the selection as before the press";
    EXPECT_NEAR(app.mAfterSecond.x, app.mStart.x - 60.0f, 1.5f);
    EXPECT_NEAR(app.mAfterSecond.y, app.mStart.y - 75.0f, 1.5f);
    EXPECT_TRUE(app.mWorkingFileWritten) << "Ctrl-E wrote EditLevel.bin";
    EXPECT_TRUE(app.mClosedToPlay);
    EXPECT_EQ(GetPathFileName(app.mReopenedPath), "EditLevel.bin");
    EXPECT_NEAR(app.mReopened.x, app.mAfterSecond.x, 0.01f) << "reopened with the change";
    EXPECT_NEAR(app.mReopened.y, app.mAfterSecond.y, 0.01f);

    ASSERT_EQ(app.mShot.size(), 1024u * 768u);
    KeepScreenshot(app.mShot, 1024, 768, "LevelEditor_drag.png");
    std::set<uint32_t> colours(app.mShot.begin(), app.mShot.end());
    EXPECT_GT(colours.size(), 20u) << "the level is drawn, not a blank editor";
    size_t grey = 0;
    for (uint32_t p : app.mShot)
        grey += (p & 0xFFFFFF) == 0xCCCCCC ? 1 : 0;
    EXPECT_GT(grey, app.mShot.size() / 10) << "the level area's ground";
}
