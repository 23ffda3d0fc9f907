// The do-over dialog's two picture buttons, placed by their own sizes with
// and without the level's pictures, and its dimming of the whole screen.
#include "dialogs/DoOverDialog.h"

#include "common/ResourceIds.h"
#include "dialogs/DoOverButton.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "parse/Localizer.h"
#include "common/LocStrings.h"
#include "widgets/DialogSkin.h"

#include "StringTableScope.h"
#include "tests/support/SkinTestApp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{

// Records filled rectangles as the graphics hands them over.
class FillRecorder : public MemoryImage
{
public:
    // Sized larger than the 1024 x 768 rectangle the dimming test expects, so that whole fill fits
    // on the image.
    FillRecorder() { Create(1100, 900); }
    // Records each fill in call order, then passes it on so the image is still painted; entry 0 is
    // the first fill a Draw makes.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override
    {
        mFills.push_back({rect, color});
        MemoryImage::FillRect(rect, color, drawMode);
    }
    struct Fill
    {
        Rect mRect;
        Color mColor;
    };
    std::vector<Fill> mFills;
};

// The dialog over pictures the test makes.
class PictureDoOver : public DoOverDialog
{
public:
    // Passes both pictures through; a null pointer stands for a missing picture, as the cases
    // below use.
    PictureDoOver(LevelInstance* level, MemoryImage* before, MemoryImage* now) : DoOverDialog(level, before, now) {}
    using Dialog::GetTextBottom;
};

class DoOverDialogTest : public testing::Test
{
protected:
    // Loads the real string table so GetLocString yields the same texts the dialog reads, and
    // installs the default skin before any dialog is built.
    void SetUp() override
    {
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        SimpleDialog::InstallDefaultSkin();
    }
    // Undoes both globals so later tests start without a skin or strings.
    void TearDown() override
    {
        SimpleDialog::ClearGlobalSkin();
        GetStringTable().Clear();
    }
};

}

TEST_F(DoOverDialogTest, ButtonsSitEitherSideOfTheCentreByTheirOwnSizes)
{
    struct Case
    {
        int before[2]; // the picture before the shot, 0 x 0 for none
        int now[2];
        int beforeSize[2];
        int nowSize[2];
    };
    // Each picture button is 20 wider and 40 taller than its picture: 200 x 150 gives 220 x 190,
    // and 100 x 60 gives 120 x 100.
    const Case cases[] = {
        {{200, 150}, {200, 150}, {220, 190}, {220, 190}},
        // No picture before the shot: a plain 220 x 190 button.
        {{0, 0}, {200, 150}, {220, 190}, {220, 190}},
        {{100, 60}, {0, 0}, {120, 100}, {220, 190}},
    };
    for (const Case& c : cases)
    {
        RefPtr<LevelInstance> level(new LevelInstance(nullptr));
        // Declared before the dialog, so the pictures outlive it.
        MemoryImage pictures[2];
        MemoryImage* given[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i)
        {
            const int* size = i == 0 ? c.before : c.now;
            // A zero width means no picture, and the pointer stays null.
            if (size[0] == 0)
                continue;
            pictures[i].Create(size[0], size[1]);
            given[i] = &pictures[i];
        }
        PictureDoOver dialog(level.Get(), given[0], given[1]);
        EXPECT_EQ(dialog.mId, 10);
        EXPECT_EQ(dialog.mWidth, 500);
        EXPECT_GE(dialog.mHeight, 300);
        EXPECT_EQ(dialog.mHeader, GetLocString(349));
        EXPECT_EQ(dialog.mLines, GetLocString(350));
        DoOverButton* back = dialog.mButtons[0];
        DoOverButton* keep = dialog.mButtons[1];
        EXPECT_EQ(back->mLabel, GetLocString(352));
        EXPECT_EQ(keep->mLabel, GetLocString(351));
        EXPECT_EQ(back->mWidth, c.beforeSize[0]);
        EXPECT_EQ(back->mHeight, c.beforeSize[1]);
        EXPECT_EQ(keep->mWidth, c.nowSize[0]);
        // The buttons flank the centre of the 500-wide dialog with 10 on each side: back ends at
        // 240 and keep starts at 260, so the 120-wide back button of the third case stands at 120.
        EXPECT_EQ(back->mX, 250 - back->mWidth - 10);
        EXPECT_EQ(keep->mX, 260);
        // Tops are aligned, not bottoms: in the third case back is 100 high and keep 190, yet both
        // take back's y, which is 20 above the bottom less back's height.
        EXPECT_EQ(back->mY, dialog.mHeight - back->mHeight - 20);
        EXPECT_EQ(keep->mY, back->mY);
        // The pictures stand below the header and the whole body.
        EXPECT_GE(back->mY, dialog.GetTextBottom(500));
    }
}

TEST_F(DoOverDialogTest, ALongBodyMakesTheDialogTallerRatherThanRunUnderThePictures)
{
    std::string body;
    for (int i = 0; i < 12; ++i)
        body += "Take the shot back, or keep what it did to the level. ";
    // Measuring fonts give the body a real height, and twelve copies of the sentence push the
    // dialog above 300.
    SkinTestApp app; // fonts that measure
    StringTableScope strings({{350, {body, ""}}}, 353);
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    MemoryImage pictures[2];
    pictures[0].Create(200, 150);
    pictures[1].Create(200, 150);
    PictureDoOver dialog(level.Get(), &pictures[0], &pictures[1]);
    EXPECT_GT(dialog.mHeight, 300);
    EXPECT_GE(dialog.mButtons[0]->mY, dialog.GetTextBottom(500));
    // 200 x 150 pictures give 190-high buttons, so they still stand 20 above the grown bottom.
    EXPECT_EQ(dialog.mButtons[0]->mY, dialog.mHeight - 190 - 20);
}

TEST_F(DoOverDialogTest, TheWholeDesignScreenIsDimmedWhereverTheDialogStands)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    DoOverDialog dialog(level.Get());
    // Drawn through a graphics translated to the dialog's position, so a first fill at 0, 0 rather
    // than at 150, 100 shows the dimming ignores where the dialog stands.
    dialog.Move(150, 100);
    FillRecorder screen;
    Graphics g(&screen);
    g.Translate(dialog.mX, dialog.mY);
    dialog.Draw(&g);
    ASSERT_FALSE(screen.mFills.empty());
    EXPECT_EQ(screen.mFills[0].mRect, Rect(0, 0, 1024, 768));
    // Black at half alpha over the whole 1024 x 768 screen.
    EXPECT_EQ(screen.mFills[0].mColor, Color(0, 0, 0, 128));
    EXPECT_FALSE(dialog.mClip);
}
