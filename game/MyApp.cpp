#include "MyApp.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "widgets/WidgetManager.h"

#include "TransformMatrix.h"

#include <cmath>
#include <vector>

namespace Lark
{

namespace
{
constexpr int kOrbSize = 48;
}

MyApp::MyApp()
{
    mCompanyName = "Glimmerfall Team";
    mProductName = "Glimmerfall";
    mRegistryKey = mCompanyName + "\\" + mProductName;
    mTitle = "Glimmerfall";
    mWidth = 1024;
    mHeight = 768;
    mColorDepth = 32;
    mDefault3D = true;
}

MyApp::~MyApp() = default;

bool MyApp::DrawFrame(bool force)
{
    if (mWidgetManager->mImage != nullptr && !mMinimized)
    {
        Graphics g(mWidgetManager->mImage);
        DrawTitleScene(g);
    }
    return LarkAppBase::DrawFrame(force);
}

MemoryImage* MyApp::GetOrbImage()
{
    if (mOrb)
        return mOrb.get();
    // A glowing orb: a bright core fading to a soft, anti-aliased rim.
    std::vector<uint32_t> pixels(kOrbSize * kOrbSize);
    const float centre = (kOrbSize - 1) / 2.0f;
    for (int y = 0; y < kOrbSize; ++y)
        for (int x = 0; x < kOrbSize; ++x)
        {
            const float d = std::hypot(x - centre, y - centre) / (kOrbSize / 2.0f);
            const float alpha = std::fmin(1.0f, std::fmax(0.0f, (1.0f - d) * 6.0f));
            const float light = std::fmax(0.0f, 1.0f - d * d);
            const uint32_t a = uint32_t(alpha * 255.0f);
            const uint32_t r = uint32_t(120 + 135 * light);
            const uint32_t gr = uint32_t(160 + 95 * light);
            const uint32_t b = 255;
            pixels[size_t(y) * kOrbSize + x] = a << 24 | r << 16 | gr << 8 | b;
        }
    mOrb.reset(new MemoryImage());
    mOrb->CopyBits(pixels.data(), kOrbSize, kOrbSize, true);
    return mOrb.get();
}

void MyApp::DrawTitleScene(Graphics& g)
{
    // A night sky in bands.
    for (int band = 0; band < 48; ++band)
    {
        g.SetColor(Color(10 + band / 2, 14 + band, 40 + band * 2));
        g.FillRect(0, band * 16, mWidth, 16);
    }
    // A wall of blocks.
    static const Color kBlockColours[4] = {Color(220, 90, 60), Color(240, 190, 60), Color(80, 200, 120),
                                           Color(90, 150, 240)};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 12; ++col)
        {
            g.SetColor(kBlockColours[(row + col) % 4]);
            g.FillRect(104 + col * 70, 80 + row * 34, 62, 26);
            g.SetColor(Color(255, 255, 255, 90));
            g.FillRect(104 + col * 70, 80 + row * 34, 62, 6);
        }
    // The paddle turns slowly about the centre of the field.
    const float turn = float(mUpdateCount % 3600) * 0.00174533f;
    const float cx = 512.0f, cy = 480.0f;
    Point paddle[4];
    const float corners[4][2] = {{-90, -10}, {90, -10}, {90, 10}, {-90, 10}};
    for (int i = 0; i < 4; ++i)
    {
        const float x = corners[i][0], y = corners[i][1] - 120;
        paddle[i] = Point(int(cx + x * std::cos(turn) - y * std::sin(turn)),
                          int(cy + x * std::sin(turn) + y * std::cos(turn)));
    }
    g.SetColor(Color(230, 230, 250));
    g.PolyFill(paddle, 4, true);
    // A ring of orbs, and one large orb in the middle.
    MemoryImage* orb = GetOrbImage();
    const Rect whole(0, 0, kOrbSize, kOrbSize);
    for (int i = 0; i < 12; ++i)
    {
        const float a = float(i) * 0.5235988f - turn;
        g.DrawImageSrc(orb, int(cx + 220 * std::cos(a)) - kOrbSize / 2, int(cy + 220 * std::sin(a) * 0.55f),
                       whole);
    }
    TransformMatrix spin;
    spin.RotateRad(turn * 3.0f);
    spin.Scale(2.0f, 2.0f);
    g.DrawImageMatrixSrc(orb, spin, whole, cx, cy);
    g.DrawImageStretch(orb, Rect(40, 660, 944, 40), whole);
    g.SetColor(Color(255, 255, 255, 160));
    g.DrawLine(40, 720, 984, 720);
}

}
