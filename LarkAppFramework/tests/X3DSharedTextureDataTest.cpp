// Shared texture pages over the recording device: which cells an image
// takes, how pages fill and are reused, the one-texel border, and one draw
// call for images of a group on one page.
#include "X3DTestDevice.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DImage.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DSharedTexture.h"
#include "graphics/x3d/X3DSharedTextureData.h"
#include "graphics/x3d/X3DTypes.h"

#include "tests/support/FontTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// The sharing group given to images by default; kGroup + 1 stands for a second group whose pages
// must stay apart from these.
constexpr int kGroup = 3;

// Each test gets a recording device with shared textures on, and images that reach it through
// mImages. mKept owns every image made by Textured, in the order made, so tests can pick one by
// index (mKept[2] is the third).
class X3DSharedTextureDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Reset comes first: it restores the default texture settings, which would otherwise
        // overwrite the limits set below.
        Reset();
        gTextureMinWidth = gTextureMinHeight = 1;
        // The maximum must be at least the page size. With 512 the page geometry is refused and
        // shared textures stay off, as SmallDevicesKeepSharedTexturesOff shows.
        gTextureMaxWidth = gTextureMaxHeight = 2048;
        gTextureMaxAspect = 65536;
        gTextureSupportedFormats = X3DFORMAT_ARGB8888;
        // Linking the host to the device before Init means every MemoryImage made on mImages takes
        // its texture from mDevice.
        mImages.SetInterface(&mDevice);
        ASSERT_TRUE(mDevice.Init());
        // Every test here depends on pages being in use, so setup stops at once if the device left
        // them off.
        ASSERT_TRUE(mDevice.mSharedTextures);
    }

    void TearDown() override
    {
        // The images are dropped before Cleanup so that their cells go back to their pages. After
        // that, -1 counts the pages of all groups, and none may be left.
        mKept.clear();
        mDevice.Cleanup();
        EXPECT_EQ(CountSharedPages(-1), 0);
        // Reset runs again so the globals changed here do not leak into other tests.
        Reset();
    }

    static void Reset()
    {
        ResetX3DTextureSettings();
        gX3DSharedTexturesWanted = true;
        gX3DPixelOffset = 0.5f;
    }

    // An image of the group with pixel (x, y) = 0xFF000000 | y << 8 | x,
    // given its texture.
    MemoryImage* Textured(int width, int height, int group = kGroup)
    {
        std::unique_ptr<MemoryImage> image(new MemoryImage(&mImages));
        // The product is taken in size_t so that large sizes such as 180 x 1230 cannot overflow
        // int.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[size_t(y) * width + x] = 0xFF000000u | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF);
        image->CopyBits(pixels.data(), width, height, true);
        image->SetSharedTextureGroup(group);
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // yields a pointer.
        EXPECT_TRUE(mDevice.EnsureImageTexture(image.get()));
        mKept.push_back(std::move(image));
        return mKept.back().get();
    }

    static X3DSharedTextureData* Data(MemoryImage* image)
    {
        // Yields nullptr when the image has no texture data or data of a non-shared kind.
        return dynamic_cast<X3DSharedTextureData*>(image->mTextureData);
    }

    static const X3DSharedTexturePiece* Cell(MemoryImage* image, size_t i)
    {
        // Piece i of the image's shared data, seen as the cell that records its place on the page.
        return dynamic_cast<const X3DSharedTexturePiece*>(Data(image)->mPieces[i].Get());
    }

    TestX3DHost mHost;
    X3DRecordingDevice mDevice{&mHost};
    X3DGraphicsHost mImages{nullptr};
    // mKept is declared after the device and the host, so it is destroyed before them. TearDown
    // empties it earlier still.
    std::vector<std::unique_ptr<MemoryImage>> mKept;
};

TEST_F(X3DSharedTextureDataTest, CellTable)
{
    struct Case
    {
        const char* mName;
        int mWidth, mHeight;
        bool mOnPage;
        size_t mCells;
    };
    // The cases imply 30 image pixels per cell in each direction. For example, 31 wide needs two
    // columns, and 61 x 31 needs 3 x 2 = 6 cells. The 900 x 900 image is expected to get textures
    // of its own instead.
    const Case cases[] = {
        {"30 x 30: one cell", 30, 30, true, 1},
        {"31 x 30: two cells", 31, 30, true, 2},
        {"1 x 1: one cell", 1, 1, true, 1},
        {"61 x 31: six cells", 61, 31, true, 6},
        {"900 x 900: too large, textures of its own", 900, 900, false, 0},
    };
    for (const Case& c : cases)
    {
        MemoryImage* image = Textured(c.mWidth, c.mHeight);
        X3DSharedTextureData* data = Data(image);
        ASSERT_NE(data, nullptr) << c.mName;
        // mPage is set only for images placed on a page.
        EXPECT_EQ(bool(data->mPage), c.mOnPage) << c.mName;
        if (!c.mOnPage)
        {
            // An image kept off the pages counts texture memory of its own. A paged image counts
            // 0, because its page's memory is counted once by GetSharedTextureMemSize.
            EXPECT_GT(data->mTextureMemory, 0) << c.mName;
            continue;
        }
        EXPECT_EQ(data->mPieces.size(), c.mCells) << c.mName;
        EXPECT_EQ(data->mTextureMemory, 0) << c.mName;
        EXPECT_EQ(data->mPixelFormat, X3DFORMAT_ARGB8888) << c.mName;
    }
    // The four paged images share one page of 1024 x 1024 texels at 4 bytes each, which is 4 MiB.
    EXPECT_EQ(GetSharedTextureMemSize(), int64_t(1024) * 1024 * 4);

    // The 1 x 1 image: texture coordinates of its one pixel inside its cell.
    MemoryImage* dot = mKept[2].get();
    // The request of 5 x 5 is cut to the image's single pixel, so w and h come back as 1.
    int w = 5, h = 5;
    float uL, vT, uR, vB;
    X3DTextureDataPiece* page = Data(dot)->GetTexture(0, 0, &w, &h, &uL, &vT, &uR, &vB);
    ASSERT_EQ(page, Data(dot)->mPage->mTexture.Get());
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    const X3DSharedTexturePiece* cell = Cell(dot, 0);
    // The +1 skips the border texel around the tile. For a cell at x 0, uL is 1/1024 and uR is
    // 2/1024.
    EXPECT_FLOAT_EQ(uL, float(cell->mCellX + 1) / 1024.0f);
    EXPECT_FLOAT_EQ(uR, float(1 + cell->mCellX + 1) / 1024.0f);
    EXPECT_FLOAT_EQ(vB, float(1 + cell->mCellY + 1) / 1024.0f);
    // The tile's own u origin equals the left coordinate of its first pixel.
    EXPECT_FLOAT_EQ(cell->mTileU, float(cell->mCellX + 1) / 1024.0f);
}

TEST_F(X3DSharedTextureDataTest, ImagesWithAPixelSizeStayOffThePages)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(&mImages));
    std::vector<uint32_t> pixels(40 * 40, 0xFF808080);
    image->CopyBits(pixels.data(), 40, 40, true);
    // A logical size of 20 x 20 over 40 x 40 pixels makes the image scaled, and such an image is
    // expected to get textures of its own.
    image->SetLogicalSize(20, 20);
    image->SetSharedTextureGroup(kGroup);
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    ASSERT_NE(Data(image.get()), nullptr);
    EXPECT_FALSE(Data(image.get())->mPage);
    EXPECT_EQ(CountSharedPages(kGroup), 0);
    // Its texture data goes before TearDown counts pages.
    image->DeleteTextureData();
}

TEST_F(X3DSharedTextureDataTest, PagesFillInOrderAndNewOnesFollow)
{
    // 32 x 24 cells of 30 pixels make 768 of the page's 1024 cells.
    Textured(960, 720);     // 768 cells
    // 11 x 23 = 253 cells, so page 1 holds 768 + 253 = 1021 and keeps 3 free.
    Textured(330, 690);     // 253: page 1 keeps 3
    // 768 cells do not fit in the 3 left, so a second page opens.
    Textured(960, 720);     // page 2
    // 6 x 41 = 246 cells, so page 2 holds 768 + 246 = 1014 and keeps 10 free.
    Textured(180, 1230);    // 246: page 2 keeps 10
    ASSERT_EQ(CountSharedPages(kGroup), 2);
    X3DSharedTexture* first = Data(mKept[0].get())->mPage.Get();
    X3DSharedTexture* second = Data(mKept[2].get())->mPage.Get();
    EXPECT_EQ(first->mFreeCells.size(), 3u);
    EXPECT_EQ(second->mFreeCells.size(), 10u);
    // 2 x 2 = 4 cells do not fit the 3 free on page 1, so they go to page 2, which then keeps 6.
    EXPECT_EQ(Data(Textured(60, 60))->mPage.Get(), second); // 4 cells
    // Neither 3 nor 6 free cells can take 11, so a third page is made.
    MemoryImage* eleven = Textured(330, 30);                  // 11 cells
    EXPECT_EQ(CountSharedPages(kGroup), 3);
    EXPECT_NE(Data(eleven)->mPage.Get(), first);
    EXPECT_NE(Data(eleven)->mPage.Get(), second);
    // Another group has pages of its own.
    Textured(30, 30, kGroup + 1);
    EXPECT_EQ(CountSharedPages(kGroup + 1), 1);
    EXPECT_EQ(CountSharedPages(-1), 4);
    // Four pages of 4 MiB each.
    EXPECT_EQ(GetSharedTextureMemSize(), int64_t(4) * 1024 * 1024 * 4);
}

TEST_F(X3DSharedTextureDataTest, FreedCellsGoToTheEndOfTheList)
{
    MemoryImage* a = Textured(30, 30);
    const X3DSharedTexturePiece* firstCell = Cell(a, 0);
    EXPECT_EQ(firstCell->mCellX, 0);
    EXPECT_EQ(firstCell->mCellY, 0);
    X3DSharedTexture* page = Data(a)->mPage.Get();
    // The freed cell is appended to the back of the free list, so the next image takes the cell
    // after it.
    a->DeleteTextureData();
    EXPECT_EQ(page->mFreeCells.back().Get(), firstCell);
    MemoryImage* b = Textured(30, 30);
    // 32 = 30 image pixels plus one border texel on each side, which is the pitch from one cell to
    // the next.
    EXPECT_EQ(Cell(b, 0)->mCellX, 32);
    EXPECT_EQ(Cell(b, 0)->mCellY, 0);
}

TEST_F(X3DSharedTextureDataTest, TilesSitInsideARepeatedBorder)
{
    MemoryImage* image = Textured(3, 2);
    const X3DSharedTexturePiece* cell = Cell(image, 0);
    const MemoryTexturePiece* page = dynamic_cast<const MemoryTexturePiece*>(Data(image)->mPage->mTexture.Get());
    ASSERT_NE(page, nullptr);
    // Reads texels relative to the cell's corner. The tile starts at (1, 1) inside the cell.
    auto texel = [&](int x, int y) { return page->Texel32(cell->mCellX + x, cell->mCellY + y); };
    // The tile at (1, 1): pixel (x, y).
    EXPECT_EQ(texel(1, 1), 0xFF000000u);
    // texel(3, 2) is pixel (2, 1): 0xFF000000 | 1 << 8 | 2 = 0xFF000102.
    EXPECT_EQ(texel(3, 2), 0xFF000102u);
    // Left of the tile its first column, right of it its last one; above it
    // its first row, below it its last.
    EXPECT_EQ(texel(0, 2), texel(1, 2));
    EXPECT_EQ(texel(4, 1), texel(3, 1));
    // Columns 0 to 4 cover the corners too: the border rows copy the tile's first and last rows,
    // including the border columns at their ends.
    for (int x = 0; x < 5; ++x)
    {
        EXPECT_EQ(texel(x, 0), texel(x, 1)) << x;
        EXPECT_EQ(texel(x, 3), texel(x, 2)) << x;
    }
}

TEST_F(X3DSharedTextureDataTest, ImagesOfAGroupDrawInOneCall)
{
    MemoryImage* a = Textured(20, 12);
    MemoryImage* b = Textured(40, 12);
    MemoryImage* c = Textured(7, 9);
    ASSERT_TRUE(mDevice.BeginScene());
    // Cleared after BeginScene, so only the calls made by the three blits are counted.
    mDevice.mCalls.clear();
    mDevice.Blt(a, 10, 10, Rect(0, 0, 20, 12), Color::White, 0, false);
    mDevice.Blt(b, 40, 10, Rect(0, 0, 40, 12), Color::White, 0, false);
    mDevice.Blt(c, 90, 10, Rect(0, 0, 7, 9), Color::White, 0, false);
    mDevice.EndScene();
    const auto draws = mDevice.Draws();
    // All three images lie on the same page, so one batch and one draw covers them.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->mPiece, Data(a)->mPage->mTexture.Get());
    // Each quad's texture coordinates lie in its own tile.
    const X3DVertex& first = draws[0]->mVertices[0];
    // The first vertex starts at a's tile, one border texel inside its cell.
    EXPECT_NEAR(first.u, float(Cell(a, 0)->mCellX + 1) / 1024.0f, 1e-6f);
    EXPECT_NEAR(first.v, float(Cell(a, 0)->mCellY + 1) / 1024.0f, 1e-6f);

    // With shared textures off the same images take three textures.
    mDevice.EnableSharedTextures(false);
    for (MemoryImage* image : {a, b, c})
        ASSERT_TRUE(mDevice.EnsureImageTexture(image));
    ASSERT_TRUE(mDevice.BeginScene());
    mDevice.mCalls.clear();
    mDevice.Blt(a, 10, 10, Rect(0, 0, 20, 12), Color::White, 0, false);
    mDevice.Blt(b, 40, 10, Rect(0, 0, 40, 12), Color::White, 0, false);
    mDevice.Blt(c, 90, 10, Rect(0, 0, 7, 9), Color::White, 0, false);
    mDevice.EndScene();
    EXPECT_EQ(mDevice.Draws().size(), 3u);
    EXPECT_EQ(CountSharedPages(-1), 0);
}

TEST_F(X3DSharedTextureDataTest, SmallDevicesKeepSharedTexturesOff)
{
    gTextureMaxWidth = 512;
    // A maximum of 512 is below the page size, so the geometry is refused.
    EXPECT_FALSE(SetupSharedPageGeometry());
    // Switching off and then on again re-checks the geometry, and sharing must stay off.
    mDevice.EnableSharedTextures(false);
    mDevice.EnableSharedTextures(true);
    EXPECT_FALSE(mDevice.mSharedTextures);
}

// A bitmap font whose two layers have pictures of their own.
const char kTwoImageFont[] = "Define Letters ('A' 'B' 'V');\n"
                             "CreateHorzSpanRectList Spans (0 0 0 8) (4 3 4);\n"
                             "CreateLayer Main;\n"
                             "LayerSetImage Main 'blocks.png';\n"
                             "LayerSetAscent Main 8;\n"
                             "LayerSetHeight Main 10;\n"
                             "LayerSetImageMap Main Letters Spans;\n"
                             "LayerSetCharWidths Main ('A' 'B' 'V' ' ') (5 4 5 3);\n"
                             "CreateLayerFrom Shadow Main;\n"
                             "LayerSetImage Shadow 'shadow.png';\n"
                             "LayerSetOffset Shadow (1 1);\n"
                             "LayerSetBaseOrder Shadow -1;\n";

TEST_F(X3DSharedTextureDataTest, TextOfAFontOnSharedPagesIsOneDrawCall)
{
    FontTest::TempFontFolder folder;
    // The font's second layer needs a different picture file, so blocks.png is copied under the
    // name shadow.png.
    std::filesystem::copy_file(FontTest::FixturePath("blocks.png"), folder / "shadow.png");
    std::ofstream(folder / "two.txt") << kTwoImageFont;
    // The glyph pictures reach the device through the test's host.
    GraphicsHost* savedHost = gGraphicsHost;
    // The glyph pictures are made through gGraphicsHost, so it points at mImages for the test and
    // is restored after the inner scope.
    gGraphicsHost = &mImages;
    size_t sharedDraws = 0, ownDraws = 0;
    {
        FontTest::RecordingFontHost host;
        ImageFont font(&host, folder / "two.txt", false);
        ASSERT_TRUE(font.IsLoaded()) << host.AllErrors();
        font.SetSharedTextureGroup(kGroup);
        X3DImage screen(&mDevice, 640, 480);
        // Draws one frame and returns how many draw calls it made. The Graphics object lives only
        // inside its own braces, so it is gone before EndScene.
        auto drawText = [&]() {
            EXPECT_TRUE(mDevice.BeginScene());
            mDevice.mCalls.clear();
            {
                Graphics g(&screen);
                g.SetFont(&font);
                g.SetColor(Color::White);
                g.DrawString("ABVAB BAV", 20, 40);
            }
            mDevice.EndScene();
            return mDevice.Draws().size();
        };
        // The first frame uploads the glyph pictures, which ends a batch;
        // the frames after it are what text costs.
        drawText();
        sharedDraws = drawText();
        // Both layers' pictures sit on one page of the group, which is why the text takes a single
        // draw.
        EXPECT_EQ(CountSharedPages(kGroup), 1);
        mDevice.EnableSharedTextures(false);
        // Turning sharing off means new textures, so this frame uploads again and is left out of
        // the count.
        drawText();
        ownDraws = drawText();
    }
    gGraphicsHost = savedHost;
    EXPECT_EQ(sharedDraws, 1u);
    EXPECT_GE(ownDraws, 2u); // one texture per layer
}

}
