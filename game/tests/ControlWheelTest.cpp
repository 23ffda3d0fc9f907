// The control wheel's drag, inertia and fine movement, with the game mode
// replaced by a recorder of the paddle turns it would receive.
#include "dialogs/ControlWheel.h"

#include "dialogs/TouchControlButton.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{

class RecordingWheel : public ControlWheel
{
public:
    RecordingWheel() : ControlWheel(nullptr) {}
    std::vector<float> mTurns;
    bool mSteers = true;
    bool mFineAvailable = false;

protected:
    bool CanSteer() const override { return mSteers; }
    void ApplyTurn(float amount) override { mTurns.push_back(amount); }
    bool FineMovementAvailable() const override { return mFineAvailable; }
    float PaddleLag() const override { return 0.0f; }
    bool IsBoardPaused() const override { return false; }
};

// A drag of pixels down the wheel, the finger lifted at once.
void Flick(RecordingWheel& wheel, int pixels)
{
    wheel.TouchBegan(0, 10, 100);
    wheel.TouchMoved(0, 10, 100 + pixels);
    wheel.TouchEnded(0, 10, 100 + pixels);
}

}

TEST(ControlWheel, AFlickKeepsTurningWhileItsSpeedStaysAtOrAboveOneHundredth)
{
    RecordingWheel wheel;
    // 0.1 of the screen height.
    Flick(wheel, 77);
    const float dy = 77.0f / 768.0f;
    ASSERT_EQ(wheel.mTurns.size(), 1u);
    EXPECT_FLOAT_EQ(wheel.mTurns[0], -18.0f * dy);
    EXPECT_FALSE(wheel.IsHeld());
    int updates = 0;
    float speed = dy;
    while (updates < 200)
    {
        wheel.Update();
        if (wheel.mTurns.size() == size_t(updates) + 1)
            break;
        ++updates;
        speed *= 0.95f;
        EXPECT_NEAR(wheel.mTurns.back(), -18.0f * speed, 1e-5f);
    }
    EXPECT_EQ(updates, 44);
    EXPECT_EQ(wheel.GetVelocity(), 0.0f);
}

TEST(ControlWheel, FineMovementTurnsAHundredthAsFarAndStopsTheWheelWhileHeld)
{
    struct Case
    {
        bool available; // the level offers fine movement
        bool toggled;   // the player switched it on
        float rate;
    };
    const Case cases[] = {
        {false, false, 18.0f},
        {true, false, 18.0f},
        {true, true, 0.18f},
        // Toggled, but the button is hidden: no fine movement.
        {false, true, 18.0f},
    };
    for (const Case& c : cases)
    {
        RecordingWheel wheel;
        wheel.mFineAvailable = c.available;
        wheel.Update(); // shows or hides the fine-movement button
        if (c.toggled)
            wheel.ButtonPress(ControlWheel::kFineButtonId);
        EXPECT_EQ(wheel.IsFineMovement(), c.available && c.toggled);
        wheel.TouchBegan(0, 10, 100);
        wheel.TouchMoved(0, 10, 100 + 48);
        ASSERT_EQ(wheel.mTurns.size(), 1u);
        EXPECT_NEAR(wheel.mTurns[0], -c.rate * 48.0f / 768.0f, 1e-6f);
        // The stripes move at least a pixel in the drag's direction.
        EXPECT_EQ(wheel.GetStripeOffset(), 48);
        // While held the speed halves, or stops in fine movement.
        const float before = wheel.GetVelocity();
        wheel.Update();
        EXPECT_FLOAT_EQ(wheel.GetVelocity(), c.available && c.toggled ? 0.0f : before * 0.5f);
    }
}

TEST(ControlWheel, NothingTurnsWhilePausedOrPlayingBack)
{
    RecordingWheel wheel;
    wheel.mSteers = false;
    Flick(wheel, 100);
    for (int i = 0; i < 50; ++i)
        wheel.Update();
    EXPECT_TRUE(wheel.mTurns.empty());
    // A tiny drag still moves the stripes one pixel, once steering is back.
    wheel.mSteers = true;
    wheel.Turn(0.0001f);
    EXPECT_EQ(wheel.GetStripeOffset(), 1);
    wheel.Turn(-0.0001f);
    EXPECT_EQ(wheel.GetStripeOffset(), 0);
}

TEST(ControlWheel, ASecondFingerDoesNotTakeTheWheel)
{
    RecordingWheel wheel;
    wheel.TouchBegan(0, 10, 100);
    wheel.TouchBegan(1, 10, 300);
    wheel.TouchMoved(1, 10, 400);
    EXPECT_TRUE(wheel.mTurns.empty());
    wheel.TouchMoved(0, 10, 110);
    EXPECT_EQ(wheel.mTurns.size(), 1u);
}
