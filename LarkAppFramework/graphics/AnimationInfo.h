#pragma once

#include <cstdint>
#include <vector>

namespace Lark
{

// The frame animation of a sprite sheet: which cell shows at a given time.
// Times are in the caller's units (the resource's delay units).
class AnimationInfo
{
public:
    enum AnimType
    {
        ANIM_NONE = 0,
        ANIM_ONCE = 1,
        ANIM_PING_PONG = 2,
        ANIM_LOOP = 3
    };

    int32_t mAnimType = ANIM_NONE;
    int32_t mFrameDelay = 1;        // time per frame when there are no per-frame delays
    int32_t mNumFrames = 1;         // frames in one cycle
    std::vector<int32_t> mPerFrameDelay; // empty: every frame lasts mFrameDelay
    std::vector<int32_t> mFrameMap;      // cell of each frame; empty: frame number = cell
    int32_t mTotalAnimTime = 0;     // length of one cycle

    AnimationInfo() = default;

    // Grows the per-frame delays to index + 1 entries (new ones 0) and stores delay.
    void SetPerFrameDelay(int index, int delay);
    // Finishes the set-up once the resource attributes are read: frame count,
    // the ping-pong frame map, first and last frame delays and the cycle length.
    void Compute(int frameCount, int beginDelay, int endDelay);
    // The frame (not the cell) at time t without wrapping; the last frame
    // once t is past the end of the delays.
    int GetPerFrameIndex(int time) const;
    // The cell shown at time t.
    int GetFrameAt(int time) const;

private:
    int FrameOfCycleTime(int time) const;
    int CellOfFrame(int frame) const;
};

}
