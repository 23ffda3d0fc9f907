// Compiled into the library only in sanitizer builds. Every program that
// links the library takes this definition (the library asks the linker for
// it), unless the program defines its own.
#include <sanitizer/lsan_interface.h>

// SDL's X11 video opens a D-Bus connection whose buffers libdbus keeps until
// the process ends; LeakSanitizer would report them as the program's leaks
// at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
