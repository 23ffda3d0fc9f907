#include "graphics/AnimationInfo.h"

#include <algorithm>

namespace Lark
{

void AnimationInfo::SetPerFrameDelay(int index, int delay)
{
    if (index < 0)
        return;
    if (mPerFrameDelay.size() < size_t(index) + 1)
        mPerFrameDelay.resize(size_t(index) + 1, 0);
    mPerFrameDelay[size_t(index)] = delay;
}

void AnimationInfo::Compute(int frameCount, int beginDelay, int endDelay)
{
    mNumFrames = std::max(frameCount, 1);
    mFrameDelay = std::max(mFrameDelay, 1);

    if (mAnimType == ANIM_PING_PONG && frameCount > 1)
    {
        mFrameMap.clear();
        for (int i = 0; i < frameCount; ++i)
            mFrameMap.push_back(i);
        for (int i = frameCount - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mNumFrames = int(mFrameMap.size());

    if (beginDelay > 0)
        SetPerFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetPerFrameDelay(mNumFrames - 1, endDelay);

    // Delays come from data files: the cycle length is summed in 64 bits
    // and capped rather than wrapping.
    int64_t total = 0;
    if (mPerFrameDelay.empty())
        total = int64_t(mNumFrames) * mFrameDelay;
    else
    {
        mPerFrameDelay.resize(size_t(mNumFrames), 0);
        for (int32_t& delay : mPerFrameDelay)
        {
            if (delay < 1)
                delay = mFrameDelay;
            total += delay;
        }
    }
    mTotalAnimTime = int32_t(std::min<int64_t>(total, INT32_MAX));
}

// Frame index within one cycle for a time already inside 0 .. total - 1.
int AnimationInfo::FrameOfCycleTime(int time) const
{
    int numFrames = std::max(mNumFrames, 1);
    if (mPerFrameDelay.empty())
        return (time / std::max(mFrameDelay, 1)) % numFrames;
    int frame = 0;
    for (int32_t delay : mPerFrameDelay)
    {
        time -= delay;
        if (time < 0)
            break;
        ++frame;
    }
    return std::min(frame, numFrames - 1);
}

int AnimationInfo::CellOfFrame(int frame) const
{
    if (mFrameMap.empty())
        return frame;
    // A frame outside the map (a map shorter than the frame count) shows
    // the nearest entry rather than reading past the map.
    frame = std::max(0, std::min(frame, int(mFrameMap.size()) - 1));
    return mFrameMap[size_t(frame)];
}

int AnimationInfo::GetFrameAt(int time) const
{
    int lastFrame = std::max(mNumFrames, 1) - 1;
    if (mAnimType == ANIM_ONCE && time >= mTotalAnimTime)
        return mFrameMap.empty() ? lastFrame : mFrameMap.back();
    // An animation of no length has nothing to cycle through: its first cell.
    if (mTotalAnimTime <= 0)
        return CellOfFrame(0);
    // Times before 0 wrap like later ones instead of giving a negative frame.
    int cycleTime = time % mTotalAnimTime;
    if (cycleTime < 0)
        cycleTime += mTotalAnimTime;
    return CellOfFrame(FrameOfCycleTime(cycleTime));
}

int AnimationInfo::GetPerFrameIndex(int time) const
{
    int lastFrame = std::max(mNumFrames, 1) - 1;
    if (time < 0)
        return 0;
    if (mPerFrameDelay.empty())
        return std::min(time / std::max(mFrameDelay, 1), lastFrame);
    int frame = 0;
    for (int32_t delay : mPerFrameDelay)
    {
        time -= delay;
        if (time < 0)
            return std::min(frame, lastFrame);
        ++frame;
    }
    return lastFrame;
}

}
