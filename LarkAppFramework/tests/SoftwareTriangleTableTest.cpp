/*
 * Checks every entry of the software triangle table, one test per index. Each entry must be
 * filled, must change at least one pixel, and may write only the pixels that RasterModel::Walk
 * says its triangle covers. The check runs under every destination layout that the entry's key
 * allows. The helper draws random triangles onto a VariantCanvas and compares its words before and
 * after each draw.
 */
#include "raster/SoftwareTriangleTable.h"

#include "tests/support/NativeDisplayScope.h"
#include "tests/support/RasterModel.h"
#include "tests/support/VariantCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Lark;
using namespace RasterTest;

namespace
{

// Random triangles (slivers and flat tops among them) through entry index
// onto a canvas with a guard band: every pixel that the walk does not cover,
// the band included, must keep its word. Returns how many pixels changed.
template <class Pixel> int DrawOnlyTheWalksPixels(int index, uint64_t seed)
{
    // The seed is 1000 plus the index, so each entry gets its own sequence and a failure repeats
    // exactly on a rerun.
    Random random(seed);
    VariantCanvas<Pixel> canvas(23, 19, random);
    const RasterVariantKey key = SoftwareTriangleKey(index);
    int changed = 0;
    for (int n = 0; n < 30; ++n)
    {
        const int width = random.Int(1, 9), height = random.Int(1, 9);
        const std::vector<uint32_t> texels = RandomTexels(random, width * height);
        std::vector<uint8_t> indexes(texels.size());
        for (uint8_t& i : indexes)
            i = uint8_t(random.Word());
        const std::vector<uint32_t> palette = RandomTexels(random, 256);
        SoftwareTexture texture = TextureRecord(texels, width, height);
        // For palette entries the texture reads byte indexes and a 256-entry palette in place of
        // texels. Those vectors live until the end of the loop body, so they outlive the draw.
        if (key.mTextureKind == TexPalette)
        {
            texture.mBits = indexes.data();
            texture.mPalette = palette.data();
        }
        FixedTriVertex t[3];
        RandomTriangle(random, canvas.mWidth, canvas.mHeight, width * 2.0, height * 2.0, t);
        // Every fifth triangle, n = 0, 5, 10 and so on, has its second vertex within 3 of the
        // first in x, which makes a sliver.
        if (n % 5 == 0)
            t[1].mX = t[0].mX + random.Int(-3, 3); // a sliver
        const RasterColor color = RandomColor(random);

        std::vector<bool> covered(canvas.mDrawn.size(), false);
        // The reference walk is told whether the entry uses vertex colours, so its coverage
        // matches the entry's colour mode.
        for (const RasterModel::Pixel& p : RasterModel::Walk(t, color, key.mColorMode == ColorVertex))
            covered[canvas.Index(p.mX, p.mY)] = true;
        const std::vector<Pixel> before = canvas.mDrawn;
        SoftwareTriangleTable[index](t, canvas.Origin(), canvas.Pitch(), texture, color);
        for (size_t i = 0; i < before.size(); ++i)
        {
            // The first changed word that the walk does not cover fails the test. The helper then
            // returns at once, so one bad entry produces one message and not hundreds.
            if (!covered[i] && canvas.mDrawn[i] != before[i])
            {
                ADD_FAILURE() << "variant " << index << " triangle " << n << " wrote word " << i;
                return changed;
            }
            changed += canvas.mDrawn[i] != before[i];
        }
    }
    return changed;
}

}

class SoftwareTriangleTableEntries : public ::testing::TestWithParam<int>
{
};

TEST_P(SoftwareTriangleTableEntries, DrawOnlyInsideTheirTriangle)
{
    // Every entry is filled, draws something and writes nothing outside the
    // pixels the walk covers, in every layout its destination can have.
    InitSoftwareTriangleTable();
    const int index = GetParam();
    ASSERT_NE(SoftwareTriangleTable[index], nullptr);
    const int destFormat = SoftwareTriangleKey(index).mDestFormat;
    int changed = 0;
    // Direct 8888 entries draw onto 32-bit words with no layout set. Mapped 32-bit entries draw
    // under both the 888 and 565 native layouts. Every other entry draws onto 16-bit words under
    // both the 565 and 555 layouts. Each layout holds only while its scope object lives.
    if (destFormat == Dest8888)
        changed += DrawOnlyTheWalksPixels<uint32_t>(index, 1000 + uint64_t(index));
    else if (destFormat == DestMapped32)
        for (const NativeLayout* layout : {&kLayout888, &kLayout565})
        {
            NativeDisplayScope display(*layout);
            changed += DrawOnlyTheWalksPixels<uint32_t>(index, 1000 + uint64_t(index));
        }
    else
        for (const NativeLayout* layout : {&kLayout565, &kLayout555})
        {
            NativeDisplayScope display(*layout);
            changed += DrawOnlyTheWalksPixels<uint16_t>(index, 1000 + uint64_t(index));
        }
    // An entry that never changes a pixel would pass the containment check, so at least one change
    // is required.
    EXPECT_GT(changed, 0);
}

// One test runs for each index from 0 to kSoftwareTriangleVariantCount - 1.
INSTANTIATE_TEST_SUITE_P(Table, SoftwareTriangleTableEntries,
                         ::testing::Range(0, kSoftwareTriangleVariantCount));
