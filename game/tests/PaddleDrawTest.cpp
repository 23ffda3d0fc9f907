/*
 * Renders paddles into in-memory screens and counts pixels by colour to check three things: the
 * cached picture's width, which parts each collision display mode draws, and when the marker's
 * arrow appears. Test pictures are solid-colour images swapped into the game's image globals
 * through ImageScope, which puts the previous picture back when the scope ends. The scopes must
 * therefore be built before the paddle draws. CountColour reads the screen back with a small
 * tolerance, because transformed drawing filters edges.
 */
#include "objects/Paddle.h"

#include "GameBench.h"
#include "common/PowerupBits.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "objects/BlockRect.h"
#include "objects/MyBall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Lark;

namespace
{

// Fills every pixel of a new width × height image with one ARGB value through the raw bits, then
// calls BitsChanged; the caller owns the returned image.
MemoryImage* SolidImage(int width, int height, uint32_t argb)
{
    auto* image = new MemoryImage(static_cast<GraphicsHost*>(nullptr));
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = argb;
    image->BitsChanged();
    return image;
}

// Puts a picture into an image global for the life of the scope.
class ImageScope
{
public:
    // Saves the current global before replacing it, and takes ownership of the new picture so it
    // lives as long as the scope.
    ImageScope(Image*& global, Image* image) : mGlobal(global), mSaved(global), mImage(image) { global = image; }
    // The global is restored in the body, which runs before the member mImage frees the picture.
    ~ImageScope() { mGlobal = mSaved; }

private:
    Image*& mGlobal;
    Image* mSaved;
    std::unique_ptr<Image> mImage;
};

// Opaque pixels near a colour (transformed drawing filters a little).
int CountColour(MemoryImage& image, uint32_t rgb)
{
    int n = 0;
    uint32_t* bits = image.GetBits();
    for (int i = 0; i < image.mWidth * image.mHeight; ++i)
    {
        uint32_t c = bits[i];
        // Only fully opaque pixels count; each of blue, green and red (shifts 0, 8, 16) must then
        // lie within 8 of the wanted value, so 0xFF0008F8 matches 0x0000FF.
        bool near = (c >> 24) == 0xFF;
        for (int shift = 0; shift < 24 && near; shift += 8)
        {
            int have = static_cast<int>((c >> shift) & 0xFF);
            int want = static_cast<int>((rgb >> shift) & 0xFF);
            near = std::abs(have - want) <= 8;
        }
        n += near ? 1 : 0;
    }
    return n;
}

}

// In each case the drawn width w is radius × 1.28 truncated (200 → 256, 201 → 257, 100 → 128), and
// the picture is w + 8 wide and 18 high. The two runs add up to w − 114, with the odd pixel going
// to the second run (257 → 71 + 72).
TEST(PaddleDraw, PictureWidthAndRunsFollowTheRadius)
{
    struct Case
    {
        int radius;
        int width;
        int first;
        int second;
    };
    ImageScope base(IMAGE_PADDLE, SolidImage(164, 16, 0xFF0000FFu));
    for (const Case& c : {Case{200, 264, 71, 71}, Case{201, 265, 71, 72}, Case{100, 136, 7, 7}})
    {
        Paddle paddle;
        paddle.SetRadius(c.radius, true);
        int w = static_cast<int>(static_cast<float>(c.radius) * 1.28f);
        int first = 0;
        int second = 0;
        Paddle::PictureRuns(w, 164, first, second);
        EXPECT_EQ(first, c.first) << c.radius;
        EXPECT_EQ(second, c.second) << c.radius;
        std::unique_ptr<Image> picture(paddle.BuildCachedImage(IMAGE_PADDLE));
        EXPECT_EQ(picture->mWidth, c.width) << c.radius;
        EXPECT_EQ(picture->mHeight, 18) << c.radius;
    }
}

TEST(PaddleDraw, OutlineModeDrawsOutlineMarkerAndBeamOnly)
{
    ImageScope body(IMAGE_PADDLE, SolidImage(164, 16, 0xFF0000FFu));
    ImageScope beamBody(IMAGE_PADDLE_TRACTORBEAM, SolidImage(164, 16, 0xFF0000FFu));
    ImageScope marker(IMAGE_PADDLE_OUTLINE, SolidImage(60, 60, 0xFF00FF00u));
    int savedMode = gCollisionDisplayMode;
    // Mode 0 draws the blue body and no outline; mode 2 draws the 0xFF8888 outline instead of the
    // body, while the marker and beam show in both.
    for (int mode : {0, 2})
    {
        GameBench bench;
        RefPtr<Paddle> paddle(new Paddle());
        paddle->SetRadius(200, true);
        Vec2 p(400.0f, 400.0f);
        paddle->SetPosition(&p);
        bench.mLevel->AddObject(paddle.Get());
        bench.mLevel->SetActivePowerups(kPowerupTractorBeam);
        paddle->ApplyPowerups();
        paddle->SetAngleMarker(true, 0.5f, false);
        // Ten updates let the fired beam grow before the draw.
        paddle->FireTractorBeam();
        for (int i = 0; i < 10; ++i)
            paddle->Update();
        gCollisionDisplayMode = mode;
        MemoryImage screen(static_cast<GraphicsHost*>(nullptr));
        screen.Create(1024, 768);
        Graphics g(&screen);
        paddle->Draw(&g);
        EXPECT_GT(CountColour(screen, 0x00FF00), 0) << "marker, mode " << mode;
        int blue = CountColour(screen, 0x0000FF);
        int outline = CountColour(screen, 0xFF8888);
        int beam = 0;
        uint32_t* bits = screen.GetBits();
        for (int i = 0; i < 1024 * 768; ++i)
        {
            uint32_t c = bits[i];
            // A beam pixel is any non-transparent one with no red and equal, non-zero green and
            // blue.
            if ((c >> 24) != 0 && ((c >> 16) & 0xFF) == 0 && ((c >> 8) & 0xFF) > 0 && (c & 0xFF) > 0 &&
                ((c >> 8) & 0xFF) == (c & 0xFF))
                ++beam;
        }
        EXPECT_GT(beam, 0) << "beam, mode " << mode;
        if (mode == 0)
        {
            EXPECT_GT(blue, 0);
            EXPECT_EQ(outline, 0);
        }
        else
        {
            EXPECT_EQ(blue, 0);
            EXPECT_GT(outline, 0);
        }
    }
    // Restores the global display mode so later tests draw normally.
    gCollisionDisplayMode = savedMode;
}

// With a ball on the paddle the marker's arrow shows which face must point
// where the marker aims; it lies over the paddle, so a paddle lying along
// the arrow (across the marker) does not hide it.
TEST(PaddleDraw, MarkerArrowShowsOverThePaddleWhileABallIsHeld)
{
    ImageScope body(IMAGE_PADDLE, SolidImage(164, 16, 0xFF0000FFu));
    ImageScope arrow(IMAGE_ARROW_OUTLINE, SolidImage(8, 60, 0xFFFF00FFu));
    const float marker = 0.5f;
    for (bool held : {false, true})
    {
        GameBench bench;
        RefPtr<Paddle> paddle(new Paddle());
        paddle->SetRadius(200, true);
        Vec2 p(400.0f, 300.0f);
        paddle->SetPosition(&p);
        bench.mLevel->AddObject(paddle.Get());
        RefPtr<MyBall> ball(new MyBall());
        if (held)
        {
            bench.mLevel->AddObject(ball.Get());
            paddle->HoldBall(ball.Get(), false);
        }
        paddle->SetAngleMarker(true, marker, false);
        // A quarter turn past the marker angle lays the paddle along the arrow.
        paddle->SetRotation(marker + 1.5707964f);
        MemoryImage screen(static_cast<GraphicsHost*>(nullptr));
        screen.Create(1024, 768);
        Graphics g(&screen);
        paddle->Draw(&g);
        const int shown = CountColour(screen, 0xFF00FF);
        // The arrow image has 8 × 60 = 480 pixels; more than 360 (three quarters) must show, which
        // allows for filtered edges.
        if (held)
            EXPECT_GT(shown, 8 * 60 * 3 / 4) << "the arrow, whole";
        else
            EXPECT_EQ(shown, 0) << "no ball, no face to show";
    }
}
