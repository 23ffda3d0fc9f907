/*
 * Converts colours to and from packed 0xAARRGGBB words and byte arrays, compares them, serialises
 * them through DataSync and blends two by a fraction. The factories build every Color through the
 * four-int constructor and never clamp, so out-of-range ints pass straight through to ToInt and
 * Sync.
 */
#include "graphics/Color.h"

#include "streams/DataSync.h"

namespace Lark
{

const Color Color::Black(0, 0, 0, 255);
const Color Color::White(255, 255, 255, 255);

Color Color::ColorRGB(int32_t red, int32_t green, int32_t blue)
{
    return Color(red, green, blue, 255);
}

Color Color::ColorRGBA(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    return Color(red, green, blue, alpha);
}

Color Color::ColorFromInt(uint32_t word)
{
    // Only a word above 0xFFFFFF carries its own alpha: 0x00FF0000 gives opaque red (alpha 255),
    // while 0x80FF0000 gives red with alpha 0x80, which is 128.
    int32_t alpha = word <= 0xFFFFFFu ? 255 : static_cast<int32_t>(word >> 24);
    return ColorFromIntAlpha(word, alpha);
}

Color Color::ColorFromIntAlpha(uint32_t word, int32_t alpha)
{
    // The top byte is dropped here; the caller's alpha replaces it.
    return Color(static_cast<int32_t>((word >> 16) & 0xFF), static_cast<int32_t>((word >> 8) & 0xFF),
                 static_cast<int32_t>(word & 0xFF), alpha);
}

Color Color::ColorFromIntRaw(uint32_t word)
{
    return ColorFromIntAlpha(word, static_cast<int32_t>(word >> 24));
}

Color Color::ColorFromIntKeyed(uint32_t word, uint32_t transparentWord)
{
    // The whole 32-bit word must match, alpha byte included, for the key to apply.
    if (word == transparentWord)
        return Color(0, 0, 0, 0);
    return ColorFromInt(word);
}

Color Color::ColorFromPixelBytes(const uint8_t* bytes)
{
    // Index 0 is blue and index 3 is alpha, the reverse of ColorFromRGBBytes's red-first order.
    return Color(bytes[2], bytes[1], bytes[0], bytes[3]);
}

Color Color::ColorFromRGBBytes(const uint8_t* bytes)
{
    return Color(bytes[0], bytes[1], bytes[2], 255);
}

int32_t Color::Component(int index) const
{
    switch (index)
    {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: return 0;
    }
}

int32_t& Color::ComponentRef(int index)
{
    // One int shared by every Color; it is set back to 0 on each bad index, so a read through a
    // fresh bad reference gives 0 even after an earlier write.
    static int32_t sDummy = 0;
    switch (index)
    {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: sDummy = 0; return sDummy;
    }
}

uint32_t Color::ToInt() const
{
    // For example, red 256 shifted by 16 sets bit 24 and adds 1 to the alpha byte; ToIntMasked
    // avoids this.
    return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
           (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
}

uint32_t Color::ToIntMasked() const
{
    return ((static_cast<uint32_t>(mAlpha) & 0xFF) << 24) | ((static_cast<uint32_t>(mRed) & 0xFF) << 16) |
           ((static_cast<uint32_t>(mGreen) & 0xFF) << 8) | (static_cast<uint32_t>(mBlue) & 0xFF);
}

bool Color::Equals(const Color& other) const
{
    return mRed == other.mRed && mGreen == other.mGreen && mBlue == other.mBlue && mAlpha == other.mAlpha;
}

void Color::Sync(DataSync& sync)
{
    // One byte each, red, green, blue, alpha; a component above 255 is
    // written as its low byte.
    int32_t* components[4] = {&mRed, &mGreen, &mBlue, &mAlpha};
    for (int32_t* component : components)
    {
        // When writing, the low byte is sent; when reading, SyncByte fills byte and it replaces
        // the component, zero-extended.
        uint8_t byte = uint8_t(*component & 0xFF);
        sync.SyncByte(byte);
        if (sync.IsReading())
            *component = byte;
    }
}

Color ColorOpaqueCopy(const Color& color)
{
    return Color(color.mRed, color.mGreen, color.mBlue, 255);
}

Color LerpColor(const Color& a, const Color& b, float t)
{
    // A time that is not a number (0 / 0 in an animation) counts as the start.
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    // Truncation toward zero: mixing 0 and 255 at t = 0.5 gives 127.5, stored as 127.
    auto mix = [t](int32_t from, int32_t to) { return int32_t(float(from) * (1.0f - t) + float(to) * t); };
    // With both alphas 255, float rounding in mix could truncate to 254; forcing 255 keeps an
    // opaque blend exactly opaque.
    const bool blendAlpha = a.mAlpha != 255 || b.mAlpha != 255;
    return Color(mix(a.mRed, b.mRed), mix(a.mGreen, b.mGreen), mix(a.mBlue, b.mBlue),
                 blendAlpha ? mix(a.mAlpha, b.mAlpha) : 255);
}

}
