/*
 * Checks the game's dialog skin using small solid-colour images and fixed-width fonts.
 * GameSkinFixture points the skin's image, font and click-sound slots at test values and installs
 * MyDialogSkin as gDialogSkin for the test's life; its Scoped members restore each slot when they
 * are destroyed. Tests build SimpleDialog and widget instances, which take on the installed skin,
 * then check corner drawing, header shrinking, footer button layout, insets and colours, the
 * untitled top gap, and the skin's controls. PixelAt sorts rendered pixels by their strong
 * channels.
 */
#include "dialogs/MyDialogSkin.h"
#include "dialogs/MyDialogSkinInst.h"
#include "common/ResourceIds.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/SimpleDialog.h"
#include "widgets/SimpleInputDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// FixedFont's widths, scaled.
class ScaledFont : public FixedFont
{
public:
    // SetScale stores the scale here, so a test can read back the scale the skin chose for the
    // header.
    float mScale = 1.0f;
    int StringWidth(const LarkString& text) override
    {
        // Scales and rounds the fixed width: a 900-pixel header at 0.9 measures 810.
        return int(std::lround(FixedFont::StringWidth(text) * mScale));
    }
    void SetScale(float scale) override { mScale = scale; }
    // The copy carries mScale with it, so a duplicate keeps the current scale.
    Font* Duplicate() override { return new ScaledFont(*this); }
};

// Makes a width x height image filled with one ARGB colour. BitsChanged is called after the raw
// pixels are written.
std::unique_ptr<MemoryImage> Canvas(int width, int height, uint32_t colour)
{
    auto image = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = colour;
    image->BitsChanged();
    return image;
}

// Saves a slot's current value, writes the new one, and writes the saved value back on
// destruction. Copying is deleted so each slot is restored only once.
template <class T>
class Scoped
{
public:
    Scoped(T& slot, T value) : mSlot(slot), mSaved(slot) { slot = value; }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { mSlot = mSaved; }

private:
    T& mSlot;
    T mSaved;
};

// The game's skin over small pictures and fixed fonts, installed for the
// test's life.
class GameSkinFixture
{
public:
    // Members are built in declaration order, so every canvas exists before the slot that points
    // at it. Destruction runs in reverse, so the slots are restored before the canvases are freed.
    GameSkinFixture()
        : mBack(Canvas(60, 60, 0xFF404040)),
          mButton(Canvas(60, 90, 0xFF808080)),
          mNW(Canvas(10, 10, 0xFFFF0000)),
          mNE(Canvas(10, 10, 0xFF00FF00)),
          mSW(Canvas(10, 10, 0xFF0000FF)),
          mSE(Canvas(10, 10, 0xFFFFFF00)),
          mThumb(Canvas(22, 60, 0xFFFFFFFF)),
          mTrack(Canvas(10, 40, 0xFF202020)),
          mBackSlot(IMAGE_UI_DIALOG_BACK, mBack.get()),
          mButtonSlot(IMAGE_UI_DIALOG_BUTTON, mButton.get()),
          mNWSlot(IMAGE_UI_DIALOG_CORNER_NW, mNW.get()),
          mNESlot(IMAGE_UI_DIALOG_CORNER_NE, mNE.get()),
          mSWSlot(IMAGE_UI_DIALOG_CORNER_SW, mSW.get()),
          mSESlot(IMAGE_UI_DIALOG_CORNER_SE, mSE.get()),
          mThumbSlot(IMAGE_UI_SCROLLBAR_THUMB, mThumb.get()),
          mTrackSlot(IMAGE_UI_SCROLLBAR_BAR, mTrack.get()),
          mTitle(FONT_DIALOG_TITLE, &mTitleFont),
          mText(FONT_ACME_NORMAL_SHADOW, &mTextFont),
          mNormal(FONT_ACME_NORMAL, &mTextFont),
          mClick(SOUND_BUTTON_CLICK, 57)
    {
        gDialogSkin = new MyDialogSkin();
    }
    // Runs before the members are destroyed and leaves a plain DialogSkin installed.
    ~GameSkinFixture() { gDialogSkin = new DialogSkin(); }

    SkinTestApp mApp;
    std::unique_ptr<MemoryImage> mBack, mButton, mNW, mNE, mSW, mSE, mThumb, mTrack;
    Scoped<Image*> mBackSlot, mButtonSlot, mNWSlot, mNESlot, mSWSlot, mSESlot, mThumbSlot, mTrackSlot;
    // Only the title font scales, so header shrinking can be seen by itself.
    ScaledFont mTitleFont;
    FixedFont mTextFont;
    Scoped<Font*> mTitle, mText, mNormal;
    Scoped<int32_t> mClick;
};

// A pixel named by its strong channels ('r', 'g', 'b', 'y' for red and
// green, '.' for none); a blit may come out a shade darker.
char PixelAt(MemoryImage& image, int x, int y)
{
    // A channel counts as strong above 200, so a blit a shade darker still matches. For example,
    // 0xFFFFFF00 has red and green strong and blue weak, giving 'y'.
    const uint32_t p = image.GetBits()[y * image.GetWidth() + x];
    const bool r = ((p >> 16) & 0xFF) > 200;
    const bool g = ((p >> 8) & 0xFF) > 200;
    const bool b = (p & 0xFF) > 200;
    return r && g && !b ? 'y' : r && !g && !b ? 'r' : g && !r && !b ? 'g' : b && !r && !g ? 'b' : '.';
}

}

TEST(MyDialogSkin, CornersOnlyOnLargeEnoughDialogs)
{
    GameSkinFixture skin;
    struct Case
    {
        int width, height;
        bool corners;
    };
    // The table shows corners only once the dialog is at least 215 wide and 165 high.
    const Case cases[] = {{200, 300, false}, {215, 164, false}, {214, 165, false}, {215, 165, true}, {400, 300, true}};
    for (const Case& c : cases)
    {
        SimpleDialog dialog(5, false, "Header", "Lines", "OK", Dialog::BUTTONS_FOOTER);
        dialog.Resize(0, 0, c.width, c.height);
        ASSERT_NE(dynamic_cast<MyDialogSkinInst*>(dialog.mSkinInst.Get()), nullptr);
        auto dest = Canvas(c.width, c.height, 0xFF000000);
        Graphics g(dest.get());
        dialog.mSkinInst->DrawBefore(&g);
        // The right-hand corners start 18 pixels in from the right edge, mirroring the left
        // corners' x of 8; the bottom corners start 22 pixels up from the bottom.
        const int right = c.width - 10 - 8;
        const int bottom = c.height - 10 - 12;
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(PixelAt(*dest, 8, 3) == 'r', c.corners) << where;
        EXPECT_EQ(PixelAt(*dest, right, 3) == 'g', c.corners) << where;
        EXPECT_EQ(PixelAt(*dest, 8, bottom) == 'b', c.corners) << where;
        EXPECT_EQ(PixelAt(*dest, right, bottom) == 'y', c.corners) << where;
        // Exactly at (8, 3) and its mirrors.
        EXPECT_NE(PixelAt(*dest, 7, 3), 'r') << where;
        EXPECT_NE(PixelAt(*dest, 8, 2), 'r') << where;
        EXPECT_NE(PixelAt(*dest, right + 10, bottom + 10), 'y') << where;
        // The frame itself is drawn either way.
        EXPECT_NE(dest->GetBits()[c.height / 2 * c.width + c.width / 2] & 0xFFFFFF, 0u) << where;
    }
}

TEST(MyDialogSkin, LongHeadersShrinkInTenPercentSteps)
{
    GameSkinFixture skin;
    struct Case
    {
        int headerWidth;  // at full size, pixels
        int dialogWidth;  // before
        float scale;      // after
        int widthAfter;
    };
    // Width is the header plus 24 insets on each side. When it does not fit, the scale drops by
    // 0.1 per step, never below 0.5.
    const Case cases[] = {
        {900, 0, 1.0f, 948},      // fits with its insets (24 + 24)
        {900, 1000, 1.0f, 1000},  // a wider dialog keeps its width
        {960, 0, 0.9f, 912},      // 1008 at full size
        {1200, 0, 0.7f, 888},     // 1128 at 0.9, 1008 at 0.8, 888 at 0.7
        {3000, 0, 0.5f, 1848},    // never below half; the width measured at 0.6
    };
    for (const Case& c : cases)
    {
        // Every character of the fixed font is 10 pixels wide.
        const LarkString header(std::string(size_t(c.headerWidth / 10), 'X'));
        SimpleDialog dialog(5, false, header, "Lines", "OK", Dialog::BUTTONS_FOOTER);
        // The dialog is widened first and then fitted again; a dialog wider than its header needs
        // keeps its width.
        if (c.dialogWidth > 0)
        {
            dialog.Resize(0, 0, c.dialogWidth, 200);
            gDialogSkin->FitDialog(&dialog);
        }
        auto* font = dynamic_cast<ScaledFont*>(dialog.mHeaderFont);
        ASSERT_NE(font, nullptr);
        EXPECT_NEAR(font->mScale, c.scale, 1e-5) << c.headerWidth;
        EXPECT_EQ(dialog.mWidth, c.widthAfter) << c.headerWidth;
    }
}

TEST(MyDialogSkin, OptionsDialogKeepsTheFullWidthFooterButton)
{
    GameSkinFixture skin;
    struct Case
    {
        int id;
        int buttonWidth;
    };
    // 600 wide, 24 inset on each side.
    const Case cases[] = {{32, 552}, {5, 256}, {42, 256}};
    for (const Case& c : cases)
    {
        SimpleDialog dialog(c.id, false, "Header", "Lines", "OK", Dialog::BUTTONS_FOOTER);
        dialog.Resize(0, 0, 600, 300);
        ASSERT_NE(dialog.mYesButton, nullptr);
        EXPECT_EQ(dialog.mYesButton->mWidth, c.buttonWidth) << c.id;
        EXPECT_EQ(dialog.mYesButton->mX, 24 + (552 - c.buttonWidth) / 2) << c.id;
    }
}

TEST(MyDialogSkin, DressesEveryDialog)
{
    GameSkinFixture skin;
    SimpleDialog dialog(5, false, "Header", "Lines", "", Dialog::BUTTONS_YES_NO);
    EXPECT_FALSE(dialog.mDrawBackground);
    EXPECT_FALSE(dialog.mCacheAnimations);
    EXPECT_EQ(dialog.mContentInsets.mLeft, 24);
    EXPECT_EQ(dialog.mContentInsets.mTop, 10);
    EXPECT_EQ(dialog.mContentInsets.mRight, 24);
    EXPECT_EQ(dialog.mContentInsets.mBottom, 16);
    EXPECT_EQ(dialog.GetColor(0).ToInt(), Color(0x29, 0xBB, 0xF7).ToInt());
    EXPECT_EQ(dialog.GetColor(1).ToInt(), Color::White.ToInt());
    // The skin's buttons: its click sound, the game's colours and offsets.
    ASSERT_NE(dialog.mYesButton, nullptr);
    // 57 is the value the fixture placed in the click-sound slot.
    EXPECT_EQ(dialog.mYesButton->mSoundId, 57);
    EXPECT_EQ(dialog.mYesButton->GetColor(6).ToInt(), Color(0xBD, 0xD1, 0xC9).ToInt());
    EXPECT_EQ(dialog.mYesButton->mPressedOffsetX, 0);
    EXPECT_EQ(dialog.mYesButton->mPressedOffsetY, 2);
    EXPECT_EQ(dialog.mYesButton->mTextOffsetY, -4);
    EXPECT_DOUBLE_EQ(dialog.mYesButton->mFadeInSpeed, 0.2);

    // Input dialogs leave 60 pixels for their edit field.
    SimpleInputDialog input(6, false, "Name", "", "", Dialog::BUTTONS_OK_CANCEL);
    // The difference from the base class's height isolates the room the skin adds for the edit
    // field.
    EXPECT_EQ(input.GetPreferredHeight(400) - input.SimpleDialog::GetPreferredHeight(400), 60);
}

// The frame's top border and light stripe reach 16 pixels down: a header
// clears them by its ascent, the first line of an untitled dialog is moved
// below them, and the dialog grows by that room.
TEST(MyDialogSkin, AnUntitledDialogsFirstLineClearsTheFramesTopStripe)
{
    GameSkinFixture skin;
    const int kStripeBottom = 16;
    SimpleDialog dialog(5, false, "", "You are out of balls!", "OK", Dialog::BUTTONS_FOOTER);
    dialog.Resize(0, 0, 400, dialog.GetPreferredHeight(400));
    auto dest = Canvas(400, dialog.mHeight, 0xFF000000);
    Graphics g(dest.get());
    auto* font = dynamic_cast<FixedFont*>(dialog.mLinesFont);
    ASSERT_NE(font, nullptr);
    // Calls made while the dialog was sized are cleared, so only those from Draw are counted.
    font->mCalls.clear();
    dialog.Draw(&g);
    ASSERT_EQ(font->mCalls.size(), 1u);
    const FixedFont::Call& line = font->mCalls.front();
    // The drawn line's top, its baseline minus ascent plus padding, must lie at or below the
    // stripe's bottom.
    EXPECT_GE(line.mY - font->GetAscent() + font->GetAscentPadding(), kStripeBottom);
    ASSERT_NE(dialog.mYesButton, nullptr);
    EXPECT_LE(line.mY + font->GetDescent(), dialog.mYesButton->mY) << "above the button";

    const int withGap = dialog.GetPreferredHeight(400);
    dialog.mUntitledTopGap = 0;
    // Zeroing mUntitledTopGap shows that the gap accounts for exactly the extra height of an
    // untitled dialog.
    EXPECT_EQ(withGap - dialog.GetPreferredHeight(400), MyDialogSkin::kUntitledTopGap);
    SimpleDialog titled(5, false, "Header", "Lines", "OK", Dialog::BUTTONS_FOOTER);
    const int titledHeight = titled.GetPreferredHeight(400);
    titled.mUntitledTopGap = 0;
    EXPECT_EQ(titled.GetPreferredHeight(400), titledHeight) << "a header keeps its place";
}

TEST(MyDialogSkin, ControlsInTheGameLook)
{
    GameSkinFixture skin;
    std::unique_ptr<ListWidget> list(gDialogSkin->CreateListWidget(1, nullptr));
    EXPECT_FALSE(list->mDrawOutline);
    EXPECT_FALSE(list->mFillBackground);
    EXPECT_EQ(list->GetColor(0).ToInt(), Color(0x06, 0x16, 0x2A).ToInt());
    EXPECT_EQ(list->GetColor(7).ToInt(), Color(0x12, 0x4D, 0x4C).ToInt());

    std::unique_ptr<EditWidget> edit(gDialogSkin->CreateEditWidget(2, nullptr));
    EXPECT_EQ(edit->mHeight, 14 + 10) << "the font's height and 10";
    EXPECT_EQ(edit->mTextInsets.mLeft, 8);
    EXPECT_EQ(edit->mTextInsets.mRight, 8);

    std::unique_ptr<ScrollbarWidget> bar(gDialogSkin->CreateScrollbar(3, nullptr));
    // 22 matches the width of the fixture's thumb canvas.
    EXPECT_EQ(bar->mWidth, 22) << "as wide as the thumb";
}
