/*
 * Holds the owner-side start logic shared by every thread: a start while running is ignored, and
 * the stop request is cleared before each launch.
 */
#include "threads/ThreadBase.h"

namespace Lark
{

void ThreadBase::Run()
{
    if (mCallback != nullptr)
        mCallback(mCallbackArgument);
}

void ThreadBase::Start()
{
    if (IsRunning())
        return;
    // Clearing first keeps a stop request from an earlier run from ending the new body at once.
    mStopRequested.store(false);
    Launch();
}

void ThreadBase::RequestStop()
{
    mStopRequested.store(true);
}

void ThreadBase::StartWithCallback(Callback callback, void* argument)
{
    if (IsRunning())
        return;
    mCallback = callback;
    mCallbackArgument = argument;
    Start();
}

}
