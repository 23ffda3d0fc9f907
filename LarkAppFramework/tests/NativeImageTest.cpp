// Where a NativeImage keeps its picture, over real SDL surfaces: the
// software, native and native-with-copy states, the conversions between
// 32-bit pixels and 32-bit or 5-6-5 surfaces, lock counting and borrowed
// surfaces.
#include "graphics/NativeImage.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "platform/PlatformSDL.h"
#include "tests/support/SDLImageFixture.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Lark;

namespace
{

class NativeImageTest : public SDLImageFixture
{
};

enum class Where
{
    Software,
    Native,
    NativeWithCopy
};

Where StateOf(const SDLImage& image)
{
    if (!image.HasSurface())
        return Where::Software;
    return image.mBits ? Where::NativeWithCopy : Where::Native;
}

TEST_F(NativeImageTest, StateTableWithEveryTransition)
{
    auto image = Make(8, 6, 0xFF204060);
    struct Step
    {
        const char* mName;
        void (*mAct)(SDLImage&);
        Where mAfter;
    };
    const Step steps[] = {
        {"made", [](SDLImage&) {}, Where::Software},
        {"native fill", [](SDLImage& i) { i.FillRect(Rect(1, 1, 2, 2), Color(255, 0, 0), 0); }, Where::Native},
        {"GetBits", [](SDLImage& i) { i.GetBits(); }, Where::NativeWithCopy},
        {"native line", [](SDLImage& i) { i.DrawLine(0, 0, 5, 2, Color(0, 255, 0), 0); }, Where::Native},
        {"GetBits again", [](SDLImage& i) { i.GetBits(); }, Where::NativeWithCopy},
        {"bits changed", [](SDLImage& i) { i.BitsChanged(); }, Where::Software},
        {"native fill again", [](SDLImage& i) { i.FillRect(Rect(0, 0, 1, 1), Color(0, 0, 255), 0); }, Where::Native},
        {"surface mark set", [](SDLImage& i) { i.SetSurfaceMark(true); }, Where::Software},
        {"native after the mark", [](SDLImage& i) { i.FillRect(Rect(0, 0, 1, 1), Color(0, 0, 255), 0); }, Where::Native},
        {"same mark", [](SDLImage& i) { i.SetSurfaceMark(true); }, Where::Native},
        {"palettized", [](SDLImage& i) { EXPECT_TRUE(i.Palettize()); }, Where::Software},
    };
    for (const Step& step : steps)
    {
        step.mAct(*image);
        EXPECT_EQ(int(StateOf(*image)), int(step.mAfter)) << step.mName;
    }
    // Through all of it the picture is the one drawn.
    uint32_t* bits = image->GetBits();
    EXPECT_EQ(bits[0], 0xFF0000FEu);
    EXPECT_EQ(bits[2 * 8 + 1], 0xFFFE0000u);
    EXPECT_EQ(bits[5 * 8 + 7], 0xFF204060u);
}

TEST_F(NativeImageTest, OpaqueImageMovesIntoItsSurfaceAndGetBitsGivesTheSamePicture)
{
    std::vector<uint32_t> pixels(5 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 0x0B0907);
    std::unique_ptr<SDLImage> image(new SDLImage(&mDisplay));
    image->CopyBits(pixels.data(), 5, 4, true);
    // A mode that draws nothing leaves an image without a surface as it is.
    image->FillRect(Rect(4, 3, 1, 1), Color(0, 0, 0), 2);
    EXPECT_FALSE(image->HasSurface());
    ASSERT_NE(image->mBits, nullptr);
    // An empty fill still moves the picture into the surface.
    image->FillRect(Rect(0, 0, 0, 0), Color(0, 0, 0), 0);
    EXPECT_TRUE(image->HasSurface());
    EXPECT_EQ(image->mBits, nullptr);
    uint32_t* first = image->GetBits();
    ASSERT_NE(first, nullptr);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(first[i], pixels[i]) << i;
    EXPECT_EQ(first[pixels.size()], MemoryImage::kGuardWord);
    EXPECT_EQ(image->GetBits(), first);
}

TEST_F(NativeImageTest, ConversionTable)
{
    struct Case
    {
        const char* mName;
        bool m565;
        uint32_t mPixel;
        uint32_t mSurface;
        uint32_t mBack;
    };
    const Case cases[] = {
        {"32-bit keeps RGB, drops alpha", false, 0xFF123456, 0x123456, 0xFF123456},
        {"32-bit white", false, 0xFFFFFFFF, 0xFFFFFF, 0xFFFFFFFF},
        {"5-6-5 white", true, 0xFFFFFFFF, 0xFFFF, 0xFFF8FCF8},
        {"5-6-5 keeps the top bits", true, 0xFF123456, 0x11AA, 0xFF103450},
        {"5-6-5 black", true, 0xFF000000, 0x0000, 0xFF000000},
    };
    for (const Case& c : cases)
    {
        if (c.m565)
            Use565();
        else
            mDisplay.SetDefaultPixelFormat();
        auto image = Make(3, 2, c.mPixel);
        ASSERT_TRUE(image->EnsureSurface()) << c.mName;
        EXPECT_EQ(image->GetSurface()->format->BitsPerPixel, c.m565 ? 16 : 32) << c.mName;
        EXPECT_EQ(SurfacePixel(*image, 2, 1), c.mSurface) << c.mName;
        image->mBits.reset();
        EXPECT_EQ(image->GetBits()[5], c.mBack) << c.mName;
    }
}

TEST_F(NativeImageTest, ImagesWithAlphaNeverGetASurface)
{
    std::vector<uint32_t> pixels(16, 0xFF808080);
    pixels[5] = 0x00000000;
    std::unique_ptr<SDLImage> image(new SDLImage(&mDisplay));
    image->CopyBits(pixels.data(), 4, 4, true);
    EXPECT_FALSE(image->EnsureSurface());
    image->FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0), 0);
    EXPECT_FALSE(image->HasSurface());
    EXPECT_EQ(image->GetBits()[0], 0xFFFF0000u); // drawn by the software image
    EXPECT_EQ(image->GetBits()[5], 0xFFFF0000u);
    EXPECT_EQ(image->GetBits()[10], 0xFF808080u);
}

TEST_F(NativeImageTest, ThreeDOnWithoutASurfaceDrawsInSoftware)
{
    mDisplay.mIs3D = true;
    auto image = Make(4, 4, 0xFF000000);
    image->FillRect(Rect(0, 0, 4, 4), Color(10, 20, 30), 0);
    EXPECT_FALSE(image->HasSurface());
    EXPECT_EQ(image->GetBits()[0], 0xFF0A141Eu);
}

TEST_F(NativeImageTest, SurfacesHaveThePixelSize)
{
    auto image = Make(40, 30, 0xFF336699);
    image->SetLogicalSize(20, 15);
    ASSERT_TRUE(image->EnsureSurface());
    EXPECT_EQ(image->GetSurface()->w, 40);
    EXPECT_EQ(image->GetSurface()->h, 30);
    image->mBits.reset();
    EXPECT_EQ(image->GetBits()[40 * 30 - 1], 0xFF336699u);
}

TEST_F(NativeImageTest, LocksAreCounted)
{
    auto image = Make(4, 4, 0xFF000000);
    ASSERT_TRUE(image->EnsureSurface());
    SDL_Surface* surface = image->GetSurface();
    EXPECT_TRUE(image->Lock());
    EXPECT_TRUE(image->Lock());
    EXPECT_EQ(surface->locked, 1);
    EXPECT_EQ(image->mLockedPixels, surface->pixels);
    EXPECT_EQ(image->mPitch, surface->pitch);
    image->Unlock();
    EXPECT_EQ(surface->locked, 1);
    image->Unlock();
    EXPECT_EQ(surface->locked, 0);
    EXPECT_EQ(image->mLockCount, 0);

    // Without a surface a lock fails, the count stays and nothing is published.
    auto bare = Make(4, 4, 0xFF000000);
    bare->mLockedPixels = nullptr;
    EXPECT_FALSE(bare->Lock());
    EXPECT_EQ(bare->mLockCount, 0);
    EXPECT_EQ(bare->mLockedPixels, nullptr);
}

TEST_F(NativeImageTest, AFailedSurfaceKeepsThePicture)
{
    // A format no surface is made in: native drawing cannot lock.
    mDisplay.mBitsPerPixel = 24;
    auto image = Make(4, 4, 0xFF112233);
    image->FillRect(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    image->DrawLine(0, 0, 3, 2, Color(255, 0, 0), 0);
    image->Blt(image.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->GetBits()[15], 0xFF112233u);
}

TEST_F(NativeImageTest, BorrowedSurfacesIgnorePurgeAndDelete)
{
    SDL_Surface* surface = SDL_CreateRGBSurface(0, 6, 5, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0x00ABCDEF);
    {
        std::unique_ptr<SDLImage> image(new SDLImage(&mDisplay));
        image->AdoptSurface(surface);
        EXPECT_EQ(image->mWidth, 6);
        EXPECT_EQ(image->mHeight, 5);
        image->PurgeBits();
        image->DeleteNativeData();
        image->DeleteExtraBuffers();
        EXPECT_EQ(image->GetSurface(), surface);
        EXPECT_EQ(image->GetBits()[0], 0xFFABCDEFu);
        image->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0), 0);
        EXPECT_EQ(image->GetSurface(), surface);
    }
    // The image is gone; the surface is still the owner's.
    EXPECT_EQ(surface->refcount, 1);
    EXPECT_EQ(static_cast<uint32_t*>(surface->pixels)[1], 0x00ABCDEFu);
    SDL_FreeSurface(surface);
}

TEST_F(NativeImageTest, PurgeKeepsTheSurfaceInSoftwareAndLeavesItIn3D)
{
    auto image = Make(10, 10, 0xFF445566);
    image->FillRect(Rect(0, 0, 1, 1), Color(1, 1, 1), 0);
    image->GetBits();
    image->PurgeBits();
    EXPECT_TRUE(image->HasSurface());
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mPalette, nullptr);

    mDisplay.mIs3D = true;
    image->PurgeBits();
    EXPECT_FALSE(image->HasSurface());
    mDisplay.mIs3D = false;
    EXPECT_EQ(image->GetBits()[99], 0xFF445566u);
    EXPECT_EQ(image->GetBits()[0], 0xFF000000u); // 1 is 0 in a native opaque fill
}

TEST_F(NativeImageTest, MemSizeCountsTheSurfaceAndAlphaFlagsStay)
{
    auto image = Make(100, 50, 0xFF000000);
    ASSERT_TRUE(image->EnsureSurface());
    image->mBits.reset();
    EXPECT_EQ(image->GetMemSize(), image->MemoryImage::GetMemSize() + 20000);
    image->mHasTranslucentPixels = true;
    image->mAlphaFlagsDirty = true;
    image->UpdateAlphaFlags();
    EXPECT_TRUE(image->mHasTranslucentPixels);
    EXPECT_TRUE(image->mAlphaFlagsDirty);
}

TEST_F(NativeImageTest, SurfaceBlitBuildsMissingSurfacesAndIgnoresOtherImages)
{
    auto source = Make(4, 4, 0xFF0000FF);
    auto dest = Make(8, 8, 0xFF000000);
    dest->BltSurface(source.get(), Rect(0, 0, 4, 4), Rect(2, 2, 4, 4));
    EXPECT_TRUE(source->HasSurface());
    EXPECT_TRUE(dest->HasSurface());
    EXPECT_EQ(SurfacePixel(*dest, 2, 2), 0x0000FFu);
    EXPECT_EQ(SurfacePixel(*dest, 1, 1), 0u);
    MemoryImage plain;
    std::vector<uint32_t> red(16, 0xFFFF0000);
    plain.CopyBits(red.data(), 4, 4, true);
    dest->BltSurface(&plain, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4));
    EXPECT_EQ(SurfacePixel(*dest, 0, 0), 0u);
    EXPECT_FALSE(dest->IsDrawnIn3D());
    mDisplay.mIs3D = true;
    EXPECT_FALSE(dest->IsDrawnIn3D());
}

TEST(SDLImage, PlatformCreatesSDLImages)
{
    // The SDL platform of a real application, without a window.
    LarkAppBase app([](LarkAppBase* a) { return new PlatformSDL(a); });
    std::unique_ptr<Image> image(app.CreateImage());
    SDLImage* sdl = dynamic_cast<SDLImage*>(image.get());
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(sdl->mDisplay, app.mDisplay);
    EXPECT_NE(app.mDisplay, nullptr);
}

}

// The widget manager keeps a native screen locked while its widgets draw,
// and lets go of it afterwards.
TEST_F(NativeImageTest, TheScreenStaysLockedWhileWidgetsDraw)
{
    class LockProbe : public Widget
    {
    public:
        explicit LockProbe(const NativeImage* screen) : mScreen(screen) { Resize(0, 0, 8, 8); }
        void Draw(Graphics* g) override
        {
            mLocksSeen = mScreen->mLockCount;
            g->SetColor(Color(10, 20, 30));
            g->FillRect(0, 0, 8, 8);
        }
        const NativeImage* mScreen;
        int mLocksSeen = -1;
    };
    std::unique_ptr<SDLImage> screen = Make(8, 8, 0xFF000000u);
    screen->FillRect(Rect(0, 0, 0, 0), Color(0, 0, 0), 0); // moves the picture into its surface
    ASSERT_TRUE(screen->HasSurface());
    WidgetManager manager(&mApp);
    manager.mScreenImage = screen.get();
    LockProbe probe(screen.get());
    manager.AddWidget(&probe);
    probe.MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(probe.mLocksSeen, 1);
    EXPECT_EQ(screen->mLockCount, 0);
    EXPECT_NE(screen->GetBits()[0], 0xFF000000u); // the widget drew
    manager.RemoveWidget(&probe);
}
