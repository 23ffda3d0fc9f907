// The resource manifest: records, defaults, parameters and parse errors.
#include "resources/ResourceManager.h"

#include "tests/support/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;
using ResourceTest::DescribeRecords;
using ResourceTest::FixturePath;
using ResourceTest::TempFolder;

namespace
{

// This is the expected output of DescribeRecords for manifest_full.xml. Each line holds one
// record, in definition order, led by a type number (0 for images, 1 for sounds, 2 for fonts),
// then id, group and path, common fields, and after "|" the fields of that type.
const char kFullRecords[] =
    "0 IMAGE_ORB [Init] images/orb.png tex=7 reload=1 delay=1 prog=0 empty=0 attrs=17 | alpha=images/orb_alpha.png "
    "grid= variant=$(Lang) flags=0x20019 autoalpha=0 pal=1 dd=0 purge=1 1x4 min16=8 alphacolor=0xff00 anim=2 "
    "delay=5 frames=6 total=19 2,2,3,4,5,3,/0,1,2,3,2,1,\n"
    "0 IMAGE_SHEET [Init] images/sheet tex=2 reload=1 delay=1 prog=0 empty=0 attrs=9 | alpha= "
    "grid=images/sheet_grid.png variant= flags=0 autoalpha=1 pal=0 dd=1 purge=0 2x3 min16=0 alphacolor=0xffffff "
    "anim=3 delay=4 frames=3 total=12 /\n"
    "0 IMAGE_PROGRAM [Init] !program tex=2 reload=1 delay=1 prog=1 empty=0 attrs=2 | alpha= grid= variant= "
    "flags=0 autoalpha=1 pal=0 dd=0 purge=1 1x1 min16=0 alphacolor=0xffffff anim=0 delay=1 frames=1 total=0 /\n"
    "0 IMAGE_EMPTY [Init] !empty tex=2 reload=0 delay=1 prog=0 empty=1 attrs=3 | alpha= grid= variant= flags=0 "
    "autoalpha=1 pal=0 dd=0 purge=1 1x1 min16=0 alphacolor=0xffffff anim=0 delay=1 frames=1 total=0 /\n"
    "1 SOUND_CLICK [Init] sounds/click.ogg tex=0 reload=0 delay=0 prog=0 empty=0 attrs=0 | volume=0.500 pan=-200\n"
    "1 SOUND_CLICK_AGAIN [Init] !ref:SOUND_CLICK tex=0 reload=0 delay=0 prog=0 empty=0 attrs=0 | volume=-1.000 "
    "pan=0\n"
    "1 SOUND_QUIET [Init] !empty tex=0 reload=0 delay=0 prog=0 empty=1 attrs=0 | volume=-1.000 pan=0\n"
    "2 FONT_BODY [LoadingThread] fonts/body.txt tex=0 reload=0 delay=0 prog=0 empty=0 attrs=0 | image= "
    "tags=shadow, glow scale=1.50 purge=1 sys=0 b=0 i=0 u=0 shadow=0,0 shadowcolor=0 outlinecolor=0 size=0 "
    "outline=0\n"
    "2 FONT_OLD [LoadingThread] fonts/widths.txt tex=3 reload=0 delay=0 prog=0 empty=0 attrs=0 | "
    "image=fonts/old.png tags= scale=1.00 purge=0 sys=0 b=0 i=0 u=0 shadow=0,0 shadowcolor=0 outlinecolor=0 "
    "size=0 outline=0\n"
    "2 FONT_BODY_COPY [LoadingThread] !ref:FONT_BODY tex=0 reload=0 delay=0 prog=0 empty=0 attrs=0 | image= tags= "
    "scale=1.00 purge=0 sys=0 b=0 i=0 u=0 shadow=0,0 shadowcolor=0 outlinecolor=0 size=0 outline=0\n"
    "2 FONT_DIALOG [LoadingThread] DejaVu Sans tex=0 reload=0 delay=0 prog=0 empty=0 attrs=0 | image= tags= "
    "scale=1.00 purge=0 sys=1 b=1 i=1 u=1 shadow=2,3 shadowcolor=0x80ffffff outlinecolor=0xff000000 size=12 "
    "outline=2\n";

// Every call writes the same resources.xml in the folder, overwriting the last text. The parse
// result is ignored, so callers check HadError. The path is returned so tests can build the
// expected "(path:line)" suffix of an error.
std::string ParseText(ResourceManager& manager, const TempFolder& folder, const std::string& text)
{
    std::string path = folder.Write("resources.xml", text);
    manager.ParseResourcesFile(path);
    return path;
}

}

TEST(ResourceManager, FullManifestGivesTheExpectedRecords)
{
    // Without an application the manager can still parse and count records, but these tests load
    // nothing.
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ParseResourcesFile(FixturePath("manifest_full.xml")))
        << manager.GetErrorText().ToStdString();
    EXPECT_FALSE(manager.HadError());
    EXPECT_EQ(DescribeRecords(manager), kFullRecords);
    // Eleven records split into 4 images, 3 sounds and 4 fonts, one map per type.
    EXPECT_EQ(manager.mImageMap.size(), 4u);
    EXPECT_EQ(manager.mSoundMap.size(), 3u);
    EXPECT_EQ(manager.mFontMap.size(), 4u);
    ASSERT_NE(manager.GetResGroupList("init"), nullptr); // group names without case
    // Init's list holds all 7 of its records, including IMAGE_PROGRAM, which the counts below
    // leave out.
    EXPECT_EQ(manager.GetResGroupList("INIT")->size(), 7u);
    EXPECT_EQ(manager.GetResGroupList("LoadingThread")->size(), 4u);
    EXPECT_EQ(manager.GetResGroupList("Missing"), nullptr);
    EXPECT_EQ(manager.GetNumResources("Init"), 6);    // "!program" not counted
    EXPECT_EQ(manager.GetNumResources("INIT"), 6);    // any letter case, as the look-up
    EXPECT_EQ(manager.GetNumResources("Initial"), 0);
    // The empty name counts 11, equal to the record total and so including the "!program" image
    // that the named-group counts skip. Per group, Init gives 6, and GetNumImages("Init") gives 3
    // of its 4 images.
    EXPECT_EQ(manager.GetNumResources(""), 11);       // every record
    EXPECT_EQ(manager.GetNumImages("Init"), 3);
    EXPECT_EQ(manager.GetNumSounds("Init"), 3);
    EXPECT_EQ(manager.GetNumFonts("LoadingThread"), 4);
    EXPECT_EQ(manager.GetImageAttributes("IMAGE_ORB").Size(), 17u);
    // Parameters are put in only where defaults are set.
    EXPECT_EQ(*manager.GetImageAttributes("IMAGE_ORB").Find("variant"), "$(Lang)");
    // Ids with no image record give an empty attribute set.
    EXPECT_TRUE(manager.GetImageAttributes("IMAGE_MISSING").Empty());
    // Both missing ids return the very same object, so the result is one shared empty set rather
    // than a new one per call.
    EXPECT_EQ(&manager.GetImageAttributes("IMAGE_MISSING"), &manager.GetImageAttributes("OTHER"));
    EXPECT_EQ(*manager.mParamSubs.Find("Art"), "images");
    EXPECT_EQ(*manager.mParamSubs.Find("lang"), "de");
}

// Both managers parse independently, so each one's records come from its own file alone.
TEST(ResourceManager, BinaryFormGivesTheSameRecords)
{
    ResourceManager text(nullptr);
    ResourceManager binary(nullptr);
    ASSERT_TRUE(text.ParseResourcesFile(FixturePath("manifest_full.xml")));
    // Only the ".bin" file exists under this name, so the reader takes it.
    ASSERT_TRUE(binary.ParseResourcesFile(FixturePath("manifest_full_bin.xml")))
        << binary.GetErrorText().ToStdString();
    // The binary reader must rebuild every field the text reader sets, down to frame tables and
    // flag bits.
    EXPECT_EQ(DescribeRecords(binary), DescribeRecords(text));
}

TEST(ResourceManager, ParseErrorsGiveTheirTextWithFileAndLine)
{
    // For each case, line is the manifest line named in the error, and recordsLeft is the number
    // of records defined before parsing stopped.
    struct Case
    {
        const char* name;
        const char* manifest;
        const char* message;
        int line;
        size_t recordsLeft;
    };
    const Case cases[] = {
        {"other root", "<Manifest>\n</Manifest>\n", "Expecting ResourceManifest tag", 1, 0},
        {"empty group id", "<ResourceManifest>\n<Resources id=\"\">\n</Resources>\n</ResourceManifest>\n",
         "No id specified.", 2, 0},
        {"group without id", "<ResourceManifest>\n<Resources>\n</Resources>\n</ResourceManifest>\n",
         "id parameter required", 2, 0},
        {"unknown section", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\"/>\n</Resources>\n"
                            "<Bogus/>\n</ResourceManifest>\n",
         "Invalid Section 'Bogus'", 5, 1},
        {"include file", "<ResourceManifest>\n<IncludeFile path=\"other.xml\"/>\n</ResourceManifest>\n",
         "Invalid Section 'IncludeFile'", 2, 0},
        {"conditional section", "<ResourceManifest>\n<IfDef val=\"x\">\n</IfDef>\n</ResourceManifest>\n",
         "Invalid Section 'IfDef'", 2, 0},
        {"unknown resource", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\"/>\n"
                             "<Picture id=\"y\" path=\"q\"/>\n</Resources>\n</ResourceManifest>\n",
         "Invalid Section 'Picture'", 4, 1},
        {"text in a group", "<ResourceManifest>\n<Resources id=\"a\">\nhello\n<Image id=\"x\" path=\"p\"/>\n"
                            "</Resources>\n</ResourceManifest>\n",
         "Element Not Expected 'hello'", 4, 0},
        {"unclosed group", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\"/>\n",
         "Never got Resources end tag.", 4, 1},
        {"repeated id", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\"/>\n"
                        "<Image id=\"x\" path=\"q\"/>\n</Resources>\n</ResourceManifest>\n",
         "Resource already defined.", 4, 1},
        {"bad animation", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\" anim=\"bounce\"/>\n"
                          "</Resources>\n</ResourceManifest>\n",
         "Invalid animation type.", 3, 1},
        {"system font without size", "<ResourceManifest>\n<Resources id=\"a\">\n<Font id=\"f\" path=\"!sys:Sans\"/>\n"
                                     "</Resources>\n</ResourceManifest>\n",
         "SysFont needs point size", 3, 1},
        {"system font of negative size", "<ResourceManifest>\n<Resources id=\"a\">\n"
                                         "<Font id=\"f\" path=\"!sys:Sans\" size=\"-3\"/>\n</Resources>\n"
                                         "</ResourceManifest>\n",
         "SysFont needs point size", 3, 1},
        {"resource without path", "<ResourceManifest>\n<Resources id=\"a\">\n<Sound id=\"s\"/>\n</Resources>\n"
                                  "</ResourceManifest>\n",
         "path parameter required", 3, 0},
        {"resource without id", "<ResourceManifest>\n<Resources id=\"a\">\n<Sound path=\"s.wav\"/>\n</Resources>\n"
                                "</ResourceManifest>\n",
         "id parameter required", 3, 0},
        {"no rows", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\" rows=\"0\"/>\n"
                    "</Resources>\n</ResourceManifest>\n",
         "rows and cols must be at least 1", 3, 1},
        {"negative cols", "<ResourceManifest>\n<Resources id=\"a\">\n<Image id=\"x\" path=\"p\" cols=\"-2\"/>\n"
                          "</Resources>\n</ResourceManifest>\n",
         "rows and cols must be at least 1", 3, 1},
        // Tables sized by the cell count would take gigabytes.
        {"rows past any picture", "<ResourceManifest>\n<Resources id=\"a\">\n"
                                  "<Image id=\"x\" path=\"p\" rows=\"2000000000\" anim=\"loop\" enddelay=\"5\"/>\n"
                                  "</Resources>\n</ResourceManifest>\n",
         "rows and cols give more cells than an image can hold", 3, 1},
        {"grid past any picture", "<ResourceManifest>\n<Resources id=\"a\">\n"
                                  "<Image id=\"x\" path=\"p\" rows=\"16384\" cols=\"16384\"/>\n"
                                  "</Resources>\n</ResourceManifest>\n",
         "rows and cols give more cells than an image can hold", 3, 1},
        // A scaled metric would overflow its int.
        {"font scale past any size", "<ResourceManifest>\n<Resources id=\"a\">\n"
                                     "<Font id=\"f\" path=\"t.txt\" scale=\"1e10\"/>\n</Resources>\n</ResourceManifest>\n",
         "scale must be above 0 and at most 100", 3, 1},
        {"infinite font scale", "<ResourceManifest>\n<Resources id=\"a\">\n"
                                "<Font id=\"f\" path=\"t.txt\" scale=\"inf\"/>\n</Resources>\n</ResourceManifest>\n",
         "scale must be above 0 and at most 100", 3, 1},
        {"font scale not a number", "<ResourceManifest>\n<Resources id=\"a\">\n"
                                    "<Font id=\"f\" path=\"t.txt\" scale=\"nan\"/>\n</Resources>\n</ResourceManifest>\n",
         "scale must be above 0 and at most 100", 3, 1},
        {"font scale of 0", "<ResourceManifest>\n<Resources id=\"a\">\n"
                            "<Font id=\"f\" path=\"t.txt\" scale=\"0\"/>\n</Resources>\n</ResourceManifest>\n",
         "scale must be above 0 and at most 100", 3, 1},
    };
    // One folder serves all cases, since ParseText overwrites the same file each time. Each case
    // gets a new manager, so no records carry over.
    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResourceManager manager(nullptr);
        std::string path = ParseText(manager, folder, c.manifest);
        // Every error is formatted as the message, then " (", the file path, ":", the line, then
        // ")".
        EXPECT_TRUE(manager.HadError());
        EXPECT_EQ(manager.GetErrorText().ToStdString(),
                  std::string(c.message) + " (" + path + ":" + std::to_string(c.line) + ")");
        // What was defined before the error stays, and no record that
        // stays holds a grid or a scale the error refused.
        EXPECT_EQ(manager.mAllResources.size(), c.recordsLeft);
        for (const auto& entry : manager.mImageMap)
        {
            const auto& image = static_cast<const ResourceManager::ImageRes&>(*entry.second);
            // An image kept after a refused rows or cols value still has a 1 by 1 grid, not the
            // refused size.
            EXPECT_EQ(image.mRows, 1) << entry.first;
            EXPECT_EQ(image.mCols, 1) << entry.first;
        }
        for (const auto& entry : manager.mFontMap)
            EXPECT_EQ(static_cast<const ResourceManager::FontRes&>(*entry.second).mScale, 1.0f) << entry.first;
    }
}

// Defaults set prefixes and flags for the records that follow them. A SetDefaults with a target
// applies only when that target matches the build being tested, which here is PC.
TEST(ResourceManager, DefaultsAndTheirTargets)
{
    TempFolder folder;
    ResourceManager manager(nullptr);
    ParseText(manager, folder,
              "<ResourceManifest>\n"
              "<SetDefaults target=\"PC\" path=\"art\" idprefix=\"A\\\"/>\n"
              "<SetDefaults target=\"mac\" path=\"mac\" idprefix=\"M_\" reload=\"true\"/>\n"
              "<Resources id=\"g\">\n"
              "<Image id=\"ONE\" path=\"one.png\"/>\n"
              "<SetDefaults path=\"sub/\" idprefix=\"\"/>\n"
              "<Image id=\"TWO\" path=\"../two.png\"/>\n"
              "</Resources>\n"
              "<Resources id=\"h\">\n"
              "<Sound id=\"ONE\" path=\"one.wav\"/>\n"
              "</Resources>\n"
              "</ResourceManifest>\n");
    ASSERT_FALSE(manager.HadError()) << manager.GetErrorText().ToStdString();
    ASSERT_EQ(manager.mAllResources.size(), 3u);
    auto it = manager.mAllResources.begin();
    // The PC prefix and path apply: "art" joined with "one.png" gives "art/one.png", with the
    // separator added.
    EXPECT_EQ((*it)->mId, "AONE");
    EXPECT_EQ((*it)->mPath, "art/one.png");
    EXPECT_FALSE((*it)->mReload); // the other platform's defaults were skipped
    ++it;
    EXPECT_EQ((*it)->mId, "TWO");
    // "sub/" joined with "../two.png" folds the ".." away, giving "two.png". The empty idprefix
    // cancels the earlier one.
    EXPECT_EQ((*it)->mPath, "two.png");
    ++it;
    // The same id names an image and a sound: two maps, two records.
    EXPECT_EQ((*it)->mType, ResourceManager::RES_SOUND);
    EXPECT_EQ((*it)->mId, "ONE");
    EXPECT_EQ((*it)->mPath, "sub/one.wav"); // defaults carry across groups
}

// Flag keywords are matched regardless of letter case, with commas or spaces between them.
// "noalpha" clears mAutoFindAlpha and "ddsurface" sets mDDSurface without adding any bits to
// mFlags.
TEST(ResourceManager, ImageFlagsKeywords)
{
    struct Case
    {
        const char* flags;
        uint32_t bits;
        bool ddSurface;
        bool autoAlpha;
    };
    const Case cases[] = {
        {"", 0, false, true},
        {"noalpha", 0, false, false},
        {"NoAlpha,ddsurface", 0, true, true},
        {"xgenmipmapx", 0x10, false, true},
        {"ScreenAlign a8r8g8b8", 0x20008, false, true},
        {"minsubdivide noalpha", 0x1, false, false},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ResourceManager manager(nullptr);
        ParseText(manager, folder,
                  std::string("<ResourceManifest><Resources id=\"g\"><Image id=\"I\" path=\"p\" flags=\"") +
                      c.flags + "\"/></Resources></ResourceManifest>");
        ASSERT_FALSE(manager.HadError()) << manager.GetErrorText().ToStdString();
        // operator[] would insert an empty entry for a missing key. The assertion before it
        // ensured the parse succeeded, so "I" is expected to exist.
        const auto& image = static_cast<const ResourceManager::ImageRes&>(*manager.mImageMap["I"]);
        EXPECT_EQ(image.mFlags, c.bits);
        EXPECT_EQ(image.mDDSurface, c.ddSurface);
        EXPECT_EQ(image.mAutoFindAlpha, c.autoAlpha);
    }
}

// A substitution already set is kept against later sets unless _force is given, and an unknown
// $(name) expands to nothing.
TEST(ResourceManager, ParameterSubstitutionKeepsTheFirstValueUnlessForced)
{
    TempFolder folder;
    ResourceManager manager(nullptr);
    manager.SetParamSubValue("Early", "set-by-game");
    ParseText(manager, folder,
              "<ResourceManifest>\n"
              "<SetParamSub Dir=\"first\" Early=\"from-file\"/>\n"
              "<SetParamSub Dir=\"second\"/>\n"
              "<SetDefaults path=\"$(Dir)/$(Early)$(Unknown)\"/>\n"
              "<Resources id=\"g\"><Image id=\"A\" path=\"a.png\"/>\n"
              "<SetParamSub Dir=\"forced\" _force=\"true\"/>\n"
              "<SetDefaults path=\"$(Dir)\"/>\n"
              "<Image id=\"B\" path=\"b.png\"/></Resources>\n"
              "</ResourceManifest>\n");
    ASSERT_FALSE(manager.HadError()) << manager.GetErrorText().ToStdString();
    // Dir keeps "first" against the later "second", and Early keeps the game's value against the
    // file's. $(Unknown) adds nothing, giving "first/set-by-game/a.png".
    EXPECT_EQ(manager.mImageMap["A"]->mPath, "first/set-by-game/a.png");
    EXPECT_EQ(manager.mImageMap["B"]->mPath, "forced/b.png");
    // _force only marks the forced set and is not stored as a substitution itself.
    EXPECT_EQ(manager.mParamSubs.Find("_force"), nullptr);
    // Removal matches names regardless of letter case: "dir" removes "Dir".
    manager.RemoveParamSub("dir");
    EXPECT_EQ(manager.mParamSubs.Find("Dir"), nullptr);
    manager.ClearParamSubs();
    EXPECT_TRUE(manager.mParamSubs.Empty());
}

// Reparsing lets known ids be defined again: each record is reset to defaults and given the new
// values, but it stays the same object in its first group's list.
TEST(ResourceManager, ReparseUpdatesRecordsInPlace)
{
    TempFolder folder;
    ResourceManager manager(nullptr);
    std::string path = ParseText(manager, folder,
                                 "<ResourceManifest><Resources id=\"first\">\n"
                                 "<Image id=\"A\" path=\"a.png\" rows=\"2\" flags=\"noalpha\"/>\n"
                                 "<Font id=\"F\" path=\"!sys:Sans\" size=\"9\"/>\n"
                                 "</Resources></ResourceManifest>\n");
    ASSERT_FALSE(manager.HadError());
    const ResourceManager::BaseRes* image = manager.mImageMap["A"].Get();
    // The same ids again, now in another group and with other values.
    folder.Write("resources.xml", "<ResourceManifest><Resources id=\"second\">\n"
                                  "<Image id=\"A\" path=\"b.png\" cols=\"3\"/>\n"
                                  "<Font id=\"F\" path=\"!sys:Serif\" size=\"11\" bold=\"\"/>\n"
                                  "</Resources></ResourceManifest>\n");
    // An empty path makes the reparse read the file last parsed, which was rewritten just above.
    ASSERT_TRUE(manager.ReparseResourcesFile(""));
    // Redefinition is not left on after the reparse, which is why the plain parse at the end
    // fails.
    EXPECT_FALSE(manager.mAllowRedefinition);
    ASSERT_EQ(manager.mImageMap["A"].Get(), image);
    const auto& updated = static_cast<const ResourceManager::ImageRes&>(*image);
    EXPECT_EQ(updated.mPath, "b.png");
    EXPECT_EQ(updated.mResGroup, "second");
    // rows was not given the second time, so it returns to 1. With "noalpha" gone, mAutoFindAlpha
    // is true again.
    EXPECT_EQ(updated.mRows, 1); // back to the defaults before the new values
    EXPECT_EQ(updated.mCols, 3);
    EXPECT_TRUE(updated.mAutoFindAlpha);
    // The record stays in the group it was first defined in.
    EXPECT_EQ(manager.GetResGroupList("first")->size(), 2u);
    EXPECT_EQ(manager.GetResGroupList("second")->size(), 0u);
    EXPECT_EQ(manager.mAllResources.size(), 2u);
    const auto& font = static_cast<const ResourceManager::FontRes&>(*manager.mFontMap["F"]);
    // For "!sys:Serif" the stored path is the face name alone, and bold="" still turns bold on.
    EXPECT_EQ(font.mPath, "Serif");
    EXPECT_EQ(font.mPointSize, 11);
    EXPECT_TRUE(font.mBold);
    // A plain parse of the same file fails on the first repeated id.
    EXPECT_FALSE(manager.ParseResourcesFile(path));
    EXPECT_EQ(manager.GetErrorText().ToStdString(), "Resource already defined. (" + path + ":2)");
}
