#include "objects/Paddle.h"
#include "common/PowerupBits.h"
#include "graphics/Image.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"
#include "text/LarkString.h"

#include <algorithm>

namespace Lark
{

namespace
{

// The first stream version that holds the paddle's timers as floats.
constexpr int kTimerFloatSince = 23;
constexpr float kHalfThickness = 8.0f;

}

Paddle::Paddle()
    : mGrowAnim(0.0f, kTimerFloatSince)
    , mGrowPowerupTime(0.0f, kTimerFloatSince)
{
    mClassType = kClassType;
    SetBouncy(1.0f);
    SetRolly(0.0f);
    mSyncData = false;
    mSyncPoints = false;
    mGameObj = new GameObj(this);
    SetData(mGameObj.Get());
}

Paddle::~Paddle()
{
    DropCachedImages();
    ClearHeldBalls();
    mGuidePath.clear();
    mScoreText.Release();
}

void Paddle::SetRadius(int radius, bool setBase)
{
    radius = std::clamp(radius, kMinRadius, kMaxRadius);
    if (setBase)
        mBaseRadius = radius;
    if (radius == mRadius)
        return;
    DropCachedImages();
    mRadius = radius;
    RebuildShape();
    mBallLayoutDirty = true;
}

void Paddle::RebuildShape()
{
    float h = static_cast<float>(mRadius / 2);
    ClearPoints();
    AddPoint(-h, -kHalfThickness);
    AddPoint(-h, kHalfThickness);
    AddPoint(h, kHalfThickness);
    AddPoint(h, -kHalfThickness);
    Finish(true, false);
}

void Paddle::DropCachedImages()
{
    delete mCachedImage;
    mCachedImage = nullptr;
}

void Paddle::ApplyPowerups()
{
    PowerupBits bits = mGameObj->GetPowerupBits();
    SetGuide((bits & kPowerupGuide) != 0);
    mMultiBall = (bits & kPowerupMultiBall) != 0;
    bool changed = false;
    auto copy = [bits, &changed](bool& flag, PowerupBits bit) {
        bool on = (bits & bit) != 0;
        changed = changed || on != flag;
        flag = on;
    };
    copy(mBulletTime, kPowerupBulletTime);
    copy(mSticky, kPowerupStickyPaddle);
    copy(mTractorBeam, kPowerupTractorBeam);
    copy(mGrowPaddle, kPowerupGrowPaddle);
    copy(mBoost, kPowerupBoost);
    // The picture shows these; Guide and MultiBall do not change it.
    if (changed)
        DropCachedImages();
}

void Paddle::SetGuide(bool on)
{
    if (on == mGuide)
        return;
    mGuide = on;
    if (!on)
        mGuidePath.clear();
}

void Paddle::SetBallSpeedCap(float cap)
{
    mBallSpeedCap = cap;
    for (StickyBall& held : mHeldBalls)
    {
        if (held.mBall)
            held.mBall->SetSpeedCap(cap);
    }
}

bool Paddle::HoldsBalls() const
{
    return !mHeldBalls.empty();
}

void Paddle::PlaceHeldBalls(bool force)
{
    LayoutHeldBalls(force);
}

void Paddle::OnStartShot()
{
    mGuidePath.clear();
    mScoreText.Release();
    mScoreTextAge = 0;
    mSlowMotion = 0;
    mSlowMotionHold = 0;
    mBeamTimer = 0;
    mGuideFade = 0;
    mBeamFired = false;
    ClearHeldBalls();
    PowerupBits bits = mGameObj->GetPowerupBits();
    if ((bits & kPowerupBoost) != 0)
    {
        mBoost = true;
        if ((bits & kPowerupTractorBeam) != 0)
        {
            mBeamRearm = true;
            mBoost = false;
        }
    }
    MakeShotBalls();
    PlaceHeldBalls(true);
}

bool Paddle::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    bool handled;
    if (key.ToStdString() == "Dim_Radius")
    {
        int radius = mRadius;
        PropSync::SyncInt(&radius, text, toText);
        if (!toText)
            SetRadius(radius, true);
        handled = true;
    }
    else
        handled = Poly::SyncProperty(key, text, toText);
    bool handledByData = mGameObj->SyncProperty(key, text, toText);
    return handled || handledByData;
}

void Paddle::SetPosition(const Vec2* position)
{
    Poly::SetPosition(position);
    PlaceHeldBalls(true);
}

void Paddle::Update()
{
    mGameObj->Update();
    FlyInStep();
    ScoreTextAgeStep();
    TurningStep();
    TractorBeamStep(false);
    GrowPowerupStep();
    SizeChangeStep();
    GuideFadeStep();
    if (mBallLayoutDirty)
        PlaceHeldBalls(false);
    // The path of waiting balls is worked out here rather than when a frame
    // draws it: the orbs on it turn to look at its ball, and their looks are
    // part of the game's state, which must not depend on how often frames
    // are drawn (a replay draws at another pace than the live game did).
    GuideUpdate(HoldsBalls());
    // A new base picture (the beam was fired) wants a new cached picture.
    if (mCachedImage != nullptr && ChooseBaseImage() != mCachedImageBase)
        DropCachedImages();
}

}
