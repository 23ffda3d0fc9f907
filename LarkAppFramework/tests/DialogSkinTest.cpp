/*
 * Exercises the default dialog skin installed by SkinTestApp and the controls its factory methods
 * build. The first test samples pixels of the generated skin images and checks which fonts the
 * test platform was asked to make. The next ones check how a button image's strip is cut into
 * normal, over and down rectangles according to its row count. Later tests cover the edit, slider
 * and radio controls the skin makes, and dialogs holding on to the skin that was current when they
 * were built. The last checks the OakException raised when there is no skin or no button image.
 */
#include "widgets/DialogSkin.h"

#include "graphics/MemoryImage.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkinDef.h"
#include "widgets/EditWidget.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleDialog.h"
#include "widgets/Slider.h"

#include "core/OakException.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{
// Reads one 32-bit pixel in row-major order with a stride of mWidth; the cast requires every image
// passed in to be a MemoryImage.
uint32_t PixelAt(Image* image, int x, int y)
{
    auto* memory = static_cast<MemoryImage*>(image);
    return memory->GetBits()[y * memory->mWidth + x];
}
}

TEST(DialogSkin, DefaultSkinPaintsItsImages)
{
    SkinTestApp app;
    DialogSkin& skin = *gDialogSkin;
    struct Case
    {
        Image* image;
        int x, y;
        uint32_t pixel;
    };
    const Case cases[] = {
        // background: black inside a one-pixel white outline along the border
        {skin.mDialogBackground, 0, 0, 0xFFFFFFFF},
        {skin.mDialogBackground, 99, 99, 0xFFFFFFFF},
        {skin.mDialogBackground, 99, 50, 0xFFFFFFFF},
        {skin.mDialogBackground, 1, 1, 0xFF000000},
        {skin.mDialogBackground, 50, 98, 0xFF000000},
        // button strips: normal, over, down, each outlined in white
        {skin.mButtonImage, 5, 5, 0xFF404040},
        {skin.mButtonImage, 5, 29, 0xFF808080},
        {skin.mButtonImage, 5, 53, 0xFFFFFFFF},
        {skin.mButtonImage, 0, 10, 0xFFFFFFFF},
        {skin.mButtonImage, 32, 23, 0xFFFFFFFF},
        {skin.mButtonImage, 31, 22, 0xFF404040},
        {skin.mButtonImage, 32, 24, 0xFFFFFFFF},
        // slider track: transparent ends, white over grey
        {skin.mSliderTrack, 2, 1, 0x00000000},
        {skin.mSliderTrack, 27, 1, 0x00000000},
        {skin.mSliderTrack, 5, 0, 0xFFFFFFFF},
        {skin.mSliderTrack, 24, 3, 0xFF808080},
        // thumb: navy with a white outline
        {skin.mSliderThumb, 0, 0, 0xFFFFFFFF},
        {skin.mSliderThumb, 23, 23, 0xFFFFFFFF},
        {skin.mSliderThumb, 12, 12, 0xFF000080},
    };
    // The button strip is 33 by 72, three 24-pixel states stacked, so y 29 lies in the over state
    // and y 53 in the down state. x 32 is the right outline column, while (31, 22) just inside it
    // is still the normal face.
    for (const Case& c : cases)
        EXPECT_EQ(PixelAt(c.image, c.x, c.y), c.pixel) << c.image->mFilePath << " " << c.x << "," << c.y;
    EXPECT_EQ(skin.mDialogBackground->mFilePath, "@DialogBack.png");
    EXPECT_EQ(skin.mButtonImage->mWidth, 33);
    EXPECT_EQ(skin.mButtonImage->mHeight, 72);
    EXPECT_EQ(skin.mCheckboxImage, nullptr);
    EXPECT_EQ(skin.mListboxBackground, nullptr);
    // The order in which the skin asked the platform for its fonts is part of what is checked.
    EXPECT_EQ(app.Platform().mMadeFonts, (std::vector<std::string>{"Arial 14", "Tahoma 8", "Arial 10"}));
    EXPECT_EQ(skin.mLinesFont->GetHeight(), 12);
    EXPECT_EQ(skin.mTextFont->GetHeight(), 14);
    EXPECT_EQ(skin.mHeaderFont->GetHeight(), 18);
}

TEST(DialogSkin, DefaultButtonIsCutFromTheStrip)
{
    SkinTestApp app;
    // With no image passed, the button is cut from the skin's 72-pixel strip: 72 / 3 = 24 pixels
    // per state.
    std::unique_ptr<DialogButton> button(gDialogSkin->CreateButton(7, nullptr, "Go", nullptr));
    EXPECT_EQ(button->mWidth, 33);
    EXPECT_EQ(button->mHeight, 24);
    EXPECT_EQ(button->mNormalRect, Rect(0, 0, 33, 24));
    EXPECT_EQ(button->mOverRect, Rect(0, 24, 33, 24));
    EXPECT_EQ(button->mDownRect, Rect(0, 48, 33, 24));
    EXPECT_EQ(button->GetColor(0), Color::White);
    EXPECT_EQ(button->GetColor(1), Color::Black);
    EXPECT_EQ(button->GetColor(7), Color(128, 128, 128));
    EXPECT_EQ(button->mFont->GetHeight(), 14) << "the text font";
    EXPECT_TRUE(button->mLabel.EqualsCString("Go"));
    EXPECT_EQ(button->mSoundId, -1);
}

TEST(DialogSkin, ButtonRowsTable)
{
    SkinTestApp app;
    struct Case
    {
        int rows;
        Rect normal, over, down;
        int height;
    };
    const Case cases[] = {
        {1, Rect(0, 0, 40, 20), Rect(0, 20, 40, 20), Rect(0, 40, 40, 20), 20},
        {3, Rect(0, 0, 40, 20), Rect(0, 20, 40, 20), Rect(0, 40, 40, 20), 20},
        {2, Rect(0, 0, 40, 30), Rect(0, 0, 40, 30), Rect(0, 30, 40, 30), 30},
        {4, Rect(), Rect(), Rect(), 0},
    };
    // On a 40 by 60 strip, 1 and 3 rows both give three 20-pixel states (60 / 3). 2 rows give two
    // 30-pixel rows, with normal and over sharing the top one. 4 rows leaves empty rectangles and
    // a zero height.
    for (const Case& c : cases)
    {
        MemoryImage strip;
        strip.Create(40, 60);
        strip.mRows = c.rows;
        // CreateButtonWithImage must leave the skin's own button image as it found it.
        Image* before = gDialogSkin->mButtonImage;
        std::unique_ptr<DialogButton> button(
            gDialogSkin->CreateButtonWithImage(1, nullptr, &strip, "x", nullptr));
        EXPECT_EQ(gDialogSkin->mButtonImage, before) << "restored after the call";
        EXPECT_EQ(button->mNormalRect, c.normal) << c.rows;
        EXPECT_EQ(button->mOverRect, c.over) << c.rows;
        EXPECT_EQ(button->mDownRect, c.down) << c.rows;
        EXPECT_EQ(button->mHeight, c.height) << c.rows;
    }
}

TEST(DialogSkin, FactoryMakesSkinnedControls)
{
    SkinTestApp app;
    // Set before the radio button is made, so that button takes 42 as its sound id.
    gDialogSkin->mClickSoundId = 42;
    std::unique_ptr<EditWidget> edit(gDialogSkin->CreateEditWidget(3, nullptr));
    EXPECT_EQ(edit->mHeight, 18);
    EXPECT_EQ(edit->GetColor(3), Color(0, 0, 128));
    std::unique_ptr<Slider> slider(gDialogSkin->CreateSlider(4, nullptr));
    // The slider is as tall as the 24-pixel thumb image.
    EXPECT_EQ(slider->mHeight, 24) << "the thumb's height";
    std::unique_ptr<SimpleCheckbox> radio(gDialogSkin->CreateRadioButton("R", 5, nullptr));
    EXPECT_TRUE(radio->mRadio);
    EXPECT_EQ(radio->mUncheckedImage, nullptr) << "no check box or radio image: a drawn box";
    EXPECT_EQ(radio->mSoundId, 42);
}

TEST(DialogSkin, DialogsKeepTheSkinTheyWereMadeWith)
{
    SkinTestApp app;
    DialogSkin* first = gDialogSkin.Get();
    SimpleDialog dialog(1, false, "H", "L", "", Dialog::BUTTONS_NONE);
    // Installing a new default skin replaces only the global; the dialog still refers to the first
    // skin and its background image.
    InstallDefaultDialogSkin();
    EXPECT_NE(gDialogSkin.Get(), first);
    EXPECT_EQ(dialog.mSkin.Get(), first);
    EXPECT_EQ(dialog.mComponentImage, first->mDialogBackground);
}

TEST(DialogSkin, MissingSkinOrButtonImageIsAClearError)
{
    SkinTestApp app;
    // With no global skin, even a dialog without buttons cannot be built.
    ClearGlobalDialogSkin();
    EXPECT_THROW(SimpleDialog(1, false, "H", "L", "", Dialog::BUTTONS_NONE), OakException);
    // A bare skin has no button image, so a dialog with buttons and a direct CreateButton both
    // throw; bare keeps the skin alive while the global points at it.
    RefPtr<DialogSkin> bare(new DialogSkin());
    gDialogSkin = bare.Get();
    EXPECT_THROW(SimpleDialog(1, false, "H", "L", "", Dialog::BUTTONS_OK_CANCEL), OakException);
    EXPECT_THROW(bare->CreateButton(1, nullptr, "x", nullptr), OakException);
}
