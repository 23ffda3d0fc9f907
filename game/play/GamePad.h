#pragma once
#include "core/RefCount.h"

#include <cstdint>

namespace Lark
{

// The state of one game controller in the XInput layout of buttons and
// triggers, with the state of the previous poll for edge tests. One
// instance, owned by the game application. This platform has no game-pad
// polling: Update does nothing, so the pad stays disconnected and every
// query answers false.
class GamePad : public RefCount
{
public:
    // Button bits.
    enum : uint16_t
    {
        kDPadLeft = 0x0004,
        kDPadRight = 0x0008,
        kBack = 0x0020,
        kLeftShoulder = 0x0100,
        kRightShoulder = 0x0200,
        kA = 0x1000,
        kB = 0x2000,
        kY = 0x8000
    };
    // A trigger counts as pressed above this position.
    static constexpr int kTriggerThreshold = 29;

    GamePad() = default;

    // Polls the controller; 0 (nothing read) on this platform.
    int Update();
    // 0 within the dead zone, else the raw stick value scaled to -1..1 from
    // the edge of the dead zone.
    static float ApplyDeadZone(int value, int deadZone);
    // Forgets the current state (sticks, buttons, triggers, thumbs, packet)
    // and disconnects.
    void Clear();
    bool AnyHeld(uint16_t mask) const;
    bool AllHeld(uint16_t mask) const;
    // All bits of mask held now and not all of them at the previous poll.
    bool Pressed(uint16_t mask) const;
    bool LeftTriggerPressed() const;
    bool RightTriggerPressed() const;

    struct State
    {
        uint32_t mPacket = 0;
        uint16_t mButtons = 0;
        uint8_t mLeftTrigger = 0;
        uint8_t mRightTrigger = 0;
        int16_t mThumbs[4] = {0, 0, 0, 0};
    };

    State mNow;
    bool mConnected = false;
    float mLeftStick[2] = {0.0f, 0.0f};   // x, y after the dead zone, -1..1
    State mPrevious;
    float mRightStick[2] = {0.0f, 0.0f};
};

}
