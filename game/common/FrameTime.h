#pragma once

namespace Lark
{

class DataSync;

// A counter or timer of a game object (animation frame, fade, cooldown,
// power-up duration), in frames. It advances by the global time step
// (gTimeStep) instead of by one, so slow motion slows every object timer at
// once. Streams hold it as a 32-bit float.
class FrameTime
{
public:
    explicit FrameTime(float value = 0.0f) : mValue(value) {}

    void Assign(float value) { mValue = value; }
    float Get() const { return mValue; }

    // Lowers the value by one time step, stopping at 0; true once it has
    // run out (the step reached or passed 0).
    bool CountDown();
    // value += time step; the new value.
    float Advance();
    // value += time step; the value before.
    float PostAdvance();
    // value -= time step; the new value.
    float Retreat();
    // value -= time step; the value before.
    float PostRetreat();

    void Sync(DataSync& sync);

protected:
    float mValue;
};

}
