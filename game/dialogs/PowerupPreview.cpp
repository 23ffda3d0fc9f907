#include "dialogs/PowerupPreview.h"

#include "math/Interpolation.h"

namespace Lark
{

PowerupPreview::Result PowerupPreview::Set(bool on, bool challenge)
{
    mOn = on;
    if (!on)
    {
        if (challenge)
        {
            mFade = 0;
            mTimer = kQuickWindow;
        }
    }
    else if (mFade < kFadeSteps)
    {
        // The fade step raises the fade and turns the preview on again at
        // its end; within the quick window the dialog goes at once.
        if (mTimer <= 0)
            return kNothing;
        mFade = kFadeSteps;
    }
    return kApplyControls;
}

PowerupPreview::Result PowerupPreview::Step(bool challenge, bool& dirty)
{
    if (mTimer > 0)
        --mTimer;
    if (mOn && mFade < kFadeSteps)
    {
        ++mFade;
        dirty = true;
        if (mFade == kFadeSteps)
            return Set(true, challenge);
    }
    else if (!mOn && mFade > 0)
    {
        --mFade;
        dirty = true;
    }
    return kNothing;
}

float PowerupPreview::GetOpacity() const
{
    return InterpolateFloat(mFade, 1.0f, 0.0f, kFadeSteps);
}

}
