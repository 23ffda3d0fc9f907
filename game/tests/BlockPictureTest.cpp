#include "objects/BlockPictureLayout.h"

#include "BlockArt.h"
#include "GameBench.h"
#include "common/ImageMgr.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/Material.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Lark;

TEST(BlockPicture, CutIntoThreePieces)
{
    struct Case
    {
        int width;
        int cut1;
        int cut2;
        int left;
        int centre;
        int right;
    };
    const Case cases[] = {
        {90, -1, 0, 30, 60, 30},    // no "cut1": thirds
        {100, -1, 0, 33, 66, 34},
        {100, 10, -10, 12, 87, 13}, // 12.8 and 100 - 12.8, truncated
        {100, 10, 50, 12, 64, 36},
        {100, 0, 0, 0, 0, 100},
    };
    for (const Case& c : cases)
    {
        BlockPieceCut cut = CutBlockSource(c.width, c.cut1, c.cut2);
        EXPECT_EQ(cut.mLeft, c.left) << c.width << " " << c.cut1 << " " << c.cut2;
        EXPECT_EQ(cut.mCentre, c.centre) << c.width << " " << c.cut1 << " " << c.cut2;
        EXPECT_EQ(cut.mRight, c.right) << c.width << " " << c.cut1 << " " << c.cut2;
    }
}

TEST(BlockPicture, ComposedWidth)
{
    struct Case
    {
        int hpad;
        BlockPieceCut cut;
        int length;
        int width;
    };
    // 2 hpad + max(0, R - M) + max(0, L - M) + int(length x 1.28)
    const Case cases[] = {
        {0, {30, 60, 30}, 100, 128},
        {3, {30, 40, 40}, 50, 6 + 30 + 20 + 64},
        {0, {12, 87, 13}, 2, 2},
        {2, {30, 60, 30}, 1000, 4 + 1280},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposedBlockWidth(c.hpad, c.cut, c.length), c.width);
    EXPECT_EQ(ScaledSetBlockWidth(100, 4, 6, 10), 128 + 10 - 12);
}

TEST(BlockPicture, DecorationsSpreadOrCentre)
{
    struct Case
    {
        int width;
        int endspace;
        int spacing;
        int decoration;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {100, 10, 20, 10, {10, 33, 56, 80}},      // n = 80 / 20 = 4, from 10 to 100 - 10 - 10
        {30, 0, 20, 10, {10}},                    // one decoration, centred
        {5, 0, 0, 1, {0, 1, 2, 3, 4}},            // spacing 0 counts as 1
        {5, 0, -3, 1, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SpreadDecorations(c.width, 0, 0, c.endspace, c.spacing, c.decoration), c.xs) << c.width;
    }
}

// A wood block of length 100 on a 90-pixel source: a 128-pixel picture of
// the source's rows, shared by every block of that kind and length.
TEST(BlockPicture, DefaultPictureSharedByKey)
{
    BlockArtScope art(90, 6);
    GameBench bench;
    RefPtr<BlockRect> a(new BlockRect());
    RefPtr<BlockRect> b(new BlockRect());
    for (BlockRect* block : {a.Get(), b.Get()})
    {
        block->SetRadius(100, true);
        bench.mLevel->AddObject(block);
    }
    Image* picture = a->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mWidth, 128);
    EXPECT_EQ(picture->mHeight, 6 * 12);
    EXPECT_EQ(picture->mRows, 6);
    EXPECT_EQ(a->GetLeftCapWidth(), 30);
    EXPECT_EQ(a->GetRightCapWidth(), 30);
    EXPECT_EQ(b->GetImage(), picture);
    EXPECT_EQ(a->GetImageKey(), "BR1_100_0");
    EXPECT_TRUE(bench.mBoard.GetImageCache()->FindImage("BR1_100_0"));
}

TEST(BlockPicture, MissingSourceGivesPlaceholder)
{
    BlockArtScope art(90, 6);
    art.Set(IMAGE_BLOCK_STONE_ID, NewStrip(1, 1, 1));
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(100, true);
    block->SetMaterialType(kMaterialStone, true, true);
    Image* picture = block->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->mWidth, 16);
    EXPECT_EQ(picture->mHeight, 16);
}

// Border posts get the empty 16 x 16 placeholder under one key; beams of
// equal length and health share one picture, and a full beam with Boost
// shares the key of a plain one.
TEST(BlockPicture, BorderPictures)
{
    BlockArtScope art(90, 6);
    GameBench bench;
    bench.mLevel->SetActivePowerups(0x800);
    RefPtr<BlockRect> post(new BlockRect());
    post->SetBorder(true);
    post->SetRadius(13, true);
    post->SetMaterialType(kMaterialForceField, true, true);
    bench.mLevel->AddObject(post.Get());
    Image* placeholder = post->GetImage();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->mWidth, 16);
    EXPECT_EQ(post->GetImageKey(), "BR_FFEmitter");
    EXPECT_TRUE(bench.mBoard.GetImageCache()->FindImage("BR_FFEmitter"));

    RefPtr<BlockRect> beam(new BlockRect());
    beam->SetBorder(true);
    beam->SetRadius(600, true);
    beam->SetMaterialType(kMaterialForceField, true, true);
    bench.mLevel->AddObject(beam.Get());
    beam->GetMaterial()->SetHealth(3);
    EXPECT_EQ(beam->GetImageKey(), "BR7_600_1");
    beam->GetMaterial()->SetHealth(1);
    EXPECT_EQ(beam->GetImageKey(), "BR7_600_3");
    beam->GetMaterial()->SetHealth(2);
    EXPECT_EQ(beam->GetImageKey(), "BR7_600_2");
}

// Force-field beams of the scaled art sets are tiled with random phases
// from a fixed seed: two beams of equal length are equal pictures, also
// when built in different caches.
TEST(BlockPicture, BeamsFromTheFixedSeedAreEqual)
{
    BlockArtScope art(90, 6);
    art.Set(IMAGE_PC_FORCEFIELD_BEAM_ID, NewStrip(40, 5, 4));
    gMaterialSet = 3;
    std::vector<uint32_t> pixels[2];
    for (auto& copy : pixels)
    {
        GameBench bench;
        RefPtr<BlockRect> beam(new BlockRect());
        beam->SetBorder(true);
        beam->SetRadius(300, true);
        beam->SetMaterialType(kMaterialForceField, true, true);
        bench.mLevel->AddObject(beam.Get());
        auto* picture = dynamic_cast<MemoryImage*>(beam->GetImage());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->mWidth, 384);
        EXPECT_EQ(picture->mRows, 5);
        EXPECT_EQ(beam->GetLeftCapWidth(), 0);
        uint32_t* bits = picture->GetBits();
        copy.assign(bits, bits + picture->mWidth * picture->mHeight);
    }
    EXPECT_EQ(pixels[0], pixels[1]);
    // Not every tile starts on the same row.
    bool phases = false;
    for (int x = 40; x < 384; x += 40)
        phases = phases || pixels[0][x] != pixels[0][0];
    EXPECT_TRUE(phases);
}
