/*
 * Recolours 0xAARRGGBB pixels through an integer HSL model. Each pixel is unpacked, turned into
 * hue, saturation and lightness by HueSaturation, shifted or replaced, and rebuilt by HSLToRGB and
 * BuildFromLevels with its alpha byte carried over. The in-place image entry points run through
 * ApplyToImagePixels, which picks the palette or the 32-bit buffer and then calls BitsChanged. The
 * copy variant instead builds new buffers for a fresh MemoryImage. The float HSV conversions and
 * the integer HSV hue rotation stand apart from this path and share no state with it.
 */
#include "graphics/ImageHSL.h"

#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lark
{

namespace
{

int Clamp8(int value)
{
    return std::clamp(value, 0, 255);
}

uint32_t PackRGB(uint32_t alpha, int red, int green, int blue)
{
    // alpha must already hold only the top byte; the colour channels are clamped to 0..255 before
    // packing.
    return alpha | uint32_t(Clamp8(red)) << 16 | uint32_t(Clamp8(green)) << 8 | uint32_t(Clamp8(blue));
}

// Hue in 1/1536 of a turn over 6 (so 0..256) and saturation 0..256 of a
// colour that is not grey; d = max - min.
void HueSaturation(int r, int g, int b, int max, int min, int& hue, int& saturation)
{
    const int d = max - min;
    const int sum = max + min;
    // Needs max != min, so d and the divisor are never zero. Tracing (200, 100, 50): d = 150 and
    // sum = 250, so saturation is 150 * 256 / 250 = 153. Red is max and green is not min, so h =
    // 256 - 25600 / 150 = 86 and hue is 14.
    saturation = d * 256 / (sum < 258 ? sum : 512 - sum);
    int h;
    if (max == r)
        h = g == min ? ((r - b) * 256) / d + 1280 : 256 - ((r - g) * 256) / d;
    else if (max == g)
        h = b == min ? ((g - r) * 256) / d + 256 : 768 - ((g - b) * 256) / d;
    else
        h = r == min ? ((b - g) * 256) / d + 768 : 1280 - ((b - r) * 256) / d;
    // h runs 0..1536, so hue can reach 256: pure red takes the g == min branch and gets h = 1536.
    hue = h / 6;
}

// The colour of hue (0..255) between the two levels m1 <= m2.
uint32_t BuildFromLevels(int hue, int m1, int m2, uint32_t alpha)
{
    // sector is 0..5 for hue 0..255, and f is the position inside it scaled back to about 0..255.
    // For hue 14 with levels 50 and 200: sector 0, f = 84 and delta = 84 * 150 / 255 = 49.4, so
    // the colour is (200, 99, 50).
    const int sector = hue * 6 / 256;
    const int f = (hue - sector * 256 / 6) * 6;
    const double delta = f * (m2 - m1) / 255.0;
    const int up = std::min(255, int(m1 + delta));
    const int down = std::max(0, int(m2 - delta));
    // In each sector one channel sits at m2 and one at m1, while the third rises (up) or falls
    // (down) between them.
    switch (sector)
    {
    case 0:
        return PackRGB(alpha, m2, up, m1);
    case 1:
        return PackRGB(alpha, down, m2, m1);
    case 2:
        return PackRGB(alpha, m1, m2, up);
    case 3:
        return PackRGB(alpha, m1, down, m2);
    case 4:
        return PackRGB(alpha, up, m1, m2);
    default:
        return PackRGB(alpha, m2, m1, down);
    }
}

// A hue plus a shift, on the 0..255 circle. Shifts of -256..255 give what
// adding 256 to a negative shift and taking 256 off a result of 256 or more
// gives; larger shifts keep turning instead of leaving the circle.
int WrapHue(int hue)
{
    // -10 gives 246, and 300 gives 44.
    return ((hue % 256) + 256) % 256;
}

template <typename ColorFn>
void ApplyToImagePixels(MemoryImage* image, ColorFn apply)
{
    // A null image returns before BitsChanged.
    if (image == nullptr)
        return;
    // A palettized image with indices is recoloured through its 256 palette entries only; the
    // indices stay as they are.
    if (image->mPalette && image->mColorIndices)
        apply(image->mPalette.get(), int64_t(256));
    else
    {
        // The buffer holds the pixel size, which may be smaller than the
        // logical one: walking the logical size would run past its end.
        uint32_t* bits = image->GetBits();
        if (bits != nullptr)
            apply(bits, image->GetPixelCount());
    }
    // Runs after either path, also when GetBits gave null.
    image->BitsChanged();
}

}

uint32_t HSLToRGB(int hue, int saturation, int lightness, uint32_t alpha)
{
    // m2 and m1 are the top and bottom channel levels: lightness 125 with saturation 153 gives m2
    // = 408 * 125 / 255 = 200 and m1 = 50.
    const int m2 = lightness < 128 ? (saturation + 255) * lightness / 255
                                   : saturation + lightness - saturation * lightness / 255;
    const int m1 = 2 * lightness - m2;
    // The mask lets callers pass a whole pixel as alpha, since only its top byte survives.
    return BuildFromLevels(WrapHue(hue), m1, m2, alpha & 0xFF000000u);
}

void ShiftPixelsHSL(uint32_t* destination, const uint32_t* source, int64_t count, int hueShift,
                    int saturationShift, int lightnessShift)
{
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        const int max = std::max({r, g, b});
        const int min = std::min({r, g, b});
        const int lightness = (max + min) >> 1;
        int hue = 0, saturation = 0;
        // A grey pixel enters with hue 0 and saturation 0, so a positive saturation shift tints it
        // toward the hue given by the hue shift.
        if (max != min)
            HueSaturation(r, g, b, max, min, hue, saturation);
        // The hue is left unclamped and wrapped by HSLToRGB, so pure red's 256 with no shift
        // becomes 0; saturation and lightness are clamped.
        destination[i] = HSLToRGB(hue + hueShift, Clamp8(saturation + saturationShift),
                                  Clamp8(lightness + lightnessShift), p);
    }
}

void SetPixelsHueSaturation(uint32_t* destination, const uint32_t* source, int64_t count, int hue,
                            int saturation)
{
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        // max + min <= 255 exactly when the lightness is below 128, so the
        // colour is built as the shift builds it.
        const int lightness = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
        destination[i] = HSLToRGB(hue, saturation, lightness, p);
    }
}

void ShiftImageHSLInPlace(MemoryImage* image, int hueShift, int saturationShift, int lightnessShift)
{
    ApplyToImagePixels(image, [&](uint32_t* pixels, int64_t count) {
        ShiftPixelsHSL(pixels, pixels, count, hueShift, saturationShift, lightnessShift);
    });
}

void SetImageHueSaturation(MemoryImage* image, int hue, int saturation)
{
    ApplyToImagePixels(image, [&](uint32_t* pixels, int64_t count) {
        SetPixelsHueSaturation(pixels, pixels, count, hue, saturation);
    });
}

MemoryImage* CopyImageShiftedHSL(MemoryImage* image, int hueShift, int saturationShift, int lightnessShift)
{
    if (image == nullptr)
        return nullptr;
    image->PrepareForDrawing(false);
    const int width = image->GetPixelWidth();
    const int height = image->GetPixelHeight();
    const int64_t count = image->GetPixelCount();
    auto* copy = new MemoryImage();
    if (image->mPalette && image->mColorIndices)
    {
        // The indices are copied unchanged and only the palette is recoloured; neither buffer is
        // freed here, and both go to the copy.
        auto* indices = new uint8_t[size_t(count)];
        std::memcpy(indices, image->mColorIndices.get(), size_t(count));
        auto* palette = new uint32_t[256];
        ShiftPixelsHSL(palette, image->mPalette.get(), 256, hueShift, saturationShift, lightnessShift);
        copy->SetPalettizedBits(indices, width, height, palette);
    }
    else
    {
        // One word more for the image's guard.
        auto* bits = new uint32_t[size_t(count) + 1];
        ShiftPixelsHSL(bits, image->GetBits(), count, hueShift, saturationShift, lightnessShift);
        copy->SetBits(bits, width, height);
    }
    // The logical size comes from the source, while the buffers use its pixel size.
    copy->SetLogicalSize(image->GetWidth(), image->GetHeight());
    return copy;
}

void RGBToHSL(int red, int green, int blue, int& hue, int& saturation, int& lightness)
{
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    lightness = std::min(255, (max + min) / 2);
    hue = saturation = 0;
    if (max == min)
        return;
    HueSaturation(red, green, blue, max, min, hue, saturation);
    // HueSaturation's top values need these clamps: pure red (255, 0, 0) gives saturation 256 and
    // hue 256, both clamped to 255.
    hue = Clamp8(hue);
    saturation = Clamp8(saturation);
}

void RGBToHSV(int red, int green, int blue, int& hue, int& saturation, int& value)
{
    const float r = red / 255.0f, g = green / 255.0f, b = blue / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    float h = 0.0f;
    if (d > 0.0f)
    {
        // The hue in degrees is taken from whichever channel is largest. The red sector can come
        // out negative and is moved into 0..360 below.
        if (max == r)
            h = 60.0f * std::fmod((g - b) / d, 6.0f);
        else if (max == g)
            h = 60.0f * ((b - r) / d + 2.0f);
        else
            h = 60.0f * ((r - g) / d + 4.0f);
        if (h < 0.0f)
            h += 360.0f;
    }
    hue = int(h);
    saturation = max > 0.0f ? int(d / max * 100.0f) : 0;
    value = int(max * 100.0f);
}

void HSVToRGB(int hue, int saturation, int value, int& red, int& green, int& blue)
{
    // % keeps the sign, so -30 becomes 330 after the correction.
    float h = float(hue % 360);
    if (h < 0.0f)
        h += 360.0f;
    const float s = saturation / 100.0f, v = value / 100.0f;
    const float c = v * s;
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (int(h / 60.0f))
    {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
    }
    // Truncates: value 100 with saturation 0 gives 255 for each channel.
    red = int((r + m) * 255.0f);
    green = int((g + m) * 255.0f);
    blue = int((b + m) * 255.0f);
}

void RotateHueHSV(int& red, int& green, int& blue, int turn)
{
    const int max = std::max({red, green, blue});
    const int min = std::min({red, green, blue});
    // Black and greys return unchanged, which also keeps d and max nonzero for the divisions
    // below.
    if (max == 0 || max == min)
        return;
    const int d = max - min;
    const int s = d * 255 / max;
    // The hue circle here is 0..254, in six sectors of 43 steps, with red at 0, green at 85 and
    // blue at 171.
    int hue = turn;
    if (red == max)
        hue += (green - blue) * 43 / d;
    else if (green == max)
        hue += (blue - red) * 43 / d + 85;
    else
        hue += (red - green) * 43 / d + 171;
    // A negative hue wraps onto 0..254, so -10 gives 245.
    if (hue < 0)
    {
        const int rest = (-hue) % 255;
        hue = rest == 0 ? 0 : 255 - rest;
    }
    else
        hue %= 255;
    // p is the lowest level, while q falls and u rises across a sector; each >> 8 divides by 256.
    const int p = (255 - s) * max >> 8;
    const int g = (hue % 43) * 6;
    const int q = (255 - (s * g >> 8)) * max >> 8;
    const int u = max * (255 - ((255 - g) * s >> 8)) >> 8;
    // hue / 43 is 0..5 for hue 0..254.
    switch (hue / 43)
    {
    case 0: red = max; green = u; blue = p; break;
    case 1: red = q; green = max; blue = p; break;
    case 2: red = p; green = max; blue = u; break;
    case 3: red = p; green = q; blue = max; break;
    case 4: red = u; green = p; blue = max; break;
    default: red = max; green = p; blue = q; break;
    }
}

}
