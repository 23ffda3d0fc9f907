/*
 * Tests the font cache: FontData written through DataSync and read back, caches of older versions
 * built byte by byte, and damaged or truncated streams. ReadStream and WriteStream run
 * FontData::Sync in reader or writer mode on memory. SaveCache and LoadCache do the same with
 * files, and LoadCache also resolves each layer's image. ExpectSameLayers compares two fonts field
 * by field, records included. Rejected input surfaces either as a false LoadCache with
 * mInitialized left false, or as an OakException thrown from Sync.
 */
#include "graphics/fonts/FontData.h"

#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "files/PakFile.h"
#include "core/OakException.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontLayer.h"
#include "support/FontTestSupport.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

using namespace Lark;
using FontTest::RecordingFontHost;
using FontTest::TempFontFolder;

namespace
{

// Little-endian bytes of an older cache stream, written by hand.
class OldStream
{
public:
    std::vector<uint8_t> mBytes;
    // Little-endian, low byte first: Int(12) appends 0C 00 00 00.
    void Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void Byte(uint8_t v) { mBytes.push_back(v); }
    // A 16-bit little-endian length followed by the bytes, with no terminator.
    void String(const std::string& s)
    {
        mBytes.push_back(uint8_t(s.size()));
        mBytes.push_back(uint8_t(s.size() >> 8));
        mBytes.insert(mBytes.end(), s.begin(), s.end());
    }
    // An old record: kerning bytes, code, rectangle, offsets, advance, order.
    void Record(uint8_t code, int width, const std::vector<int8_t>& kerning)
    {
        Int(int32_t(kerning.size()));
        if (kerning.size() > 50)
            mBytes.insert(mBytes.end(), {'T', 'C', 'E', 'V'});
        for (int8_t k : kerning)
            Byte(uint8_t(k));
        Byte(code);
        for (int i = 0; i < 6; ++i)
            Int(0);
        Int(width);
        Int(0);
    }
    // A stream of one layer "MAIN" with records up to 'V'; in the old form
    // the record of 'A' holds its kerning before 'V'.
    static std::vector<uint8_t> OneLayer(int version)
    {
        OldStream s;
        s.Int(version);
        s.Int(12);
        if (version <= 3)
            s.String("old.txt"); // the source file
        // A 256-byte character map with byte i at place i.
        for (int i = 0; i < 256; ++i)
            s.Byte(uint8_t(i));
        s.Int(1);
        s.String("MAIN");
        s.Int(0);
        s.Int(0);
        for (int i = 0; i < 4; ++i)
            s.Byte(255);
        for (int i = 0; i < 4; ++i)
            s.Byte(0);
        s.Int(-1);
        s.Int(0);
        s.Int(0);
        s.Int(0);
        for (int i = 0; i < 3; ++i)
            s.Int(77);
        s.Int(9);  // ascent
        s.Int(1);  // ascent padding
        s.Int(11); // height
        if (version <= 4)
            s.Int(13); // computed height
        s.Int(0);
        s.Int(0);
        // A 256-entry table that is zero except at 'V'. It is stored in the record of 'A', which
        // is how older versions keep the pair A then V.
        std::vector<int8_t> kerning(256, 0);
        kerning['V'] = -2;
        // Dense: the record of code c at place c.
        s.Int('V' + 1);
        s.mBytes.insert(s.mBytes.end(), {'T', 'C', 'E', 'V'});
        // Version 2 records carry no code of their own: it is their place.
        for (int c = 0; c <= 'V'; ++c)
            s.Record(version <= 2 ? 0 : uint8_t(c), c == 'A' ? 6 : (c == 'V' ? 7 : 0),
                     c == 'A' ? kerning : std::vector<int8_t>());
        s.String("main.png");
        return s.mBytes;
    }
};

// Any OakException from Sync reaches the caller, and several tests rely on that.
void ReadStream(FontData& data, const std::vector<uint8_t>& bytes)
{
    DataSync sync;
    sync.SetReaderBytes(bytes);
    data.Sync(sync);
}

// Only GetLength bytes of the writer's buffer are copied, so the 1024 is a starting size rather
// than the stream's length.
std::vector<uint8_t> WriteStream(FontData& data)
{
    DataSync sync;
    sync.SetWriterMemory(1024);
    data.Sync(sync);
    DataWriter* w = sync.GetWriter();
    return std::vector<uint8_t>(w->GetData(), w->GetData() + w->GetLength());
}

// Takes the record by value and writes it alone at the current cache version, returning its size
// in bytes.
int RecordBytes(CharData record)
{
    DataSync sync;
    sync.SetWriterMemory(64);
    sync.SetVersion(FontData::kCacheVersion);
    record.Sync(sync);
    return sync.GetWriter()->GetLength();
}

// The ASSERTs here end only this helper, not the calling test.
void ExpectSameLayers(const FontData& a, const FontData& b)
{
    ASSERT_EQ(a.mLayers.size(), b.mLayers.size());
    EXPECT_EQ(std::memcmp(a.mCharMap, b.mCharMap, 256), 0);
    EXPECT_EQ(a.mDefaultPointSize, b.mDefaultPointSize);
    for (size_t i = 0; i < a.mLayers.size(); ++i)
    {
        const FontLayer& x = *a.mLayers[i];
        const FontLayer& y = *b.mLayers[i];
        EXPECT_EQ(x.mName, y.mName);
        EXPECT_EQ(x.mImageFileName, y.mImageFileName);
        EXPECT_EQ(x.mRequiredTags, y.mRequiredTags);
        EXPECT_EQ(x.mExcludedTags, y.mExcludedTags);
        EXPECT_EQ(x.mColorMult, y.mColorMult);
        EXPECT_EQ(x.mColorAdd, y.mColorAdd);
        EXPECT_EQ(x.mOffsetX, y.mOffsetX);
        EXPECT_EQ(x.mOffsetY, y.mOffsetY);
        EXPECT_EQ(x.mAscent, y.mAscent);
        EXPECT_EQ(x.mBaseOrder, y.mBaseOrder);
        EXPECT_EQ(x.mDense, y.mDense);
        EXPECT_EQ(x.mHasSubPixelBounds, y.mHasSubPixelBounds);
        ASSERT_EQ(x.mCharData.size(), y.mCharData.size()) << x.mName;
        for (size_t r = 0; r < x.mCharData.size(); ++r)
        {
            const CharData& p = x.mCharData[r];
            const CharData& q = y.mCharData[r];
            EXPECT_EQ(p.mCode, q.mCode);
            EXPECT_EQ(p.mImageRect, q.mImageRect);
            EXPECT_EQ(p.mOffsetX, q.mOffsetX);
            EXPECT_EQ(p.mOffsetY, q.mOffsetY);
            EXPECT_EQ(p.mWidth, q.mWidth);
            EXPECT_EQ(p.mOrder, q.mOrder);
            EXPECT_EQ(p.mKerningOffsets, q.mKerningOffsets);
            EXPECT_EQ(std::memcmp(p.mSubPixelInsets, q.mSubPixelInsets, 4), 0);
        }
    }
}

}

TEST(FontDataCache, WritesAndReadsBackTheSameFont)
{
    TempFontFolder folder;
    RecordingFontHost host;
    FontData original;
    ASSERT_TRUE(original.Load(&host, FontTest::FixturePath("blocks.txt")));
    ASSERT_TRUE(original.mInitialized) << host.AllErrors();
    original.EnsureSubPixelBounds();
    // Adds a record far beyond the dense range so that a sparse layer also goes through the round
    // trip.
    original.FindLayer("MAIN")->GetOrCreateCharData(0x2013).mWidth = 8; // a sparse layer too
    const std::string cache = folder.Path("sub/blocks.bin");
    ASSERT_TRUE(original.SaveCache(cache)); // makes its folder

    FontData copy;
    ASSERT_TRUE(copy.LoadCache(&host, cache, folder.Path()));
    EXPECT_TRUE(host.mErrors.empty()) << host.AllErrors();
    ExpectSameLayers(original, copy);
    ASSERT_TRUE(copy.FindLayer("SHADOW")->mImage);
    EXPECT_EQ(copy.FindLayer("MAIN")->FindCharData(0x2013).mWidth, 8);
    EXPECT_EQ(copy.FindLayer("MAIN")->FindCharData('V').GetKerning('A'), -1);

    // The image folder defaults to the cache file's own folder.
    FontData elsewhere;
    // The images sit in folder.Path(), not in sub/, so this load reports "Failed to Load Image: ".
    EXPECT_FALSE(elsewhere.LoadCache(&host, cache, ""));
    EXPECT_NE(host.AllErrors().find("Failed to Load Image: "), std::string::npos);
}

TEST(FontDataCache, AnEmptyCacheListedInThePackIsAFontWithoutLayers)
{
    TempFontFolder folder;
    const std::string path = folder.Write("empty.bin", std::vector<uint8_t>());
    FontData unlisted;
    // An empty file that is not in the file table is not a cache.
    EXPECT_FALSE(unlisted.LoadCache(nullptr, path, ""));

    LarkFileTable table;
    table.GetEntry(path);
    // The global table is restored before any check runs, so a failed expectation cannot leave it
    // pointing at this local table.
    LarkFileTable* previous = gLarkFileTable;
    gLarkFileTable = &table;
    FontData listed;
    const bool loaded = listed.LoadCache(nullptr, path, "");
    gLarkFileTable = previous;
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(listed.mInitialized);
    EXPECT_TRUE(listed.mLayers.empty());
}

// The first name climbs one level and stays inside data/. The second climbs out of it, and the
// absolute name is also refused. Both refused names are reported by name in the load error.
TEST(FontDataCache, LayerImagesStayInTheDataFolder)
{
    // data/ is the working folder; the cache's images are named from
    // data/fonts/, one through "..".
    TestFolder folder;
    for (const std::string copy : {"data/images/blocks.png", "data/fonts/blocks.png", "outside.png"})
    {
        std::filesystem::create_directories(std::filesystem::path(folder.Path(copy)).parent_path());
        std::filesystem::copy_file(FontTest::FixturePath("blocks.png"), folder.Path(copy));
    }
    WorkingFolder here(folder.Path("data"));
    RecordingFontHost host;
    FontData original;
    ASSERT_TRUE(original.Load(&host, FontTest::FixturePath("blocks.txt")));
    struct Case
    {
        std::string image;
        bool loads;
    };
    const Case cases[] = {
        {"../images/blocks.png", true},
        {"../../outside.png", false},
        {FontTest::FixturePath("blocks.png"), false}, // absolute
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image);
        original.FindLayer("SHADOW")->mImageFileName = c.image;
        ASSERT_TRUE(original.SaveCache("blocks.bin"));
        RecordingFontHost loader;
        FontData copy;
        // Images are resolved from "fonts", relative to the working folder data/.
        EXPECT_EQ(copy.LoadCache(&loader, "blocks.bin", "fonts"), c.loads) << loader.AllErrors();
        EXPECT_EQ(loader.AllErrors().find("Failed to Load Image: " + c.image) != std::string::npos, !c.loads)
            << loader.AllErrors();
    }
}

TEST(FontDataCache, UninitializedDataIsNotSaved)
{
    TempFontFolder folder;
    FontData empty;
    // SaveCache refuses a font that was never loaded and creates no file.
    EXPECT_FALSE(empty.SaveCache(folder.Path("x.bin")));
    EXPECT_FALSE(FileExists(folder.Path("x.bin")));
}

// Fields left at zero are not written: the wide record has no advance and takes only the flags and
// its two-byte code, 3 bytes in all.
TEST(FontDataCache, RecordSizes)
{
    CharData small;
    small.mCode = 65;
    small.mWidth = 7;
    EXPECT_EQ(RecordBytes(small), 4); // flags, code, advance
    CharData wide;
    wide.mCode = 300;
    EXPECT_EQ(RecordBytes(wide), 3);  // flags and a two-byte code
    CharData full;
    full.mCode = 66;
    full.mImageRect = Rect(1, 2, 3, 4);
    full.mOffsetX = -1;
    full.mOffsetY = 2;
    full.mOrder = 1;
    full.mKerningOffsets.assign(2, 1);
    EXPECT_EQ(RecordBytes(full), 1 + 1 + (4 + 2) + 1 + 8 + 4 + 4 + 1); // offsets in 32 bits from version 8
}

TEST(FontDataCache, LongRecordVectorsCarryTheirTag)
{
    FontData data;
    data.mInitialized = true;
    FontLayer* layer = data.AddLayer("L");
    // 50 records plus the layer's default one make 51, which is above the 50 at which a vector is
    // tagged.
    for (int c = 1; c <= 50; ++c)
        layer->GetOrCreateCharData(0x1000 + c).mWidth = 1; // 50 + the default record
    std::vector<uint8_t> bytes = WriteStream(data);
    // std::end minus one drops the string's terminating NUL from the search.
    auto tag = std::search(bytes.begin(), bytes.end(), std::begin("TCEV"), std::end("TCEV") - 1);
    ASSERT_NE(tag, bytes.end());
    FontData copy;
    ReadStream(copy, bytes);
    EXPECT_EQ(copy.FindLayer("L")->mCharData.size(), 51u);

    *tag = 'X';
    FontData damaged;
    try
    {
        ReadStream(damaged, bytes);
        FAIL() << "a vector without its tag was read";
    }
    catch (const OakException& e)
    {
        EXPECT_STREQ(e.what(), "DataSync: Invalid stl vector");
    }
}

TEST(FontDataCache, OlderVersions)
{
    FontData v5;
    ReadStream(v5, OldStream::OneLayer(5));
    ASSERT_TRUE(v5.mInitialized);
    FontLayer* layer = v5.FindLayer("MAIN");
    ASSERT_NE(layer, nullptr);
    // A version 5 stream has no computed height, so it takes the height, 11. The version 4 stream
    // below stores 13 and keeps it.
    EXPECT_EQ(layer->mHeight, 11);
    EXPECT_EQ(layer->mComputedHeight, 11);
    EXPECT_EQ(layer->FindCharData('A').mWidth, 6);
    // The pair A then V moved into V's record, indexed by A.
    EXPECT_EQ(layer->FindCharData('V').GetKerning('A'), -2);
    EXPECT_TRUE(layer->FindCharData('A').mKerningOffsets.empty());
    EXPECT_EQ(v5.MapChar(0xA0), 0x20u);

    FontData v4;
    ReadStream(v4, OldStream::OneLayer(4));
    EXPECT_EQ(v4.FindLayer("MAIN")->mHeight, 11);
    EXPECT_EQ(v4.FindLayer("MAIN")->mComputedHeight, 13);

    // Versions 2 and 3 keep the source file name. In version 2 each code comes from its record's
    // place, since the stream writes 0.
    for (int version : {2, 3})
    {
        FontData old;
        ReadStream(old, OldStream::OneLayer(version));
        EXPECT_EQ(old.mSourceFile, "old.txt") << version;
        const FontLayer* main = old.FindLayer("MAIN");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->FindCharData('A').mCode, uint16_t('A')) << version;
        EXPECT_EQ(main->FindCharData('V').GetKerning('A'), -2) << version;
    }
}

TEST(FontDataCache, DamagedCacheTable)
{
    TempFontFolder folder;
    RecordingFontHost host;
    FontData original;
    ASSERT_TRUE(original.Load(&host, FontTest::FixturePath("blocks.txt")));
    const std::vector<uint8_t> good = WriteStream(original);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    std::vector<uint8_t> v = good;
    v[0] = 1;
    cases.push_back({"version 1", v});
    v = good;
    v[0] = FontData::kCacheVersion + 1;
    cases.push_back({"newer version", v});
    v = good;
    // Layer count right after the version, point size and character map.
    v[8 + 256] = 0xFF;
    v[8 + 256 + 1] = 0xFF;
    v[8 + 256 + 2] = 0xFF;
    v[8 + 256 + 3] = 0x7F;
    cases.push_back({"huge layer count", v});
    // The first three bytes stay 0xFF, so raising the top byte turns the count into -1.
    v[8 + 256 + 3] = 0xFF;
    cases.push_back({"negative layer count", v});
    cases.push_back({"half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    // Values beyond any font, which text layout would overflow on.
    for (int32_t FontLayer::*field : {&FontLayer::mBaseOrder, &FontLayer::mOffsetY, &FontLayer::mSpacing})
    {
        FontData far;
        ASSERT_TRUE(far.Load(&host, FontTest::FixturePath("blocks.txt")));
        far.FindLayer("MAIN")->*field = 2147483647;
        cases.push_back({"a layer value out of range", WriteStream(far)});
    }
    for (const Case& c : cases)
    {
        const std::string path = folder.Write("damaged.bin", c.bytes);
        FontData data;
        // Every case must make LoadCache return false and leave the font marked uninitialized.
        EXPECT_FALSE(data.LoadCache(&host, path, folder.Path())) << c.name;
        EXPECT_FALSE(data.mInitialized) << c.name;
    }
}

TEST(FontDataCache, EveryTruncationAndByteChangeIsSafe)
{
    RecordingFontHost host;
    FontData original;
    ASSERT_TRUE(original.Load(&host, FontTest::FixturePath("blocks.txt")));
    const std::vector<uint8_t> good = WriteStream(original);
    // Every prefix shorter than the whole stream, from 0 bytes up, must throw OakException.
    for (size_t n = 0; n < good.size(); ++n)
    {
        FontData data;
        EXPECT_THROW(ReadStream(data, std::vector<uint8_t>(good.begin(), good.begin() + n)), OakException) << n;
    }
    // Changed bytes may read or fail, but never read outside the stream.
    for (size_t i = 0; i < good.size(); ++i)
    {
        std::vector<uint8_t> bytes = good;
        // Each byte is inverted in turn. Only OakException is caught, so any other exception fails
        // the test.
        bytes[i] ^= 0xFF;
        FontData data;
        try
        {
            ReadStream(data, bytes);
            // Looking up 'A' in each layer exercises the lookup on whatever was read.
            for (auto& layer : data.mLayers)
                layer->FindCharData('A');
        }
        catch (const OakException&)
        {
        }
    }
}

// Found by fuzzing: glyph offsets up to the descriptor's range (+-100000),
// from an old cache and from a descriptor, came back cut to 16 bits once
// the cache was written (63999 became -1537), and writing narrowed the font
// in memory too. They are now whole in the cache and in memory.
TEST(FontDataCache, GlyphOffsetsBeyond16BitsSurviveTheCache)
{
    TempFontFolder folder;
    FontData fromCache;
    ASSERT_TRUE(fromCache.LoadCache(nullptr, FontTest::HostilePath("fontcache-glyph-offset-truncated-on-rewrite"), ""));
    FontData fromDescriptor;
    ASSERT_TRUE(fromDescriptor.Load(nullptr, FontTest::HostilePath("fontdesc-glyph-offset-truncated-in-cache.txt")));
    ASSERT_TRUE(fromDescriptor.mInitialized);

    for (FontData* original : {&fromCache, &fromDescriptor})
    {
        FontData before;
        // Copying through a stream before SaveCache records the font as read, so the next
        // comparison shows whether writing changed the font in memory.
        ReadStream(before, WriteStream(*original)); // a copy of the font as read
        const std::string cache = folder.Path("font.bin");
        ASSERT_TRUE(original->SaveCache(cache));
        ExpectSameLayers(before, *original); // writing left the font whole
        FontData copy;
        ASSERT_TRUE(copy.LoadCache(nullptr, cache, ""));
        ExpectSameLayers(*original, copy);
    }
    EXPECT_EQ(fromCache.mLayers.front()->FindCharData(56).mOffsetX, 63999); // version 2: code 56 at place 56
    const CharData& a = fromDescriptor.FindLayer("MAIN")->FindCharData('A');
    EXPECT_EQ(a.mOffsetX, 40000);
    EXPECT_EQ(a.mOffsetY, -50000);

    // Caches of version 7 hold 16-bit offsets, read sign-extended.
    CharData record;
    record.mCode = 'A';
    record.mOffsetX = -5;
    record.mOffsetY = 300;
    DataSync writer;
    writer.SetWriterMemory(64);
    writer.SetVersion(7);
    record.Sync(writer);
    const DataWriter* w = writer.GetWriter();
    // At version 7 this record takes 6 bytes, with each offset held in 16 bits.
    EXPECT_EQ(w->GetLength(), 6);
    const std::vector<uint8_t> bytes(w->GetData(), w->GetData() + w->GetLength());
    DataSync reader;
    reader.SetReaderBytes(bytes);
    reader.SetVersion(7);
    CharData back;
    back.Sync(reader);
    // -5 comes back negative, so the 16-bit value is read sign-extended, and 300 fits unchanged.
    EXPECT_EQ(back.mOffsetX, -5);
    EXPECT_EQ(back.mOffsetY, 300);
}
