/*
 * Tests how the application loads property files, the key used to sign them, the texts they
 * replace and the resource manifest. Each test builds a TraceApp whose TestPlatform keeps every
 * shown message box in mBoxes, writes its inputs into a TestFolder, and checks the results through
 * the app's getters. A signature file sits next to its XML with a ".sig" suffix and holds an
 * HMAC-MD5 digest of the file's bytes. The file-key test changes a process-wide key, so it resets
 * that key before and after, and reopens the trace file inside its own folder so it can read back
 * what was logged.
 */
#include "app/LarkAppBase.h"
#include "tests/support/CodecTestFiles.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WorkingFolder.h"

#include "streams/MD5.h"
#include "debug/Trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A valid file with one entry of each value kind. TITLE is given twice, so the later value,
// "Second", is the one the tests expect. The "&sp;" at the end of UNABLE_OPEN_PROPERTIES becomes
// the space before the path in the missing-file message checked further down.
const char* const kGoodFile = "<?xml version=\"1.0\"?>\n"
                              "<Properties>\n"
                              "  <String id=\"UNABLE_OPEN_PROPERTIES\">No settings in&sp;</String>\n"
                              "  <String id=\"TITLE\">First</String>\n"
                              "  <String id=\"TITLE\">Second</String>\n"
                              "  <String id=\"WIDE\">Snow \xE2\x98\x83</String>\n"
                              "  <Boolean id=\"FAST\">true</Boolean>\n"
                              "  <Integer id=\"LIVES\">3</Integer>\n"
                              "  <Double id=\"GRAVITY\">9.5</Double>\n"
                              "</Properties>\n";
// Has no XML declaration and an Integer that cannot be parsed. The parse-error case expects that
// even the valid TITLE is then left unapplied.
const char* const kBadFile = "<Properties>\n"
                             "  <String id=\"TITLE\">Changed</String>\n"
                             "  <Integer id=\"LIVES\">many</Integer>\n"
                             "</Properties>\n";

// Chooses which signature file a case writes: none, the correct digest, or a corrupted one.
enum class Sig
{
    None,
    Good,
    Short,   // 15 bytes
    BitOff,  // 16 bytes, one bit changed
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Builds the ".sig" content for the text with the built-in key, then spoils it as asked. Short
// leaves one byte fewer than a digest, while BitOff keeps the full length but differs in bit 4 of
// byte 7.
std::vector<uint8_t> Signature(const std::string& text, Sig kind)
{
    uint8_t digest[kMd5DigestSize];
    HmacMd5BuiltInKey(text.data(), text.size(), digest);
    std::vector<uint8_t> sig(digest, digest + kMd5DigestSize);
    if (kind == Sig::Short)
        sig.pop_back();
    if (kind == Sig::BitOff)
        sig[7] ^= 0x10;
    return sig;
}
}

TEST(LarkAppBaseProperties, LoadPropertiesFromFiles)
{
    // One row per load: the file and signature that are written, the two flags passed to
    // LoadProperties, and what must follow from them.
    struct Case
    {
        const char* mName;
        const char* mText;     // null: no file
        Sig mSig;
        bool mRequired;
        bool mCheckSignature;
        bool mResult;
        const char* mBox;      // start of the message shown, or null for none
        // Whether the file's values must be readable afterwards. When false, every getter must
        // return its empty, zero or false value.
        bool mApplied;
    };
    // bit-off-sig is optional, which shows that a bad signature fails even where a missing file
    // would be allowed. unchecked-bad-sig shows that a corrupt ".sig" is ignored when checking is
    // off.
    const Case cases[] = {
        {"good", kGoodFile, Sig::None, true, false, true, nullptr, true},
        {"signed", kGoodFile, Sig::Good, true, true, true, nullptr, true},
        {"optional-missing", nullptr, Sig::None, false, false, true, nullptr, false},
        {"required-missing", nullptr, Sig::None, true, false, false, "Unable to open properties file ", false},
        {"no-sig", kGoodFile, Sig::None, true, true, false, "Signature check failed on ", false},
        {"short-sig", kGoodFile, Sig::Short, true, true, false, "Signature check failed on ", false},
        {"bit-off-sig", kGoodFile, Sig::BitOff, false, true, false, "Signature check failed on ", false},
        {"unchecked-bad-sig", kGoodFile, Sig::BitOff, true, false, true, nullptr, true},
        {"parse-error", kBadFile, Sig::None, true, false, false, "Invalid Integer Value: 'many'", false},
    };
    TestFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A fresh app for each case, so no values or boxes carry over from the previous case.
        TraceApp app;
        const std::string path = folder.Path(std::string(c.mName) + ".xml");
        if (c.mText != nullptr)
            folder.Write(std::string(c.mName) + ".xml", Bytes(c.mText));
        if (c.mSig != Sig::None)
            folder.Write(std::string(c.mName) + ".xml.sig", Signature(c.mText, c.mSig));

        EXPECT_EQ(app.LoadProperties(path, c.mRequired, c.mCheckSignature), c.mResult);
        const std::vector<TestPlatform::ShownBox>& boxes = app.GetTestPlatform().mBoxes;
        if (c.mBox == nullptr)
        {
            EXPECT_TRUE(boxes.empty());
        }
        else
        {
            ASSERT_EQ(boxes.size(), 1u);
            const std::string text = boxes[0].mText.ToStdString();
            EXPECT_EQ(text.compare(0, std::string(c.mBox).size(), c.mBox), 0) << text;
            // The path must appear in the missing-file and signature messages. The parse message
            // is checked only by its start.
            if (c.mText == nullptr || c.mCheckSignature)
            {
                EXPECT_NE(text.find(path), std::string::npos) << text;
            }
        }
        // "Second" proves that the later of the two TITLE entries wins. An unapplied load leaves
        // each getter at its empty or zero value.
        EXPECT_EQ(app.GetString("TITLE").ToStdString(), c.mApplied ? "Second" : "");
        EXPECT_EQ(app.GetInteger("LIVES"), c.mApplied ? 3 : 0);
        EXPECT_EQ(app.GetBoolean("FAST"), c.mApplied);
        EXPECT_NEAR(app.GetDouble("GRAVITY"), c.mApplied ? 9.5 : 0.0, 1e-12);
    }
}

TEST(LarkAppBaseProperties, TheFileKeyComesFromItsSetting)
{
    struct Case
    {
        const char* mName;
        const char* mValue;  // null: unset
        bool mResult;
        std::vector<uint8_t> mKey;  // empty: the built-in key
    };
    // 2050 hex digits would decode to 1025 bytes, one over the 1024-byte limit named in the case.
    const std::string tooLong(2 * 1024 + 2, 'a');
    // A refused value expects an empty mKey. That means the built-in key is in force afterwards,
    // not the "stale" key set before each case.
    const Case cases[] = {
        {"unset leaves the program's key", nullptr, true, {'s', 't', 'a', 'l', 'e'}},
        {"twenty bytes", "000102030405060708090a0B0c0D0e0F10111213", true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"one byte", "ff", true, {0xFF}},
        {"empty", "", false, {}},
        {"odd length", "abc", false, {}},
        {"not hex", "zz00", false, {}},
        {"space", "00 1", false, {}},
        {"over 1024 bytes", tooLong.c_str(), false, {}},
    };
    // Starting from the built-in key lets it be captured as the reference used for refused values.
    ResetHmacMd5Key();
    const std::vector<uint8_t> builtIn = GetHmacMd5Key();
    TestFolder folder;
    folder.Write("keyed.xml", Bytes(kGoodFile));
    // The trace file goes to the user data folder: this test's folder.
    CloseTraceFile();
    // Points the user data folder at the test folder for the whole loop, so that trace1.txt, read
    // below, is written there.
    DataFolderScope dataFolder(folder.Path(""));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EnvironmentScope environment;
        environment.Set("GLIMMER_FILE_KEY", c.mValue);
        // Each case starts from a known non-built-in key. An unset variable can then be seen to
        // leave it alone, and a refused one to replace it.
        SetHmacMd5Key("stale", 5);
        TraceApp app;
        EXPECT_EQ(app.ApplyFileKeySetting(), c.mResult);
        const std::vector<uint8_t> key = c.mKey.empty() ? builtIn : c.mKey;
        EXPECT_EQ(GetHmacMd5Key(), key);

        // A ".sig" made with that key is the one accepted.
        uint8_t digest[kMd5DigestSize];
        // Signing with the expected key and requiring the check proves that the loader uses the
        // same key GetHmacMd5Key reports.
        HmacMd5(key.data(), key.size(), kGoodFile, std::strlen(kGoodFile), digest);
        folder.Write("keyed.xml.sig", std::vector<uint8_t>(digest, digest + kMd5DigestSize));
        EXPECT_TRUE(app.LoadProperties(folder.Path("keyed.xml"), true, true));
    }
    // Restores the built-in key so that later tests sign with it.
    ResetHmacMd5Key();

    // A refused value is reported, never written out.
    CloseTraceFile();
    // Closing the trace flushes it before it is read. The message naming the variable must be
    // present, while the refused value zz00 must not be.
    std::ifstream traceFile(folder.Path("trace1.txt"));
    const std::string trace((std::istreambuf_iterator<char>(traceFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(trace.find("GLIMMER_FILE_KEY is not"), std::string::npos);
    EXPECT_EQ(trace.find("zz00"), std::string::npos);
}

TEST(LarkAppBaseProperties, FileTextsReplaceTheBuiltInMessages)
{
    TestFolder folder;
    // kGoodFile's UNABLE_OPEN_PROPERTIES text replaces the built-in wording of the missing-file
    // message.
    const std::string path = folder.Write("texts.xml", Bytes(kGoodFile));
    TraceApp app;
    ASSERT_TRUE(app.LoadProperties(path, true, false));
    // The replaced text is the one the next missing file is reported with.
    EXPECT_FALSE(app.LoadProperties(folder.Path("gone.xml"), true, false));
    ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
    EXPECT_EQ(app.GetTestPlatform().mBoxes[0].mText.ToStdString(), "No settings in " + folder.Path("gone.xml"));
    // A 16-bit text narrows to its 8-bit form, not to the default.
    EXPECT_TRUE(app.GetString("WIDE").IsWide());
    // WIDE holds bytes outside ASCII, so it is stored as wide text. The narrow getter must still
    // return that text, of which only the ASCII prefix is compared.
    EXPECT_NE(app.GetNarrowString("WIDE", "default"), "default");
    EXPECT_EQ(app.GetNarrowString("WIDE", "default").compare(0, 5, "Snow "), 0);
}

TEST(LarkAppBaseProperties, TheGamesDefaultFileLoads)
{
    // The data set's own file, as the game reads it at start-up.
    const std::string path = std::string(GLIMMER_TEST_DATA_DIR) + "/../../data/properties/default.xml";
    TraceApp app;
    ASSERT_TRUE(app.LoadProperties(path, true, false));
    EXPECT_TRUE(app.GetTestPlatform().mBoxes.empty());
    EXPECT_NE(app.GetString("UNABLE_OPEN_PROPERTIES").ToStdString(), "");
    // The expected text comes from the file, not from the default passed here.
    EXPECT_EQ(app.GetStringWithDefault("FATAL_ERROR", "FATAL ERROR").ToStdString(), "Glimmerfall has to stop");
}

TEST(LarkAppBaseProperties, TheResourceManifestIsReadOrTheProgramEnds)
{
    // The threadsafe style re-executes the test binary for the death test, so the child runs this
    // test body from its start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this body again in the same folder.
    TestFolder folder(FileTestFolder::Owner::kSharedWithDeathTestChild);
    // No manifest: the error is shown and the program ends with status 1.
    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder.Path());
            TraceApp app;
            app.GetTestPlatform().mEchoBoxes = true;
            app.LoadResourceManifest();
        },
        testing::ExitedWithCode(1), "resources\\.xml");

    // With the manifest at properties/resources.xml, relative to the working folder, loading
    // succeeds with no box and without starting shutdown.
    folder.Write("properties/resources.xml",
                 Bytes("<ResourceManifest>\n  <Resources id=\"Init\">\n"
                       "    <Image id=\"IMAGE_BALL\" path=\"images/ball\"/>\n"
                       "  </Resources>\n</ResourceManifest>\n"));
    {
        // Changes the current folder for this block only. The child above changes it with no way
        // back, but that child never returns.
        WorkingFolder here(folder.Path());
        TraceApp app;
        app.LoadResourceManifest();
        EXPECT_TRUE(app.GetTestPlatform().mBoxes.empty());
        EXPECT_FALSE(app.mShuttingDown);
    }
}
