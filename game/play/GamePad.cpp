/*
 * Answers queries about one controller from its current and previous polled state: each button and
 * trigger query first requires mConnected, and Clear zeroes the current state and sticks and drops
 * the connection.
 */
#include "play/GamePad.h"

namespace Lark
{

int GamePad::Update()
{
    return 0;
}

float GamePad::ApplyDeadZone(int value, int deadZone)
{
    int magnitude = value < 0 ? -value : value;
    if (magnitude <= deadZone)
        return 0.0f;
    // Scales from the dead zone's edge to the full 16-bit range: with deadZone 7849, value 20000
    // gives 12151 / 24919 ≈ 0.49, and -32768 gives exactly -1.
    float range = 32768.0f - static_cast<float>(deadZone);
    if (value > 0)
        return static_cast<float>(value - deadZone) / range;
    return static_cast<float>(value + deadZone) / range;
}

void GamePad::Clear()
{
    mLeftStick[0] = mLeftStick[1] = 0.0f;
    mRightStick[0] = mRightStick[1] = 0.0f;
    mNow = State();
    mConnected = false;
}

bool GamePad::AnyHeld(uint16_t mask) const
{
    return mConnected && (mNow.mButtons & mask) != 0;
}

bool GamePad::AllHeld(uint16_t mask) const
{
    return mConnected && (mNow.mButtons & mask) == mask;
}

bool GamePad::Pressed(uint16_t mask) const
{
    return mConnected && (mNow.mButtons & mask) == mask && (mPrevious.mButtons & mask) != mask;
}

bool GamePad::LeftTriggerPressed() const
{
    return mConnected && mNow.mLeftTrigger > kTriggerThreshold && mPrevious.mLeftTrigger <= kTriggerThreshold;
}

bool GamePad::RightTriggerPressed() const
{
    return mConnected && mNow.mRightTrigger > kTriggerThreshold && mPrevious.mRightTrigger <= kTriggerThreshold;
}

}
