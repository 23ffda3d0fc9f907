/*
 * Measures elapsed milliseconds: Start records GetTicksMs, and UpdateDuration stores the
 * difference, which Stop and GetDuration request while running.
 */
#include "debug/Stopwatch.h"

#include "files/SystemUtil.h"

namespace Lark
{

Stopwatch::Stopwatch() : mStart(0), mDuration(0.0), mRunning(false)
{
}

void Stopwatch::Start()
{
    mRunning = true;
    mStart = GetTicksMs();
}

void Stopwatch::Stop()
{
    if (!mRunning)
        return;
    UpdateDuration();
    mRunning = false;
}

double Stopwatch::GetDuration()
{
    if (mRunning)
        UpdateDuration();
    return mDuration;
}

void Stopwatch::UpdateDuration()
{
    // The uint32_t cast keeps the difference modulo 2^32, so a wrapped counter still gives elapsed
    // time.
    mDuration = static_cast<double>(static_cast<uint32_t>(GetTicksMs() - mStart));
}

}
