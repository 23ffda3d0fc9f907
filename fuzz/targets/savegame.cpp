// Saved games and replay files as the board reads them: the header alone
// (as the file browser reads it), then the whole file into a board, whose
// loaded game, when the file held one that plays, runs a few updates of its
// playback. Bad data ends in an OakException inside the reader, which the
// board turns into its load error.
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/GameFactories.h"
#include "play/GameLogic.h"
#include "play/ReplayDetails.h"
#include "play/ReplayMgr.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>

using namespace Lark;

namespace
{

class FuzzMode : public GameLogic
{
public:
    FuzzMode(Board* board, int mode) : GameLogic(board) { mMode = mode; }
};

void RegisterModes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InstallReplayMgr();
    for (int mode : {1, 2, 3, 5, 6})
        RegisterGameLogicType(mode, [mode](Board* board) { return new FuzzMode(board, mode); });
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    RegisterModes();
    try
    {
        DataSync reader;
        reader.SetReaderMemory(data, static_cast<int>(size), false);
        RefPtr<ReplayDetails> header(new ReplayDetails());
        header->Sync(reader);
    }
    catch (const OakException&)
    {
    }
    Board board(nullptr);
    try
    {
        DataSync reader;
        reader.SetReaderMemory(data, static_cast<int>(size), false);
        board.SyncGame(reader, false);
        for (int i = 0; i < 40 && board.GetLogic() != nullptr; ++i)
            board.GetLogic()->Update();
    }
    catch (const OakException&)
    {
    }
    if (GameLogic* logic = board.GetLogic())
        if (LevelInstance* level = logic->GetLevel())
            level->Clear();
    board.SetLogic(nullptr);
    return 0;
}
