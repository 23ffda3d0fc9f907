// Level files and play-state snapshots as the game reads them: the bytes
// are loaded as a level file, then read again as a snapshot into a level
// that has a level, and a loaded level is run for a few updates. Bad data
// ends with the level's error text or an OakException.
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "levels/LevelInstance.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    bool loaded = level->LoadFromMemory(data, static_cast<int>(size), "levels/fuzz.bin");
    if (loaded)
    {
        level->SetPlayState(LevelInstance::kShotInPlay);
        for (int i = 0; i < 3; ++i)
            level->Update();
    }
    try
    {
        DataSync reader;
        reader.SetReaderMemory(data, static_cast<int>(size), false);
        level->SyncPlayState(reader);
    }
    catch (const OakException&)
    {
    }
    level->Clear();
    return 0;
}
