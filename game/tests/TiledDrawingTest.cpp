#include "common/TiledDrawing.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

#include "tests/support/CallLogImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

std::unique_ptr<MemoryImage> Row(const std::vector<uint32_t>& pixels)
{
    auto image = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    image->Create(static_cast<int>(pixels.size()), 1);
    uint32_t* bits = image->GetBits();
    for (size_t i = 0; i < pixels.size(); ++i)
        bits[i] = pixels[i];
    image->BitsChanged();
    return image;
}

}

// The source repeats from x1 up to x2; the last copy is cut to what is left.
TEST(DrawTiledRow, RepeatsAndCutsTheLastCopy)
{
    // Red, green, blue and white; a copy may come out a shade darker, so
    // each drawn pixel is named by its strongest channels.
    const std::vector<uint32_t> colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto name = [](uint32_t p) {
        if ((p >> 24) == 0)
            return '.';
        bool r = ((p >> 16) & 0xFF) > 128;
        bool g = ((p >> 8) & 0xFF) > 128;
        bool b = (p & 0xFF) > 128;
        return r && g && b ? 'd' : r ? 'a' : g ? 'b' : b ? 'c' : '?';
    };
    struct Case
    {
        int x1;
        int x2;
        bool part;  // the source's middle two pixels only
        const char* row;
    };
    const Case cases[] = {
        {1, 9, false, ".abcdabcd."},
        {1, 7, false, ".abcdab..."},
        {0, 5, true, "bcbcb....."},
        {4, 4, false, ".........."},
        {6, 2, false, ".........."},
    };
    auto source = Row(colours);
    for (const Case& k : cases)
    {
        auto dest = Row(std::vector<uint32_t>(10, 0));
        Graphics g(dest.get());
        Rect middle(1, 0, 2, 1);
        DrawTiledRow(&g, source.get(), k.x1, k.x2, 0, k.part ? &middle : nullptr);
        uint32_t* bits = dest->GetBits();
        std::string row;
        for (int x = 0; x < 10; ++x)
            row += name(bits[x]);
        EXPECT_EQ(row, k.row) << k.x1 << ".." << k.x2;
    }
}

// Columns a tile width apart, rows a tile height apart; the last column and
// row are cut to what is left.
TEST(DrawTiledRect, CutsTheLastColumnAndRow)
{
    MemoryImage tile(static_cast<GraphicsHost*>(nullptr));
    tile.Create(10, 40);
    CallLog::CallLogImage log(200, 200);
    Graphics g(&log);
    DrawTiledRect(&g, &tile, 5, 7, 30, 107, nullptr);
    std::vector<std::string> expected;
    for (int y : {7, 47, 87})
    {
        for (int x : {5, 15, 25})
        {
            const int width = x == 25 ? 5 : 10;
            const int height = y == 87 ? 20 : 40;
            expected.push_back("Blt " + std::to_string(x) + "," + std::to_string(y) + " src 0,0," +
                               std::to_string(width) + "," + std::to_string(height));
        }
    }
    ASSERT_EQ(log.mCalls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.mCalls[i].substr(0, expected[i].size()), expected[i]) << log.mCalls[i];

    // A source part repeats itself; empty rectangles and sources draw nothing.
    log.mCalls.clear();
    const Rect part(2, 4, 6, 8);
    DrawTiledRect(&g, &tile, 0, 0, 12, 8, &part);
    ASSERT_EQ(log.mCalls.size(), 2u);
    EXPECT_EQ(log.mCalls[1].substr(0, 19), "Blt 6,0 src 2,4,6,8");
    log.mCalls.clear();
    const Rect empty(0, 0, 0, 5);
    DrawTiledRect(&g, &tile, 0, 0, 50, 50, &empty);
    DrawTiledRect(&g, &tile, 10, 10, 10, 50, nullptr);
    DrawTiledRect(&g, &tile, 10, 50, 40, 10, nullptr);
    EXPECT_TRUE(log.mCalls.empty());
}
