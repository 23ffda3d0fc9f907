#include "imagecodecs/GIFReader.h"

#include "imagecodecs/CodecFile.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"

#include "files/PFILE.h"

#include <cstring>
#include <memory>

namespace ImageLib
{

namespace
{

const char kAlphaMarker[] = "!gifalpha_morvi_version1!";
const long kAlphaMarkerLength = sizeof kAlphaMarker - 1;
static_assert(sizeof kAlphaMarker - 1 == 25, "the alpha plane marker has 25 bytes");

const int kMaxCodes = 4096;
const int kMaxCodeBits = 12;
const uint8_t kExtensionIntroducer = 0x21;
const uint8_t kImageSeparator = 0x2C;
const uint8_t kTrailer = 0x3B;
const uint8_t kGraphicControlLabel = 0xF9;
// Every LZW code takes at least 2 bits and gives at most kMaxCodes pixels.
const int64_t kMaxPixelsPerDataByte = 4 * kMaxCodes;

// The LZW decoder of one picture's data sub-blocks. It hands out one colour
// index at a time from its output stack, decoding the next code whenever the
// stack runs empty; codes are read least significant bit first.
class GifLzwDecoder
{
public:
    GifLzwDecoder(CodecFile& file, int minCodeSize)
        : mFile(file)
        , mMinCodeSize(minCodeSize)
        , mClearCode(1 << minCodeSize)
        , mEndCode(mClearCode + 1)
        , mFirstFree(mClearCode + 2)
    {
        for (int i = 0; i < mClearCode; ++i)
        {
            mSuffix[i] = uint8_t(i);
            mPrefix[i] = 0;
        }
        Reset();
    }

    // The next colour index; false once the data has ended (for good).
    bool NextIndex(uint8_t& index)
    {
        if (mStackTop == 0 && !DecodeNextString())
            return false;
        index = mStack[--mStackTop];
        return true;
    }

private:
    void Reset()
    {
        mCodeSize = mMinCodeSize + 1;
        mNextFree = mFirstFree;
        mPrevCode = -1;
    }

    bool ReadSubBlock()
    {
        if (mDataEnded)
            return false;
        uint8_t length = 0;
        if (!mFile.ReadU8(length) || length == 0)
        {
            mDataEnded = true;
            return false;
        }
        mBlockLength = int(mFile.Get()->Read(mBlock, 1, length));
        mBlockPos = 0;
        if (mBlockLength < length)
            mDataEnded = true; // a cut-off block: use what arrived, then stop
        return mBlockLength > 0;
    }

    bool NextCode(int& code)
    {
        while (mBitCount < mCodeSize)
        {
            if (mBlockPos >= mBlockLength && !ReadSubBlock())
                return false;
            mBitBuffer |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
            mBitCount += 8;
        }
        code = int(mBitBuffer & ((1u << mCodeSize) - 1));
        mBitBuffer >>= mCodeSize;
        mBitCount -= mCodeSize;
        return true;
    }

    bool Push(uint8_t value)
    {
        if (mStackTop >= int(sizeof mStack))
            return false;
        mStack[mStackTop++] = value;
        return true;
    }

    // Decodes codes until one yields a string on the stack; false when the
    // data ends, an end code arrives or a code is impossible.
    bool DecodeNextString()
    {
        if (mEnded)
            return false;
        for (;;)
        {
            int code = 0;
            if (!NextCode(code) || code == mEndCode || code > mNextFree)
                return End();
            if (code == mClearCode)
            {
                Reset();
                continue;
            }
            if (mPrevCode < 0)
            {
                // The first code after a clear must be a plain colour.
                if (code >= mClearCode)
                    return End();
                mFirstChar = mSuffix[code];
                mPrevCode = code;
                return Push(mFirstChar);
            }
            return ExpandCode(code) || End();
        }
    }

    bool ExpandCode(int code)
    {
        const int incoming = code;
        if (code == mNextFree)
        {
            if (!Push(mFirstChar))
                return false;
            code = mPrevCode;
        }
        while (code >= mClearCode)
        {
            if (!Push(mSuffix[code]))
                return false;
            code = mPrefix[code];
        }
        mFirstChar = mSuffix[code];
        if (!Push(mFirstChar))
            return false;
        // A full table takes no more entries until a clear code comes.
        if (mNextFree < kMaxCodes)
        {
            mPrefix[mNextFree] = uint16_t(mPrevCode);
            mSuffix[mNextFree] = mFirstChar;
            ++mNextFree;
            if (mNextFree == (1 << mCodeSize) && mCodeSize < kMaxCodeBits)
                ++mCodeSize;
        }
        mPrevCode = incoming;
        return true;
    }

    bool End()
    {
        mEnded = true;
        mStackTop = 0;
        return false;
    }

    CodecFile& mFile;
    const int mMinCodeSize;
    const int mClearCode;
    const int mEndCode;
    const int mFirstFree;
    int mCodeSize = 0;
    int mNextFree = 0;
    int mPrevCode = -1; // -1: none since the last clear
    uint8_t mFirstChar = 0;
    bool mEnded = false;
    bool mDataEnded = false;
    uint32_t mBitBuffer = 0;
    int mBitCount = 0;
    uint8_t mBlock[256];
    int mBlockLength = 0;
    int mBlockPos = 0;
    uint16_t mPrefix[kMaxCodes];
    uint8_t mSuffix[kMaxCodes];
    uint8_t mStack[kMaxCodes + 1];
    int mStackTop = 0;
};

// Reads a colour table of 2^((packed & 7) + 1) entries into the palette.
bool ReadColorTable(CodecFile& file, uint8_t packed, uint32_t* palette, int& count)
{
    count = 1 << ((packed & 7) + 1);
    uint8_t rgb[256 * 3];
    if (!file.ReadBytes(rgb, count * 3))
        return false;
    for (int i = 0; i < count; ++i)
        palette[i] = 0xFF000000u | (uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    for (int i = count; i < 256; ++i)
        palette[i] = 0;
    return true;
}

// Skips data sub-blocks up to their terminator; the first block's bytes
// (up to 4) go to first. False at the end of the file.
bool SkipSubBlocks(CodecFile& file, uint8_t* first, int& firstLength)
{
    firstLength = -1;
    for (;;)
    {
        uint8_t length = 0;
        if (!file.ReadU8(length))
            return false;
        if (length == 0)
            return true;
        uint8_t data[255];
        if (!file.ReadBytes(data, length))
            return false;
        if (firstLength < 0)
        {
            firstLength = length;
            std::memcpy(first, data, length < 4 ? length : 4);
        }
    }
}

// Reads blocks up to an image descriptor; false when the file ends or its
// trailer comes first. The last graphic control extension with its
// transparency bit set gives the transparent index.
bool FindImageDescriptor(CodecFile& file, int& transparentIndex)
{
    for (;;)
    {
        uint8_t byte = 0;
        if (!file.ReadU8(byte) || byte == kTrailer)
            return false;
        if (byte == kImageSeparator)
            return true;
        if (byte != kExtensionIntroducer)
            continue;
        uint8_t label = 0;
        uint8_t first[4] = {};
        int firstLength = 0;
        if (!file.ReadU8(label) || !SkipSubBlocks(file, first, firstLength))
            return false;
        if (label == kGraphicControlLabel && firstLength >= 4 && (first[0] & 1) != 0)
            transparentIndex = first[3];
    }
}

void DecodePixels(CodecFile& file, int minCodeSize, Image& image, bool interlaced)
{
    GifLzwDecoder decoder(file, minCodeSize);
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    const int passes = interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        const int start = interlaced ? kPassStart[pass] : 0;
        const int step = interlaced ? kPassStep[pass] : 1;
        for (int y = start; y < image.mHeight; y += step)
        {
            uint8_t* row = image.mColorIndices + int64_t(y) * image.mWidth;
            for (int x = 0; x < image.mWidth; ++x)
            {
                if (!decoder.NextIndex(row[x]))
                    return;
            }
        }
    }
}

// The alpha plane of the last 25 + count bytes, when they hold one and lie
// after the picture data.
void ApplyAlphaPlane(CodecFile& file, long dataEnd, int count, uint32_t* palette)
{
    PFILE* f = file.Get();
    const long size = f->GetSize();
    const long start = size - (kAlphaMarkerLength + count);
    if (size < 0 || start < dataEnd || f->Seek(start, 0) != 0)
        return;
    char marker[kAlphaMarkerLength];
    if (!file.ReadBytes(marker, kAlphaMarkerLength) || std::memcmp(marker, kAlphaMarker, kAlphaMarkerLength) != 0)
        return;
    uint8_t alpha[256];
    if (!file.ReadBytes(alpha, count))
        return;
    for (int i = 0; i < count; ++i)
        palette[i] = (palette[i] & 0x00FFFFFF) | (uint32_t(alpha[i]) << 24);
}

}

Image* ReadGIFImage(const std::string& path, const Lark::ImageLoadParams& params)
{
    CodecFile file(path);
    if (!file.IsOpen())
        return nullptr;
    uint8_t signature[6];
    if (!file.ReadBytes(signature, 6) ||
        (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;
    if (!file.ReadU16(screenWidth) || !file.ReadU16(screenHeight))
        return nullptr;
    if (params.mSizeOnly)
    {
        if (!IsSaneImageSize(screenWidth, screenHeight))
            return nullptr;
        Image* image = new Image();
        image->mWidth = screenWidth;
        image->mHeight = screenHeight;
        image->mFlags = Image::kFlagPalettized;
        return image;
    }
    uint8_t screen[3];
    if (!file.ReadBytes(screen, 3))
        return nullptr;
    uint32_t palette[256] = {};
    int colorCount = 0;
    if ((screen[0] & 0x80) != 0 && !ReadColorTable(file, screen[0], palette, colorCount))
        return nullptr;

    int transparentIndex = -1;
    if (!FindImageDescriptor(file, transparentIndex))
        return nullptr;
    uint16_t descriptor[4];
    uint8_t packed = 0;
    for (uint16_t& value : descriptor)
    {
        if (!file.ReadU16(value))
            return nullptr;
    }
    if (!file.ReadU8(packed))
        return nullptr;
    const int width = descriptor[2];
    const int height = descriptor[3];
    if (!IsSaneImageSize(width, height))
        return nullptr;
    if ((packed & 0x80) != 0 && !ReadColorTable(file, packed, palette, colorCount))
        return nullptr;
    if (transparentIndex >= 0 && transparentIndex < colorCount)
        palette[transparentIndex] = 0;

    uint8_t minCodeSize = 0;
    if (!file.ReadU8(minCodeSize) || minCodeSize < 1 || minCodeSize > 11)
        return nullptr;
    if (!CanDataFillImage(width, height, file.GetRemaining(), kMaxPixelsPerDataByte))
        return nullptr;
    std::unique_ptr<Image> image(new Image(width, height, true));
    DecodePixels(file, minCodeSize, *image, (packed & 0x40) != 0);
    ApplyAlphaPlane(file, file.Get()->Tell(), colorCount, palette);
    std::memcpy(image->mPalette, palette, sizeof palette);
    return image.release();
}

}
