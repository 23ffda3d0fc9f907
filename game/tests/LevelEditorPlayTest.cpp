// The level editor in the real game in a window (Xvfb), driven by SDL
// events only. A relax game starts on a level of the build's data set and
// Ctrl-E opens the editor. First walk: a block dragged with the mouse comes
// back with Ctrl-Z, a second drag is kept, Ctrl-E closes the editor and
// writes the working file, and Shift+Ctrl-E in play opens the editor on
// that file with the block where the second drag left it. Second walk:
// border walls added with the property panel's button are selected with a
// rectangle and copied with Ctrl-3; the program starts again in the same
// user data folder, the digit 3 stamps the copy, Ctrl-S saves the level
// under a typed name, and the file loads back with the blocks. The editor
// is kept as screenshots.
#include "MyApp.h"

#include "PhysObj.h"
#include "editor/LevelEditor.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObjectFactory.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "progress/MyProfileMgr.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/ListWidget.h"
#include "widgets/PopupList.h"
#include "widgets/PropEditBag.h"
#include "widgets/PropEditGroup.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 8000;
constexpr int kPause = 20; // updates between scripted inputs
constexpr const char* kLevel = "levels/first_light.bin";

// A game whose updates run a script of real SDL inputs, one step after
// another with a pause between them; the step's own checks decide when it
// may act. Gives up (quits) after kGiveUpUpdates.
class ScriptedEditorApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mMainMenu == nullptr && mBoard == nullptr)
            return;
        if (mUpdates - mLastInput < kPause || mTransition != nullptr || mFinished)
            return;
        RunScript();
    }

    int mUpdates = 0;
    int mLastInput = -1000;
    bool mFinished = false;

protected:
    virtual void RunScript() = 0;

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
    static int Design(float level) { return int(std::lround(level * 1.28f)); }

    // From the main menu: a player, the developer keys, a relax game.
    bool StartRelaxGame()
    {
        if (mMainMenu == nullptr || GetDialogCount() != 0)
            return false;
        if (GetCurrentProfile() == nullptr)
            mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ed"), false));
        mDebugKeys = true;
        StartRelaxDirect(kLevel);
        Input();
        return true;
    }
    void Finish()
    {
        mFinished = true;
        PushQuit();
    }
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
    void Key(SDL_Keycode key)
    {
        PushKey(true, key, 0);
        PushKey(false, key, 0);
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
    // A click on a widget's centre (window pixels are design pixels here).
    void ClickOn(Widget* widget)
    {
        const Point at = widget->GetAbsPos();
        GameTest::ClickAt(Window(), at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2);
        Input();
    }
    std::vector<uint32_t> Screenshot()
    {
        DrawFrame(true);
        WaitForXServer(Window());
        return GrabShownWindow(Window(), 0, 0, 1024, 768);
    }
};

class EditorWalkApp : public ScriptedEditorApp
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
    Vec2 BlockCentre()
    {
        LevelInstance* level = Level();
        if (level == nullptr || mBlockIndex < 0 || mBlockIndex >= int(level->GetObjects().size()))
            return Vec2(-1.0f, -1.0f);
        return level->GetObjects()[size_t(mBlockIndex)]->GetCenter();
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

    void RunScript() override
    {
        switch (mStep)
        {
        case kStart:
            if (!StartRelaxGame())
                return;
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
                Finish();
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
            mShot = Screenshot();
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
            Finish();
            break;
        case kDone:
            break;
        }
    }
};

// The objects of a level as (class, length, x, y), in list order.
struct ObjectFace
{
    int mClass = 0;
    int mLength = 0;
    Vec2 mPosition;
};

ObjectFace FaceOf(PhysObj* obj)
{
    ObjectFace face;
    face.mClass = obj->GetClassType();
    face.mLength = face.mClass == BlockRect::kClassType ? static_cast<BlockRect*>(obj)->GetLength() : 0;
    face.mPosition = obj->GetPosition();
    return face;
}

// Run 0 adds border walls with the panel's "Add", selects one wall with a
// rectangle and copies it with Ctrl-3. Run 1, a new program in the same
// user data folder, stamps buffer 3 with the digit and saves the level
// under a typed name.
class BorderWalkApp : public ScriptedEditorApp
{
public:
    static constexpr const char* kSavedName = "_editor_walk_test";
    static constexpr const char* kSavedPath = "levels/_editor_walk_test.bin";

    enum Step
    {
        kStart,
        kOpen,
        // Run 0.
        kCategories,
        kChooseBorder,
        kAdd,
        kRectangle,
        kRectangleDrag,
        kRectangleRelease,
        kCopy,
        kCopied,
        // Run 1.
        kStamp,
        kDrop,
        kSave,
        kTypeName,
        kSaved,
        kDone
    };

    explicit BorderWalkApp(int run) : mRun(run) {}

    int mRun;
    Step mStep = kStart;
    std::string mCategoryShown;
    size_t mCountBeforeAdd = 0;
    size_t mAdded = 0;
    std::vector<ObjectFace> mCopied;     // the selection Ctrl-3 copied
    bool mBufferFileWritten = false;
    Vec2 mStampAt = Vec2(400.0f, 500.0f);
    std::vector<ObjectFace> mStamped;    // the dropped copy
    std::string mSavedPathSeen;
    bool mSavedClean = false;
    std::vector<ObjectFace> mLoadedBack; // the saved file's blocks
    std::vector<uint32_t> mShot;

private:
    Vec2 mRectFrom;
    Vec2 mRectTo;

    PropEditGroup* Panel() { return Editor()->GetPanel(); }

    // A rectangle over one of the new walls from empty space, meeting
    // nothing but that wall's blocks.
    bool ChooseRectangle()
    {
        const std::vector<std::pair<Vec2, Vec2>> candidates = {
            {Vec2(770.0f, 5.0f), Vec2(799.0f, 550.0f)}, // right wall
            {Vec2(30.0f, 5.0f), Vec2(1.0f, 550.0f)},    // left wall
        };
        auto& objects = Level()->GetObjects();
        for (const auto& [from, to] : candidates)
        {
            if (Editor()->PickObject(from) != nullptr)
                continue;
            const int x = int(std::min(from.x, to.x));
            const int y = int(std::min(from.y, to.y));
            const int w = int(std::fabs(from.x - to.x));
            const int h = int(std::fabs(from.y - to.y));
            size_t met = 0;
            bool onlyNew = true;
            for (size_t i = 0; i < objects.size(); ++i)
            {
                if (!objects[i]->IsVisible() || !Editor()->IntersectsRect(objects[i].Get(), x, y, w, h))
                    continue;
                ++met;
                onlyNew = onlyNew && i >= mCountBeforeAdd;
            }
            if (met == 4 && onlyNew)
            {
                mRectFrom = from;
                mRectTo = to;
                return true;
            }
        }
        return false;
    }

    void RunScript() override
    {
        switch (mStep)
        {
        case kStart:
            if (!StartRelaxGame())
                return;
            mStep = kOpen;
            break;
        case kOpen:
            if (Level() == nullptr || GetDialogCount() != 0)
                return;
            CtrlKey(SDLK_e, false);
            mStep = mRun == 0 ? kCategories : kStamp;
            break;
        case kCategories:
        {
            if (!EditorOpen())
                return;
            // A right click on the panel's name column offers the categories.
            const Point at = Panel()->GetAbsPos();
            const int x = at.mX + 30;
            const int y = at.mY + Panel()->mHeight / 2;
            GameTest::MovePointerTo(Window(), x, y);
            PushButton(true, SDL_BUTTON_RIGHT, x, y);
            PushButton(false, SDL_BUTTON_RIGHT, x, y);
            Input();
            mStep = kChooseBorder;
            break;
        }
        case kChooseBorder:
        {
            PopupList* popup = Panel()->mCategoryPopup;
            if (!popup->mOpen)
                return Fail();
            ListWidget* list = popup->mList;
            int line = -1;
            for (int i = 0; i < int(Panel()->mCategoryNames.size()); ++i)
                if (Panel()->mCategoryNames[size_t(i)].ToStdString() == "Border")
                    line = i;
            const int h = list->GetItemHeight();
            const Point at = list->GetAbsPos();
            const int y = at.mY + list->mTextInsets.mTop + int((double(line) - list->mScrollPosition) * h) + h / 2;
            GameTest::ClickAt(Window(), at.mX + list->mWidth / 2, y);
            Input();
            mStep = kAdd;
            break;
        }
        case kAdd:
        {
            mCategoryShown = Panel()->GetCurrentCategoryName().ToStdString();
            PropEditBag* add = nullptr;
            for (PropEditBag* bag : Panel()->mBags)
                if (bag->mVisible && bag->mLabel.ToStdString() == "Add")
                    add = bag;
            if (add == nullptr)
                return Fail();
            mCountBeforeAdd = Level()->GetObjects().size();
            ClickOn(add);
            mStep = kRectangle;
            break;
        }
        case kRectangle:
            mAdded = Level()->GetObjects().size() - mCountBeforeAdd;
            if (mAdded == 0 || !ChooseRectangle())
                return Fail();
            Press(mRectFrom);
            mStep = kRectangleDrag;
            break;
        case kRectangleDrag:
            DragBy(mRectFrom, mRectTo.x - mRectFrom.x, mRectTo.y - mRectFrom.y);
            mStep = kRectangleRelease;
            break;
        case kRectangleRelease:
            Release(mRectTo);
            mStep = kCopy;
            break;
        case kCopy:
            for (const RefPtr<PhysObj>& obj : Editor()->GetSelection())
                mCopied.push_back(FaceOf(obj.Get()));
            mShot = Screenshot();
            Lark::RemoveFile(Editor()->GetCopyBufferPath(3));
            CtrlKey(SDLK_3, false);
            mStep = kCopied;
            break;
        case kCopied:
            mBufferFileWritten = Lark::FileExists(Editor()->GetCopyBufferPath(3));
            mStep = kDone;
            Finish();
            break;
        case kStamp:
            if (!EditorOpen())
                return;
            GameTest::MovePointerTo(Window(), Design(mStampAt.x), Design(mStampAt.y));
            Key(SDLK_3);
            mStep = kDrop;
            break;
        case kDrop:
            if (Editor()->GetPrimary() == nullptr)
                return Fail();
            Press(mStampAt);
            Release(mStampAt);
            mStep = kSave;
            break;
        case kSave:
            for (const RefPtr<PhysObj>& obj : Editor()->GetSelection())
                mStamped.push_back(FaceOf(obj.Get()));
            mShot = Screenshot();
            // Ctrl-S asks for the name in a modal dialog; the script goes on
            // inside its loop.
            CtrlKey(SDLK_s, false);
            mStep = kTypeName;
            break;
        case kTypeName:
            if (GetDialogCount() == 0)
                return;
            // The offered name is selected: typing replaces it.
            PushText(kSavedName);
            Key(SDLK_RETURN);
            mStep = kSaved;
            break;
        case kSaved:
            if (GetDialogCount() != 0 || !Lark::FileExists(kSavedPath))
                return;
            mSavedPathSeen = Level()->GetFilePath();
            mSavedClean = !Editor()->IsChanged();
            LoadBack();
            mStep = kDone;
            Finish();
            break;
        case kDone:
            break;
        }
    }

    void LoadBack()
    {
        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        if (!level->Load(kSavedPath))
            return;
        for (const RefPtr<PhysObj>& obj : level->GetObjects())
            if (obj->GetClassType() == BlockRect::kClassType)
                mLoadedBack.push_back(FaceOf(obj.Get()));
    }

    void Fail()
    {
        mStep = kDone;
        Finish();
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

TEST_F(LevelEditorPlay, BordersFromThePanelCopiedToABufferStampedAfterARestartAndSaved)
{
    // The typed name lands in the data set's "levels" folder (the working
    // folder); nothing of an earlier run may stay there.
    const std::string saved = std::string(GLIMMER_DATA_SET_DIR) + "/" + BorderWalkApp::kSavedPath;
    std::filesystem::remove(saved);

    std::vector<ObjectFace> copied;
    {
        BorderWalkApp app(0);
        app.Init();
        app.mSpeed = 2.0;
        app.Start();
        app.Shutdown();
        ASSERT_EQ(app.mStep, BorderWalkApp::kDone);
        EXPECT_LT(app.mUpdates, kGiveUpUpdates);
        EXPECT_EQ(app.mCategoryShown, "Border") << "chosen from the panel's list";
        EXPECT_EQ(app.mAdded, 14u) << "six bottom blocks, four on each side";
        ASSERT_EQ(app.mCopied.size(), 4u) << "the rectangle took one side wall";
        EXPECT_TRUE(app.mBufferFileWritten) << "Ctrl-3 wrote CopyBuf3.bin";
        KeepScreenshot(app.mShot, 1024, 768, "LevelEditor_border.png");
        copied = app.mCopied;
    }

    BorderWalkApp app(1);
    app.Init();
    app.mSpeed = 2.0;
    app.Start();
    app.Shutdown();
    std::filesystem::remove(saved);
    ASSERT_EQ(app.mStep, BorderWalkApp::kDone);
    EXPECT_LT(app.mUpdates, kGiveUpUpdates);
    KeepScreenshot(app.mShot, 1024, 768, "LevelEditor_stamp.png");
    ASSERT_EQ(app.mStamped.size(), copied.size()) << "the digit 3 stamped the copy of the first run";
    EXPECT_EQ(app.mSavedPathSeen, BorderWalkApp::kSavedPath);
    EXPECT_TRUE(app.mSavedClean);
    // The copy keeps its shape; its bottom block (the reference) stands
    // where the mouse was; the saved level holds every stamped block.
    const Vec2 offset(app.mStamped.back().mPosition.x - copied.back().mPosition.x,
                      app.mStamped.back().mPosition.y - copied.back().mPosition.y);
    EXPECT_NEAR(app.mStamped.back().mPosition.x, app.mStampAt.x, 1.0f);
    EXPECT_NEAR(app.mStamped.back().mPosition.y, app.mStampAt.y, 1.0f);
    for (size_t i = 0; i < copied.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(app.mStamped[i].mLength, copied[i].mLength);
        EXPECT_NEAR(app.mStamped[i].mPosition.x, copied[i].mPosition.x + offset.x, 0.01f);
        EXPECT_NEAR(app.mStamped[i].mPosition.y, copied[i].mPosition.y + offset.y, 0.01f);
        const auto found = std::find_if(app.mLoadedBack.begin(), app.mLoadedBack.end(), [&](const ObjectFace& f) {
            return f.mLength == copied[i].mLength && std::fabs(f.mPosition.x - app.mStamped[i].mPosition.x) < 0.01f &&
                   std::fabs(f.mPosition.y - app.mStamped[i].mPosition.y) < 0.01f;
        });
        EXPECT_NE(found, app.mLoadedBack.end()) << "the saved level holds the stamped block";
    }
}
