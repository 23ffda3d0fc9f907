// Level files and play-state snapshots as the game reads them: the bytes
// are loaded as a level file into one of the game's own modes on a board
// (mission, relax, duel or tutorial, chosen by the input's length), on which
// a player fires shots (angles and power-ups chosen by the input) and plays
// them to their end, and the level is drawn; then the bytes are read again
// as a snapshot into that level, whose shot in play gets the button, and
// play goes on. Bad data ends with the level's error text or an
// OakException where the game catches one; anything else escapes, as it
// would in the game.
#include "FuzzShots.h"

#include "core/OakException.h"
#include "core/RefPtr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/MissionLogic.h"
#include "play/RelaxLogic.h"
#include "play/TutorialLogic.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>

using namespace Lark;

namespace
{

// Shots fired from the level file, and after the snapshot.
constexpr int kFileShots = 3;
constexpr int kSnapshotShots = 1;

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

void Play(Board& board, uint32_t seed, int shots, MemoryImage& canvas)
{
    FuzzShots::Play(board, seed, shots);
    Graphics g(&canvas);
    if (GameLogic* mode = board.GetLogic())
    {
        mode->DrawLevel(&g);
        mode->DrawOverlay(&g);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    MemoryImage& canvas = FuzzShots::PrepareBoardPlay();
    Board board(nullptr);
    RefPtr<GameLogic> mode(MakeMode(&board, size));
    board.SetLogic(mode.Get());
    RefPtr<LevelInstance> level(new LevelInstance(mode.Get()));
    if (level->LoadFromMemory(data, static_cast<int>(size), "levels/fuzz.bin"))
    {
        const uint32_t seed = FuzzShots::Seed(data, size);
        mode->SetLevel(level.Get());
        level->StartShot();
        Play(board, seed, kFileShots, canvas);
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
            Play(board, seed + 1, kSnapshotShots, canvas);
    }
    // A mode may have replaced itself on the board (a load error).
    if (GameLogic* current = board.GetLogic())
        if (LevelInstance* playing = current->GetLevel())
            playing->Clear();
    if (LevelInstance* playing = mode->GetLevel())
        playing->Clear();
    level->Clear();
    board.SetLogic(nullptr);
    return 0;
}
