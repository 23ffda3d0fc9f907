// Compiled into the library only in sanitizer builds. Every program that
// links the library takes these definitions (the library asks the linker
// for the first, which brings the whole file; the sanitizer's own library
// would answer for the second), unless the program defines its own, and
// with them the pinning of the OpenGL driver below.
#include "graphics/x3d/X3DSettings.h"

#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <link.h>

// SDL's X11 video opens a D-Bus connection whose buffers libdbus keeps until
// the process ends; LeakSanitizer would report them as the program's leaks
// at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// intercept_tls_get_addr=0: no watch over the thread-local blocks that glibc
// makes when a thread first touches a library loaded with dlopen (Mesa's
// driver, LLVM under llvmpipe, what SDL loads). This glibc allocates them
// through the sanitizer's malloc, where the leak check finds them anyway;
// the watch learns a block's size only by a guess made for glibc before
// 2.25, which takes a block beginning 16 bytes into a page for one with
// glibc's header in front. The allocator's own header stands there, so the
// guess reads a bogus address and size out of it, and the leak check at exit
// scans that range and dies ("Tracer caught signal 11", "LeakSanitizer has
// encountered a fatal error"), failing a program that ran well. Whether a
// block lands there depends on the order of allocations alone: it struck
// now and then, in any program that draws. Weak, so that a program's own
// defaults (the fuzz replayer's) take its place; ASAN_OPTIONS in the
// environment still apply on top.
extern "C" __attribute__((weak)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace
{

// Keeps one loaded library loaded until exit.
int PinLibrary(struct dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && *name)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Mesa's driver keeps allocations in its globals for the life of the
// process; unloaded when SDL lets go of OpenGL at shutdown, those globals
// vanish and the allocations turn up as leaks in an unknown module, which
// turns a clean quit into exit status 1. Once a context exists the driver
// is loaded: every library loaded by then is pinned, so LeakSanitizer sees
// the driver's globals as reachable. Pinning again is harmless.
void PinLoadedLibraries()
{
    dl_iterate_phdr(PinLibrary, nullptr);
}

// Installed while the program starts, before any context can exist.
struct PinningInstaller
{
    PinningInstaller() { Lark::gGLContextMadeHook = PinLoadedLibraries; }
};
const PinningInstaller gPinningInstaller;

}
