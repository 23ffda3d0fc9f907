// Glimmerfall's process entry: the game application on the SDL platform,
// run from start-up to its quit. The process exits with the application's
// status: 0 after a normal quit, 1 after any failure (most failures end the
// process at once with status 1; an error raised on the loading thread
// shuts the application down first).
#include "MyApp.h"

#include "debug/StartupTiming.h"
#include "platform/PlatformSDL.h"

int main(int argc, char** argv)
{
    // The demo options ("-record", "-play", ...) come from the real
    // arguments.
    Lark::PlatformSDL::SetCommandLineArgs(argc, argv);
    Lark::LarkAppBase::SetDefaultPlatformFactory(
        [](Lark::LarkAppBase* app) -> Lark::Platform* { return new Lark::PlatformSDL(app); });
    int status = 0;
    {
        Lark::StartupMark("main");
        Lark::MyApp app;
        Lark::StartupMark("application built");
        app.Init();
        app.Start();
        app.Shutdown();
        status = app.GetExitStatus();
    }
    return status;
}
