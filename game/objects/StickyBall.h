#pragma once
#include "core/RefPtr.h"

#include <cstdint>

namespace Lark
{

class DataSync;
class MyBall;

// The record of one ball held on the paddle: where it sits (a segment and
// a place along it) and, while the tractor beam pulls it in, how far it
// still is from its seat.
class StickyBall
{
public:
    // pullNormal values besides an offset being pulled in.
    static constexpr float kResting = -1.0f;
    static constexpr float kJustCaught = -100.0f;

    StickyBall();
    virtual ~StickyBall();
    StickyBall(const StickyBall& other);
    StickyBall& operator=(const StickyBall& other);

    // One record of the paddle's stream. The ball is a shared reference
    // that must name a game ball: a missing ball or an object of another
    // class is refused with an error.
    void Sync(DataSync& sync);

    RefPtr<MyBall> mBall;
    int32_t mSegment = 0;        // 1 the back side, 3 the front
    float mAlong = 0.5f;         // 0 at the segment's first point, 1 at its second
    int32_t mPullStart = 0;      // beam time of the catch
    float mPullTangent = kResting;
    float mPullNormal = kResting;
    float mSwingAngle = 0.0f;    // with Boost
    float mSwingDistance = 0.0f; // with Boost; 0: no swing
};

}
