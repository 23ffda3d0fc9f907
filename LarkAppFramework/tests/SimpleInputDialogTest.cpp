#include "widgets/SimpleInputDialog.h"

#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"

#include "registry/Registry.h"
#include "text/TextForms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Lark;

namespace
{
// An application with a registry of its own in the test's folder.
struct InputFixture
{
    TestFolder mFolder;
    SkinTestApp mApp;

    InputFixture()
    {
        RegistryRelease();
        RegistryLoad(mFolder.Path("registry.bin"));
        mApp.mRegistryKey = "Morvi\\Glimmerfall";
    }
    ~InputFixture() { RegistryRelease(); }

    // Runs the input dialog; the player types (when typed is set) and
    // leaves with the given way: "ok", "return" or "cancel". What the
    // field showed at first and whether all of it was selected come back
    // through shown and selected.
    bool Run(LarkString& text, const std::string& rememberId, const LarkString* typed, const std::string& how,
             LarkString* shown = nullptr, bool* selected = nullptr)
    {
        bool done = false;
        mApp.mSteps = 0;
        mApp.mOnStep = [&]() {
            if (done)
                return;
            done = true;
            auto* d = static_cast<SimpleInputDialog*>(mApp.GetDialog(0));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(mApp.mWidgetManager->mFocusWidget, d->mEdit);
            if (shown != nullptr)
                *shown = d->mEdit->mText;
            if (selected != nullptr)
                *selected = d->mEdit->mText.Length() > 0 &&
                            d->mEdit->HasSelection() &&
                            std::abs(d->mEdit->mCursor - d->mEdit->mHilite) == d->mEdit->mText.Length();
            if (typed != nullptr)
                d->mEdit->SetText(*typed, false, false);
            if (how == "ok")
                d->mYesButton->mListener->ButtonDepress(1000);
            else if (how == "return")
                d->EditWidgetText(0, d->mEdit->mText);
            else
                d->mNoButton->mListener->ButtonDepress(1001);
        };
        return RunSimpleInputDialog(text, "Name", "Type it", 0, rememberId, 300);
    }
};
}

TEST(SimpleInputDialog, OkReturnAndCancel)
{
    InputFixture f;
    struct Case
    {
        const char* how;
        bool answer;
        const char* after;
    };
    const Case cases[] = {{"ok", true, "typed"}, {"return", true, "typed"}, {"cancel", false, "before"}};
    for (const Case& c : cases)
    {
        LarkString text("before");
        LarkString typed("typed");
        LarkString shown;
        EXPECT_EQ(f.Run(text, "", &typed, c.how, &shown), c.answer) << c.how;
        EXPECT_EQ(text.ToStdString(), c.after) << c.how;
        EXPECT_EQ(shown.ToStdString(), "before") << "a given text is shown";
        EXPECT_EQ(f.mApp.GetDialog(0), nullptr);
    }
}

TEST(SimpleInputDialog, RememberTable)
{
    InputFixture f;
    const LarkString wide = UTF8ToLarkString("Jo\xC3\xABl \xE2\x82\xAC");
    struct Step
    {
        const char* id;
        LarkString given;
        const LarkString* typed;
        const char* how;
        LarkString shownFirst;
        bool selected;
    };
    const LarkString alice("Alice");
    const LarkString empty("");
    const LarkString zed("Zed");
    const Step steps[] = {
        {"", "", nullptr, "cancel", "", false},           // nothing remembered: an empty field
        {"players", "", &alice, "ok", "", false},         // stores "Alice"
        {"players", "", nullptr, "cancel", "Alice", true}, // comes back selected; Cancel stores nothing
        {"players", "Bob", nullptr, "ok", "Bob", true},    // a given text wins over the remembered one
        {"players", "", nullptr, "cancel", "Bob", true},
        {"players", "", &empty, "return", "Bob", true},    // an empty text is stored too
        {"players", "", &zed, "cancel", "", false},     // Cancel stores nothing, even after typing
        {"players", "", nullptr, "cancel", "", false},
        {"other", "", &wide, "ok", "", false},             // characters above 255 survive
        {"other", "", nullptr, "cancel", wide, true},
        {"players", "", nullptr, "cancel", "", false},     // each id has its own value
    };
    int n = 0;
    for (const Step& s : steps)
    {
        LarkString text = s.given;
        LarkString shown;
        bool selected = false;
        f.Run(text, s.id, s.typed, s.how, &shown, &selected);
        EXPECT_TRUE(shown == s.shownFirst) << "step " << n << ": " << shown.ToUTF8();
        EXPECT_EQ(selected, s.selected) << "step " << n;
        ++n;
    }
    std::string stored;
    ASSERT_TRUE(f.mApp.RegistryReadString("SimpleInputDialog_other", stored));
    EXPECT_EQ(stored, wide.ToUTF8());
}

TEST(SimpleInputDialog, SettingTextKeepsEightBitTextAsItIs)
{
    struct Case
    {
        LarkString text;
        std::string stored;
    };
    const Case cases[] = {
        {LarkString("plain"), "plain"},
        {LarkString("caf\xE9"), "caf\xE9"},              // Latin-1 stays 8-bit
        {LarkString("\xC3\xA9"), "\xC3\xA9"},              // 8-bit text that looks like UTF-8 stays as it was
        {UTF8ToLarkString("\xE2\x82\xAC 5"), "\xE2\x82\xAC 5"}, // above 255: UTF-8
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SimpleInputDialog::ToSettingText(c.text), c.stored);
        EXPECT_TRUE(SimpleInputDialog::FromSettingText(c.stored) == c.text) << c.stored;
    }
}
