/*
 * Tests the sprite-sheet geometry of the graphics Image and the timing tables of AnimationInfo. On
 * the Image side it covers how width and height split into cells by mCols and mRows, which cell an
 * animation time selects, and what copies carry over. On the AnimationInfo side it covers how
 * Compute builds the frame map, the per-frame delays and the total time that GetFrameAt and
 * GetPerFrameIndex then read. Degenerate input is checked to give an answer inside the cells or
 * the map: zero counts, no Compute, huge delays and a short map.
 */
#include "graphics/AnimationInfo.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Lark;

TEST(Image, NewImageAndCells)
{
    // A default image is one cell of size zero, and with no animation data any time picks cell 0.
    Image fresh;
    EXPECT_EQ(fresh.GetWidth(), 0);
    EXPECT_EQ(fresh.mRows, 1);
    EXPECT_EQ(fresh.mCols, 1);
    EXPECT_EQ(fresh.GetCellRect(0), Rect(0, 0, 0, 0));
    EXPECT_EQ(fresh.GetAnimCell(12345), 0);

    Image sheet;
    sheet.mWidth = 100;
    sheet.mHeight = 50;
    sheet.mCols = 4;
    sheet.mRows = 2;
    // Cells are numbered row by row across mCols: 100 / 4 and 50 / 2 give 25 x 25 cells, and cell
    // 5 is column 1 of row 1.
    EXPECT_EQ(sheet.GetCellWidth(), 25);
    EXPECT_EQ(sheet.GetCellHeight(), 25);
    EXPECT_EQ(sheet.GetStripCellCount(), 2);
    EXPECT_EQ(sheet.GetCellRect(5), Rect(25, 25, 25, 25));
    EXPECT_EQ(sheet.GetCellRectAt(3, 1), Rect(75, 25, 25, 25));
}

TEST(Image, ZeroRowsOrColumnsNeverDivideByZero)
{
    Image sheet;
    sheet.mWidth = 40;
    sheet.mHeight = 20;
    sheet.mCols = 0;
    // A zero count acts as one, so a cell is the whole 40 x 20 image, and cell 3 lies three rows
    // down at y 60, past the image, without being clamped.
    sheet.mRows = 0;
    EXPECT_EQ(sheet.GetCellWidth(), 40);
    EXPECT_EQ(sheet.GetCellHeight(), 20);
    EXPECT_EQ(sheet.GetCellRect(3), Rect(0, 60, 40, 20));
    EXPECT_EQ(sheet.GetCellRectAt(1, 1), Rect(40, 20, 40, 20));
    EXPECT_EQ(sheet.GetAnimCellRect(0), Rect(0, 0, 40, 20));
}

TEST(Image, AnimationCellRectangles)
{
    struct Case
    {
        int cols, rows, time;
        Rect expected;
    };
    // Loop of 4 frames, 10 time units each.
    const Case cases[] = {
        {1, 4, 0, Rect(0, 0, 40, 10)},  {1, 4, 25, Rect(0, 20, 40, 10)},  // vertical strip
        {4, 1, 25, Rect(20, 0, 10, 40)}, {4, 1, 39, Rect(30, 0, 10, 40)}, // horizontal strip
        {4, 1, 40, Rect(0, 0, 10, 40)},
    };
    // Four frames of 10 make a 40-unit loop: time 25 is frame 2, at y 20 in the vertical strip or
    // x 20 in the horizontal one, and time 40 wraps to frame 0.
    for (const Case& c : cases)
    {
        Image sheet;
        sheet.mWidth = 40;
        sheet.mHeight = 40;
        sheet.mCols = c.cols;
        sheet.mRows = c.rows;
        sheet.mAnimInfo.reset(new AnimationInfo);
        sheet.mAnimInfo->mAnimType = AnimationInfo::ANIM_LOOP;
        sheet.mAnimInfo->mFrameDelay = 10;
        // Type and delay are set before Compute, which builds the table that GetAnimCellRect
        // reads.
        sheet.mAnimInfo->Compute(4, 0, 0);
        EXPECT_EQ(sheet.GetAnimCellRect(c.time), c.expected) << c.cols << "x" << c.rows << " t" << c.time;
    }
}

TEST(Image, CopiesKeepGridAndAnimationButNotNames)
{
    Image source;
    source.mWidth = 8;
    source.mHeight = 4;
    source.mCols = 2;
    source.mFilePath = "images/ball.png";
    source.mAnimInfo.reset(new AnimationInfo);
    source.mAnimInfo->mFrameDelay = 7;
    // The copy gets its own AnimationInfo holding the same values, but no file path.
    Image copy(source);
    EXPECT_EQ(copy.mWidth, 8);
    EXPECT_EQ(copy.mCols, 2);
    EXPECT_TRUE(copy.mFilePath.empty());
    ASSERT_TRUE(copy.mAnimInfo);
    EXPECT_NE(copy.mAnimInfo.get(), source.mAnimInfo.get());
    EXPECT_EQ(copy.mAnimInfo->mFrameDelay, 7);

    Image other;
    other.mRows = 3;
    other.mAnimInfo.reset(new AnimationInfo);
    // CopyAttributes overwrites the grid, so mRows goes back to 1, and copies the animation
    // values; from a source without animation data it clears the target's.
    other.CopyAttributes(source);
    EXPECT_EQ(other.mRows, 1);
    EXPECT_EQ(other.mCols, 2);
    EXPECT_EQ(other.mAnimInfo->mFrameDelay, 7);
    Image plain;
    other.CopyAttributes(plain);
    EXPECT_FALSE(other.mAnimInfo);
}

TEST(AnimationInfo, ComputeAndFrameTable)
{
    struct Case
    {
        int type, frames, delay, beginDelay, endDelay, time, expectedCell;
    };
    // Ping-pong over 4 frames of 10 plays 0 1 2 3 2 1 in 60 units, so time 45 is entry 4 and time
    // 65 wraps to 5, which is entry 0. With holds of 20 and 30, the three 5-unit frames take 20 +
    // 5 + 30 = 55 units. A negative time counts back from the end of the cycle, so -1 in the
    // 15-unit loop is 14 and -15 in the ping-pong is 45.
    const Case cases[] = {
        {AnimationInfo::ANIM_PING_PONG, 4, 10, 0, 0, 45, 2},  // frame 4 of 0 1 2 3 2 1
        {AnimationInfo::ANIM_PING_PONG, 4, 10, 0, 0, 65, 0},
        {AnimationInfo::ANIM_ONCE, 3, 5, 0, 0, 100, 2},       // past the end: the last cell
        {AnimationInfo::ANIM_ONCE, 3, 5, 0, 0, 7, 1},
        {AnimationInfo::ANIM_LOOP, 3, 5, 20, 0, 19, 0},       // first frame held for 20
        {AnimationInfo::ANIM_LOOP, 3, 5, 20, 0, 20, 1},
        {AnimationInfo::ANIM_LOOP, 3, 5, 20, 30, 26, 2},      // last frame held for 30
        {AnimationInfo::ANIM_LOOP, 3, 5, 20, 30, 55, 0},      // cycle of 55 wraps
        {AnimationInfo::ANIM_LOOP, 3, 5, 0, 0, -1, 2},        // before 0 wraps backwards
        {AnimationInfo::ANIM_PING_PONG, 4, 10, 0, 0, -15, 2}, // negative time never indexes outside the map
    };
    for (const Case& c : cases)
    {
        AnimationInfo info;
        info.mAnimType = c.type;
        info.mFrameDelay = c.delay;
        info.Compute(c.frames, c.beginDelay, c.endDelay);
        EXPECT_EQ(info.GetFrameAt(c.time), c.expectedCell) << "type " << c.type << " t " << c.time;
    }

    AnimationInfo pingPong;
    pingPong.mAnimType = AnimationInfo::ANIM_PING_PONG;
    pingPong.mFrameDelay = 10;
    pingPong.Compute(4, 0, 0);
    EXPECT_EQ(pingPong.mFrameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    // The mirrored map for 4 frames has 2 x 4 - 2 = 6 entries, and the total is 6 x 10.
    EXPECT_EQ(pingPong.mNumFrames, 6);
    EXPECT_EQ(pingPong.mTotalAnimTime, 60);

    AnimationInfo delays;
    delays.mFrameDelay = 0; // raised to 1
    // Only frame 2 gets its own delay; the others take the frame delay raised from 0 to 1. The
    // cycle is therefore 1 + 1 + 9 = 11, and time 5 falls in frame 2, which spans times 2 to 10.
    delays.SetPerFrameDelay(2, 9);
    delays.Compute(3, 0, 0);
    EXPECT_EQ(delays.mPerFrameDelay, (std::vector<int32_t>{1, 1, 9}));
    EXPECT_EQ(delays.mTotalAnimTime, 11);
    EXPECT_EQ(delays.GetPerFrameIndex(1), 1);
    EXPECT_EQ(delays.GetPerFrameIndex(5), 2);
    EXPECT_EQ(delays.GetPerFrameIndex(500), 2);
}

TEST(AnimationInfo, EmptyAnimationsAreSafe)
{
    AnimationInfo never; // no Compute: total time 0
    // Without Compute the total time is 0, and any time, negative included, gives cell 0.
    EXPECT_EQ(never.GetFrameAt(0), 0);
    EXPECT_EQ(never.GetFrameAt(-7), 0);
    AnimationInfo zero;
    zero.mFrameDelay = 0;
    zero.mNumFrames = 0;
    zero.mTotalAnimTime = 5;
    // Zero frames give 0 even when a total time is set.
    EXPECT_EQ(zero.GetFrameAt(3), 0);
    EXPECT_EQ(zero.GetPerFrameIndex(3), 0);
    AnimationInfo huge; // delays from a damaged file: the cycle is capped, not wrapped
    huge.mFrameDelay = 2000000000;
    // Five frames of 2000000000 would pass INT32_MAX, so the total stops there; time 2100000000
    // lies below that cap and, divided by the delay, lands in frame 1.
    huge.Compute(5, 0, 0);
    EXPECT_EQ(huge.mTotalAnimTime, INT32_MAX);
    EXPECT_EQ(huge.GetFrameAt(2100000000), 1);
    AnimationInfo shortMap; // a map shorter than the frames it is asked for
    shortMap.mFrameMap = {4};
    shortMap.mNumFrames = 3;
    shortMap.mTotalAnimTime = 3;
    // A frame index past the end of the map still returns an entry of the map, here its only
    // value, 4.
    EXPECT_EQ(shortMap.GetFrameAt(2), 4);
}
