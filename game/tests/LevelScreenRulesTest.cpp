// The level-select screen's rules without a window: list bound, pages,
// grid, finding by name, random pick, totals links, scrolling, cache trim,
// and the big button's best-result line.
#include "shell/LevelScreenRules.h"

#include "common/ImageMgr.h"
#include "common/LocStrings.h"
#include "levels/LevelInfo.h"
#include "progress/ProfileRecord.h"
#include "shell/LevelButton.h"

#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "text/StringFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

TEST(LevelScreenRules, ListEndsOnAWholeMissionAtTheBound)
{
    // The data set's shape: missions of three levels, a boss mission of one
    // now and then, and a long last mission that crosses 396.
    std::vector<int> adventure(137, 3);
    adventure[10] = 1;
    std::vector<int> crossing(131, 3); // 393 levels, then one of 10
    crossing.push_back(10);
    crossing.push_back(3);
    struct Case
    {
        const std::vector<int>* missions;
        int progress, listed;
        const char* why;
    };
    const Case cases[] = {
        {&adventure, 9, 30, "relax's floor of 9 lists at least 30 levels"},
        {&adventure, 0, 3, "progress 0 alone wants 3"},
        {&adventure, 10, 34, "33 wanted: 31 after the mission of one, 34 after the next whole one"},
        {&adventure, 3, 12, "12 wanted, 12 reached exactly"},
        {&crossing, 137, 403, "396 is the cap; the crossing mission is listed whole"},
        {&crossing, 1000000000, 403, "no overflow for a huge progress"},
        {&adventure, -5, 3, "a negative progress still lists the first mission"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountListedLevels(*c.missions, c.progress), c.listed) << c.why;
    EXPECT_EQ(CountListedLevels({0, 0, 4}, 0), 4) << "missions without levels do not end the list";
    EXPECT_EQ(CountListedLevels({}, 9), 0);
}

TEST(LevelScreenRules, PageButtonsAreCentredOn512)
{
    EXPECT_EQ(GetPageButtonCount(0), 0);
    EXPECT_EQ(GetPageButtonCount(33), 0);
    ASSERT_EQ(GetPageButtonCount(34), 2);
    EXPECT_EQ(GetPageButtonX(0, 2), 452);
    EXPECT_EQ(GetPageButtonX(1, 2), 512);
    EXPECT_EQ(GetPageButtonCount(66), 2);
    EXPECT_EQ(GetPageButtonCount(67), 3);
    for (int buttons = 2; buttons <= 12; ++buttons)
    {
        const int left = GetPageButtonX(0, buttons);
        const int right = GetPageButtonX(buttons - 1, buttons) + 60;
        EXPECT_EQ(left + right, 1024) << buttons;
    }
}

TEST(LevelScreenRules, GridPagesAreATitleRowAndSixRowsOfFive)
{
    const LevelGrid empty = LayOutLevelGrid(0);
    EXPECT_EQ(empty.mRows, 1);
    EXPECT_TRUE(empty.mButtonX.empty());

    const LevelGrid grid = LayOutLevelGrid(34);
    ASSERT_EQ(grid.mButtonX.size(), 34u);
    ASSERT_EQ(grid.mTitleY.size(), 2u);
    EXPECT_EQ(grid.mTitleY[0], 30);
    // The title takes the first two columns.
    EXPECT_EQ(grid.mButtonX[0], 375);
    EXPECT_EQ(grid.mButtonY[0], 10);
    EXPECT_EQ(grid.mButtonX[2], 735);
    EXPECT_EQ(grid.mButtonX[3], 15);
    EXPECT_EQ(grid.mButtonY[3], 143);
    EXPECT_EQ(grid.mButtonX[32], 735);
    EXPECT_EQ(grid.mButtonY[32], 10 + 6 * 133);
    // Page two starts on row 7 with its title.
    EXPECT_EQ(grid.mButtonY[33], 10 + 7 * 133);
    EXPECT_EQ(grid.mButtonX[33], 375);
    EXPECT_EQ(grid.mTitleY[1], 10 + 7 * 133 + 20);
    EXPECT_EQ(grid.mRows, 8);
    EXPECT_EQ(LayOutLevelGrid(33).mRows, 7);
    EXPECT_EQ(LayOutLevelGrid(3).mRows, 1);
    EXPECT_EQ(LayOutLevelGrid(4).mRows, 2);
    EXPECT_EQ(GetPageAtScroll(7 * 133 - 1), 0);
    EXPECT_EQ(GetPageAtScroll(7 * 133), 1);
}

TEST(LevelScreenRules, FindByNameMatchesTheLastPartWithoutCase)
{
    const std::vector<std::string> paths = {"m000_a.bin", "m000_b.bin", "Boss_01.bin", "m000_b.bin"};
    struct Case
    {
        const char* name;
        int position;
    };
    const Case cases[] = {
        {"m000_b.bin", 1},            // the first match in list order
        {"levels/sub/M000_B.BIN", 1}, // folders dropped, case ignored
        {"boss_01.bin", 2},
        {"levels/", -1},              // nothing after the last '/'
        {"m000_b", -1},               // the whole last part must match
        {"unknown.bin", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLevelByName(paths, c.name), c.position) << c.name;
}

TEST(LevelScreenRules, RandomPicksAnotherLevel)
{
    int calls = 0;
    auto counting = [&calls](int value) {
        return [&calls, value] {
            ++calls;
            return value;
        };
    };
    // Two levels: whatever the draws, the other one or nothing.
    for (int draw = 0; draw < 6; ++draw)
    {
        const int pick = PickRandomLevel(2, 0, counting(draw));
        EXPECT_TRUE(pick == 1 || pick == -1) << draw;
    }
    EXPECT_EQ(PickRandomLevel(2, 0, counting(7)), 1);
    EXPECT_EQ(PickRandomLevel(2, 1, counting(8)), 0);
    calls = 0;
    EXPECT_EQ(PickRandomLevel(1, 0, counting(5)), -1);
    EXPECT_EQ(PickRandomLevel(0, -1, counting(5)), -1);
    EXPECT_EQ(calls, 0) << "one level or none draws nothing";
    // Ten misses in a row keep the selection.
    calls = 0;
    EXPECT_EQ(PickRandomLevel(5, 3, counting(8)), -1);
    EXPECT_EQ(calls, 10);
    // A sequence: the first draw that differs wins.
    std::vector<int> draws = {3, 13, 4};
    size_t next = 0;
    EXPECT_EQ(PickRandomLevel(5, 3, [&] { return draws[next++]; }), 4);
    // Without a shown level any draw is taken.
    EXPECT_EQ(PickRandomLevel(5, -1, counting(3)), 3);
}

TEST(LevelScreenRules, TotalsLinksCycleAndWrap)
{
    struct Level
    {
        bool played;
        int medal;
        bool perfect;
    };
    const std::vector<Level> levels = {
        {true, 0, true},   // 0 perfect gold
        {true, 0, false},  // 1 gold
        {false, 2, false}, // 2 never played
        {true, 1, true},   // 3 perfect on silver
        {true, 2, false},  // 4 no medal
        {true, 1, false},  // 5 silver
    };
    auto next = [&](int kind, int current) {
        return FindNextQualifying(static_cast<int>(levels.size()), current, [&](int p) {
            return levels[p].played && QualifiesForTotalsLink(kind, levels[p].medal, levels[p].perfect);
        });
    };
    // Perfect: 0 -> 3 -> 0 -> ...
    EXPECT_EQ(next(0, 0), 3);
    EXPECT_EQ(next(0, 3), 0);
    EXPECT_EQ(next(0, 4), 0) << "wraps round the end";
    EXPECT_EQ(next(1, 1), -1) << "the only gold level is the selection: no change";
    EXPECT_EQ(next(1, 4), 1);
    EXPECT_EQ(next(2, 0), 3);
    EXPECT_EQ(next(2, 3), 5);
    EXPECT_EQ(next(2, 5), 3);
    EXPECT_EQ(next(3, 0), 4);
    EXPECT_EQ(FindNextQualifying(1, 0, [](int) { return true; }), -1) << "one level: nothing";
    EXPECT_FALSE(QualifiesForTotalsLink(1, 0, true)) << "perfect gold is not a gold link";
    EXPECT_FALSE(QualifiesForTotalsLink(4, 2, false));
}

TEST(LevelScreenRules, ScrollShowsTheRowJustEnough)
{
    struct Case
    {
        int value, row, wanted;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 0},  // visible rows stay
        {0, 2, 1},             // the row below the two visible: one row down
        {0, 9, 8},             // far below: it becomes the lower visible row
        {5, 4, 4},             // above: the upper visible row
        {5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollValueShowingRow(c.value, c.row), c.wanted) << c.value << " " << c.row;
}

namespace
{
// A cached picture of 4 bytes a pixel, made one draw later than the last
// (the purge takes the oldest first).
WrappedImageRef AddPicture(ImageMgr& cache, const std::string& name, int pixels)
{
    gDrawUpdateCount += 1;
    MemoryImage* image = new MemoryImage();
    const int width = pixels >= 1024 ? 1024 : pixels;
    std::vector<uint32_t> bits(size_t(pixels), 0xFF4080C0u);
    image->CopyBits(bits.data(), width, pixels / width, true);
    return cache.AddImage(name, image);
}
}

TEST(LevelScreenRules, CachesAbove10MiBAreTrimmedTo8MiB)
{
    ImageMgr small;
    ImageMgr big;
    ImageMgr untouched;
    small.mPurgeable = big.mPurgeable = true;
    constexpr int kMiB = 1 << 20;
    // 4 MiB + 4 MiB + 2 MiB = exactly 10 MiB: not above the limit.
    AddPicture(small, "0", kMiB);
    AddPicture(small, "1", kMiB);
    AddPicture(big, "0", kMiB / 2);
    EXPECT_FALSE(TrimThumbnailCaches({&small, &big, &untouched, nullptr}));
    EXPECT_EQ(small.GetMemSize() + big.GetMemSize(), 10u * kMiB);

    // One pixel more: the oldest pictures go until 8 MiB or less remain.
    WrappedImageRef held = AddPicture(big, "1", 1);
    gDrawUpdateCount += 1; // a frame later: none of them is in use
    EXPECT_TRUE(TrimThumbnailCaches({&small, &big, &untouched, nullptr}));
    EXPECT_EQ(small.GetMemSize() + big.GetMemSize(), 6u * kMiB + 4u) << "the oldest 4 MiB picture alone went";
    for (ImageMgr* cache : {&small, &big})
        for (const auto& entry : cache->mImages)
            EXPECT_TRUE(entry.second->Get()->HasPixelData()) << "emptied entries are dropped";
    EXPECT_EQ(small.mImages.size() + big.mImages.size(), 3u);

    // The dropped picture's key is free, so its button renders it again.
    EXPECT_FALSE(small.FindImage("0"));
    EXPECT_TRUE(held->Get()->HasPixelData());
}

TEST(LevelButton, ResultLineShowsTheMedalOfTheBestShotsAndPerfectText)
{
    LevelInfo level;
    level.SetPar(10); // gold at 7 shots, silver at 10
    const int gold = level.GetTarget(LevelInfo::kGoldTarget);
    const int silver = level.GetTarget(LevelInfo::kSilverTarget);
    ASSERT_LT(gold, silver);
    struct Case
    {
        int shots, score, perfect;
        bool shown;
        int medal;
        const char* why;
    };
    const Case cases[] = {
        {gold, 1500, 0, true, 0, "a count inside the gold target: the gold icon"},
        {gold - 2, 1500, 0, true, 0, "well inside"},
        {gold + 1, 1500, 0, true, 1, "past gold, inside silver"},
        {silver + 1, 1500, 0, true, 2, "past silver: bronze"},
        {gold, 1500, 1, true, 0, "perfect keeps the icon"},
        {gold, 0, 0, false, 2, "a best score of 0: only the targets"},
    };
    for (const Case& c : cases)
    {
        ProfileRecord record;
        record.mBestShots = c.shots;
        record.mBestScore = c.score;
        record.mPerfectCount = c.perfect;
        const LevelResultLine line = LevelButton::DescribeResult(level, &record);
        EXPECT_EQ(line.mShown, c.shown) << c.why;
        if (!c.shown)
            continue;
        EXPECT_EQ(line.mMedal, c.medal) << c.why;
        EXPECT_EQ(line.mShotsText, c.perfect ? GetLocString(380) : IntToLarkString(c.shots)) << c.why;
        EXPECT_EQ(line.mScoreText, LarkString("1,500")) << c.why;
    }
    EXPECT_FALSE(LevelButton::DescribeResult(level, nullptr).mShown) << "never played";
}
