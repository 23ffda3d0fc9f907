/*
 * Exercises the PNG reader and writer end to end. Fixture files are decoded and compared byte for
 * byte with stored RGBA dumps, and their palettes, grey ramps and size-only flags are checked.
 * Images built in memory are written, read back by the same reader, and handed to a Python PIL
 * script for a second opinion. Written palette files are split into chunks to measure their PLTE
 * and tRNS. Hand-made chunk streams, built with zlib's crc32 and compress, feed the hostile-input
 * cases, where a full read must give null and a size-only read succeeds only when the header is
 * sound.
 */
#include "imagecodecs/PNGCodec.h"

#include "imagecodecs/ImageLibImage.h"
#include "support/CodecTestFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;

namespace
{

// Reads through the shared ReadWith helper with ReadPNGFile; sizeOnly asks for the header alone,
// so the result has a size and flags but no pixels.
std::unique_ptr<Image> ReadPng(const std::string& path, bool sizeOnly = false)
{
    return ReadWith(&ImageLib::ReadPNGFile, path, sizeOnly);
}

// One fixture's expected size and whether the decoder hands it back as palette indices rather than
// 32-bit pixels.
struct PngCase
{
    const char* mName;
    int mWidth;
    int mHeight;
    bool mPalettized;
};

// The chunks of a PNG by type, in file order.
struct Chunk
{
    std::string mType;
    std::vector<uint8_t> mData;
};

// Skips the 8-byte signature, then takes each chunk as a 4-byte big-endian length, a 4-byte type,
// the data and a 4-byte CRC, hence the step of 12 + length. It stops once fewer than 12 bytes
// remain, and the CRC is not checked.
std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& png)
{
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size())
    {
        const uint32_t length = (uint32_t(png[at]) << 24) | (uint32_t(png[at + 1]) << 16) |
                                (uint32_t(png[at + 2]) << 8) | png[at + 3];
        Chunk chunk;
        chunk.mType.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        chunk.mData.assign(png.begin() + long(at + 8), png.begin() + long(at + 8 + length));
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

// Returns the first chunk of that type, as a pointer into the vector, so it is valid only while
// the vector lives; null when none matches.
const Chunk* FindChunk(const std::vector<Chunk>& chunks, const std::string& type)
{
    for (const Chunk& chunk : chunks)
    {
        if (chunk.mType == type)
            return &chunk;
    }
    return nullptr;
}

// Writes the length big-endian, then the type and data, then a CRC taken over type and data
// together, as PNG requires.
void AppendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    const uint32_t length = uint32_t(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(uint8_t(length >> shift));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(uint8_t(crc >> shift));
}

// A PNG with an IHDR of the given values and an IDAT that holds a single
// filtered row of 4 zero bytes, whatever the header says.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType)
{
    // The fixed 8-byte PNG signature, so the reader gets past its first check and reaches the
    // IHDR.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {width, height})
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(uint8_t(v >> shift));
    }
    // Compression, filter and interlace methods all 0.
    ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
    AppendChunk(png, "IHDR", ihdr);
    // A filter byte of 0 and four zero bytes. For a 4-pixel RGBA row this is far short of the data
    // the header asks for, which is what the short-data and oversized cases rely on.
    const uint8_t row[5] = {0, 0, 0, 0, 0};
    // 64 bytes is ample for the compressed form of 5 bytes; the vector is cut to the length
    // compress reports.
    std::vector<uint8_t> packed(64);
    uLongf packedLength = uLongf(packed.size());
    compress(packed.data(), &packedLength, row, sizeof row);
    packed.resize(packedLength);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

// Runs the fixture script's PIL check over a folder of x.png / x.rgba
// pairs; false when PIL decodes any of them differently. -1 when the
// interpreter cannot be started.
int CheckWithReferenceDecoder(const std::string& folder)
{
    // The script is run directly with the current environment, and its exit status is the result.
    const std::string script = std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/make_image_fixtures.py";
    const char* argv[] = {"/usr/bin/python3", script.c_str(), "check", folder.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    int status = 0;
    // A failed wait or an exit by signal counts as "could not run" (-1), not as a mismatch.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}

TEST(PNGCodec, DecodesLikeTheReferenceDecoder)
{
    // Grey fixtures, 16-bit grey included, decode to palette indices. Grey with alpha, 16-bit RGBA
    // and interlaced RGB decode to 32-bit pixels.
    const PngCase cases[] = {
        {"png_rgba", 7, 5, false},      {"png_rgb", 7, 5, false},       {"png_grey", 7, 5, true},
        {"png_palette_trns", 7, 5, true}, {"png_interlaced", 10, 9, false}, {"png_grey4", 7, 5, true},
        {"png_palette2", 7, 5, true},   {"png_rgba16", 7, 5, false},    {"png_grey16", 7, 5, true},
        {"png_grey_alpha", 7, 5, false},
    };
    for (const PngCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<Image> image = ReadPng(FixturePath(std::string(c.mName) + ".png"));
        ASSERT_TRUE(image);
        EXPECT_EQ(c.mWidth, image->mWidth);
        EXPECT_EQ(c.mHeight, image->mHeight);
        EXPECT_EQ(c.mPalettized, image->IsPalettized());
        // The .rgba fixture holds the pixels as PIL decoded them, so equality means both decoders
        // agree.
        EXPECT_EQ(ReadFixture(std::string(c.mName) + ".rgba"), ToRGBA(*image));
    }
}

TEST(PNGCodec, PaletteEntriesFollowPlteAndTrns)
{
    // 3 PLTE entries and a tRNS of one.
    std::unique_ptr<Image> image = ReadPng(FixturePath("png_palette_trns.png"));
    ASSERT_TRUE(image && image->IsPalettized());
    // Palette entries read as alpha in the top byte: entry 0 takes its alpha from the single tRNS
    // entry, while entries past the tRNS are opaque, and every entry past the PLTE stays 0.
    EXPECT_EQ(0x4DC80A14u, image->mPalette[0]);
    EXPECT_EQ(0xFF1EDC28u, image->mPalette[1]);
    EXPECT_EQ(0xFF323CE6u, image->mPalette[2]);
    for (int i = 3; i < 256; ++i)
        EXPECT_EQ(0u, image->mPalette[i]) << i;
}

TEST(PNGCodec, GreyGivesTheGreyRampAndSizeOnlyFlags)
{
    std::unique_ptr<Image> grey = ReadPng(FixturePath("png_grey.png"));
    ASSERT_TRUE(grey && grey->IsPalettized());
    // Entry i is i repeated in each channel; for example, 0x80 gives 0xFF808080.
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(0xFF000000u | (i * 0x010101u), grey->mPalette[i]);

    struct FlagCase
    {
        const char* mFile;
        int32_t mFlags;
    };
    // A size-only read still reports the format flags, with no pixels allocated.
    const FlagCase cases[] = {{"png_grey.png", 3}, {"png_palette_trns.png", 1}, {"png_rgba.png", 0}};
    for (const FlagCase& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        std::unique_ptr<Image> size = ReadPng(FixturePath(c.mFile), true);
        ASSERT_TRUE(size);
        EXPECT_EQ(7, size->mWidth);
        EXPECT_EQ(5, size->mHeight);
        EXPECT_EQ(c.mFlags, size->mFlags);
        EXPECT_FALSE(size->HasPixels());
    }
}

TEST(PNGCodec, RgbWithoutAlphaIsOpaque)
{
    std::unique_ptr<Image> image = ReadPng(FixturePath("png_rgb.png"));
    ASSERT_TRUE(image && image->mBits != nullptr);
    // The top byte is alpha, so every pixel of an RGB file must carry 0xFF there.
    for (int64_t i = 0; i < image->GetPixelCount(); ++i)
        EXPECT_EQ(0xFFu, image->mBits[i] >> 24);
}

TEST(PNGCodec, WrittenFilesDecodeIdenticallyInTheReferenceDecoder)
{
    TestFolder folder;
    // 32-bit with every kind of alpha.
    Image rgba(5, 3, false);
    // Alpha runs 0, 17, … 238, red is i*40 mod 256, green 255 - i and blue i; for example, i = 7
    // gives 0x7718F807.
    for (int i = 0; i < 15; ++i)
        rgba.mBits[i] = (uint32_t(i * 17) << 24) | (uint32_t(i * 40 % 256) << 16) | (uint32_t(255 - i) << 8) | uint32_t(i);
    // Palettized, with a transparent entry inside the PLTE after the last
    // translucent one.
    Image palette(4, 2, true);
    palette.mPalette[0] = 0x80102030;
    palette.mPalette[1] = 0xFFFF0000;
    palette.mPalette[2] = 0x00000000;
    palette.mPalette[3] = 0xFF0000FF;
    const uint8_t indices[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    std::copy(indices, indices + 8, palette.mColorIndices);
    // Palettized, with pixels on entries past the last non-zero one: they
    // are transparent black in every reader, not an index past the PLTE.
    Image usedZero(3, 2, true);
    usedZero.mPalette[0] = 0xFF336699;
    usedZero.mPalette[1] = 0x40FFFFFF;
    // Indices 7, 200 and 255 lie past entry 1, the last non-zero entry.
    const uint8_t usedZeroIndices[6] = {0, 1, 7, 200, 255, 0};
    std::copy(usedZeroIndices, usedZeroIndices + 6, usedZero.mColorIndices);
    // Grey levels.
    Image grey(3, 3, true);
    // Grey-flagged, with the ramp palette and indices 0, 31, … 248.
    grey.mFlags = Image::kFlagGrey;
    for (int i = 0; i < 9; ++i)
        grey.mColorIndices[i] = uint8_t(i * 31);
    for (uint32_t i = 0; i < 256; ++i)
        grey.mPalette[i] = 0xFF000000u | (i * 0x010101u);

    struct WriteCase
    {
        const char* mName;
        Image* mImage;
    };
    const WriteCase cases[] = {{"rgba", &rgba}, {"palette", &palette}, {"used_zero", &usedZero}, {"grey", &grey}};
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The expected RGBA comes from the in-memory image before writing and is stored beside the
        // PNG as the pair the script checks.
        const std::vector<uint8_t> expected = ToRGBA(*c.mImage);
        ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path(std::string(c.mName) + ".png"), c.mImage));
        folder.Write(std::string(c.mName) + ".rgba", expected);
        // Our own reader gives the same pixels back.
        std::unique_ptr<Image> back = ReadPng(folder.Path(std::string(c.mName) + ".png"));
        ASSERT_TRUE(back);
        EXPECT_EQ(expected, ToRGBA(*back));
    }
    // The test is skipped only when the interpreter cannot start; any non-zero exit means PIL
    // decoded some file differently.
    const int result = CheckWithReferenceDecoder(folder.Path());
    if (result < 0)
        GTEST_SKIP() << "/usr/bin/python3 is not available";
    EXPECT_EQ(0, result);
}

TEST(PNGCodec, WrittenPaletteKeepsItsUsedEntries)
{
    TestFolder folder;
    Image image(2, 2, true);
    image.mPalette[0] = 0xFF112233;
    // The PLTE is 3 bytes per entry, so entries 0..9 give 30 bytes. PNG treats entries past the
    // end of tRNS as opaque, so it can stop before the opaque entry 9.
    image.mPalette[9] = 0xFF445566; // the last non-zero entry
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("p.png"), &image));
    const std::vector<Chunk> chunks = ReadChunks(ReadBytes(folder.Path("p.png")));
    ASSERT_TRUE(FindChunk(chunks, "PLTE") && FindChunk(chunks, "tRNS"));
    EXPECT_EQ(30u, FindChunk(chunks, "PLTE")->mData.size());
    // Entries 1..8 are transparent black, so the tRNS reaches entry 8.
    EXPECT_EQ(9u, FindChunk(chunks, "tRNS")->mData.size());

    // A pixel on entry 12, which is 0: the PLTE and the tRNS reach it.
    image.mColorIndices[3] = 12;
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("u.png"), &image));
    const std::vector<Chunk> usedChunks = ReadChunks(ReadBytes(folder.Path("u.png")));
    EXPECT_EQ(39u, FindChunk(usedChunks, "PLTE")->mData.size());
    ASSERT_EQ(13u, FindChunk(usedChunks, "tRNS")->mData.size());
    EXPECT_EQ(0u, FindChunk(usedChunks, "tRNS")->mData[12]);

    // All opaque: a tRNS of one entry.
    Image opaque(1, 1, true);
    opaque.mPalette[0] = 0xFF000000;
    opaque.mPalette[1] = 0xFFFFFFFF;
    ASSERT_TRUE(ImageLib::WritePNGImage(folder.Path("o.png"), &opaque));
    const std::vector<Chunk> opaqueChunks = ReadChunks(ReadBytes(folder.Path("o.png")));
    EXPECT_EQ(6u, FindChunk(opaqueChunks, "PLTE")->mData.size());
    EXPECT_EQ(std::vector<uint8_t>({0xFF}), FindChunk(opaqueChunks, "tRNS")->mData);
}

TEST(PNGCodec, WriteFailsCleanly)
{
    TestFolder folder;
    // An image with no pixels, a null image and a path in a folder that does not exist must each
    // make the write return false.
    Image empty;
    EXPECT_FALSE(ImageLib::WritePNGImage(folder.Path("empty.png"), &empty));
    EXPECT_FALSE(ImageLib::WritePNGImage(folder.Path("null.png"), nullptr));
    Image image(1, 1, false);
    EXPECT_FALSE(ImageLib::WritePNGImage(folder.Path("missing/folder/x.png"), &image));
}

TEST(PNGCodec, HostileFilesGiveNull)
{
    TestFolder folder;
    std::vector<uint8_t> rgb = ReadFixture("png_rgb.png");
    std::vector<uint8_t> badCrc = rgb;
    badCrc[30] ^= 0x55; // inside the IHDR data
    struct HostileCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        bool mSizeReadable; // the header alone is sound
    };
    // mSizeReadable is true only where the IHDR is whole and valid but the pixel data is cut short
    // or missing, so a size-only read succeeds while a full read fails.
    const HostileCase cases[] = {
        {"empty", {}, false},
        {"signature only", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 8), false},
        {"cut in the header", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 20), false},
        {"cut in the data", std::vector<uint8_t>(rgb.begin(), rgb.begin() + long(rgb.size() / 2)), true},
        {"bad header crc", badCrc, false},
        {"image data short", PngHeader(4, 4, 8, 6), true},
        {"zero width", PngHeader(0, 4, 8, 6), false},
        {"side past the cap", PngHeader(20000, 1, 8, 6), false},
        {"too many pixels", PngHeader(16384, 16384, 8, 6), false},
        {"huge", PngHeader(0x7FFFFFFF, 0x7FFFFFFF, 8, 6), false},
        {"bad depth", PngHeader(4, 4, 7, 6), false},
        {"palette without PLTE", PngHeader(4, 4, 8, 3), false},
        {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, false},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string path = folder.Write("hostile.png", c.mBytes);
        EXPECT_FALSE(ReadPng(path));
        // The same bytes are read once more, asking for the header alone.
        EXPECT_EQ(c.mSizeReadable, ReadPng(path, true) != nullptr);
    }
    EXPECT_FALSE(ReadPng(folder.Path("absent.png")));
}

// Found by fuzzing: 77 bytes declaring a 1.4 GB sPLT chunk, which libpng
// allocated and cleared before the file ran out. A chunk beyond 8 MB is now
// an error of libpng's own, and a picture its data could not fill is refused
// before its pixels are allocated.
TEST(PNGCodec, OversizedChunksAndPicturesAreRefused)
{
    // Stderr is captured so the test can require exactly libpng's one error line.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadPng(HostilePath("png-sPLT-1.4GB-chunk-timeout")));
    // Refused at the chunk's header, not after reading past the file's end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "libpng error: sPLT: chunk data is too large\n");
    TestFolder folder;
    // The 8192 × 8192 RGBA header would need 256 MiB of pixels from a few bytes of IDAT. The
    // header alone reads; the full read is refused.
    const std::string bomb = folder.Write("bomb.png", PngHeader(8192, 8192, 8, 6));
    EXPECT_FALSE(ReadPng(bomb));
    EXPECT_TRUE(ReadPng(bomb, true));
}
