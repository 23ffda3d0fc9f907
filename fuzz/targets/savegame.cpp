// Saved games and replay files as the game reads them: the header alone
// (as the file browser reads it), then the file loaded by the board as the
// replay browser loads it, into the game's own modes (mission, challenge
// and one run, relax, the duel), whose playback runs through the board's
// own update (particles, sounds, the replay's speed steps) until it stops
// or a bound is reached, and is drawn. The board turns a damaged file into
// its load error; nothing else is caught, as in the game.
#include "FuzzInput.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionSetup.h"
#include "play/ReplayDetails.h"
#include "play/ReplayMgr.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace Lark;

namespace
{

// Board updates at most: a saved shot played back to its end (the replay
// speeds it up); and the updates played on once the level has ended (its
// celebration, a mission's next round).
constexpr int kUpdates = 900;
constexpr int kAfterLevelEnd = 240;

bool LevelEnded(const GameLogic* mode)
{
    const LevelInstance* level = mode->GetLevel();
    return mode->IsLevelEnded() || (level != nullptr && level->IsLevelEndReported());
}

void InstallModes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InstallReplayMgr();
    // The mission modes' saved-game makers (relax and the duel are built
    // in); without an application their hooks answer nothing.
    InstallMissionMode(nullptr);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    InstallModes();
    const std::string path = FuzzInput::Write("replays/fuzz.replay", data, size);
    LoadReplayDetails(path);
    static MemoryImage canvas;
    if (canvas.GetWidth() == 0)
        canvas.Create(800, 600);
    Board board(nullptr);
    if (board.LoadGame("fuzz") == 0)
    {
        int left = kUpdates;
        for (int i = 0; i < left && board.GetLogic() != nullptr && board.GetLogic()->IsReplayPlayback(); ++i)
        {
            board.Update();
            if (left == kUpdates && board.GetLogic() != nullptr && LevelEnded(board.GetLogic()))
                left = std::min(kUpdates, i + 1 + kAfterLevelEnd);
        }
        // The board may have put another mode in place (a load error).
        if (GameLogic* mode = board.GetLogic())
        {
            Graphics g(&canvas);
            mode->DrawLevel(&g);
            mode->DrawInterface(&g);
            mode->DrawOverlay(&g);
        }
    }
    if (GameLogic* logic = board.GetLogic())
        if (LevelInstance* level = logic->GetLevel())
            level->Clear();
    board.SetLogic(nullptr);
    return 0;
}
