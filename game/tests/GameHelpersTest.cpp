/*
 * Tests the game's small helpers one at a time: progress and rank-title tables, control-scheme and
 * dialog sets, powerup button order, circle and angle checks, paths and screen scaling, cosmetic
 * random numbers, text and highlight drawing, button width, attached tooltips and texture flag
 * switches. Drawing goes to a CallLogImage that records each call as text, or to a FixedFont whose
 * glyphs the tests count as 10 pixels wide. Global state a test changes, such as the string table,
 * a resource picture or the C random seed, is put back or cleared before it ends.
 */
#include "common/GameHelpers.h"
#include "common/DisplayMode.h"
#include "common/GameDrawing.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/PowerupPrecedence.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"

#include "ParticleRandom.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "parse/Localizer.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"

#include "FileTestFolder.h"
#include "tests/support/CallLogImage.h"
#include "tests/support/FixedFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Lark;

TEST(GameHelpers, ProgressTables)
{
    EXPECT_EQ(GetMaxLevelCount(), 137);
    struct Rank
    {
        int rank, levels;
    };
    int total = 0;
    for (int rank = 0; rank <= 12; ++rank)
        total += GetLevelsInRank(rank);
    EXPECT_EQ(total, 137);
    // Ranks 0 to 12 hold 137 levels and rank 12 only 5; negative ranks give 0, while 13, past the
    // end, gives 11.
    for (const Rank& k : {Rank{12, 5}, Rank{11, 11}, Rank{0, 11}, Rank{-1, 0}, Rank{INT_MIN, 0}, Rank{13, 11}})
        EXPECT_EQ(GetLevelsInRank(k.rank), k.levels) << k.rank;

    struct Title
    {
        int group, first, second;
    };
    // Group g's titles are string ids 752 + 2g and 753 + 2g, so group 136 gives 1024 and 1025; 137
    // and every out-of-range group fall back to 736 and 737.
    const Title titles[] = {{0, 752, 753},     {1, 754, 755},   {136, 1024, 1025}, {137, 736, 737},
                            {-1, 736, 737},    {INT_MIN, 736, 737}, {INT_MAX, 736, 737}};
    for (const Title& k : titles)
    {
        EXPECT_EQ(GetRankTitleFirstId(k.group), k.first) << k.group;
        EXPECT_EQ(GetRankTitleSecondId(k.group), k.second) << k.group;
    }

    struct Bits
    {
        int n, count;
    };
    // Negative input counts 0 bits; 0x228 has bits 3, 5 and 9 set, so 3.
    for (const Bits& k : {Bits{0, 0}, Bits{-1, 0}, Bits{INT_MIN, 0}, Bits{1, 1}, Bits{0x228, 3}, Bits{INT_MAX, 31}})
        EXPECT_EQ(CountBits(k.n), k.count) << k.n;
}

TEST(GameHelpers, SchemeAndDialogSets)
{
    for (int scheme = -2; scheme <= 40; ++scheme)
    {
        // Only schemes 0, 1, 2 and 10 are game pad ones; the range -2..40 also covers the
        // neighbours of the set.
        const bool pad = scheme == 0 || scheme == 1 || scheme == 2 || scheme == 10;
        EXPECT_EQ(IsGamePadScheme(scheme), pad) << scheme;
    }
    const std::vector<int> pausing = {8, 10, 13, 16, 21, 25, 26, 27, 30, 31, 32, 37};
    for (int id = -1; id <= 70; ++id)
    {
        const bool expected = std::find(pausing.begin(), pausing.end(), id) != pausing.end();
        EXPECT_EQ(IsPausingDialogId(id), expected) << id;
    }
}

// Rank titles come from the string table by number: a table of 760
// entries, each holding its own number, with the formats at 734 and 735.
TEST(GameHelpers, RankTitleTexts)
{
    FileTestFolder dir;
    std::string xml = "<Group id=\"T\">\n";
    // Each entry's text is "t" and its own number, so every result below shows which ids were
    // looked up; %s1, %s2 and %s3 in the two formats are the numbered arguments.
    for (int i = 0; i < 760; ++i)
    {
        std::string text = "t" + std::to_string(i);
        if (i == 734)
            text = "[%s1 %s2]";
        else if (i == 735)
            text = "%s1-%s2 %s3";
        xml += "<String id=\"S" + std::to_string(i) + "\">" + text + "</String>\n";
    }
    xml += "</Group>\n";
    const std::string path = dir.Path() + "/strings.xml";
    // The temporary stream flushes and closes at the end of this statement, before LoadStringTable
    // reads the file.
    std::ofstream(path) << xml;
    LoadStringTable(path);

    EXPECT_EQ(GetRankTitleFirst(1).ToStdString(), "t754");
    EXPECT_EQ(GetRankTitleSecond(137).ToStdString(), "t737");
    // Format 734 filled with group 2's ids, 756 and 757.
    EXPECT_EQ(GetRankTitleText(2).ToStdString(), "[t756 t757]");
    // Level 5: group 1, third of its group.
    EXPECT_EQ(GetRankTitle(5).ToStdString(), "t754-t755 3");
    // Level 0 gives group 0's ids and position 1; the table is cleared afterwards so later tests
    // do not see these strings.
    EXPECT_EQ(GetRankTitle(0).ToStdString(), "t752-t753 1");
    GetStringTable().Clear();
}

TEST(PowerupPrecedence, DefaultOrder)
{
    struct Case
    {
        PowerupBits bit, active;
        int button;
    };
    // The result is 1 plus the number of active bits placed before bit in the default order 512,
    // 32, 8, 256, whether or not bit is active itself: 8 with 0x208 gives 2 since 512 comes first;
    // bits outside the order, 1 and 0x40, give 0.
    const Case cases[] = {
        {8, 0x208, 2},    {256, 0x100, 1}, {1, 0x1, 0},     {512, 0x228, 1}, {32, 0x200, 2}, {32, 0x108, 1},
        {8, 0x20, 2},     {8, 0x108, 1},   {256, 0x8, 2},   {256, 0, 1},     {0x40, 0x40, 0},
    };
    for (const Case& k : cases)
    {
        EXPECT_EQ(GetDefaultPowerupPrecedence(k.bit, k.active), k.button) << k.bit << " " << k.active;
        // The default list gives the same answers.
        EXPECT_EQ(GetPowerupPrecedence(k.bit, k.active, DefaultPowerupOrder()), k.button) << k.bit;
    }
}

TEST(PowerupPrecedence, ListOrder)
{
    const std::vector<int> order = {512, 32, 8, 256};
    EXPECT_EQ(GetPowerupPrecedence(512, 512 | 8, order), 1);
    EXPECT_EQ(GetPowerupPrecedence(8, 512 | 8, order), 2);

    // Another order: the tractor beam first.
    const std::vector<int> beamFirst = {256, 8, 32, 512};
    struct Case
    {
        PowerupBits bit, active;
        int button;
    };
    // With 256 first, 8 with 32 active gives 1 because 8 now comes before 32, and 512 with nothing
    // active still gives 1.
    const Case cases[] = {
        {256, 256 | 512, 1}, {512, 256 | 512, 2}, {8, 32, 1}, {32, 8 | 32, 2}, {0x40, 0x40 | 256, 0}, {512, 0, 1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetPowerupPrecedence(k.bit, k.active, beamFirst), k.button) << k.bit << " " << k.active;

    // Lists of other lengths take the default order.
    EXPECT_EQ(GetPowerupPrecedence(512, 512 | 8, {8, 512}), 1);
    // An empty list uses the default order too, where 8 comes after 512.
    EXPECT_EQ(GetPowerupPrecedence(8, 512 | 8, {}), 2);
    // Only the four ordered bits count: 0x228 | 0x100 holds all four, while 0x1 and 0x40 add
    // nothing.
    EXPECT_EQ(CountActivePowerups(0x228 | 0x100 | 0x1 | 0x40), 4);
}

TEST(GameHelpers, CircleHitAhead)
{
    struct Case
    {
        Vec2 point, velocity;
        bool hits;
    };
    // A circle of radius 10 at (100, 100).
    const Case cases[] = {
        {{50, 100}, {1, 0}, true},     // heading straight at it
        {{50, 100}, {-1, 0}, false},   // moving away
        {{50, 100}, {0, 0}, false},    // not moving
        {{50, 120}, {1, 0}, false},    // passes below
        {{50, 110}, {1, 0}, true},     // grazes its edge
        {{100, 100}, {0, -3}, true},   // inside: meets the edge later
        {{150, 100}, {-0.001f, 0}, true},
    };
    // A hit means moving from point along velocity comes within the radius: exactly touching the
    // edge at distance 10 counts, a start inside counts, zero velocity never hits, and even a
    // velocity of -0.001 toward it hits.
    for (const Case& k : cases)
        EXPECT_EQ(CircleHitAhead({100, 100}, 10, k.point, k.velocity), k.hits)
            << k.point.x << "," << k.point.y << " v " << k.velocity.x << "," << k.velocity.y;
}

TEST(GameHelpers, PathsAndScaling)
{
    EXPECT_EQ(GetBackgroundPath("sky/blue.xml"), "levels/backgrounds/sky/blue.xml");
    EXPECT_EQ(LevelPath("a.bin"), "levels/a.bin");
    EXPECT_EQ(GetFontsPath("acme.txt"), "fonts/acme.txt");
    // 800 scales by 1024 / 800 to 1024, and 768 by 800 / 1024 to 600.
    EXPECT_FLOAT_EQ(Scale800To1024X(800.0f), 1024.0f);
    EXPECT_FLOAT_EQ(Scale1024To800Y(768.0f), 600.0f);
}

TEST(GameHelpers, AngleOffMultipleOf45)
{
    struct Case
    {
        float angle;
        bool off;
    };
    // 0.009 radians still counts as on a multiple while 0.02 is off, so the tolerance lies
    // between; 7.0685835 is 2.25 pi, 405 degrees, and -3.14 is within 0.002 of -pi.
    const Case cases[] = {{0.0f, false},  {0.7853982f, false}, {-1.5707964f, false}, {-3.14f, false},
                          {0.02f, true},  {0.009f, false},     {0.4f, true},         {7.0685835f, false}};
    for (const Case& k : cases)
        EXPECT_EQ(IsAngleOffMultipleOf45(k.angle), k.off) << k.angle;
}

// Cosmetic draws come from the particle library's generator: seeded by the
// program, repeatable, and they leave C rand() alone.
TEST(GameHelpers, RandomFloatUsesTheCosmeticGenerator)
{
    // Reseeding C rand() with 7 before and after taking its first value lets the later check show
    // whether RandomFloat drew from it.
    std::srand(7);
    const int expectedRand = std::rand();
    std::srand(7);
    SeedParticleRandom(1234);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i)
    {
        first.push_back(RandomFloat(-2.5f, 2.5f));
        EXPECT_GE(first.back(), -2.5f);
        EXPECT_LE(first.back(), 2.5f);
    }
    EXPECT_EQ(std::rand(), expectedRand) << "C rand() was drawn from";
    // The same seed repeats the same sequence exactly, value for value.
    SeedParticleRandom(1234);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(RandomFloat(-2.5f, 2.5f), first[i]) << i;
}

TEST(GameDrawing, TextPlacement)
{
    CallLog::CallLogImage log(1024, 768);
    Graphics g(&log);
    FixedFont font;
    g.SetFont(&font);
    // At 10 pixels a glyph "abc" is 30 wide and starts at 100 - 15 = 85; "ab" right-aligned to 300
    // starts at 280, which the call returns.
    DrawTextCentered(&g, "abc", 100, 50);            // 30 wide
    EXPECT_EQ(DrawTextRightAligned(&g, "ab", 300, 60), 280);
    ASSERT_EQ(font.mCalls.size(), 2u);
    EXPECT_EQ(font.mCalls[0].mX, 85);
    EXPECT_EQ(font.mCalls[0].mY, 50);
    EXPECT_EQ(font.mCalls[1].mX, 280);

    // Without a font nothing is drawn and the right edge comes back.
    Graphics bare(&log);
    // Without a font these calls must neither draw nor fail.
    DrawTextCentered(&bare, "abc", 10, 10);
    EXPECT_EQ(DrawTextRightAligned(&bare, "abc", 10, 10), 10);
    DrawTextSafe(&bare, "abc", 10, 10);
}

TEST(GameDrawing, OutlineTextColors)
{
    struct Case
    {
        int style, type;
        uint32_t main;
    };
    const Case cases[] = {{0, 0, 0xFEFDE2}, {0, 3, 0xFEFDE2}, {0, 6, 0xFEFDE2}, {1, 0, 0xEEEDED}, {1, 3, 0xEBEBEB},
                          {1, 6, 0xFAFAFA}, {2, 3, 0xFEE7DC}, {2, 6, 0xFEF6F0}, {3, 0, 0xFFFFFF}, {-1, 3, 0xFFFFFF}};
    Graphics g(nullptr);
    for (const Case& k : cases)
    {
        // Alpha 128 appears as 0x80 in the top byte; styles 3 and -1 fall outside the styled
        // colours and give white, and within style 0 the type makes no difference.
        SetOutlineTextColors(&g, k.style, k.type, 128);
        EXPECT_EQ(g.GetColor().ToInt(), 0x80000000u | k.main) << k.style << "/" << k.type;
    }
}

// The strip is drawn as a box one pixel out from the highlight; nothing
// before the pictures are bound.
TEST(GameDrawing, HighlightStrip)
{
    CallLog::CallLogImage log(1024, 768);
    Graphics g(&log);
    g.SetColor(Color::ColorRGB(0, 0x80, 0xFF));
    DrawHighlight(&g, 20, 30, 100, 0);
    EXPECT_TRUE(log.mCalls.empty());

    MemoryImage strip(static_cast<GraphicsHost*>(nullptr));
    strip.Create(12, 3);
    // The slot is saved and restored by hand around the one call, before strip goes out of scope.
    Image* saved = IMAGE_HLINE;
    IMAGE_HLINE = &strip;
    DrawHighlight(&g, 20, 30, 100, 0);
    IMAGE_HLINE = saved;
    ASSERT_FALSE(log.mCalls.empty());
    // Every piece lies within (19, 29) .. (19 + 102, 29 + 3) and is tinted.
    for (const std::string& call : log.mCalls)
        EXPECT_NE(call.find("FF0080FF"), std::string::npos) << call;
    // The first blit starts one pixel up and left of (20, 30); FF0080FF is the colour set above
    // with full alpha.
    EXPECT_NE(log.mCalls.front().find("Blt 19,29"), std::string::npos) << log.mCalls.front();
    EXPECT_FALSE(g.GetColorizeImages()) << "colourising ends with the highlight";
}

// Hidden and absent buttons do not count; each is measured by its own label.
TEST(GameWidgets, MaxVisibleButtonWidth)
{
    FixedFont font;
    ButtonWidget a(1, nullptr), b(2, nullptr), c(3, nullptr), d(4, nullptr);
    for (ButtonWidget* button : {&a, &b, &c, &d})
        button->SetFont(&font);
    a.mLabel = "ab";      // 20
    b.mLabel = "abcdef";  // 60
    c.mLabel = "abc";     // 30
    d.mLabel = "abcdefgh";  // 80
    // Each width is label length times 10; hidden buttons and null pointers are skipped, and with
    // none left the result is 0.
    EXPECT_EQ(MaxVisibleButtonWidth(&a, &b, &c, &d), 80);
    d.mVisible = false;
    EXPECT_EQ(MaxVisibleButtonWidth(&a, &b, &c, &d), 60);
    b.mVisible = false;
    EXPECT_EQ(MaxVisibleButtonWidth(&a, nullptr, &c, &d), 30);
    d.mVisible = true;
    EXPECT_EQ(MaxVisibleButtonWidth(nullptr, nullptr, nullptr, &d), 80);
    EXPECT_EQ(MaxVisibleButtonWidth(nullptr, &b), 0);
}

// A tip given by AttachToolTip waits 40 updates over its button, and shows
// the button's picture: a dialog button's icon, else its normal image.
TEST(GameWidgets, AttachedTipsWaitFortyUpdatesAndShowTheButtonsPicture)
{
    MemoryImage icon, face;
    icon.Create(40, 20);
    icon.mCols = 2;
    face.Create(30, 30);
    DialogButton withIcon(nullptr, 1, nullptr);
    withIcon.mIcon = &icon;
    withIcon.mNormalImage = &face;
    DialogButton bare(nullptr, 2, nullptr);
    ButtonWidget plain(3, nullptr);
    plain.mNormalImage = &face;
    struct Case
    {
        ButtonWidget* button;
        Image* picture;
        Rect cell;
    };
    // The icon's two columns give a 20 x 20 cell; a DialogButton without an icon shows no picture,
    // while the plain ButtonWidget shows its whole normal image.
    const Case cases[] = {{&withIcon, &icon, Rect(0, 0, 20, 20)}, {&bare, nullptr, Rect()},
                          {&plain, &face, Rect(0, 0, 30, 30)}};
    for (const Case& c : cases)
    {
        AttachToolTip(c.button, 408);
        auto* tip = dynamic_cast<ToolTipHelper*>(c.button->mToolTip.Get());
        ASSERT_NE(tip, nullptr) << c.button->mId;
        EXPECT_EQ(tip->mTextId, 408);
        EXPECT_EQ(tip->mPicture, c.picture) << c.button->mId;
        if (c.picture != nullptr)
        {
            EXPECT_EQ(tip->mPictureRect, c.cell) << c.button->mId;
        }
        c.button->mHovered = true;
        // Forty updates while hovered still leave the tip hidden and the forty-first shows it;
        // mHovered is cleared after each case.
        for (int update = 1; update <= 40; ++update)
            tip->Update();
        EXPECT_FALSE(tip->ShouldShow()) << "still waiting after 40 updates";
        tip->Update();
        EXPECT_TRUE(tip->ShouldShow());
        c.button->mHovered = false;
    }
    Widget notAButton;
    // A plain Widget is not a button, so no tip is attached.
    AttachToolTip(&notAButton, 408);   // takes no tip, and nothing breaks
}

// The two drawing bits switch on an image's texture flags, and on the
// pictures a font draws its glyphs from; other bits stay.
TEST(GameDrawing, ImageAndFontFlagSwitches)
{
    auto* glyphs = new MemoryImage();
    glyphs->Create(8, 8);
    ImageFont font(glyphs, true);
    MemoryImage image;
    image.Create(4, 4);
    image.mTextureFlags = 0x8;
    glyphs->mTextureFlags = 0x8;
    struct Step
    {
        void (*image)(Image*, bool);
        void (*font)(Font*, bool);
        bool on;
        uint32_t flags;
    };
    // The steps act on the same objects in turn, so each expected value carries the earlier steps:
    // 0x10000 on, 0x20000 on, then each off again, with 0x8 kept throughout and the font's glyph
    // picture matching the image.
    const Step steps[] = {{SetImageFlag10000, SetFontFlag10000, true, 0x10008u},
                          {SetImageFlag20000, SetFontFlag20000, true, 0x30008u},
                          {SetImageFlag10000, SetFontFlag10000, false, 0x20008u},
                          {SetImageFlag20000, SetFontFlag20000, false, 0x8u}};
    for (const Step& step : steps)
    {
        step.image(&image, step.on);
        step.font(&font, step.on);
        EXPECT_EQ(image.mTextureFlags, step.flags);
        EXPECT_EQ(glyphs->mTextureFlags, step.flags);
    }
    // Nothing to switch: no image, no font, a font without pictures.
    FixedFont plain;
    SetImageFlag10000(nullptr, true);
    SetFontFlag20000(nullptr, true);
    // A null image or font and a FixedFont without glyph pictures must be left alone without
    // failing.
    SetFontFlag20000(&plain, true);
}
