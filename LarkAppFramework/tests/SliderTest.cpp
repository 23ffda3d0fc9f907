/*
 * Tests the slider widget by placing it in a test widget manager, driving it with SetValue and
 * simulated mouse events, and checking its stored value, its drag state and what its listener was
 * told. The listener records every reported value in order, so each test compares the whole
 * sequence. Every case builds a fresh fixture, so no value, margin or listener history carries
 * over from one case to the next.
 */
#include "widgets/Slider.h"

#include "graphics/MemoryImage.h"
#include "tests/support/FixedFont.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/SliderListener.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{
// Keeps each value passed to SliderVal in call order and ignores the first argument, so a test can
// compare the full list of reports.
class RecordingSliderListener : public SliderListener
{
public:
    std::vector<double> mValues;
    void SliderVal(int, double value) override { mValues.push_back(value); }
};

// A horizontal slider at (100, 100), 200 x 20, with a 20 x 20 thumb.
struct SliderFixture
{
    MemoryImage mThumb{static_cast<GraphicsHost*>(nullptr)};
    MemoryImage mTrack{static_cast<GraphicsHost*>(nullptr)};
    RecordingSliderListener mListener;
    // The images and the listener are declared before the slider, so they already exist when it
    // takes their addresses. The manager is declared after it, so the manager is destroyed before
    // the slider it holds.
    Slider mSlider{&mTrack, &mThumb, 6, &mListener};
    TestWidgetManager mManager;

    SliderFixture()
    {
        // With a 20-wide thumb on a 200-wide slider, the thumb can travel 180 pixels, so value 0.5
        // places it at x 90.
        mThumb.Create(20, 20);
        mTrack.Create(30, 4);
        mSlider.Resize(100, 100, 200, 20);
        mManager.AddWidget(&mSlider);
    }
};

// SetValue clamps the value to the range 0 to 1, and it tells the listener only when asked to
// notify.
TEST(Slider, SetValueClampsAndReportsWhenAsked)
{
    struct Case
    {
        double value;
        bool notify;
        double stored;
        std::vector<double> told;
    };
    // For example, 1.5 is stored as 1.0 and reported, while -0.2 is stored as 0.0 and nothing is
    // reported because notify is false.
    const Case cases[] = {{1.5, true, 1.0, {1.0}}, {-0.2, false, 0.0, {}}, {0.25, true, 0.25, {0.25}}};
    for (const Case& c : cases)
    {
        SliderFixture f;
        f.mSlider.SetValue(c.value, c.notify);
        EXPECT_DOUBLE_EQ(f.mSlider.mValue, c.stored);
        EXPECT_EQ(f.mListener.mValues, c.told);
    }
}

TEST(Slider, PressTable)
{
    struct Case
    {
        const char* name;
        int32_t x;
        int32_t margin;
        bool drags;
        int32_t dragOffset;
        double value; // after the press
    };
    // Value 0.5 puts the thumb at x 90.
    const Case cases[] = {
        {"on the thumb", 95, 0, true, 5, 0.5},
        {"in the margin before it", 85, 5, true, -5, 0.5},
        {"just outside the margin jumps", 84, 5, false, 0, 0.42},
        {"in the margin after it", 114, 5, true, 24, 0.5},
        {"the track's far end", 199, 0, false, 0, 0.995},
    };
    for (const Case& c : cases)
    {
        SliderFixture f;
        // The value is placed without notifying, so the listener's list is still empty when the
        // press begins.
        f.mSlider.SetValue(0.5, false);
        EXPECT_EQ(f.mSlider.GetThumbX(), 90);
        // The margin widens the thumb's hit area. With margin 5 the thumb, which spans 90 to 109,
        // can be grabbed from 85 to 114. A grab there starts a drag with the offset from the
        // thumb's left edge, such as 85 - 90 = -5. A press at 84 falls outside that area, so the
        // value jumps to x / width = 84 / 200 = 0.42.
        f.mSlider.mThumbMargin = c.margin;
        f.mManager.MouseMove(100 + c.x, 110);
        f.mManager.MouseDown(100 + c.x, 110, 1);
        EXPECT_EQ(f.mSlider.mDragging, c.drags) << c.name;
        if (c.drags)
        {
            EXPECT_EQ(f.mSlider.mDragOffsetX, c.dragOffset) << c.name;
        }
        EXPECT_DOUBLE_EQ(f.mSlider.mValue, c.value) << c.name;
        EXPECT_TRUE(f.mListener.mValues.empty()) << "nothing is told before the release: " << c.name;
        f.mManager.MouseUp(100 + c.x, 110, 1);
        // The press reports nothing. The release reports exactly one value, the one the press left
        // behind.
        EXPECT_EQ(f.mListener.mValues, (std::vector<double>{c.value})) << c.name;
    }
}

// A drag keeps the grab offset of 5 and maps (x - 5) / 180 to the value. A move to 113 gives 108 /
// 180 = 0.6.
TEST(Slider, DraggingClampsAndReportsChanges)
{
    SliderFixture f;
    f.mSlider.SetValue(0.5, false);
    f.mManager.MouseMove(100 + 95, 110);
    f.mManager.MouseDown(100 + 95, 110, 1);
    f.mManager.MouseMove(100 + 95 + 18, 110);
    EXPECT_DOUBLE_EQ(f.mSlider.mValue, 0.6);
    // A move to 400 gives 395 / 180, which clamps to 1.0 and is reported. A move to -300 clamps to
    // 0.0. The release reports 0.0 again, even though the value did not change.
    f.mManager.MouseMove(100 + 400, 110);
    f.mManager.MouseMove(100 + 500, 110); // still 1.0: not told again
    f.mManager.MouseMove(100 - 300, 110);
    f.mManager.MouseUp(100 - 300, 110, 1);
    EXPECT_EQ(f.mListener.mValues, (std::vector<double>{0.6, 1.0, 0.0, 0.0}));
}

TEST(Slider, NoRoomToDragKeepsTheValue)
{
    SliderFixture f;
    // At this width the thumb has no room to travel, so a drag must leave the value as it was.
    f.mSlider.Resize(100, 100, 20, 20); // as wide as its thumb
    f.mSlider.SetValue(0.3, false);
    f.mManager.MouseMove(105, 110);
    f.mManager.MouseDown(105, 110, 1);
    ASSERT_TRUE(f.mSlider.mDragging);
    f.mManager.MouseMove(150, 110);
    EXPECT_DOUBLE_EQ(f.mSlider.mValue, 0.3);
    f.mManager.MouseUp(150, 110, 1);
}

// A slider with no track image and no listener must still take a press, a release and a notifying
// SetValue, and must still clamp the value it stores.
TEST(Slider, WithoutAListenerNothingIsTold)
{
    MemoryImage thumb(static_cast<GraphicsHost*>(nullptr));
    thumb.Create(20, 20);
    Slider slider(nullptr, &thumb, 1, nullptr);
    slider.Resize(0, 0, 200, 20);
    TestWidgetManager manager;
    manager.AddWidget(&slider);
    manager.MouseDown(50, 10, 1);
    manager.MouseUp(50, 10, 1);
    slider.SetValue(2, true);
    EXPECT_DOUBLE_EQ(slider.mValue, 1.0);
}

TEST(Slider, LabelShowsThePercentageBesideAShorterTrack)
{
    SliderFixture f;
    FixedFont font;
    // Setting the label font reserves the label's width from the slider, leaving 200 - 30 = 170
    // pixels for the track.
    f.mSlider.SetLabelFont(&font, 0); // "100" is 30 wide
    EXPECT_EQ(f.mSlider.mLabelWidth, 30);
    EXPECT_EQ(f.mSlider.GetUsableWidth(), 170);
    f.mSlider.SetValue(0.333, false);
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(200, 20);
    Graphics g(&image);
    f.mSlider.Draw(&g);
    // The cast holds because the font passed to SetLabelFont is a FixedFont, which records each
    // text it draws.
    auto* label = static_cast<FixedFont*>(f.mSlider.mLabelFont);
    ASSERT_EQ(label->mCalls.size(), 1u);
    // The stored value 0.333 is drawn as the text "34".
    EXPECT_EQ(label->mCalls[0].mText, "34");
    EXPECT_EQ(label->mCalls[0].mX, 200 - 20);
    EXPECT_EQ(label->mCalls[0].mY, 10 + (20 - 14) / 2);
}

}
