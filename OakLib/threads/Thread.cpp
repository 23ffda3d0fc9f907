#include "threads/Thread.h"

#include <signal.h>

namespace Lark
{

Thread::~Thread()
{
    Join();
}

void Thread::Launch()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);

    // The new thread inherits the creator's signal mask, so block everything
    // around the creation: the body never runs, even briefly, with signals open.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);

    mRunning.store(true);
    if (pthread_create(&mHandle, &attributes, &Thread::ThreadEntry, this) != 0)
        mRunning.store(false);

    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
}

void Thread::Join()
{
    if (!mRunning.load())
        return;
    pthread_join(mHandle, nullptr);
    mRunning.store(false);
}

void* Thread::ThreadEntry(void* thread)
{
    static_cast<Thread*>(thread)->Run();
    return nullptr;
}

}
