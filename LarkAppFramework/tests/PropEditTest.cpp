/*
 * Tests a property panel that edits the same named properties on several objects at once. The
 * fixture builds a widget manager, a listener widget as owner, and a three-bag group over three
 * objects, with the first as the primary one. Keys reach the widgets through the manager as
 * space-separated tokens. The panel is set up in a fixed order: category and rows first, then the
 * category is selected, then the source list is given, then the primary source.
 */
#include "widgets/PropEditGroup.h"

#include "parse/PropSync.h"
#include "tests/support/FixedFont.h"
#include "tests/support/KeyScript.h"
#include "tests/support/TraceApp.h"
#include "widgets/PopupList.h"
#include "widgets/PropEdit.h"
#include "widgets/PropEditBag.h"
#include "widgets/PropEditButton.h"
#include "widgets/PropEditCheckbox.h"
#include "widgets/PropEditListener.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// An editable object with an integer "Value", a text "Name" and a "Kind"
// that offers choices.
class Thing : public PropSync
{
public:
    explicit Thing(int32_t value) : mValue(value) {}

    // Reads the member into text when toText is true and parses text into it otherwise. An unknown
    // name returns false, which lets the caller skip that row.
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override
    {
        if (name.EqualsCString("Value"))
            SyncInt(&mValue, text, toText);
        else if (name.EqualsCString("Name"))
            SyncString(&mName, text, toText);
        else if (name.EqualsCString("Kind"))
            SyncInt(&mKind, text, toText);
        else
            return false;
        // Only writes are logged, so mWrites holds one entry per value pushed into the object;
        // typing "1" then "2" gives {"1", "12"}.
        if (!toText)
            mWrites.push_back(text.ToStdString());
        return true;
    }
    // Offers choices only for Kind: value 1 labelled Wood and value 2 labelled Stone. The field
    // shows the label while its value text stays the number.
    bool GetPropChoices(const LarkString& name, PropChoiceList* choices) override
    {
        if (!name.EqualsCString("Kind"))
            return false;
        AddPropChoiceInt(choices, 1, "Wood");
        AddPropChoiceInt(choices, 2, "Stone");
        return true;
    }

    int32_t mValue;
    int32_t mKind = 1;
    std::string mName;
    std::vector<std::string> mWrites;
};

class Owner : public Widget, public PropEditListener
{
public:
    void PropertyChanged() override { ++mChanges; }
    // Only character 19, which the "^S" token yields in the typing test, is claimed by the owner;
    // every other character stays with the field.
    bool WantsChar(uint16_t character) override { return character == 19; }
    void KeyChar(uint16_t character) override { mChars.push_back(character); }

    // Counts PropertyChanged calls: typing raises it, but arithmetic entry applied on Return
    // leaves it at 0.
    int mChanges = 0;
    std::vector<uint16_t> mChars;
};

// A three-bag panel over three things (10, 20, 30), the first primary.
struct PanelFixture
{
    TraceApp mApp;
    FixedFont mFont;
    Owner mOwner;
    // Declared after mOwner so the owner already exists when it is handed in as listener; the 3 is
    // the number of bags the tests index.
    PropEditGroup mGroup{&mOwner, 3};
    Thing mA{10}, mB{20}, mC{30};

    // Fonts go on every bag's editor before layout, and the Dim category holds only two rows, so
    // the third bag stays hidden.
    PanelFixture()
    {
        Manager().GotAppFocus();
        Manager().mWidth = 640;
        Manager().mHeight = 480;
        for (PropEditBag* bag : mGroup.mBags)
            bag->mEdit->SetFont(&mFont, nullptr);
        Manager().AddWidget(&mOwner);
        Manager().AddWidget(&mGroup);
        mGroup.Resize(0, 400, 640, 40);
        mGroup.AddCategory("Dim");
        mGroup.AddProperty("Value", "Value", nullptr, 0, nullptr);
        mGroup.AddProperty("Name", "Name", nullptr, 0, nullptr);
        mGroup.SelectCategory(0);
        mGroup.SetPropSyncList({&mA, &mB, &mC});
        mGroup.SetPropSync(&mA);
    }
    // Takes both widgets out of the manager before the members are destroyed, so the manager,
    // which is owned by mApp and destroyed last, keeps no pointer to them.
    ~PanelFixture()
    {
        Manager().RemoveWidget(&mGroup);
        Manager().RemoveWidget(&mOwner);
    }

    WidgetManager& Manager() { return *mApp.mWidgetManager; }
    PropEditBag& Bag(int i) { return *mGroup.mBags[i]; }
    PropEdit& Field(int i) { return *Bag(i).mEdit; }
    std::vector<int32_t> Values() const { return {mA.mValue, mB.mValue, mC.mValue}; }
    // Focuses the first field (the undo point) and empties it.
    void StartTyping()
    {
        Manager().SetFocus(&Field(0));
        Field(0).SetText("", true, true);
    }
};

// Puts a space after every character so each one becomes its own key token; "(x" becomes "( x ".
std::string Spaced(const std::string& text)
{
    std::string words;
    for (char c : text)
    {
        words += c;
        words += ' ';
    }
    return words;
}

}

// Worked results from 10, 20, 30: "(i*32)" gives 0, 32, 64, so i is the object's index. "(x/n)"
// gives 10/3=3, 20/3=6 and 30/3=10, so x is the object's own value and n the count, using integer
// division. An incomplete expression changes nothing.
TEST(PropEditGroup, ArithmeticEntryOverThreeObjects)
{
    struct Case
    {
        const char* typed;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"+5", {15, 25, 35}},
        {"*2", {20, 40, 60}},
        {"(i*32)", {0, 32, 64}},
        {"(x/n)", {3, 6, 10}},
        {"+", {10, 20, 30}},
        {"(x+", {10, 20, 30}},
        {"(x", {10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        PanelFixture f;
        f.StartTyping();
        SendKeys(f.Manager(), Spaced(c.typed));
        EXPECT_EQ(std::vector<int32_t>({10, 20, 30}), f.Values()) << c.typed << ": nothing before Return";
        SendKeys(f.Manager(), "Return");
        EXPECT_EQ(c.expected, f.Values()) << c.typed;
        // After Return the field shows the primary object's new value, not the text that was
        // typed.
        EXPECT_EQ(std::to_string(c.expected[0]), f.Field(0).mText.ToStdString()) << c.typed;
        EXPECT_EQ(0, f.mOwner.mChanges) << c.typed;
    }
}

// Unlike arithmetic entry, each key is applied straight away, to all three objects.
TEST(PropEditGroup, TypingAppliesEveryKeyToEverySelectedObject)
{
    PanelFixture f;
    f.StartTyping();
    SendKeys(f.Manager(), "1 2");
    EXPECT_EQ(std::vector<int32_t>({12, 12, 12}), f.Values());
    EXPECT_EQ(std::vector<std::string>({"1", "12"}), f.mB.mWrites);
    // The two backspaces empty "12", so the following "-" and "5" end at -5 in every object.
    SendKeys(f.Manager(), "BS BS - 5");
    EXPECT_EQ(std::vector<int32_t>({-5, -5, -5}), f.Values());
    EXPECT_GT(f.mOwner.mChanges, 0);

    // A character the owner wants reaches it and leaves the text.
    SendKeys(f.Manager(), "^S");
    EXPECT_EQ("-5", f.Field(0).mText.ToStdString());
    EXPECT_EQ(std::vector<uint16_t>({19}), f.mOwner.mChars);
}

// RefreshAll fills the field with "10" before focus, so "End 7" makes "107", and the undo point
// taken on focus holds each object's own value.
TEST(PropEditGroup, UndoRestoresTheValuesSavedOnFocus)
{
    PanelFixture f;
    f.mGroup.RefreshAll();
    f.Manager().SetFocus(&f.Field(0));
    SendKeys(f.Manager(), "End 7");
    EXPECT_EQ(std::vector<int32_t>({107, 107, 107}), f.Values());
    SendKeys(f.Manager(), "^Z");
    EXPECT_EQ(std::vector<int32_t>({10, 20, 30}), f.Values());
    EXPECT_EQ("10", f.Field(0).mText.ToStdString());

    // A source change drops the undo point.
    SendKeys(f.Manager(), "End 7");
    // Changing the source list drops the undo point, so the next undo leaves A at 107.
    f.mGroup.SetPropSyncList({&f.mA, &f.mB});
    SendKeys(f.Manager(), "^Z");
    EXPECT_EQ(107, f.mA.mValue);
}

TEST(PropEditGroup, BagShowsThePrimaryObjectAndSkipsUnknownKeys)
{
    PanelFixture f;
    f.mA.mName = "alpha";
    f.mGroup.RefreshAll();
    EXPECT_EQ("10", f.Field(0).mText.ToStdString());
    EXPECT_EQ("alpha", f.Field(1).mText.ToStdString());
    EXPECT_FALSE(f.Bag(2).mVisible);

    // A name the source does not know shows as empty text, and applying it raises no change
    // notification.
    f.Bag(0).SetProperty("Unknown", "Unknown");
    f.Bag(0).RefreshValue();
    EXPECT_EQ("", f.Field(0).mText.ToStdString());
    const int changes = f.mOwner.mChanges;
    f.Bag(0).Apply();
    EXPECT_EQ(changes, f.mOwner.mChanges);
}

TEST(PropEditGroup, ChoicesFromTheSourceAndOutOfRangeIndexes)
{
    PanelFixture f;
    f.mGroup.AddCategory("Misc");
    f.mGroup.AddProperty("Kind", "Kind", nullptr, PropEditInterface::KIND_CHOICE, nullptr);
    f.mGroup.SelectCategory(1);
    PropEditBag& bag = f.Bag(0);
    ASSERT_EQ(2u, bag.mChoices.size());
    EXPECT_EQ("Wood", f.Field(0).mText.ToStdString());

    // Index 1 picks Stone for all three objects; indexes 2 and -1 below are out of range and leave
    // Kind at 2.
    bag.ListClicked(0, 1, 1);
    EXPECT_EQ(std::vector<int32_t>({2, 2, 2}), std::vector<int32_t>({f.mA.mKind, f.mB.mKind, f.mC.mKind}));
    EXPECT_EQ("Stone", f.Field(0).mText.ToStdString());
    EXPECT_EQ("2", f.Field(0).GetValueText().ToStdString());

    bag.ListClicked(0, 2, 1);
    bag.ListClicked(0, -1, 1);
    EXPECT_EQ(2, f.mA.mKind);

    // A choice field ignores typing.
    f.Field(0).ProcessKey(0, 'x');
    EXPECT_EQ("Stone", f.Field(0).mText.ToStdString());
}

TEST(PropEditGroup, CheckboxAndButtonRows)
{
    PanelFixture f;
    bool flag = false;
    f.mGroup.AddCategory("Flags");
    f.mGroup.AddBoolPropertyRow("Flag", &flag);
    f.mGroup.AddButtonProperty("Add", "Value", 99, nullptr);
    f.mGroup.SelectCategory(1);
    EXPECT_TRUE(f.Bag(0).mCheckbox->mVisible);
    EXPECT_FALSE(f.Bag(0).mEdit->mVisible);

    f.Bag(0).mCheckbox->SetChecked(true, true);
    EXPECT_TRUE(flag);
    // Setting the value text to "Y" does not check the box.
    f.Bag(0).mCheckbox->SetValueText("Y");
    EXPECT_FALSE(f.Bag(0).mCheckbox->mChecked);

    EXPECT_FALSE(f.Bag(1).HasEditableValue());
    EXPECT_EQ("Add", f.Bag(1).mButton->mLabel.ToStdString());
    // The button writes its value 99 to Value in every object and then hands focus back to the
    // owner.
    f.Bag(1).mButton->ButtonDepress(0);
    EXPECT_EQ(std::vector<int32_t>({99, 99, 99}), f.Values());
    EXPECT_EQ(&f.mOwner, f.Manager().mFocusWidget);
}

TEST(PropEditGroup, CategoriesSelectScrollAndSort)
{
    PanelFixture f;
    f.mGroup.Clear();
    // Category i gets i + 3 rows: Dim 3, boss 4, Boss 5.
    const char* names[] = {"Dim", "boss", "Boss"};
    for (int i = 0; i < 3; ++i)
    {
        f.mGroup.AddCategory(names[i]);
        for (int r = 0; r <= i + 2; ++r)
            f.mGroup.AddProperty("Value", "Value", nullptr, 0, nullptr);
    }
    // The sort ignores case and keeps boss ahead of Boss; plain byte order would instead put Boss
    // and Dim before boss. Row lists move with their names, giving sizes 4 and 5.
    f.mGroup.SortCategories();
    ASSERT_EQ(3u, f.mGroup.mCategoryNames.size());
    EXPECT_EQ("boss", f.mGroup.mCategoryNames[0].ToStdString());
    EXPECT_EQ("Boss", f.mGroup.mCategoryNames[1].ToStdString());
    EXPECT_EQ("Dim", f.mGroup.mCategoryNames[2].ToStdString());
    EXPECT_EQ(4u, f.mGroup.mCategories[0].size());
    EXPECT_EQ(5u, f.mGroup.mCategories[1].size());

    struct Step
    {
        int delta;
        bool wrap;
        int expected;
    };
    f.mGroup.SelectCategory(0);
    // From 0 with three categories: -1 wrapping gives 2; +1 without wrap stays at 2; +1 wrapping
    // gives 0; -5 without wrap clamps to 0; +4 wrapping gives 4 mod 3 = 1.
    const Step steps[] = {{-1, true, 2}, {1, false, 2}, {1, true, 0}, {-5, false, 0}, {4, true, 1}};
    for (const Step& s : steps)
    {
        f.mGroup.ScrollCategory(s.delta, s.wrap);
        EXPECT_EQ(s.expected, f.mGroup.mCurrentCategory) << s.delta;
    }

    // Out-of-range selections are ignored, and name lookup ignores case, so "DIM" finds index 2.
    f.mGroup.SelectCategory(7);
    f.mGroup.SelectCategory(-1);
    EXPECT_EQ(1, f.mGroup.mCurrentCategory);
    f.mGroup.SelectCategoryByName("DIM");
    EXPECT_EQ(2, f.mGroup.mCurrentCategory);
    // Three rows of Dim fill all three bags.
    EXPECT_TRUE(f.Bag(2).mVisible);

    f.mGroup.Clear();
    // With no categories, scrolling is harmless, the name is empty, and AddProperty fails because
    // there is no category to hold the row.
    f.mGroup.ScrollCategory(1, true);
    EXPECT_EQ("", f.mGroup.GetCurrentCategoryName().ToStdString());
    EXPECT_FALSE(f.mGroup.AddProperty("Value", "Value", nullptr, 0, nullptr));
}

TEST(PropEditGroup, LayoutAndDocking)
{
    PanelFixture f;
    // (640 - 15 - 75) / 3 = 183 pixels each, 5 apart, at y 40 - 2 - 22.
    EXPECT_EQ(75, f.Bag(0).mX);
    EXPECT_EQ(263, f.Bag(1).mX);
    EXPECT_EQ(183, f.Bag(1).mWidth);
    EXPECT_EQ(16, f.Bag(1).mY);

    const int32_t height = f.Manager().mHeight;
    f.mGroup.SetVisible(false);
    struct Dock
    {
        bool visible;
        int32_t y;
    };
    // Starting hidden, each cycle steps through bottom (height - 40), top (0), hidden, and then
    // bottom again.
    const Dock docks[] = {{true, height - 40}, {true, 0}, {false, 0}, {true, height - 40}};
    for (const Dock& d : docks)
    {
        f.mGroup.CycleDock(false);
        EXPECT_EQ(d.visible, f.mGroup.mVisible);
        EXPECT_EQ(d.y, f.mGroup.mY);
    }
}

TEST(PropEditGroup, RightClickOpensCategoriesOnlyWhenThereAreSome)
{
    PanelFixture f;
    // The right-button code -1 opens the category popup only while categories exist; after Clear a
    // button-1 press sends focus to the owner instead.
    f.mGroup.MouseDown(100, 10, -1);
    EXPECT_TRUE(f.mGroup.mCategoryPopup->mOpen);
    f.mGroup.mCategoryPopup->Close();

    f.mGroup.Clear();
    f.mGroup.MouseDown(100, 10, -1);
    EXPECT_FALSE(f.mGroup.mCategoryPopup->mOpen);
    f.mGroup.MouseDown(100, 10, 1);
    EXPECT_EQ(&f.mOwner, f.Manager().mFocusWidget);
}

TEST(PropEditGroup, VariableRowsLiveAsLongAsTheirRow)
{
    PanelFixture f;
    int32_t number = 4;
    f.mGroup.AddCategory("Vars");
    // The row keeps its own source, so the later SetPropSync leaves it bound to number with bounds
    // 0 to 10.
    f.mGroup.AddIntPropertyRow("N", &number, 0, 10);
    f.mGroup.SelectCategory(1);
    f.mGroup.SetPropSync(&f.mA); // rows with their own source keep it
    EXPECT_EQ("4", f.Field(0).mText.ToStdString());
    f.Field(0).SetText("", true, true);
    f.Manager().SetFocus(&f.Field(0));
    SendKeys(f.Manager(), "7");
    EXPECT_EQ(7, number);
    // Typing "5" would make 75, which is above the bound of 10, so number stays at 7 and A's Value
    // is never touched.
    SendKeys(f.Manager(), "5");
    EXPECT_EQ(7, number);
    EXPECT_EQ(10, f.mA.mValue);
}

TEST(PropEditGroup, FocusNamesAndTabOrder)
{
    PanelFixture f;
    EXPECT_EQ("", GetFocusedPropertyName().ToStdString());
    f.Manager().SetFocus(&f.Field(1));
    EXPECT_EQ("Name", GetFocusedPropertyName().ToStdString());
    EXPECT_EQ("Dim", GetFocusedCategoryName().ToStdString());

    // The tab chain runs across bags, with no neighbour before the first field or after the last
    // bag's button.
    EXPECT_EQ(nullptr, f.Field(0).mTabPrevious);
    EXPECT_EQ(&f.Bag(1), f.Field(0).mTabNext);
    EXPECT_EQ(&f.Bag(0), f.Bag(1).mCheckbox->mTabPrevious);
    EXPECT_EQ(nullptr, f.Bag(2).mButton->mTabNext);
    // A bag hands the focus on to its editor.
    f.Manager().SetFocus(&f.Bag(0));
    EXPECT_EQ(&f.Field(0), f.Manager().mFocusWidget);
}
