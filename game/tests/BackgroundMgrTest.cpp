/*
 * Tests for the scenery manager and its fireworks. Most tests build a SceneryFolder, write
 * background XML into it, parse it through a BackgroundMgr, then check what the parse produced:
 * placement, level-up settings, error texts, palettes, contrast, optimize masks, fireworks and the
 * celebration cache. The other tests drive the manager or Firework directly: level-up parameters,
 * saved state, relax trails and rocket paths. SceneryFolder must exist before any Parse call,
 * because it installs the image readers, writes the pictures, points the working folder at itself
 * and resets gBackgroundContrast and the tuning tables. Globals a test overrides (IMAGE_RELAX_BG,
 * the explosion sound ids, gBackgroundContrast) are put back by that test or by SceneryFolder's
 * destructor.
 */
#include "scenery/BackgroundMgr.h"
#include "scenery/BackgroundElement.h"
#include "scenery/Firework.h"

#include "common/ResourceIds.h"
#include "common/TuningTables.h"
#include "effects/RelaxTrail.h"
#include "levels/MissionInfo.h"
#include "play/GameLogic.h"
#include "graphics/Graphics.h"
#include "graphics/ImgFilterBrightnessContrast.h"
#include "graphics/ImgFilterHSL.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoader.h"
#include "imagecodecs/PNGCodec.h"
#include "ParticleSystem.h"
#include "streams/DataSync.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A palettized PNG under images/background/ of the working folder: every
// pixel has index (x + y) % 4; palette entry i is 0xFF000000 | seed x (i + 1).
void WritePalettePNG(const TestFolder& folder, const std::string& name, int width, int height, uint32_t seed)
{
    // The true argument makes this image palettized, with mColorIndices and a 256-entry mPalette
    // filled below.
    ImageLib::Image image(width, height, true);
    // i % width is the column and i / width the row. With width 40, i = 41 is pixel (1, 1), so its
    // index is 2.
    for (int i = 0; i < width * height; ++i)
        image.mColorIndices[i] = static_cast<uint8_t>((i % width + i / width) % 4);
    // All 256 entries are opaque, and the low 24 bits wrap through the mask. For seed 0x405060,
    // entry 0 is 0xFF405060, which PaletteImagesAndHSL later expects as the first palette entry of
    // pal.png.
    for (uint32_t i = 0; i < 256; ++i)
        image.mPalette[i] = 0xFF000000u | ((seed * (i + 1)) & 0xFFFFFF);
    const std::string path = folder.Path("images/background/" + name);
    // The folder tree under images/background is made before the write.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed ASSERT in a void helper returns only from this helper. The caller, usually the
    // SceneryFolder constructor, carries on, but the test is already marked failed.
    ASSERT_TRUE(ImageLib::WritePNGImage(path, &image)) << path;
}

// A scenery test's folder, with the pictures the tests name: a.png 40 x 20,
// b.png 30 x 50, c.png 10 x 10, pal.png 1 x 1, rgb.png 8 x 8 in 32 bits.
class SceneryFolder
{
public:
    // mWorking is built from mFolder's path, which relies on mFolder being declared, and so
    // constructed, before mWorking.
    SceneryFolder() : mWorking(mFolder.Path())
    {
        // The readers must be installed before any Parse loads these PNGs.
        ImageLib::InstallDefaultReaders();
        WritePalettePNG(mFolder, "a.png", 40, 20, 0x010203);
        WritePalettePNG(mFolder, "b.png", 30, 50, 0x030201);
        WritePalettePNG(mFolder, "c.png", 10, 10, 0x102030);
        WritePalettePNG(mFolder, "pal.png", 1, 1, 0x405060);
        // The false argument makes an 8 x 8 true-colour picture. ParseErrors uses it to trigger
        // "Base image not paletted".
        ImageLib::Image rgb(8, 8, false);
        std::filesystem::create_directories(mFolder.Path("images/background"));
        EXPECT_TRUE(ImageLib::WritePNGImage(mFolder.Path("images/background/rgb.png"), &rgb));
        // Every test starts at contrast 0.25 with tables built from that value. Tests that need
        // unadjusted palettes set the global to 0 after this point.
        gBackgroundContrast = 0.25f;
        BuildTuningTables();
    }
    // Resets the global on destruction, so a test that set it to 0 does not leak that into later
    // tests.
    ~SceneryFolder() { gBackgroundContrast = 0.25f; }

    // Writes levels/backgrounds/<name> and parses it; the error text or "".
    std::string Parse(BackgroundMgr& manager, const std::string& text, const std::string& name = "test.xml")
    {
        // The file goes under levels/backgrounds, and its name appears in error texts, which
        // ParseErrors checks for "test.xml:".
        const std::string path = "levels/backgrounds/" + name;
        mFolder.Write(path, text);
        if (manager.Parse(path, false))
            return "";
        // A failed parse is reported as the manager's error text in UTF-8, so tests can compare it
        // with std::string literals.
        return manager.GetErrorText().ToUTF8();
    }

    TestFolder mFolder;
    WorkingFolder mWorking;
};

// Copies all 256 palette entries, so two images' palettes compare as whole vectors. The image must
// be palettized.
std::vector<uint32_t> PaletteOf(const MemoryImage* image)
{
    return std::vector<uint32_t>(image->mPalette.get(), image->mPalette.get() + 256);
}

// A particle that counts its draws.
class CountingParticle : public ParticleBase
{
public:
    // Draws are only counted. A count of 0 or 1 shows whether the owning particle system was
    // drawn.
    void Draw(Graphics*) override { ++mDraws; }
    int mDraws = 0;
};

}

TEST(BackgroundMgr, Placement)
{
    SceneryFolder folder;
    struct Case
    {
        const char* text;
        int index;
        float x, y;
    };
    // Each case traces a rule. Nested transforms give (10 + 5) x 2 = 30. b.png, 50 high, lands at
    // 400 - 50 = 350 under a building flag. Anchors give 100 - 40 = 60 and 100 - 20/2 = 90. A
    // mirrored 40-wide image at 100 reports x 140. The Image's own y 3 beats the ImageDef's 9
    // while DefVals supplies x 7. A copied def keeps y 9 and adds its own x 4.
    const Case cases[] = {
        {"<Transform scale=\"2\"><Transform dx=\"10\"><Image path=\"a.png\" x=\"5\"/></Transform></Transform>", 0, 30,
         0},
        {"<Image path=\"a.png\" y=\"400\"/><Image path=\"b.png\" building=\"1\"/>", 1, 0, 350},
        {"<Image path=\"a.png\" x=\"100\" xanchor=\"1\" yanchor=\"0\" y=\"100\"/>", 0, 60, 90},
        {"<Image path=\"a.png\" x=\"100\" hflip=\"1\"/>", 0, 140, 0},
        {"<DefVals x=\"7\"/><ImageDef id=\"a.png\" y=\"9\"/><Image def=\"a.png\" y=\"3\"/>", 0, 7, 3},
        {"<ImageDef id=\"d\" path=\"a.png\" y=\"9\"/><ImageDef id=\"e\" path=\"a.png\" copy=\"d\" x=\"4\"/><Image def=\"e\"/>", 0, 4,
         9},
    };
    for (const Case& c : cases)
    {
        // A fresh manager per case keeps the element indices local to that case's text.
        BackgroundMgr manager(nullptr);
        ASSERT_EQ(folder.Parse(manager, c.text), "") << c.text;
        BackgroundElement* element = manager.GetElement(c.index);
        ASSERT_NE(element, nullptr) << c.text;
        EXPECT_FLOAT_EQ(element->mX, c.x) << c.text;
        EXPECT_FLOAT_EQ(element->mY, c.y) << c.text;
    }
    // Mirrored, an element covers the same columns as unmirrored.
    BackgroundMgr manager(nullptr);
    ASSERT_EQ(folder.Parse(manager, "<Image path=\"a.png\" x=\"100\" hflip=\"1\"/>"), "");
    EXPECT_FLOAT_EQ(manager.GetElement(0)->mScaleX, -1.0f);
    // The reported x moves to 140 with mScaleX -1, yet the bounding rect stays at columns
    // 100..140.
    EXPECT_EQ(manager.GetBoundingRect(), Rect(100, 0, 40, 20));
}

TEST(BackgroundMgr, LevelUpDelaysAndSettings)
{
    SceneryFolder folder;
    BackgroundMgr manager(nullptr);
    ASSERT_EQ(folder.Parse(manager, "<Image path=\"a.png\" lu_delay=\"5\"/><Image path=\"a.png\" lu_delay=\"10\"/>"
                                    "<Image path=\"b.png\" lu_delay=\"20\"/><BackgroundDef FireworkLayer=\"2\"/>"
                                    "<Image path=\"c.png\" lu_scale=\"2\" lu_delay=\"50\"/>"),
              "");
    // The smallest lu_delay gets the largest stored delay: lu_delays 5, 10 and 20 become 30, 20
    // and 0. c.png, listed after the BackgroundDef, has delay 0 despite its lu_delay of 50.
    EXPECT_EQ(manager.GetElement(0)->mLevelUpDelay, 30);
    EXPECT_EQ(manager.GetElement(1)->mLevelUpDelay, 20);
    EXPECT_EQ(manager.GetElement(2)->mLevelUpDelay, 0);
    EXPECT_EQ(manager.GetElement(3)->mLevelUpDelay, 0);
    // BackgroundDef is not an element, so index 3 is c.png, and its FireworkLayer 2 is reported as
    // layer 5.
    EXPECT_EQ(manager.GetFireworkLayer(), 5);
    int x1, x2, y;
    manager.GetFireworkStart(x1, x2, y);
    // The start span 412..612 lies 100 either side of the default 512, which is the centre of a
    // 1024-wide screen.
    EXPECT_EQ(x1, 412);
    EXPECT_EQ(x2, 612);

    BackgroundMgr plain(nullptr);
    ASSERT_EQ(folder.Parse(plain, "<Image path=\"a.png\"/>"), "");
    // With no BackgroundDef the defaults show: layer 4, start x 512 at y 500, and an x range of
    // 128..896, an eighth of 1024 in from each edge.
    EXPECT_EQ(plain.GetFireworkLayer(), 4);
    plain.GetFireworkStart(x1, x2, y);
    EXPECT_EQ(x1, 512);
    EXPECT_EQ(y, 500);
    int fx1, fx2, fy1, fy2;
    plain.GetFireworkRange(fx1, fx2, fy1, fy2);
    EXPECT_EQ(fx1, 128);
    EXPECT_EQ(fx2, 896);
}

TEST(BackgroundMgr, ParseErrors)
{
    SceneryFolder folder;
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<Bogus/>", "Unexpected element: Bogus"},
        {"<Transform dx=\"3\"><Image path=\"a.png\"/>", "You forgot to close a transform </Transform>"},
        {"<ImageDef id=\"d\"/><ImageDef id=\"D\"/>", "Def Element Already Defined: D"},
        {"<ImageDef id=\"d\" copy=\"zz\"/>", "Copy not found: zz"},
        {"<Image def=\"q\"/>", "ImageDef not found: q"},
        {"<ImageDef path=\"a.png\"/>", "id parameter required"},
        {"<Image path=\"none.png\"/>", "Image not found: background/none.png"},
        {"<Image path=\"pal.png\"/>", "Image is 1x1 (probably just a palette)"},
        {"<Image base=\"rgb.png\" path=\"pal.png\"/>", "Base image not paletted: rgb.png"},
        {"<Image path=\"../../secret.png\"/>", "Image path leaves its folder: ../../secret.png"},
        {"<IncludeFile path=\"../../other.xml\"/>", "Included file leaves its folder: ../../other.xml"},
    };
    for (const Case& c : cases)
    {
        BackgroundMgr manager(nullptr);
        // The leading newline pushes each element off the first line of the file. Only the message
        // prefix and the file name are checked.
        const std::string error = folder.Parse(manager, std::string("\n") + c.text);
        // rfind with position 0 can match only at the start, so this tests that the error begins
        // with the expected message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
        EXPECT_NE(error.find("test.xml:"), std::string::npos) << error;
    }
    // Elements whose name begins with x are skipped; a Transform with a path
    // ends with its file.
    BackgroundMgr manager(nullptr);
    folder.mFolder.Write("levels/backgrounds/part.xml", "<Image path=\"c.png\" x=\"1\"/>");
    // The xNote element produces no element. part.xml's image gets its x 1 shifted by the
    // Transform's dx 4 to 5. The following a.png stays at 0, so the pathed Transform closed with
    // its file without a </Transform>.
    ASSERT_EQ(folder.Parse(manager, "<xNote a=\"1\"/><Transform path=\"part.xml\" dx=\"4\"/><Image path=\"a.png\"/>"),
              "");
    ASSERT_EQ(manager.GetElementCount(), 2);
    EXPECT_FLOAT_EQ(manager.GetElement(0)->mX, 5.0f);
    EXPECT_FLOAT_EQ(manager.GetElement(1)->mX, 0.0f);
}

TEST(BackgroundMgr, PaletteImagesAndHSL)
{
    SceneryFolder folder;
    // Contrast is off, so the palettes compared here are exactly those loaded or filtered.
    gBackgroundContrast = 0.0f;
    BackgroundMgr manager(nullptr);
    ASSERT_EQ(folder.Parse(manager, "<Image base=\"a.png\" path=\"pal.png\"/><Image path=\"a.png\" hsl=\"0,0,0\"/>"
                                    "<Image path=\"a.png\" hsl=\"30,0,0,0xff0000,50\"/><Image path=\"a.png\"/>"),
              "");
    // A base picture with a palette picture combines a.png's pixels with pal.png's colours.
    MemoryImage* combined = manager.GetElement(0)->GetDarkImage();
    MemoryImage* plain = manager.GetElement(3)->GetDarkImage();
    ASSERT_NE(combined, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(combined->GetWidth(), 40);
    // The index buffer is the same pointer as plain a.png's, so the pixels are shared rather than
    // duplicated.
    EXPECT_EQ(combined->mColorIndices.get(), plain->mColorIndices.get());
    EXPECT_EQ(combined->mPalette[0], 0xFF405060u);
    EXPECT_EQ(combined->mRecordMode, 1);
    EXPECT_FALSE(combined->GetPurgeBits());

    // A zero HSL shift still gives its own image, but with an unchanged palette.
    MemoryImage* copy = manager.GetElement(1)->GetDarkImage();
    EXPECT_NE(copy, plain);
    EXPECT_EQ(PaletteOf(copy), PaletteOf(plain));

    MemoryImage expected(*plain);
    ImgFilterHSL filter(30, 0, 0);
    // The fifth hsl value, 50, is taken as a percentage of 255. 127.5 is truncated to the 127
    // alpha used here.
    filter.mTint = Color(255, 0, 0, 127);
    filter.ApplyToImage(&expected);
    EXPECT_EQ(PaletteOf(manager.GetElement(2)->GetDarkImage()), PaletteOf(&expected));
    EXPECT_NE(PaletteOf(&expected), PaletteOf(plain));
}

TEST(BackgroundMgr, ContrastWorksFromTheLoadedPalettes)
{
    SceneryFolder folder;
    gBackgroundContrast = 0.0f;
    // A reference parse at contrast 0 records the palette as loaded, for comparison after contrast
    // is undone.
    BackgroundMgr reference(nullptr);
    ASSERT_EQ(folder.Parse(reference, "<Image path=\"a.png\"/>"), "");
    const std::vector<uint32_t> loaded = PaletteOf(reference.GetElement(0)->GetDarkImage());

    gBackgroundContrast = 0.25f;
    BackgroundMgr manager(nullptr);
    ASSERT_EQ(folder.Parse(manager, "<Image path=\"a.png\"/><Image path=\"a.png\" x=\"50\"/>"), "");
    MemoryImage* shared = manager.GetElement(0)->GetDarkImage();
    // Both elements name a.png, so they share one image and one palette list entry.
    EXPECT_EQ(shared, manager.GetElement(1)->GetDarkImage());
    EXPECT_EQ(manager.GetPaletteListSize(), 1);
    // Contrast 0.25 is expected to become brightness -0.1 and contrast 0.1, the filter settings
    // used below.
    EXPECT_FLOAT_EQ(manager.GetAppliedBrightness(), -0.1f);
    EXPECT_FLOAT_EQ(manager.GetAppliedContrast(), 0.1f);
    // Adjusted once, though two elements share the picture.
    MemoryImage once(*reference.GetElement(0)->GetDarkImage());
    ImgFilterBrightnessContrast filter;
    filter.mBrightness = -0.1f;
    filter.mContrast = 0.1f;
    filter.ApplyToImage(&once);
    EXPECT_EQ(PaletteOf(shared), PaletteOf(&once));
    // Applying again leaves the palette unchanged rather than adjusting it twice, since the work
    // starts from the loaded palette.
    manager.ApplyContrast();
    EXPECT_EQ(PaletteOf(shared), PaletteOf(&once));

    gBackgroundContrast = 0.0f;
    // Contrast 0 brings the palette back to exactly the loaded colours.
    manager.ApplyContrast();
    EXPECT_EQ(PaletteOf(shared), loaded);
    EXPECT_NE(manager.GetThumbBGColor(true), -1);
}

TEST(BackgroundMgr, OptimizeFiles)
{
    struct Case
    {
        const char* file;
        bool kept;
    };
    const Case cases[] = {
        {"keep13.opt", true}, {"bits12.opt", false}, {"badtag.opt", false},
        {"version2.opt", false}, {"truncated.opt", false}, {nullptr, false},
    };
    SceneryFolder folder;
    std::string images;
    // Thirteen identical small images give the masks thirteen elements to cover.
    for (int i = 0; i < 13; ++i)
        images += "<Image path=\"c.png\" x=\"" + std::to_string(i) + "\"/>";
    for (const Case& c : cases)
    {
        // Clearing the optimize folder keeps one case's file from being seen by the next. The
        // nullptr case runs with no file at all.
        std::filesystem::remove_all(folder.mFolder.Path("levels/backgrounds/optimize"));
        if (c.file != nullptr)
        {
            std::filesystem::create_directories(folder.mFolder.Path("levels/backgrounds/optimize"));
            // The data file is renamed test.opt so it pairs with the test.xml that Parse writes.
            std::filesystem::copy_file(std::string(GLIMMER_GAME_TEST_DATA_DIR) + "/opt/" + c.file,
                                       folder.mFolder.Path("levels/backgrounds/optimize/test.opt"));
        }
        BackgroundMgr manager(nullptr);
        ASSERT_EQ(folder.Parse(manager, images), "");
        EXPECT_EQ(manager.IsMaskValid(false), c.kept) << (c.file ? c.file : "none");
        EXPECT_EQ(manager.IsMaskValid(true), c.kept) << (c.file ? c.file : "none");
        if (c.kept)
        {
            // With the kept file, the front mask leaves element 1 out and keeps element 2, and the
            // back mask leaves element 2 out.
            EXPECT_FALSE(manager.GetMask(false)[1]);
            EXPECT_TRUE(manager.GetMask(false)[2]);
            EXPECT_FALSE(manager.GetMask(true)[2]);
        }
    }
    // The optimize path is lower-cased, placed under levels/backgrounds/optimize with the
    // subfolder kept, and ends in .opt instead of .xml.
    EXPECT_EQ(GetBackgroundOptimizePath("LEVELS/Backgrounds/sub/x.xml"), "levels/backgrounds/optimize/sub/x.opt");
}

TEST(BackgroundMgr, LevelUpParametersOverTheCelebration)
{
    BackgroundMgr manager(nullptr);
    struct Case
    {
        int frame;
        float t;
        int d, e;
    };
    // The cases fit t = (frame - 40) / 33 capped at 1, d = frame - 70 and e = d + 20. For example,
    // frame 50 gives t = 10/33, d = -20 and e = 0, while frames 73 and 95 both give t = 1.
    const Case cases[] = {
        {40, 0.0f, -30, -10}, {50, 10.0f / 33, -20, 0}, {70, 30.0f / 33, 0, 20}, {73, 1.0f, 3, 23}, {95, 1.0f, 25, 45},
    };
    for (const Case& c : cases)
    {
        BackgroundMgr::LevelUpParams p = manager.GetLevelUpParams(c.frame, 0);
        EXPECT_NEAR(p.t, c.t, 1e-6) << c.frame;
        // b falls from 1 to 0.3 as t goes from 0 to 1, and c scrolls one 768-pixel screen upward.
        EXPECT_NEAR(p.b, 1.0f - 0.7f * c.t, 1e-6) << c.frame;
        EXPECT_NEAR(p.c, -768.0f * c.t, 1e-3) << c.frame;
        EXPECT_EQ(p.d, c.d) << c.frame;
        EXPECT_EQ(p.e, c.e) << c.frame;
    }
}

TEST(BackgroundMgr, FireworkLayerAndCache)
{
    SceneryFolder folder;
    for (int layer : {0, 2})
    {
        BackgroundMgr manager(nullptr);
        ASSERT_EQ(folder.Parse(manager, "<BackgroundDef FireworkLayer=\"" + std::to_string(layer) +
                                            "\"/><Image path=\"a.png\"/><Image path=\"b.png\"/>"),
                  "");
        RefPtr<CountingParticle> counter = new CountingParticle();
        manager.GetBackSystem()->AddParticle(counter.Get());
        MemoryImage screen;
        screen.Create(1024, 768);
        std::unique_ptr<Graphics> g(screen.GetGraphics());
        manager.DrawCelebration(g.get());
        // With FireworkLayer 0, DrawCelebration draws the back system's particle. With layer 2 it
        // does not.
        EXPECT_EQ(counter->mDraws, layer == 0 ? 1 : 0) << layer;
    }

    BackgroundMgr manager(nullptr);
    ASSERT_EQ(folder.Parse(manager, "<Image path=\"a.png\"/>"), "");
    // The cache has to be rendered before the celebration so Draw has a cached picture to use.
    manager.RenderCache(true);
    ASSERT_NE(manager.GetCacheImage(), nullptr);
    manager.StartCelebration();
    RefPtr<CountingParticle> counter = new CountingParticle();
    manager.GetFrontSystem()->AddParticle(counter.Get());
    MemoryImage screen;
    screen.Create(1024, 768);
    std::unique_ptr<Graphics> g(screen.GetGraphics());
    manager.Draw(g.get());
    // While the cache is drawn, the front system's particle is not drawn, and the screen's first
    // pixel equals the cache's.
    EXPECT_EQ(counter->mDraws, 0);
    EXPECT_EQ(screen.GetBits()[0], manager.GetCacheImage()->GetBits()[0]);
    manager.Update();
    // One Update after the celebration starts drops the cache.
    EXPECT_EQ(manager.GetCacheImage(), nullptr);
    manager.StopCelebration();
}

TEST(BackgroundMgr, SavedState)
{
    BackgroundMgr manager(nullptr);
    // Scroll is set through a static call, so it is shared by every manager and is fixed here
    // before the write.
    BackgroundMgr::SetScrollY(0.0f);
    DataSync writer;
    writer.SetWriterMemory(16);
    writer.SetVersion(113);
    manager.Sync(writer);
    DataSync check;
    check.SetReaderFromSync(writer);
    // A blank manager at version 113 writes a single byte, 0.
    ASSERT_EQ(check.GetReader()->GetLength(), 1);
    uint8_t byte = 0xFF;
    check.SyncByte(byte);
    EXPECT_EQ(byte, 0);

    // A version 107 state with one legacy element, then a marker.
    std::vector<uint8_t> bytes = {0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x40};
    auto append = [&bytes](std::initializer_list<uint8_t> more) {
        for (uint8_t b : more)
            bytes.push_back(b);
    };
    const float floats[4] = {100.0f, 50.0f, 1.0f, 1.0f};
    for (float f : floats)
    {
        uint8_t raw[4];
        // memcpy appends each float in the host's byte order.
        std::memcpy(raw, &f, 4);
        append({raw[0], raw[1], raw[2], raw[3]});
    }
    append({0, 0, 0, 0});                         // the scale
    append({1, 0, 0, 0, 1, 0, 'k', 1, 0, 'v'});   // one attribute
    append({0x78, 0x56, 0x34, 0x12});
    DataSync reader;
    reader.SetReaderBytes(bytes);
    reader.SetVersion(107);
    manager.Sync(reader);
    EXPECT_EQ(manager.GetCelebrationFrame(), 5);
    int marker = 0;
    reader.SyncLong(marker);
    EXPECT_EQ(marker, 0x12345678);
    // Stopping the celebration that the loaded state started keeps it from outliving the test.
    manager.StopCelebration();
}

TEST(BackgroundMgr, AtMostSevenRelaxTrails)
{
    MemoryImage tile;
    tile.Create(64, 64);
    Image* saved = IMAGE_RELAX_BG;
    // The relax tile is a global image, swapped for a 64 x 64 tile here and restored at the end.
    IMAGE_RELAX_BG = &tile;
    BackgroundMgr manager(nullptr);
    manager.UseRelaxBackground();
    for (int i = 0; i < 6; ++i)
    {
        // Six trails already carry the trail id, so the cap counts them as well as spawned ones.
        RefPtr<RelaxTrail> trail = new RelaxTrail(100.0f, 100.0f + i, 1.0f, 0.0f);
        trail->SetId(BackgroundMgr::kRelaxTrailId);
        manager.GetBackSystem()->AddParticle(trail.Get());
    }
    for (int i = 0; i < 100; ++i)
        manager.SpawnRelaxTrail();
    // From six existing trails, 100 spawns reach exactly seven, and 300 more never pass it.
    EXPECT_EQ(manager.GetBackSystem()->CountById(BackgroundMgr::kRelaxTrailId), 7);
    for (int i = 0; i < 300; ++i)
        manager.SpawnRelaxTrail();
    EXPECT_EQ(manager.GetBackSystem()->CountById(BackgroundMgr::kRelaxTrailId), 7);

    // A tile as wide as the screen leaves no column: no trail, no fault.
    MemoryImage wide;
    // 1024 is the full screen width the comment below refers to, leaving no column where a trail
    // could start.
    wide.Create(1024, 768);
    IMAGE_RELAX_BG = &wide;
    BackgroundMgr empty(nullptr);
    empty.UseRelaxBackground();
    for (int i = 0; i < 400; ++i)
        empty.SpawnRelaxTrail();
    EXPECT_EQ(empty.GetBackSystem()->CountById(BackgroundMgr::kRelaxTrailId), 0);
    IMAGE_RELAX_BG = saved;
}

TEST(Firework, RocketPathAndLife)
{
    Firework high(512, 500, 512, 100, nullptr, 1);
    // A 400-pixel straight climb lives 120 frames, while a short 20 x 10 hop lives 10.
    EXPECT_EQ(high.mLife, 120);
    float x, y;
    high.GetPathPoint(0.5f, x, y);
    EXPECT_NEAR(x, 512.0f, 0.5f);
    EXPECT_NEAR(y, 300.0f, 0.5f);
    Firework low(512, 500, 530, 490, nullptr, 1);
    EXPECT_EQ(low.mLife, 10);

    // Sideways rockets pass half-way up a quarter of the way across.
    struct Rocket
    {
        int sx, sy, tx, ty;
        float midX, midY;
    };
    const Rocket rockets[] = {
        {100, 700, 500, 100, 200.0f, 400.0f},
        {900, 700, 100, 300, 700.0f, 500.0f},
        {0, 768, 1024, 0, 256.0f, 384.0f},
        {512, 600, 520, 200, 514.0f, 400.0f},
    };
    for (const Rocket& r : rockets)
    {
        Firework rocket(r.sx, r.sy, r.tx, r.ty, nullptr, 1);
        rocket.GetPathPoint(0.5f, x, y);
        EXPECT_NEAR(x, r.midX, 0.01f) << r.sx << " to " << r.tx;
        EXPECT_NEAR(y, r.midY, 0.01f) << r.sy << " to " << r.ty;
        rocket.GetPathPoint(1.0f, x, y);
        EXPECT_NEAR(x, static_cast<float>(r.tx), 0.01f);
        EXPECT_NEAR(y, static_cast<float>(r.ty), 0.01f);
    }

    struct Case
    {
        int roll, burst;
    };
    // The boundaries show the split: rolls 0 to 9 give burst 0, 10 to 24 give 2, and 25 or more
    // give 1.
    const Case cases[] = {{0, 0}, {9, 0}, {10, 2}, {24, 2}, {25, 1}, {99, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Firework::BurstForRoll(c.roll), c.burst) << c.roll;
}

TEST(Firework, ExplosionSounds)
{
    const int saved1 = SOUND_FIREWORKEXPLODE1;
    const int saved2 = SOUND_FIREWORKEXPLODE2;
    // Fixed ids 11 and 12 make the chosen sound checkable. The real ids are restored at the end.
    SOUND_FIREWORKEXPLODE1 = 11;
    SOUND_FIREWORKEXPLODE2 = 12;
    struct Case
    {
        int n;
        double music;
        int sound;
        float volume;
    };
    // Counts up to 14 use the first sound, and 15 or more the second. The volumes fit 1 - music /
    // 2, so music 0.5 gives 0.75.
    const Case cases[] = {{1, 0.5, 11, 0.75f}, {14, 0.0, 11, 1.0f}, {15, 0.5, 12, 0.75f}, {30, 0.0, 12, 1.0f}};
    for (const Case& c : cases)
    {
        SoundPlayParams params = Firework::MakeExplosionSound(c.n, c.music);
        EXPECT_EQ(params.mSoundId, c.sound) << c.n;
        EXPECT_FLOAT_EQ(params.mVolume, c.volume) << c.n;
        EXPECT_EQ(params.mRepeatGap, 10);
    }
    SOUND_FIREWORKEXPLODE1 = saved1;
    SOUND_FIREWORKEXPLODE2 = saved2;
}

TEST(Firework, BurstsAndLeavingTheArea)
{
    // A rocket outside the area goes without exploding.
    RefPtr<ParticleSystem> system = new ParticleSystem();
    // Starting at y 800, below the 768-high screen, the rocket is removed on its first update
    // without a burst.
    RefPtr<Firework> away = new Firework(512, 800, 512, 600, nullptr, 1);
    system->AddParticle(away.Get());
    // sExplosionCount is static and keeps counting across tests, so only differences from this
    // snapshot are checked.
    const int explosions = Firework::sExplosionCount;
    system->Update();
    EXPECT_EQ(system->GetCount(), 0);
    EXPECT_EQ(Firework::sExplosionCount, explosions);

    // A short rocket leaves trail sparks, then bursts into 200 sparks.
    struct Case
    {
        int burst, sparks;
    };
    const Case cases[] = {{Firework::kBurstPlain, 200}, {Firework::kBurstDouble, 300}, {Firework::kBurstSmiley, 170}};
    for (const Case& c : cases)
    {
        RefPtr<ParticleSystem> show = new ParticleSystem();
        RefPtr<Firework> rocket = new Firework(512, 500, 530, 490, nullptr, c.burst);
        show->AddParticle(rocket.Get());
        // The short rocket lives 10 frames, so ten updates are enough for it to burst.
        for (int i = 0; i < 10; ++i)
            show->Update();
        // &c - cases is the case's index, and each earlier case added one explosion.
        EXPECT_EQ(Firework::sExplosionCount, explosions + 1 + (&c - cases));
        std::vector<ParticleBase*> all;
        int burstSparks = 0;
        for (int i = 0; i < show->GetCount(); ++i)
        {
            // Every particle here comes from the rocket, so all are Firework objects, and the
            // rocket itself must be gone.
            Firework* spark = static_cast<Firework*>(show->GetParticle(i));
            EXPECT_NE(spark->mKind, Firework::kRocket);
            burstSparks += spark->mKind == Firework::kBurstSpark;
        }
        EXPECT_EQ(burstSparks, c.sparks) << c.burst;
    }
}

namespace
{

class MissionModeLogic : public GameLogic
{
public:
    MissionModeLogic() : GameLogic(nullptr) {}
    int GetMissionRoundCount() const override { return 4; }
    const MissionInfo* GetCurrentMission() const override { return mMission.Get(); }
    RefPtr<MissionInfo> mMission{new MissionInfo()};
};

}

TEST(BackgroundMgr, LauncherAndOpeningBurst)
{
    RefPtr<MissionModeLogic> logic = new MissionModeLogic();
    logic->mMission->SetId("Boss7");
    SceneryFolder folder;
    BackgroundMgr manager(logic.Get());
    // With this logic, the level-up scroll is two 768-pixel screens.
    EXPECT_EQ(manager.GetLevelUpScroll(), 768 * 2);
    // A fixed target straight above a fixed start: every candidate is the
    // same line, which the last angle rejects, so the 25th try decides.
    ASSERT_EQ(folder.Parse(manager, "<BackgroundDef FireworkX1=\"500\" FireworkX2=\"500\" FireworkY1=\"100\""
                                    " FireworkY2=\"101\" FireworkStartX=\"500\" FireworkStartX2=\"500\"/>"),
              "");
    for (int i = 0; i < 3; ++i)
    {
        manager.LaunchFirework();
        // Each launch schedules the next firework 25 to 99 frames ahead.
        EXPECT_GE(manager.GetFramesUntilFirework(), 25);
        EXPECT_LT(manager.GetFramesUntilFirework(), 100);
    }
    EXPECT_NEAR(manager.GetLastFireworkAngle(), -90.0f, 1e-3);
    ASSERT_EQ(manager.GetBackSystem()->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const Firework* rocket = static_cast<const Firework*>(manager.GetBackSystem()->GetParticle(i));
        // Every rocket launched for this logic and mission gets the smiley burst, and starts and
        // aims at the fixed coordinates from BackgroundDef.
        EXPECT_EQ(rocket->mBurst, Firework::kBurstSmiley);
        EXPECT_FLOAT_EQ(rocket->mStartX, 500.0f);
        EXPECT_FLOAT_EQ(rocket->mTargetY, 100.0f);
    }

    manager.ClearFireworks();
    // Clearing first means the 250 counted particles all come from the opening burst, which also
    // sets the next firework 170 frames ahead.
    manager.StartCelebrationBurst();
    EXPECT_EQ(manager.GetFrontSystem()->GetCount(), 250);
    EXPECT_EQ(manager.GetFramesUntilFirework(), 170);
}

TEST(BackgroundMgr, TransformsSetTheLevelUpOrigin)
{
    SceneryFolder folder;
    BackgroundMgr manager(nullptr);
    ASSERT_EQ(folder.Parse(manager, "<Transform UseLevelUpScaleOrigX=\"1\" lu_dy=\"7\" scroll=\"0.5\">"
                                    "<Image path=\"a.png\" x=\"0\" lu_dy=\"2\"/><Image path=\"a.png\" x=\"60\"/>"
                                    "</Transform><Image path=\"c.png\" x=\"300\"/>"),
              "");
    // The group's box is 0..100 x 0..20: centre (50, 10).
    BackgroundElement* left = manager.GetElement(0);
    // The left image spans 0..40, so its centre 20 less the group centre 50 gives -30. Only X is
    // measured from the group, as mKeepX and mKeepY show.
    EXPECT_FLOAT_EQ(left->mLevelUpOriginX, 20.0f - 50.0f);
    EXPECT_FLOAT_EQ(left->mLevelUpOriginY, 0.0f);
    EXPECT_FALSE(left->mKeepX);
    EXPECT_TRUE(left->mKeepY);
    // The group's lu_dy 7 adds to the image's own 2, giving 9.
    EXPECT_EQ(left->mLevelUpDY, 9);
    EXPECT_FLOAT_EQ(left->mScroll, 0.5f);
    EXPECT_FLOAT_EQ(left->mLevelUpScale, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetElement(1)->mLevelUpOriginX, 80.0f - 50.0f);
    // c.png lies outside the Transform, so its origin stays 0. Its 10-wide picture at 300
    // stretches the bounds to 310.
    EXPECT_FLOAT_EQ(manager.GetElement(2)->mLevelUpOriginX, 0.0f);
    EXPECT_EQ(manager.GetBoundingRect(), Rect(0, 0, 310, 20));
}
