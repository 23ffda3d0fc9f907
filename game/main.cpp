// Glimmerfall's process entry: the game application on the SDL platform,
// run from start-up to its quit. A normal quit exits 0; failures end the
// process earlier with status 1.
#include "MyApp.h"

#include "platform/PlatformSDL.h"

int main(int argc, char** argv)
{
    // The demo options ("-record", "-play", ...) come from the real
    // arguments.
    Lark::PlatformSDL::SetCommandLineArgs(argc, argv);
    Lark::LarkAppBase::SetDefaultPlatformFactory(
        [](Lark::LarkAppBase* app) -> Lark::Platform* { return new Lark::PlatformSDL(app); });
    {
        Lark::MyApp app;
        app.Init();
        app.Start();
        app.Shutdown();
    }
    return 0;
}
