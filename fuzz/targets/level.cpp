// Level files and play-state snapshots as the game reads them: the bytes
// are loaded as a level file into one of the game's own modes on a board
// (mission, relax, duel or tutorial, chosen by the input's length), whose
// shot is started and played for some updates and drawn; then the bytes are
// read again as a snapshot into that level and played on. Bad data ends
// with the level's error text or an OakException where the game catches
// one; anything else escapes, as it would in the game.
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/MissionLogic.h"
#include "play/RelaxLogic.h"
#include "play/ReplayMgr.h"
#include "play/TutorialLogic.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>

using namespace Lark;

namespace
{

constexpr int kUpdates = 40;

GameLogic* MakeMode(Board* board, size_t size)
{
    switch (size % 4)
    {
    case 0: return new MissionLogic(board, GameLogic::kModeMission, nullptr);
    case 1: return new RelaxLogic(board);
    case 2: return new DuelLogic(board);
    default: return new TutorialLogic(board, 0, true);
    }
}

void Play(GameLogic* mode, MemoryImage& canvas)
{
    for (int i = 0; i < kUpdates && mode->GetLevel() != nullptr; ++i)
        mode->Update();
    Graphics g(&canvas);
    mode->DrawLevel(&g);
    mode->DrawOverlay(&g);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    static bool installed = false;
    if (!installed)
    {
        InstallReplayMgr();
        installed = true;
    }
    static MemoryImage canvas;
    if (canvas.GetWidth() == 0)
        canvas.Create(800, 600);
    Board board(nullptr);
    RefPtr<GameLogic> mode(MakeMode(&board, size));
    board.SetLogic(mode.Get());
    RefPtr<LevelInstance> level(new LevelInstance(mode.Get()));
    if (level->LoadFromMemory(data, static_cast<int>(size), "levels/fuzz.bin"))
    {
        mode->SetLevel(level.Get());
        level->StartShot();
        Play(mode.Get(), canvas);
        // A snapshot read into a level that has one: the duel's level-state
        // messages and the rewind take this path.
        bool read = true;
        try
        {
            DataSync reader;
            reader.SetReaderMemory(data, static_cast<int>(size), false);
            level->SyncPlayState(reader);
        }
        catch (const OakException&)
        {
            read = false;
        }
        if (read)
            Play(mode.Get(), canvas);
    }
    if (LevelInstance* playing = mode->GetLevel())
        playing->Clear();
    level->Clear();
    board.SetLogic(nullptr);
    return 0;
}
