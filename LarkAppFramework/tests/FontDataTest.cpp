/*
 * Tests font loading from text descriptors and from widths files, checking the layers, glyph
 * records, character map, defines and error reports that each load builds. Most tests either write
 * a small descriptor into a temporary folder or use the blocks.txt fixture. They load it through
 * LoadDescriptor with a RecordingFontHost that collects error messages, then inspect FontData's
 * fields and FontLayer lookups. Without a host, images are only named, not loaded. Table tests
 * loop over cases, pairing each input with the expected initialized flag and error text.
 */
#include "graphics/fonts/FontData.h"

#include "parse/DescParser.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontLayer.h"
#include "support/FontTestSupport.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace Lark;
using FontTest::RecordingFontHost;
using FontTest::TempFontFolder;

namespace
{

// Loads a descriptor into new font data; the caller deletes it.
FontData* LoadDescriptor(const std::string& path, FontHost* host)
{
    FontData* data = new FontData();
    // EXPECT rather than ASSERT, so a failed load still hands back the object and tests can
    // inspect the partial state it left, as the error cases need.
    EXPECT_TRUE(data->Load(host, path));
    return data;
}

}

TEST(FontData, DescriptorFixtureBuildsLayers)
{
    RecordingFontHost host;
    std::unique_ptr<FontData> data(LoadDescriptor(FontTest::FixturePath("blocks.txt"), &host));
    // ASSERT because every later check reads layers; AllErrors is streamed so a failure shows what
    // the loader reported.
    ASSERT_TRUE(data->mInitialized) << host.AllErrors();
    EXPECT_TRUE(host.mErrors.empty()) << host.AllErrors();
    EXPECT_EQ(data->mDefaultPointSize, 10);
    ASSERT_EQ(data->mLayers.size(), 2u);

    FontLayer* main = data->FindLayer("MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->mAscent, 8);
    EXPECT_EQ(main->mAscentPadding, 1);
    EXPECT_EQ(main->mHeight, 10);
    EXPECT_EQ(main->mComputedHeight, 8); // C: 6 high, 2 down
    EXPECT_EQ(main->mLineSpacingOffset, 2);
    // A, B and V sit side by side in the image: A at x 0 with width 4 puts B at 4, and B's width 3
    // puts V at 7.
    EXPECT_EQ(main->FindCharData('A').mImageRect, Rect(0, 0, 4, 8));
    EXPECT_EQ(main->FindCharData('B').mImageRect, Rect(4, 0, 3, 8)); // from the span list
    EXPECT_EQ(main->FindCharData('V').mImageRect, Rect(7, 0, 4, 8));
    EXPECT_EQ(main->FindCharData('C').mImageRect, Rect(12, 0, 5, 6));
    EXPECT_EQ(main->FindCharData('C').mOffsetY, 2);
    // The advance width (5) is kept apart from the image rectangle's width (4).
    EXPECT_EQ(main->FindCharData('V').mWidth, 5);
    EXPECT_EQ(main->FindCharData(' ').mWidth, 3);
    // A character without a record yields the default record.
    EXPECT_EQ(main->FindCharData('Q').mWidth, 0);
    EXPECT_EQ(main->FindCharData('Q').mImageRect.mWidth, 0);
    // A code beyond every stored record also falls back to the default record, whose code is 0.
    EXPECT_EQ(main->FindCharData(0x2014).mCode, 0);
    // Kerning lives in the second character's record, indexed by the first.
    EXPECT_EQ(main->FindCharData('V').GetKerning('A'), -1);
    EXPECT_EQ(main->FindCharData('V').GetKerning('B'), 0);
    // Reading this with the rule above, the pair V then A kerns by -2 while A then V kerns by -1.
    EXPECT_EQ(main->FindCharData('A').GetKerning('V'), -2);
    ASSERT_TRUE(main->mImage);
    EXPECT_EQ(main->mImage->Get()->GetWidth(), 20);

    FontLayer* shadow = data->FindLayer("SHADOW");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->FindCharData('A').mImageRect, Rect(0, 0, 4, 8)); // copied from MAIN
    EXPECT_EQ(shadow->mOffsetX, 1);
    EXPECT_EQ(shadow->mBaseOrder, -1);
    EXPECT_EQ(shadow->mColorMult, Color(0, 0, 0, 255));
    EXPECT_EQ(shadow->mColorAdd, Color(0, 0, 255, 0));
    EXPECT_EQ(shadow->mRequiredTags, std::vector<std::string>{"SHADOW"});
    EXPECT_EQ(shadow->mExcludedTags, std::vector<std::string>{"PLAIN"});
    EXPECT_EQ(shadow->mImageFileName, "blocks.png");
    EXPECT_EQ(shadow->mImage.Get(), main->mImage.Get()); // one shared picture

    // Lower-case letters map to their upper-case records; a code without a mapping, such as
    // 0x2013, comes back unchanged.
    EXPECT_EQ(data->MapChar('a'), uint32_t('A'));
    EXPECT_EQ(data->MapChar('v'), uint32_t('V'));
    EXPECT_EQ(data->MapChar(0xA0), 0x20u);
    EXPECT_EQ(data->MapChar(0x01), uint32_t('-'));
    EXPECT_EQ(data->MapChar(0x2013), 0x2013u);
    // Define names are looked up regardless of case, as the ColoursAndDefines test also shows with
    // RED and copy.
    EXPECT_EQ(DescParser::DataElementToString(data->GetDefine("letters")), "(A, B, V)");
}

TEST(FontData, WithoutHostOnlyNamesTheImage)
{
    std::unique_ptr<FontData> data(LoadDescriptor(FontTest::FixturePath("blocks.txt"), nullptr));
    ASSERT_TRUE(data->mInitialized);
    FontLayer* main = data->FindLayer("MAIN");
    EXPECT_EQ(main->mImageFileName, "blocks.png");
    EXPECT_FALSE(main->mImage);
    // The image name is still recorded, but no picture is loaded.
    EXPECT_EQ(main->FindCharData('A').mImageRect, Rect()); // the image map is ignored
    // Widths are applied whether or not an image was loaded.
    EXPECT_EQ(main->FindCharData('A').mWidth, 5);
}

TEST(FontData, DescriptorErrorTable)
{
    // One whole descriptor per case, with the message expected somewhere in the host's errors.
    struct Case
    {
        const char* text;
        const char* message; // "" for none
        bool initialized;
    };
    // The three huge-number rectangles check that x plus width is refused instead of wrapping past
    // the image's bounds, and the metric cases check the same limits for offsets and orders,
    // including sums built by LayerAddOffset.
    const Case cases[] = {
        {"Bogus 1;", "Unknown Command", false},
        {"CreateLayer;", "Invalid Number of Parameters", false},
        {"CreateLayer Main; LayerSetDrawMode Main 2;", "Invalid Paramater Type", false},
        {"LayerSetAscent Nope 3;", "Undefined Layer", false},
        {"Define 5 (1 2);", "Invalid Paramater Type", false},
        {"Define X Y;", "", true},
        {"CreateLayer Main; LayerSetCharWidths Main ('A' 'B') (1);", "List Size Mismatch", false},
        {"CreateLayer Main; LayerSetColorMult Main (1 0 0);", "Invalid Paramater Type", false},
        {"CreateLayer Main; LayerSetOffset Main (1 2 3);", "Invalid Paramater Type", false},
        {"CreateLayer Main; LayerSetImageMap Main ('A') ((0 0 4 8));", "Layer image not set", false},
        {"CreateLayer Main; LayerSetImage Main 'missing.png';", "Failed to Load Image", false},
        {"CreateLayer Main; LayerSetImage Main 'blocks.png'; LayerSetImageMap Main ('A') ((0 0 -4 8));",
         "Image rectangle out of bounds", false},
        {"CreateLayer Main; LayerSetImage Main 'blocks.png'; LayerSetImageMap Main ('A') ((2147483647 0 2 8));",
         "Image rectangle out of bounds", false},
        {"CreateLayer Main; LayerSetImage Main 'blocks.png'; LayerSetImageMap Main ('A') ((0 0 2147483647 8));",
         "Image rectangle out of bounds", false},
        {"CreateLayer Main; LayerSetKerningPairs2 Main ('AVx');", "InvalidKern: AVx", false},
        {"CreateLayer Main; LayerSetKerningPairs2 Main ('AV  3' 'B');", "Invalid Paramater Type", false},
        {"CreateLayer Main; LayerPointRange Main 8 12; LayerSetPointSize Main 10;", "", true},
        {"(CreateLayer) Main;", "Missing Command", false},
        // Metrics, offsets and orders beyond any font are refused.
        {"CreateLayer Main; LayerSetBaseOrder Main 2147483647;", "Invalid Paramater Type", false},
        {"CreateLayer Main; LayerSetOffset Main (0 -100001);", "Invalid Paramater Type", false},
        {"CreateLayer Main; LayerSetOffset Main (100000 0); LayerAddOffset Main (1 0);", "Invalid Paramater Type",
         false},
        {"CreateLayer Main; LayerSetCharOffsets Main ('A') ((0 2147483647));", "Invalid Paramater Type", false},
        {"CreateLayer Main; LayerSetAscent Main -100000; LayerSetSpacing Main 100000;", "", true},
        {"CreateLayer Main; LayerSetCharWidths Main ('A') (5); LayerSetSpacingMult Main 99999999999999;"
         "LayerSetSpacingAdd Main -99999999999999;",
         "", true},
    };
    for (const Case& c : cases)
    {
        // A fresh folder and host per case, so no file or error carries over into the next case.
        TempFontFolder folder;
        RecordingFontHost host;
        std::unique_ptr<FontData> data(LoadDescriptor(folder.Write("font.txt", c.text), &host));
        EXPECT_EQ(data->mInitialized, c.initialized) << c.text << "\n" << host.AllErrors();
        // An empty message means the load must report no error at all.
        if (c.message[0] == 0)
        {
            EXPECT_TRUE(host.mErrors.empty()) << c.text << "\n" << host.AllErrors();
        }
        else
        {
            // Only a substring is matched, since each message is wrapped with the file, line and
            // statement, as ErrorReportNamesFileLineAndStatement shows.
            EXPECT_NE(host.AllErrors().find(c.message), std::string::npos) << c.text << "\n" << host.AllErrors();
        }
    }
}

TEST(FontData, LayerImagesStayInTheDataFolder)
{
    // data/ is the working folder, as the game's data folder is; one
    // picture lies beside it and one in a folder outside it.
    TestFolder folder;
    // Identical copies of the fixture image, inside and outside the data folder, so only the path
    // decides whether a load succeeds.
    const std::vector<std::string> copies = {"data/images/blocks.png", "data/fonts/blocks.png", "outside.png",
                                             "elsewhere/blocks.png"};
    for (const std::string& copy : copies)
    {
        std::filesystem::create_directories(std::filesystem::path(folder.Path(copy)).parent_path());
        std::filesystem::copy_file(FontTest::FixturePath("blocks.png"), folder.Path(copy));
    }
    WorkingFolder here(folder.Path("data"));
    struct Case
    {
        std::string descriptor; // relative to the data folder, or absolute
        std::string image;
        bool loads;
    };
    // Image paths are resolved from the descriptor's folder and checked step by step.
    // "sub/../../images" goes fonts/sub, fonts, data, data/images, so it stays inside.
    // "../fonts/../../data" reaches the folder above data at its fourth step, so it is refused
    // even though it returns.
    const Case cases[] = {
        {"fonts/font.txt", "blocks.png", true},
        {"fonts/font.txt", "../images/blocks.png", true},
        {"fonts/font.txt", "sub/../../images/blocks.png", true},
        {"fonts/font.txt", "../../outside.png", false},                 // climbs out of the data folder
        {"fonts/font.txt", "../fonts/../../data/images/blocks.png", false}, // out, even to come back
        {"fonts/font.txt", folder.Path("data/images/blocks.png"), false},  // absolute
        {"fonts/font.txt", "/images/blocks.png", false},
        {folder.Path("data/fonts/font.txt"), "../images/blocks.png", true},
        {folder.Path("data/fonts/font.txt"), "../../outside.png", false},
        // A descriptor outside the data folder keeps to its own folder.
        {folder.Path("elsewhere/font.txt"), "blocks.png", true},
        {folder.Path("elsewhere/font.txt"), "../data/images/blocks.png", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.descriptor + " names " + c.image);
        const std::string text = "CreateLayer Main; LayerSetImage Main '" + c.image + "';";
        // Relative descriptor paths land under data, the working folder set above.
        std::filesystem::create_directories(std::filesystem::path(c.descriptor).parent_path());
        FILE* file = std::fopen(c.descriptor.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        RecordingFontHost host;
        std::unique_ptr<FontData> data(LoadDescriptor(c.descriptor, &host));
        EXPECT_EQ(data->mInitialized, c.loads) << host.AllErrors();
        // CreateLayer succeeds in every case, so the layer always exists; only its image depends
        // on the path.
        EXPECT_EQ(bool(data->FindLayer("MAIN")->mImage), c.loads);
    }
}

TEST(FontData, ErrorReportNamesFileLineAndStatement)
{
    TempFontFolder folder;
    RecordingFontHost host;
    std::string path = folder.Write("font.txt", "# comment\nCreateLayer Main;\n\nLayerSetAscent Main x;\n");
    std::unique_ptr<FontData> data(LoadDescriptor(path, &host));
    ASSERT_EQ(host.mErrors.size(), 1u);
    // The report ends with the statement's text without its semicolon, and its parts are separated
    // by CR LF pairs.
    EXPECT_EQ(host.mErrors[0], "Font Descriptor Error in " + path +
                                   "\r\nInvalid Paramater Type on Line 4:\r\n\r\nLayerSetAscent Main x");
}

TEST(FontData, LaterEntriesStopAtABadRectangleButEarlierOnesStay)
{
    TempFontFolder folder;
    RecordingFontHost host;
    // B's rectangle starts at x 18 and is 4 wide, so it ends at 22, past the 20-pixel image.
    std::unique_ptr<FontData> data(LoadDescriptor(
        folder.Write("font.txt", "CreateLayer Main; LayerSetImage Main 'blocks.png';"
                                 "LayerSetImageMap Main ('A' 'B') ((0 0 4 8) (18 0 4 8));"),
        &host));
    // The load reports failure, yet entries before the bad one stay applied.
    EXPECT_FALSE(data->mInitialized);
    EXPECT_EQ(data->FindLayer("MAIN")->FindCharData('A').mImageRect, Rect(0, 0, 4, 8));
    EXPECT_EQ(data->FindLayer("MAIN")->FindCharData('B').mImageRect, Rect());
}

TEST(FontData, WrongEntriesAreSkippedAndTheOthersApplied)
{
    TempFontFolder folder;
    RecordingFontHost host;
    // 'AB' holds two characters where one is expected, so that entry is skipped; widths still pair
    // by position, so C gets 2.
    std::unique_ptr<FontData> data(
        LoadDescriptor(folder.Write("font.txt", "CreateLayer Main; LayerSetCharWidths Main ('AB' 'C') (1 2);"), &host));
    EXPECT_FALSE(data->mInitialized);
    EXPECT_EQ(data->FindLayer("MAIN")->FindCharData('C').mWidth, 2);
}

TEST(FontData, DuplicateLayerNameKeepsTheOlderInTheIndex)
{
    TempFontFolder folder;
    RecordingFontHost host;
    // Layer names are compared in upper case, so main clashes with Main; both layers are kept, yet
    // the error alone does not fail the load.
    std::unique_ptr<FontData> data(LoadDescriptor(
        folder.Write("font.txt", "CreateLayer Main; CreateLayer main; LayerSetAscent Main 4;"), &host));
    EXPECT_TRUE(data->mInitialized);
    ASSERT_EQ(host.mErrors.size(), 1u);
    EXPECT_NE(host.mErrors[0].find("Layer Already Exists"), std::string::npos);
    ASSERT_EQ(data->mLayers.size(), 2u);
    // Lookups by name reach the first layer, so the ascent goes there and the duplicate keeps 0.
    EXPECT_EQ(data->mLayers[0]->mAscent, 4);
    EXPECT_EQ(data->mLayers[1]->mAscent, 0);
}

TEST(FontData, ColoursAndDefines)
{
    TempFontFolder folder;
    RecordingFontHost host;
    std::unique_ptr<FontData> data(LoadDescriptor(
        folder.Write("font.txt", "define Red 0x00FF0000; CreateLayer Main; LayerSetColorMult Main 0x00FF0000;"
                                 "LayerSetColorAdd Main 0x00FF0000; CreateLayer Two;"
                                 "LayerSetColorMult Two (1 0.5 0 1); LayerSetColorAdd Two 0x80102030;"
                                 "Define Copy RED;"),
        &host));
    ASSERT_TRUE(data->mInitialized) << host.AllErrors();
    // The same number, whose top byte is zero, gives alpha 255 as a multiplier and alpha 0 as an
    // addend.
    EXPECT_EQ(data->FindLayer("MAIN")->mColorMult, Color(255, 0, 0, 255));
    EXPECT_EQ(data->FindLayer("MAIN")->mColorAdd, Color(255, 0, 0, 0));
    // Components in a list are fractions in red, green, blue, alpha order; 0.5 times 255 is 127.5,
    // which lands on 127.
    EXPECT_EQ(data->FindLayer("TWO")->mColorMult, Color(255, 127, 0, 255));
    // In a hex colour for the addend, the top byte is alpha, followed by red, green and blue.
    EXPECT_EQ(data->FindLayer("TWO")->mColorAdd, Color(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(DescParser::DataElementToString(data->GetDefine("copy")), "0x00FF0000");
}

TEST(FontData, CodesAbove255)
{
    TempFontFolder folder;
    RecordingFontHost host;
    // UTF-8 with its byte-order mark: U+0100 and U+2013.
    std::unique_ptr<FontData> data(LoadDescriptor(
        folder.Write("font.txt", "\xEF\xBB\xBF" "CreateLayer Main; LayerSetCharWidths Main ('A' '\xC4\x80' '\xE2\x80\x93')"
                                 " (5 7 9); SetCharMap ('\xC4\x80' 'x') ('y' 'z'); LayerSetKerningPairs Main"
                                 " ('\xC4\x80" "A') (3);"),
        &host));
    ASSERT_TRUE(data->mInitialized) << host.AllErrors();
    FontLayer* main = data->FindLayer("MAIN");
    // A code above 255 leaves the layer in its sparse form.
    EXPECT_FALSE(main->mDense);
    EXPECT_EQ(main->FindCharData(0x100).mWidth, 7);
    EXPECT_EQ(main->FindCharData(0x2013).mWidth, 9);
    EXPECT_EQ(main->FindCharData('A').mWidth, 5);
    EXPECT_EQ(main->FindCharData(0x2014).mCode, 0);
    EXPECT_EQ(data->MapChar('x'), uint32_t('z'));     // the pair with a wide code is ignored
    // The pair holds a code above 255 as its first character, so no kerning is stored in A's
    // record for it.
    EXPECT_EQ(main->FindCharData('A').GetKerning(0x100), 0);
}

TEST(FontData, WidthsFilePlacesGlyphsSideBySide)
{
    TempFontFolder folder;
    MemoryImage image;
    image.Create(20, 8);
    // Space advance and ascent, then characters with their widths; a
    // negative width is damage and ends the list.
    const std::string widths = folder.Write("font.dat", "3 7\nA 4\nB 3\nv 4\nC -5\nD 2\n");
    FontData data;
    // Glyphs are laid out left to right at full image height: A covers 0 to 4, B 4 to 7, v 7 to
    // 11.
    ASSERT_TRUE(data.LoadFromWidthsFile(&image, widths));
    EXPECT_TRUE(data.mInitialized);
    // A second load into the same FontData is refused.
    EXPECT_FALSE(data.LoadFromWidthsFile(&image, widths)); // once only
    // The widths file builds a single layer with an empty name.
    FontLayer* layer = data.FindLayer("");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->mAscent, 7);
    // The computed height equals the image's height of 8.
    EXPECT_EQ(layer->mComputedHeight, 8);
    EXPECT_EQ(layer->FindCharData(' ').mWidth, 3);
    EXPECT_EQ(layer->FindCharData('A').mImageRect, Rect(0, 0, 4, 8));
    EXPECT_EQ(layer->FindCharData('B').mImageRect, Rect(4, 0, 3, 8));
    EXPECT_EQ(layer->FindCharData('v').mImageRect, Rect(7, 0, 4, 8));
    EXPECT_EQ(layer->FindCharData('v').mWidth, 4);
    // C's negative width ends the list, so neither C nor D gets a width.
    EXPECT_EQ(layer->FindCharData('C').mWidth, 0);
    EXPECT_EQ(layer->FindCharData('D').mWidth, 0);
    // A letter without a glyph borrows its other case.
    EXPECT_EQ(data.MapChar('V'), uint32_t('v'));
    EXPECT_EQ(data.MapChar('a'), uint32_t('A'));
    EXPECT_EQ(data.MapChar('A'), uint32_t('A'));

    FontData missing;
    EXPECT_FALSE(missing.LoadFromWidthsFile(&image, folder.Path("none.dat")));
    EXPECT_FALSE(missing.mInitialized);
}

// Numbers of a widths file are checked before use: a header beyond its
// range refuses the file, a glyph width beyond the image's reach ends the
// list (no number wraps round on the way in).
TEST(FontData, WidthsFileNumbersOutOfRange)
{
    struct Case
    {
        const char* text;
        bool loads;
        int ascent;
        int widthOfA;
    };
    // Headers are refused when the ascent exceeds 100000 or the space advance is as large as
    // 70000, while an ascent of -100000 passes. A width of 4294967300 would wrap to 4 in 32 bits;
    // instead it ends the list, leaving A and B at 0.
    const Case cases[] = {
        {"3 6666666666\nA 4\n", false, 0, 0},
        {"3 -6666666666\nA 4\n", false, 0, 0},
        {"3 100001\nA 4\n", false, 0, 0},
        {"70000 5\nA 4\n", false, 0, 0},
        {"3 -100000\nA 4\n", true, -100000, 4},
        {"3 7\nA 4294967300\nB 2\n", true, 7, 0},
        {"3 7\nA 99999999999999999999999\n", true, 7, 0},
    };
    TempFontFolder folder;
    MemoryImage image;
    image.Create(20, 8);
    for (const Case& c : cases)
    {
        // A fresh FontData per case, since each object loads only once.
        FontData data;
        EXPECT_EQ(data.LoadFromWidthsFile(&image, folder.Write("font.dat", c.text)), c.loads) << c.text;
        EXPECT_EQ(data.mInitialized, c.loads) << c.text;
        if (!c.loads)
            continue;
        FontLayer* layer = data.FindLayer("");
        EXPECT_EQ(layer->mAscent, c.ascent) << c.text;
        EXPECT_EQ(layer->FindCharData('A').mWidth, c.widthOfA) << c.text;
        EXPECT_EQ(layer->FindCharData('B').mWidth, 0) << c.text;
    }
}

// Pairs holding a quote or a backslash, quoted as the font tool writes them.
TEST(FontData, KerningPairsHoldingQuotes)
{
    TempFontFolder folder;
    RecordingFontHost host;
    // The descriptor sees ("'A" 'V\\' "'""") (-2 3 4): the pairs quote-A, V-backslash and
    // quote-doublequote, where a doubled quote stands for one. With kerning kept in the second
    // character's record, they land in A, backslash and doublequote, indexed by quote, V and
    // quote.
    const std::string text = "CreateLayer Main; LayerSetKerningPairs Main (\"'A\" 'V\\\\' \"'\"\"\") (-2 3 4);";
    std::unique_ptr<FontData> data(LoadDescriptor(folder.Write("font.txt", text), &host));
    ASSERT_TRUE(data->mInitialized) << host.AllErrors();
    FontLayer* main = data->FindLayer("MAIN");
    EXPECT_EQ(main->FindCharData('A').GetKerning('\''), -2);
    EXPECT_EQ(main->FindCharData('\\').GetKerning('V'), 3);
    EXPECT_EQ(main->FindCharData('"').GetKerning('\''), 4);
}

TEST(FontData, SubPixelBoundsOfAnOpaqueBlock)
{
    RecordingFontHost host;
    std::unique_ptr<FontData> data(LoadDescriptor(FontTest::FixturePath("blocks.txt"), &host));
    ASSERT_TRUE(data->mInitialized);
    // The first call computes the bounds; a second finds them already done and returns false.
    EXPECT_TRUE(data->EnsureSubPixelBounds());
    EXPECT_FALSE(data->EnsureSubPixelBounds());
    const CharData& a = data->FindLayer("MAIN")->FindCharData('A');
    for (uint8_t inset : a.mSubPixelInsets)
        EXPECT_EQ(inset, 0); // opaque to the edges
    float l, t, r, b;
    a.GetSubPixelUV(l, t, r, b);
    // With no inset, the UV span runs across the full 0 to 1 range.
    EXPECT_FLOAT_EQ(l, 0.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
}

// A damaged cache may give a glyph rectangle of 65535 x 65535 pixels: only
// the part inside the image is read.
TEST(FontData, SubPixelBoundsReadOnlyTheImage)
{
    RecordingFontHost host;
    std::unique_ptr<FontData> data(LoadDescriptor(FontTest::FixturePath("blocks.txt"), &host));
    ASSERT_TRUE(data->mInitialized);
    FontLayer* main = data->FindLayer("MAIN");
    // A copy, so the layer's own record of A is not altered.
    CharData huge = main->FindCharData('A');
    huge.mImageRect = Rect(0, 0, 65535, 65535);
    main->ComputeSubPixelBounds(huge);
    EXPECT_EQ(huge.mSubPixelInsets[0], 0);   // opaque from the left edge
    EXPECT_EQ(huge.mSubPixelInsets[1], 0);
    // Insets are bytes, so a glyph whose far side lies beyond the image reports the largest value,
    // 255.
    EXPECT_EQ(huge.mSubPixelInsets[2], 255); // the rest lies far beyond
    EXPECT_EQ(huge.mSubPixelInsets[3], 255);
}

// A sparse store finds every code, below 256 through its index and above it
// by the search, while it grows in any order and after its records are
// rearranged behind it.
TEST(FontLayer, SparseStoreFindsEveryCodeAsItGrows)
{
    // A layer built with no owning font, exercised on its own.
    FontLayer layer(nullptr);
    // Codes in mixed order, some below 256 and some above it, so both lookup paths are used while
    // the store grows.
    std::vector<uint32_t> codes = {0x2013, 'z', 'A', 0x100, ' ', 255, 'm', 1, 0x3000, 'B'};
    std::vector<uint32_t> added;
    for (uint32_t code : codes)
    {
        // Each width is derived from its code so records can be told apart: 'z' (122) gives 122 %
        // 97 + 1 = 26.
        layer.GetOrCreateCharData(code).mWidth = int32_t(code % 97 + 1);
        added.push_back(code);
        // Every earlier code is checked after each insertion, so growth must never lose a record
        // added before.
        for (uint32_t c : added)
            ASSERT_EQ(layer.FindCharData(c).mCode, c) << "after adding " << code;
        // A code never added finds index 0, the default record.
        EXPECT_EQ(layer.FindCharDataIndex('q'), 0);
    }
    ASSERT_FALSE(layer.mDense);
    // Records swapped behind the index: still found, by the search.
    std::swap(layer.mCharData[2], layer.mCharData[3]);
    std::sort(layer.mCharData.begin() + 1, layer.mCharData.end(),
              [](const CharData& a, const CharData& b) { return a.mCode < b.mCode; });
    layer.mCharData.insert(layer.mCharData.begin() + 1, CharData());
    for (uint32_t c : codes)
        EXPECT_EQ(layer.FindCharData(c).mWidth, int32_t(c % 97 + 1)) << c;
}
