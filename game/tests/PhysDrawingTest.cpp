#include "common/PhysDrawing.h"

#include "Line.h"
#include "PhysDraw.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

using namespace Lark;

// A segment of the collision library draws into a picture through the
// game's graphics once the drawing is installed.
TEST(PhysDrawing, SegmentsDrawThroughTheGraphicsContext)
{
    InstallPhysDrawing();
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(16, 8);
    Graphics g(&image);
    g.SetColor(Color(255, 0, 0));
    Line line(1.0f, 3.0f, 12.0f, 3.0f);
    line.Draw(&g);
    const uint32_t* bits = image.GetBits();
    for (int x = 1; x <= 12; ++x)
        EXPECT_EQ(bits[3 * 16 + x], 0xFFFF0000u) << x;
    EXPECT_EQ(bits[3 * 16 + 14], 0u);
    EXPECT_EQ(bits[2 * 16 + 5], 0u);
    SetPhysLineDrawer(nullptr);
}
