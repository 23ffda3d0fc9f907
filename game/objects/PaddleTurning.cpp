#include "objects/Paddle.h"
#include "Line.h"
#include "graphics/DrawCoord.h"
#include "math/Interpolation.h"
#include "objects/GameObj.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
// Angles are kept within (-100 pi, 100 pi].
constexpr float kAngleLimit = 314.15927f;
// The angular speed the physics sees: the distance to the target over
// 2.5 pi, within -0.1..0.1 per update.
constexpr float kSpeedDivisor = 7.853982f;
constexpr float kTurnPerUpdate = 0.1f;
constexpr float kMarkerTolerance = 0.05f;
// Play-field units to screen units and back.
constexpr float kToScreen = 1.28f;
constexpr float kToWorld = 0.78125f;
// Turn range (radians) for each mouse-speed setting.
constexpr float kTurnRanges[5] = {2.638938f, 3.5185838f, 4.3982296f, 6.5973444f, 8.796459f};
constexpr float kDefaultTurnRange = 4.3982296f;
constexpr int kTouchReachSquared = 10000;

bool IsTurnByDeltaScheme(int scheme)
{
    return scheme == 0 || scheme == 1 || scheme == 2 || scheme == 10;
}

float SpeedFor(float target, float angle)
{
    return std::clamp((target - angle) / kSpeedDivisor, -0.1f, 0.1f);
}

// Beyond this many turns the angle is folded by a remainder first: a level
// or a saved state may carry any finite angle, and from about 1.7e8 on a
// whole turn no longer changes the float, so subtracting turns one by one
// would never end. Angles within it keep the turn-by-turn rounding that
// saved games and replays were recorded with.
constexpr float kFoldByRemainder = 1.0e4f;

float LimitAngle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    if (std::fabs(a) > kFoldByRemainder)
        a = std::fmod(a, kFullTurn);
    while (a > kAngleLimit)
        a -= kFullTurn;
    while (a <= -kAngleLimit)
        a += kFullTurn;
    return a;
}

// Modulo a half turn, for a paddle without balls (its two faces match).
float HalfTurn(float a)
{
    return a < 0.0f ? a + kPi : a;
}

// How far the angle lies from the marker, both wrapped and, for a paddle
// without balls, taken modulo a half turn; measured round the circle, so
// that values on either side of the wrap point (pi and -pi, or a half turn
// and 0) lie close together.
float DistanceToMarker(float marker, float angle, bool holdsBalls)
{
    float m = WrapAngle(marker);
    float a = WrapAngle(angle);
    float period = kFullTurn;
    if (!holdsBalls)
    {
        m = HalfTurn(m);
        a = HalfTurn(a);
        period = kPi;
    }
    const float d = std::fabs(m - a);
    return std::min(d, period - d);
}

}

float Paddle::NearestTurn(float a, float reference)
{
    float d = reference - a;
    if (d > kPi)
        return a + std::ceil((d - kPi) / kFullTurn) * kFullTurn;
    if (d < -kPi)
        return a + std::floor((d + kPi) / kFullTurn) * kFullTurn;
    return a;
}

void Paddle::SetTargetAngle(float angle)
{
    mTargetAngle = angle;
    mAngularSpeed = SpeedFor(angle, GetRotation());
}

bool Paddle::SetAngleAndTarget(float angle, float target)
{
    if (angle == GetRotation() && target == mTargetAngle)
        return false;
    mTargetAngle = target;
    // The segments follow the angle at once, so that balls meet the paddle
    // where it is drawn even when no turn follows.
    Poly::SetRotation(angle);
    mAngularSpeed = SpeedFor(target, angle);
    return true;
}

void Paddle::RotateBy(float delta)
{
    if (!mRotationEnabled)
        return;
    float angle = GetRotation();
    float pending = mTargetAngle - angle;
    float offset;
    if ((delta < 0.0f) != (pending < 0.0f))
    {
        mTargetAngle = angle;
        offset = delta;
    }
    else
    {
        offset = pending + delta;
        if (std::fabs(offset) > kQuarterTurn)
            offset = offset < 0.0f ? -kQuarterTurn : kQuarterTurn;
    }
    // A turn read from a replay file or a peer can be so large that taking
    // off one turn at a time never ends (a turn is below the float's
    // resolution there): such turns are folded in one exact step first.
    if (std::fabs(offset) > 64.0f * kFullTurn)
        offset = std::fmod(offset, kFullTurn);
    while (offset > kFullTurn)
        offset -= kFullTurn;
    while (offset < -kFullTurn)
        offset += kFullTurn;
    SetTargetAngle(angle + offset);
}

void Paddle::EnableRotation(bool on)
{
    if (on == mRotationEnabled)
        return;
    mRotationEnabled = on;
    if (on || !IsTurnByDeltaScheme(mGameObj->GetControlScheme()))
        return;
    float a = WrapAngle(GetRotation());
    Poly::SetRotation(a);
    mTargetAngle = a;
}

void Paddle::SetAngleMarker(bool shown, float angle, bool snap)
{
    mMarkerShown = shown;
    mMarkerAngle = angle;
    mSnapToMarker = snap;
}

bool Paddle::IsAtTargetAngle() const
{
    if (!mMarkerShown || GetRotation() != mTargetAngle)
        return false;
    return DistanceToMarker(mMarkerAngle, GetRotation(), HoldsBalls()) <= kMarkerTolerance;
}

void Paddle::SetRotation(float radians)
{
    float a = LimitAngle(radians);
    mTargetAngle = a;
    Poly::SetRotation(a);
    PlaceHeldBalls(true);
}

void Paddle::TurningStep()
{
    float angle = GetRotation();
    if (angle == mTargetAngle)
    {
        mAngularSpeed = 0.0f;
        mTurnStep = 0.0f;
        return;
    }
    float previous = angle;
    float step = mTargetAngle > angle ? kTurnPerUpdate : -kTurnPerUpdate;
    angle += step;
    mTurnStep = step;
    bool arrived = step > 0.0f ? angle >= mTargetAngle : angle <= mTargetAngle;
    if (arrived)
    {
        mTurnStep = mTargetAngle - previous;
        ArriveAtTarget();
        angle = mTargetAngle;
    }
    Poly::SetRotation(angle);
    mBallLayoutDirty = true;
}

void Paddle::ArriveAtTarget()
{
    float angle = LimitAngle(mTargetAngle);
    if (mMarkerShown && mSnapToMarker && DistanceToMarker(mMarkerAngle, angle, HoldsBalls()) < kMarkerTolerance)
        angle = SnapToMarker(angle);
    mTargetAngle = angle;
}

float Paddle::SnapToMarker(float angle) const
{
    // A paddle without balls may lie on the marker the other way round. It
    // keeps that side: put onto the marker itself it would flip half a
    // turn, and the pointer, which stands at the other end, would turn it
    // straight back, over and over.
    const float d = std::remainder(angle - mMarkerAngle, kFullTurn);
    if (HoldsBalls() || std::fabs(d) <= kQuarterTurn)
        return mMarkerAngle;
    return mMarkerAngle + (d > 0.0f ? kPi : -kPi);
}

float Paddle::TurnRange() const
{
    int setting = mGameObj->GetProfileSetting();
    return setting >= 0 && setting <= 4 ? kTurnRanges[setting] : kDefaultTurnRange;
}

Vec2 Paddle::ScreenPosition() const
{
    Vec2 p = GetPosition();
    return Vec2(p.x * kToScreen, p.y * kToScreen);
}

float Paddle::AngleFromMouse(int x, int y, int scheme) const
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    float s = TurnRange();
    Vec2 p = ScreenPosition();
    float angle = GetRotation();
    switch (scheme)
    {
    case 3:
        return ((512.0f - fx) / 512.0f + (384.0f - fy) / 384.0f) * s;
    case 4:
        return (512.0f - fx) / 512.0f * s;
    case 5:
        return (384.0f - fy) / 384.0f * s;
    case 7:
        return NearestTurn(std::atan2(p.y - fy, fx - p.x), angle);
    case 8:
        return NearestTurn(std::atan2(384.0f - fy, fx - 512.0f) - kQuarterTurn, angle);
    case 9:
        return NearestTurn(std::atan2(384.0f - fy, fx - 512.0f), angle);
    default:
        return NearestTurn(std::atan2(p.y - fy, fx - p.x) - kQuarterTurn, angle);
    }
}

float Paddle::CursorPointForAngle(int& x, int& y, int scheme) const
{
    float a = WrapAngle(GetRotation());
    float r = static_cast<float>(mRadius / 2);
    float s = TurnRange();
    Vec2 centre(512.0f, 384.0f);
    x = 512;
    y = 384;
    float b = a;
    switch (scheme)
    {
    case 3:
    case 5:
        y = static_cast<int>((1.0f - a / s) * 384.0f);
        return a;
    case 4:
        x = static_cast<int>((1.0f - a / s) * 512.0f);
        return a;
    case 6:
    case 7:
        centre = ScreenPosition();
        b = scheme == 6 ? a + kQuarterTurn : a;
        break;
    case 8:
    case 9:
        b = scheme == 8 ? a + kQuarterTurn : a;
        break;
    default:
        return a;
    }
    x = DrawCoord(centre.x + std::cos(b) * r);
    y = DrawCoord(centre.y - r * std::sin(b));
    return a;
}

int Paddle::CursorAlpha(int scheme) const
{
    int mx = 0;
    int my = 0;
    mGameObj->GetMousePosition(mx, my);
    float wx = static_cast<float>(mx) * kToWorld;
    float wy = static_cast<float>(my) * kToWorld;
    switch (scheme)
    {
    case 6:
    {
        Vec2 p = GetPosition();
        float dx = wx - p.x;
        float dy = wy - p.y;
        int d = DrawCoord(std::sqrt(dx * dx + dy * dy));
        return InterpolateInt2(d, 0, 0, 255, 120, 100);
    }
    case 7:
    case 9:
        return 255;
    case 8:
        return 0;
    default:
    {
        int e = std::min({static_cast<int>(wx), static_cast<int>(wy), static_cast<int>(800.0f - wx),
                          static_cast<int>(600.0f - wy)}) - 50;
        return InterpolateInt2(e, 255, 50, 0, 50, 50);
    }
    }
}

Vec2 Paddle::SegmentMidpoint(int index) const
{
    const std::vector<RefPtr<Line>>& edges = GetEdges();
    if (index < 0 || index >= static_cast<int>(edges.size()))
        return GetPosition();
    Vec2 a = edges[index]->GetStart();
    Vec2 b = edges[index]->GetEnd();
    return Vec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

bool Paddle::HandleTouch(int phase, int touchId, int x, int y)
{
    if (phase != 0)
    {
        if (touchId != mTouchId)
            return false;
        if (phase == 2 || phase == 3)
            mTouchId = -1;
        else
        {
            mTouchX = x;
            mTouchY = y;
        }
        return true;
    }
    if (mTouchId != -1)
        return false;
    Vec2 p(static_cast<float>(x) * kToWorld, static_cast<float>(y) * kToWorld);
    auto distanceSquared = [&p](const Vec2& q) {
        Vec2 d = q - p;
        return d.x * d.x + d.y * d.y;
    };
    float first = distanceSquared(SegmentMidpoint(0));
    float second = distanceSquared(SegmentMidpoint(2));
    if (first < kTouchReachSquared && first < second)
        mTouchEnd = 1;
    else if (second < kTouchReachSquared)
        mTouchEnd = 2;
    else
        return false;
    mTouchId = touchId;
    mTouchX = x;
    mTouchY = y;
    return true;
}

}
