// The data set's pictures (the build's data folder) as the screens place
// them, in both art trees (design size, and the 800 x 600 art drawn on a
// screen scaled to it): what must show stands out from its ground, and
// what must stay apart does.
#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/ImageLoader.h"
#include "support/LayoutChecks.h"
#include "tests/support/PixelCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The two art trees: pictures at design size, and the 800 x 600 art.
const char* const kTrees[] = {"images/", "res_800/images/"};

std::unique_ptr<MemoryImage> Picture(const std::string& tree, const std::string& name)
{
    ImageLib::InstallDefaultReaders();
    ImageLoadParams params(std::string(GLIMMER_DATA_SET_DIR) + "/" + tree + name + ".png", false);
    DecodedImage decoded;
    if (!ImageLib::LoadDecodedImage(params, decoded))
        return nullptr;
    auto image = std::make_unique<MemoryImage>();
    image->SetFromDecodedImage(decoded, nullptr);
    return image;
}

uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetBits()[size_t(y) * size_t(image.mWidth) + size_t(x)];
}

bool Painted(MemoryImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.mWidth && y < image.mHeight && (PixelAt(image, x, y) >> 24) >= 32;
}

// The ground a dialog draws its controls on: the middle of its background.
uint32_t DialogGround(const std::string& tree)
{
    std::unique_ptr<MemoryImage> back = Picture(tree, "ui_dialog_back");
    if (!back)
        return 0;
    return PixelAt(*back, back->mWidth / 2, back->mHeight / 2) & 0xFFFFFF;
}

// A picture's pixel as it shows over a ground of that colour.
uint32_t Over(uint32_t pixel, uint32_t ground)
{
    const uint32_t alpha = pixel >> 24;
    uint32_t shown = 0;
    for (int shift : {0, 8, 16})
    {
        const uint32_t mixed =
            (((pixel >> shift) & 0xFF) * alpha + ((ground >> shift) & 0xFF) * (255 - alpha) + 127) / 255;
        shown |= mixed << shift;
    }
    return shown;
}

// A design-size position as the 800 x 600 art's screen places it.
int Scaled(int design, double scale)
{
    return int(design * scale + 0.5);
}

}

// A tool-tip lies over the power-up choice's own texts: its picture is
// opaque, and the tip draws it at its own full strength, so that nothing
// under it shows through.
TEST(ScreenArt, ATipsGroundHidesWhatLiesUnderIt)
{
    for (const char* tree : kTrees)
    {
        std::unique_ptr<MemoryImage> tip = Picture(tree, "ui_tooltip_background");
        ASSERT_TRUE(tip) << tree;
        int clear = 0;
        for (int y = 0; y < tip->mHeight; ++y)
            for (int x = 0; x < tip->mWidth; ++x)
                clear += (PixelAt(*tip, x, y) >> 24) < 255;
        EXPECT_EQ(clear, 0) << tree << ": pixels the dialog shows through";
    }
}

// The power-up choice draws its view icon at (10, 5) of the dialog, whose
// skin draws the top left corner ornament at (8, 3): the eye keeps at least
// a pixel of the dialog's ground between it and the ornament.
TEST(ScreenArt, TheViewIconKeepsOffTheCornerOrnament)
{
    for (const char* tree : kTrees)
    {
        SCOPED_TRACE(tree);
        std::unique_ptr<MemoryImage> view = Picture(tree, "view");
        std::unique_ptr<MemoryImage> corner = Picture(tree, "ui_dialog_corner_nw");
        std::unique_ptr<MemoryImage> designView = Picture(kTrees[0], "view");
        ASSERT_TRUE(view && corner && designView);
        const double scale = double(view->mWidth) / designView->mWidth;
        const int viewX = Scaled(10, scale), viewY = Scaled(5, scale);
        const int cornerX = Scaled(8, scale), cornerY = Scaled(3, scale);
        int touching = 0;
        for (int y = 0; y < view->mHeight; ++y)
            for (int x = 0; x < view->mWidth; ++x)
            {
                if (!Painted(*view, x, y))
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (Painted(*corner, viewX + x + dx - cornerX, viewY + y + dy - cornerY))
                        {
                            ++touching;
                            dy = dx = 2;
                        }
            }
        EXPECT_EQ(touching, 0) << "pixels of the eye on or beside the ornament";
    }
}

// A slider is as high as its thumb, with the track's picture centred on
// it: within the slider's height the track has a part that stands out
// 3:1 from the dialog's ground, along its whole middle.
TEST(ScreenArt, ASlidersTrackShowsOnTheDialog)
{
    for (const char* tree : kTrees)
    {
        SCOPED_TRACE(tree);
        std::unique_ptr<MemoryImage> track = Picture(tree, "ui_slider_bar");
        std::unique_ptr<MemoryImage> thumb = Picture(tree, "ui_slider");
        ASSERT_TRUE(track && thumb);
        const uint32_t ground = DialogGround(tree);
        const int first = std::max(0, (track->mHeight - thumb->mHeight) / 2);
        const int last = std::min(track->mHeight, first + thumb->mHeight);
        for (int x : {track->mWidth / 4, track->mWidth / 2, track->mWidth * 3 / 4})
        {
            double best = 1.0;
            for (int y = first; y < last; ++y)
                best = std::max(best, GameTest::ContrastRatio(Over(PixelAt(*track, x, y), ground), ground));
            EXPECT_GE(best, 3.0) << "column " << x;
        }
    }
}

// The skin's arrows (the drop-down's, the scroll bars', the page buttons')
// are one family in the skin's title blue, and read on the dialog.
TEST(ScreenArt, TheSkinsArrowsShareTheTitleBlue)
{
    constexpr uint32_t kTitleBlue = 0x29BBF7; // the skin's header colour
    for (const char* tree : kTrees)
        for (const char* name : {"ui_pulldown_arrow", "ui_button_arrow_left", "ui_button_arrow_right",
                                 "ui_scrollbar_uparrow", "ui_scrollbar_downarrow"})
        {
            std::unique_ptr<MemoryImage> arrow = Picture(tree, name);
            ASSERT_TRUE(arrow) << tree << name;
            const Rect cell(0, 0, arrow->mWidth, arrow->mHeight / 3); // normal, over, pressed
            const uint32_t colour = GameTest::MeanOpaqueColour(arrow->GetBits(), arrow->mWidth, arrow->mHeight, cell);
            EXPECT_LE(ColourDistance(colour, kTitleBlue), 12) << tree << name << std::hex << " is " << colour;
            EXPECT_GE(GameTest::ContrastRatio(colour, DialogGround(tree)), 3.0) << tree << name;
        }
}

// Lists, fields and the replay browser's details panel write their first
// line 8 pixels below the top of the sunken well they stand in (4 of the
// panel's inset and 4 more): from there on the well is one plain ground,
// no band or stripe under the text.
TEST(ScreenArt, TextInAWellStandsOnItsPlainGround)
{
    for (const char* tree : kTrees)
    {
        SCOPED_TRACE(tree);
        std::unique_ptr<MemoryImage> well = Picture(tree, "ui_dialog_innerwindow");
        std::unique_ptr<MemoryImage> designWell = Picture(kTrees[0], "ui_dialog_innerwindow");
        ASSERT_TRUE(well && designWell);
        const int inset = Scaled(8, double(well->mWidth) / designWell->mWidth);
        const uint32_t middle = PixelAt(*well, well->mWidth / 2, well->mHeight / 2);
        int worst = 0, worstRow = -1;
        for (int y = inset; y < well->mHeight / 2; ++y)
            for (int x = inset; x < well->mWidth - inset; ++x)
            {
                const int distance = std::max(ColourDistance(PixelAt(*well, x, y), middle),
                                              std::abs(int(PixelAt(*well, x, y) >> 24) - int(middle >> 24)));
                if (distance > worst)
                {
                    worst = distance;
                    worstRow = y;
                }
            }
        EXPECT_LE(worst, 2) << "row " << worstRow << " differs from the well's ground";
    }
}

// The orbs a boss brings back, drawn for the cast's grey characters too
// (Shade, Captain Gloom, Murk, Dim), are grey: no hue of their own.
TEST(ScreenArt, TheOrbsThatLostTheirGlowAreGrey)
{
    for (const char* tree : kTrees)
        for (const char* name : {"pc_zombie_idle", "pc_zombie_turn", "pc_zombie_look_far", "pc_zombie_look_close",
                                 "pc_zombie_pop"})
        {
            std::unique_ptr<MemoryImage> orb = Picture(tree, name);
            ASSERT_TRUE(orb) << tree << name;
            const uint32_t colour = GameTest::MeanOpaqueColour(orb->GetBits(), orb->mWidth, orb->mHeight,
                                                               Rect(0, 0, orb->mWidth, orb->mHeight));
            const int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
            EXPECT_LE(std::max({red, green, blue}) - std::min({red, green, blue}), 16)
                << tree << name << std::hex << " is " << colour;
        }
}

// The duel's winner: the name in the top bar's small font with its
// baseline at 22, the check mark centred under it with its picture's
// bottom at 45, the top bar ending at 40. What the mark paints lies
// between the name's lowest pixels and the bar's end.
TEST(ScreenArt, TheDuelWinnersCheckMarkLeavesTheNameClear)
{
    // The name's font descends below its baseline by its height less its
    // ascent.
    std::ifstream descriptor(std::string(GLIMMER_DATA_SET_DIR) + "/fonts/acme_tiny.txt");
    std::stringstream text;
    text << descriptor.rdbuf();
    std::smatch ascent, height;
    const std::string all = text.str();
    ASSERT_TRUE(std::regex_search(all, ascent, std::regex("LayerSetAscent Main (\\d+)")));
    ASSERT_TRUE(std::regex_search(all, height, std::regex("LayerSetHeight Main (\\d+)")));
    const int nameBottom = 22 + std::stoi(height[1]) - std::stoi(ascent[1]);
    constexpr int kBarBottom = 40;
    std::unique_ptr<MemoryImage> designMark = Picture(kTrees[0], "checkmark");
    ASSERT_TRUE(designMark);
    for (const char* tree : kTrees)
    {
        std::unique_ptr<MemoryImage> mark = Picture(tree, "checkmark");
        ASSERT_TRUE(mark) << tree;
        int top = -1, bottom = -1;
        for (int y = 0; y < mark->mHeight; ++y)
            for (int x = 0; x < mark->mWidth; ++x)
                if (Painted(*mark, x, y))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << tree;
        // The picture's rows in the design's pixels.
        const double rows = double(designMark->mHeight) / mark->mHeight;
        const double picturesTop = 45 - designMark->mHeight;
        EXPECT_GE(picturesTop + top * rows, nameBottom) << tree << ": the mark reaches up into the name";
        EXPECT_LE(picturesTop + (bottom + 1) * rows, kBarBottom) << tree << ": the mark hangs below the bar";
    }
}
