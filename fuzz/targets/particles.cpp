// The particle definition file: every description read, then each emitter
// of the file (and of the last EmitterDesc) run for a second of updates, so
// that the curves, rates and lives the file gives are exercised too.
#include "FuzzInput.h"

#include "Emitter.h"
#include "ParticleParser.h"
#include "ParticleSystem.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <filesystem>
#include <system_error>

using namespace Lark;

namespace
{
constexpr int kUpdates = 100;

void ReadAndRun()
{
    ParticleParser parser;
    if (!parser.Parse("images/particle/Particles.xml", false))
        return;
    RefPtr<ParticleSystem> system(parser.GetResultSystem());
    if (Emitter* current = parser.CreateCurrentEmitter())
        system->AddParticle(current);
    MemoryImage canvas;
    canvas.Create(64, 64);
    Graphics g(&canvas);
    for (int i = 0; i < kUpdates; ++i)
    {
        system->Update();
        system->Draw(&g);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write("images/particle/Particles.xml", data, size);
    // The paths a particle file names are confined to the working folder:
    // the input's folder for the read, then back (inputs may be relative).
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    std::filesystem::current_path(FuzzInput::Folder(), error);
    if (!error)
        ReadAndRun();
    std::filesystem::current_path(previous, error);
    return 0;
}
