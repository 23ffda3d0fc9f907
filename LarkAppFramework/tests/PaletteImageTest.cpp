/*
 * Checks ReadPaletteBlock, which reads a palette record from a DataReader and turns an image's
 * 32-bit pixels into indices into that palette. The conversion is done either by the built-in
 * closest-colour search, optionally on 5-6-5 reduced colours, or by a function installed with
 * SetPaletteConversionFunction. The installed function is a global setting, so its test resets it
 * at the end. A record cut short must throw a DataReader exception with the image left unchanged.
 */
#include "imagecodecs/PaletteImage.h"

#include "imagecodecs/ImageLibImage.h"

#include "streams/DataReader.h"
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ImageLib::Image;

namespace
{

// A palette record: flag byte, search level, n, the n + 1 entries, and the
// mode word when given.
std::vector<uint8_t> Record(const std::vector<uint32_t>& entries, bool withMode, uint32_t mode, uint8_t search)
{
    // The count byte holds entries - 1, so 1 to 256 entries fit. Values are written little-endian;
    // for example, 3 entries with a mode word make 3 + 12 + 4 = 19 bytes.
    std::vector<uint8_t> bytes = {uint8_t(withMode ? 1 : 0), search, uint8_t(entries.size() - 1)};
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    for (uint32_t e : entries)
        put(e);
    if (withMode)
        put(mode);
    return bytes;
}

void Palettize(Image& image, const std::vector<uint8_t>& record)
{
    Lark::DataReader reader;
    reader.OpenMemory(record.data(), int(record.size()), false);
    ImageLib::ReadPaletteBlock(reader, image);
}

// Filled by RecordingPalettizer on each call so the test can inspect what the conversion received;
// 256 palette entries are copied.
ImageLib::ClosestColorParams gSeenOptions;
std::vector<uint32_t> gSeenPalette;

// Sets every index to 7, so the test can tell this function's output was kept.
void RecordingPalettizer(const ImageLib::ClosestColorParams& options, const uint32_t*, uint8_t* indices,
                         int64_t count)
{
    gSeenOptions = options;
    gSeenPalette.assign(options.mPalette, options.mPalette + 256);
    for (int64_t i = 0; i < count; ++i)
        indices[i] = 7;
}

}

TEST(PaletteImage, ClosestColourAndThe565Mode)
{
    // Entry 1 equals the first pixel exactly; red is nearest the second and black the third.
    const std::vector<uint32_t> palette = {0xFF000000, 0xFF070307, 0xFFFF0000};
    struct PaletteCase
    {
        const char* mName;
        bool mMode;
        std::vector<uint8_t> mIndices;
    };
    // Pixels: exactly entry 1, near red, and near black.
    const PaletteCase cases[] = {
        {"exact colours", false, {1, 2, 0}},
        // Reduced to 5-6-5 with the dropped bits at mid-step, (7, 3, 7) and
        // (1, 1, 1) both become (4, 2, 4), nearest to entry 1.
        {"5-6-5 mode", true, {1, 2, 1}},
    };
    for (const PaletteCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Image image(3, 1, false);
        image.mBits[0] = 0xFF070307;
        image.mBits[1] = 0xFFF01010;
        image.mBits[2] = 0xFF010101;
        // Search level 2; the mode word is written only in the case that sets mMode.
        Palettize(image, Record(palette, c.mMode, ImageLib::kColorMask565, 2));
        ASSERT_TRUE(image.IsPalettized());
        EXPECT_EQ(nullptr, image.mBits);
        EXPECT_EQ(c.mIndices, std::vector<uint8_t>(image.mColorIndices, image.mColorIndices + 3));
        // Entries past the three in the record are left zero.
        EXPECT_EQ(0xFFFF0000u, image.mPalette[2]);
        for (int i = 3; i < 256; ++i)
            ASSERT_EQ(0u, image.mPalette[i]) << i;
    }
}

TEST(PaletteImage, InstalledPalettizerGetsTheOptions)
{
    // Installs the recorder globally; the last line clears it so other tests use the built-in
    // conversion again.
    ImageLib::SetPaletteConversionFunction(&RecordingPalettizer);
    struct OptionCase
    {
        uint8_t mSearch;
        bool mMode;
        int32_t mLevel;
        uint32_t mModeWord;
    };
    // The sort channel goes to the conversion as the block has it.
    const OptionCase cases[] = {{0, false, 0, 0}, {2, true, 2, 0x1234}, {9, true, 9, ImageLib::kColorMask565}};
    for (const OptionCase& c : cases)
    {
        Image image(2, 1, false);
        Palettize(image, Record({0xFF0000FF, 0x80FFFFFF}, c.mMode, c.mModeWord, c.mSearch));
        EXPECT_EQ(c.mLevel, gSeenOptions.mSortChannel);
        EXPECT_EQ(c.mModeWord, gSeenOptions.mColorMask);
        EXPECT_EQ(0u, gSeenOptions.mHashKind);
        // The translucent entry arrives in the options unchanged.
        EXPECT_EQ(0x80FFFFFFu, gSeenPalette[1]);
        EXPECT_EQ(7, image.mColorIndices[1]);
    }
    ImageLib::SetPaletteConversionFunction(nullptr);
}

TEST(PaletteImage, RecordThatEndsEarlyThrows)
{
    // 19 bytes. The cuts fall at nothing, inside the 3-byte header, inside the entries (3 + 6) and
    // inside the mode word (18).
    const std::vector<uint8_t> whole = Record({1, 2, 3}, true, 5, 1);
    for (size_t length : {size_t(0), size_t(2), size_t(9), whole.size() - 1})
    {
        SCOPED_TRACE(length);
        Image image(1, 1, false);
        image.mBits[0] = 0xFFABCDEF;
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(length));
        try
        {
            Palettize(image, cut);
            ADD_FAILURE() << "no exception";
        }
        catch (const Lark::OakException& e)
        {
            EXPECT_STREQ("DataReader: attempt to read past end.", e.what());
        }
        // The pixel and the unpalettized state survive, so the image is changed only after the
        // whole record has been read.
        EXPECT_FALSE(image.IsPalettized());
        EXPECT_EQ(0xFFABCDEFu, image.mBits[0]);
    }
}
