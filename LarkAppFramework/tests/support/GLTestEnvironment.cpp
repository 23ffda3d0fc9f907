// Linked into every test program that opens windows or OpenGL contexts
// (ctest label gl): keeps LeakSanitizer's report to our own allocations.
// The desktop-bus suppression these programs also need comes with the
// library (app/SanitizerDefaults.cpp), as it does for the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

namespace
{

// Every library loaded at this point stays loaded until exit.
int PinLibrary(struct dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (name && *name)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

// Mesa's driver keeps allocations in its globals for the life of the
// process; unloaded with the last context, those globals vanish and the
// allocations turn up as leaks in an unknown module. One context made
// before the first test loads the driver, whose libraries are then pinned,
// so every later context of any test reuses them and LeakSanitizer sees
// their globals as reachable. Without a display nothing is pinned and the
// tests report their own failure to open a window.
class GLTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
        if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_Window* window = SDL_CreateWindow("GLTestEnvironment", 0, 0, 16, 16,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
        {
            SDL_GLContext context = SDL_GL_CreateContext(window);
            dl_iterate_phdr(PinLibrary, nullptr);
            if (context)
                SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
        }
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new GLTestEnvironment());

}
