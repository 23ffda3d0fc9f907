// The demo check program: "-record" or "-play" with "-demofile=<path>" as
// the game takes them. GLIMMER_DEMO_CHECK_OUT names the folder that receives
// the results and "trace.txt", the application's own list of the demo
// commands it wrote or read ("<update> <long|short> <id>" per line);
// GLIMMER_DEMO_CHECK_FAST=1 runs a playback to its end unpaced.
#include "DemoCheckApp.h"

#include "platform/PlatformSDL.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    Lark::PlatformSDL::SetCommandLineArgs(argc, argv);
    const char* out = std::getenv("GLIMMER_DEMO_CHECK_OUT");
    const char* fast = std::getenv("GLIMMER_DEMO_CHECK_FAST");
    std::string outFolder = out != nullptr ? out : "";
    std::vector<std::string> trace;
    int status = 0;
    {
        Lark::DemoCheckApp app(outFolder, fast != nullptr && std::string(fast) == "1");
        app.mDemoCommandTrace = [&trace](int32_t update, bool shortForm, int32_t id) {
            trace.push_back(std::to_string(update) + (shortForm ? " short " : " long ") + std::to_string(id));
        };
        app.Init();
        app.Start();
        app.Shutdown();
        status = app.GetExitStatus();
    }
    if (!outFolder.empty())
    {
        if (FILE* file = std::fopen((outFolder + "/trace.txt").c_str(), "w"))
        {
            for (const std::string& line : trace)
                std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
    return status;
}
