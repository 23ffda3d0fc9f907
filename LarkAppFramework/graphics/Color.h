#pragma once

#include <cstdint>

namespace Lark
{

class DataSync;

// A colour with alpha: four signed ints, 0-255 by convention (0 alpha is
// transparent, 255 opaque). No operation clamps them; producers keep them in
// range. The packed word form is 0xAARRGGBB.
class Color
{
public:
    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
    int32_t mAlpha;

    // Opaque black.
    Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}
    Color(int32_t red, int32_t green, int32_t blue, int32_t alpha = 255)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }

    static const Color Black;
    static const Color White;

    static Color ColorRGB(int32_t red, int32_t green, int32_t blue);
    static Color ColorRGBA(int32_t red, int32_t green, int32_t blue, int32_t alpha);
    // A word whose top byte is 0 counts as opaque: 0x00000000 is opaque black.
    static Color ColorFromInt(uint32_t word);
    // Red, green and blue from the low 24 bits, alpha given apart.
    static Color ColorFromIntAlpha(uint32_t word, int32_t alpha);
    // All four from the word, alpha 0 included.
    static Color ColorFromIntRaw(uint32_t word);
    // Fully transparent (all four 0) when word is the key, else ColorFromInt.
    static Color ColorFromIntKeyed(uint32_t word, uint32_t transparentWord);
    // Bytes blue, green, red, alpha: a 0xAARRGGBB pixel stored little-endian.
    static Color ColorFromPixelBytes(const uint8_t* bytes);
    // Bytes red, green, blue; alpha 255.
    static Color ColorFromRGBBytes(const uint8_t* bytes);

    int32_t GetRed() const { return mRed; }
    int32_t GetGreen() const { return mGreen; }
    int32_t GetBlue() const { return mBlue; }
    int32_t GetAlpha() const { return mAlpha; }

    // 0 red, 1 green, 2 blue, 3 alpha; any other index gives 0.
    int32_t Component(int index) const;
    // Writable component 0-3; any other index gives a shared dummy whose
    // writes are lost.
    int32_t& ComponentRef(int index);

    // alpha << 24 | red << 16 | green << 8 | blue without masking: a
    // component outside 0-255 spills into its neighbours.
    uint32_t ToInt() const;
    // The same with each component masked to its low 8 bits first.
    uint32_t ToIntMasked() const;

    bool Equals(const Color& other) const;
    bool NotEquals(const Color& other) const { return !Equals(other); }
    bool operator==(const Color& other) const { return Equals(other); }
    bool operator!=(const Color& other) const { return !Equals(other); }

    // Four bytes red, green, blue, alpha through the serialiser; read back
    // zero-extended (0-255).
    void Sync(DataSync& sync);
};

// The colour with alpha 255.
Color ColorOpaqueCopy(const Color& color);

// The colour t of the way from a to b (t clamped to 0..1, a NaN giving a):
// each of red, green and blue truncated from a x (1 - t) + b x t; alpha the
// same way when either alpha is not 255, else 255.
Color LerpColor(const Color& a, const Color& b, float t);

}
