// A library with a thread-local block of its own, for the sanitizer options'
// test: loaded with dlopen, glibc makes its block for a thread through
// malloc the first time that thread touches it, as it does for Mesa's
// driver and the libraries under it.
#include <cstddef>

// The block's size, which the test's allocations match.
constexpr std::size_t kThreadLocalProbeSize = 24;

extern "C" char* ThreadLocalProbeBlock()
{
    static thread_local char block[kThreadLocalProbeSize];
    return block;
}
