#pragma once

#include "app/LarkAppBase.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestPlatform.h"
#include "widgets/DialogSkin.h"
#include "widgets/WidgetManager.h"

#include <functional>
#include <string>
#include <vector>

namespace Lark
{

// A platform whose system fonts are FixedFonts remembering their face and
// size in the font's layer list, so tests can tell them apart.
class SkinTestPlatform : public TestPlatform
{
public:
    using TestPlatform::TestPlatform;
    Font* CreateSysFont(const std::string& face, int size, bool, bool, bool) override
    {
        auto* font = new FixedFont();
        font->mHeight = size + 4;
        font->mAscent = size;
        mMadeFonts.push_back(face + " " + std::to_string(size));
        return font;
    }
    std::vector<std::string> mMadeFonts;
};

// The game's 1024 x 768 application with the default dialog skin installed
// for the test's life. Each main-loop step runs mOnStep first (a test
// plays the player there) and counts deferred deletions.
class SkinTestApp : public LarkAppBase
{
public:
    std::function<void()> mOnStep;
    int mSteps = 0;
    std::vector<Widget*> mSafeDeleted;
    std::vector<int> mSamples;

    SkinTestApp() : LarkAppBase([](LarkAppBase* app) { return new SkinTestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        mWidgetManager->mWidth = 1024;
        mWidgetManager->mHeight = 768;
        mWidgetManager->SetMouseRects(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        InstallDefaultDialogSkin();
    }
    ~SkinTestApp() override { ClearGlobalDialogSkin(); }

    SkinTestPlatform& Platform() { return *static_cast<SkinTestPlatform*>(mPlatform); }
    bool UpdateAppStep(bool* /*updated*/) override
    {
        ++mSteps;
        if (mOnStep)
            mOnStep();
        if (mSteps > 1000)
            return false;
        ProcessDeferredDeletions();
        return true;
    }
    void SafeDeleteWidget(Widget* widget) override
    {
        mSafeDeleted.push_back(widget);
        LarkAppBase::SafeDeleteWidget(widget);
    }
    void PlaySample(int32_t id) override { mSamples.push_back(id); }
};

}
