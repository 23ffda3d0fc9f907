#include "common/TiledDrawing.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"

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
