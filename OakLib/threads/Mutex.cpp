/*
 * Wraps a POSIX mutex set up as recursive. Any failed creation, lock or unlock prints a message on
 * standard error and aborts, so callers never see an error code; only TryLock reports failure, as
 * false.
 */
#include "threads/Mutex.h"

#include <cstdio>
#include <cstdlib>

namespace Lark
{

namespace
{

// A lock that cannot be made or used leaves shared state unguarded: there
// is no safe way on.
void CheckPthread(int result, const char* what)
{
    if (result != 0)
    {
        std::fprintf(stderr, "Fatal: %s failed (error %d)\n", what, result);
        std::abort();
    }
}

}

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    CheckPthread(pthread_mutexattr_init(&attributes), "pthread_mutexattr_init");
    CheckPthread(pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE), "pthread_mutexattr_settype");
    CheckPthread(pthread_mutex_init(&mMutex, &attributes), "pthread_mutex_init");
    // Under POSIX the mutex keeps its settings once initialised, so the attribute object can go
    // straight away.
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&mMutex);
}

void Mutex::Lock()
{
    CheckPthread(pthread_mutex_lock(&mMutex), "pthread_mutex_lock");
}

bool Mutex::TryLock()
{
    // Any non-zero result reads as false, whether the mutex is busy or the call failed.
    return pthread_mutex_trylock(&mMutex) == 0;
}

void Mutex::Unlock()
{
    CheckPthread(pthread_mutex_unlock(&mMutex), "pthread_mutex_unlock");
}

}
