// A background definition file: read, drawn, scrolled and celebrated for a
// few updates (the pictures it names are missing unless it names none, so
// the image errors are exercised too).
#include "FuzzInput.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "scenery/BackgroundMgr.h"

#include <filesystem>
#include <system_error>

using namespace Lark;

namespace
{

void ReadAndRun()
{
    BackgroundMgr manager(nullptr);
    if (!manager.Parse("levels/backgrounds/fuzz.xml", false))
        return;
    MemoryImage canvas;
    canvas.Create(64, 48);
    Graphics g(&canvas);
    manager.Draw(&g);
    manager.DrawThumbnail(&g);
    manager.ScrollBy(0.0f, 10.0f);
    manager.StartCelebration();
    for (int i = 0; i < 80; ++i)
    {
        manager.Update();
        manager.Draw(&g);
    }
    manager.StopCelebration();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write("levels/backgrounds/fuzz.xml", data, size);
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    std::filesystem::current_path(FuzzInput::Folder(), error);
    if (!error)
        ReadAndRun();
    std::filesystem::current_path(previous, error);
    return 0;
}
