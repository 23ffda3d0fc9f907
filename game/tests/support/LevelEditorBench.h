#pragma once

// An editor over a level of its own in an application with a test
// platform, shared by the level editor's tests: the mouse and keys reach
// the editor's slots with the widget manager's state set as the platform
// would set it; message boxes and prompts are answered by the test.

#include "PhysDraw.h"
#include "editor/LevelEditor.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObjectFactory.h"
#include "objects/WaterBall.h"

#include "tests/support/SkinTestApp.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace LevelEditorTesting
{

using namespace Lark;

// The default dialog skin serves the help dialog.
class EditorApp : public SkinTestApp
{
public:
    EditorApp() { mActive = true; }
};

struct ShownBox
{
    std::string mText;
    std::string mTitle;
    int mFlags;
};

// A fresh folder named after the running test.
inline std::string TestFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (std::string("LevelEditor_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline RefPtr<BlockRect> MakeBlock(float x, float y, int length = 100)
{
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(length, true);
    Vec2 p(x, y);
    block->SetPosition(&p);
    return block;
}

inline RefPtr<WaterBall> MakeOrb(float x, float y)
{
    RefPtr<WaterBall> orb(new WaterBall());
    Vec2 p(x, y);
    orb->SetPosition(&p);
    return orb;
}

// An editor over a level of its own, in the widget manager with the focus,
// the mouse at the design point (0, 0).
struct EditorBench
{
    EditorApp mApp;
    PhysObjFactoryFn mOldFactory = gPhysObjFactory;
    RefPtr<LevelInstance> mLevel{new LevelInstance(nullptr)};
    LevelEditor* mEditor = new LevelEditor(nullptr); // owned here
    std::vector<ShownBox> mBoxes;
    std::vector<int> mAnswers; // message box answers in turn, then 0
    std::vector<std::string> mNames; // the prompt's answers; none: Cancel
    std::vector<std::string> mTexts; // the other prompts' answers; none: Cancel
    std::vector<std::string> mPromptTitles;

    EditorBench()
    {
        gPhysObjFactory = CreateGameObject;
        WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mEditor->mEditorFolder = TestFolder();
        mEditor->mMessageBoxHook = [this](const LarkString& text, const LarkString& title, int flags)
        {
            mBoxes.push_back({text.ToStdString(), title.ToStdString(), flags});
            if (mAnswers.empty())
                return 0;
            const int answer = mAnswers.front();
            mAnswers.erase(mAnswers.begin());
            return answer;
        };
        mEditor->mAskNameHook = [this](LarkString& name)
        {
            if (mNames.empty())
                return false;
            name = LarkString(mNames.front());
            mNames.erase(mNames.begin());
            return true;
        };
        mEditor->mAskTextHook = [this](const LarkString& title, LarkString& text)
        {
            mPromptTitles.push_back(title.ToStdString());
            if (mTexts.empty())
                return false;
            text = LarkString(mTexts.front());
            mTexts.erase(mTexts.begin());
            return true;
        };
        mEditor->Resize(0, 0, 1024, 768);
        manager->AddWidget(mEditor);
        manager->SetFocus(mEditor);
        mEditor->LoadLevel(mLevel.Get());
    }
    ~EditorBench()
    {
        if (mEditor->mManager != nullptr)
            mEditor->mManager->RemoveWidget(mEditor);
        std::error_code ignored;
        std::filesystem::remove_all(mEditor->mEditorFolder, ignored);
        delete mEditor;
        LevelEditor::ResetEditorFlags();
        gCollisionDisplayMode = 0;
        gPhysObjFactory = mOldFactory;
    }

    WidgetManager* Manager() { return mApp.mWidgetManager; }
    template<class T> T* Add(const RefPtr<T>& obj)
    {
        mLevel->AddObject(obj.Get());
        return obj.Get();
    }
    void Hold(int key, bool held) { Manager()->mKeyDown[key] = held; }
    // The mouse at a level point (zoom 1, no scroll): design = level x 1.28.
    static int D(float level) { return int(level * 1.28f + 0.5f); }
    void MouseAt(float x, float y)
    {
        Manager()->mLastMouseX = D(x);
        Manager()->mLastMouseY = D(y);
    }
    void Press(float x, float y)
    {
        MouseAt(x, y);
        Manager()->mButtonState |= WidgetManager::kLeftButton;
        mEditor->MouseDown(D(x), D(y), 1);
    }
    void DragTo(float x, float y)
    {
        MouseAt(x, y);
        mEditor->MouseDrag(D(x), D(y));
    }
    void Release(float x, float y)
    {
        Manager()->mButtonState &= ~WidgetManager::kLeftButton;
        mEditor->MouseUpCount(D(x), D(y), 1);
    }
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            mEditor->Update();
    }
    // A press and a drag past the drag delay.
    void Drag(float fromX, float fromY, float toX, float toY)
    {
        Press(fromX, fromY);
        Updates(LevelEditor::kDragDelayUpdates);
        DragTo(toX, toY);
        Release(toX, toY);
    }
    void Char(uint16_t c) { mEditor->KeyChar(c); }
    static uint16_t Ctrl(char letter) { return uint16_t(letter - 'a' + 1); }
};

}
