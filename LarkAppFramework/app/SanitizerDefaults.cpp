// Compiled into the library only in sanitizer builds. Every program that
// links the library takes this definition (the library asks the linker for
// it), unless the program defines its own, and with it the pinning of the
// OpenGL driver below.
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
