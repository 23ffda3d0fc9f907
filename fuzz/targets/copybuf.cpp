// The level editor's copy-buffer files ("LevelEditor/CopyBuf<n>.bin"): the
// save-version header, then an object list in the level file's form. A
// damaged file must end in OakException, never in a crash or an allocation
// sized by the file; what was read must write and read back. Then the
// editor reads the file as its buffer and pastes it twice into a level (in
// place, and moved to the mouse), which adds the objects and a pasted
// group's members; the level is then played on a board, a shot fired into
// what was pasted.
#include "FuzzInput.h"
#include "FuzzShots.h"

#include "PhysObj.h"
#include "Vec2.h"
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "editor/LevelEditor.h"
#include "editor/ObjectListStream.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/RelaxLogic.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kBuffer = 1;
constexpr int kShots = 1;

// The buffer pasted into a relax level that holds a paddle, the level left
// to play on the board.
void PasteAndPlay(const uint8_t* data, size_t size)
{
    MemoryImage& canvas = FuzzShots::PrepareBoardPlay();
    Board board(nullptr);
    RefPtr<RelaxLogic> mode(new RelaxLogic(&board));
    board.SetLogic(mode.Get());
    RefPtr<LevelInstance> level(new LevelInstance(mode.Get()));
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(120, true);
    Vec2 centre(400.0f, 300.0f);
    paddle->SetPosition(&centre);
    level->AddObject(paddle.Get());
    mode->SetLevel(level.Get());
    {
        LevelEditor editor(&board);
        editor.mEditorFolder = FuzzInput::Folder() + "LevelEditor/";
        editor.mMessageBoxHook = [](const LarkString&, const LarkString&, int) { return 0; };
        FuzzInput::Write("LevelEditor/CopyBuf1.bin", data, size);
        editor.ReadCopyBufferFiles();
        editor.LoadLevel(level.Get());
        editor.PasteBuffer(false, kBuffer);
        editor.PasteBuffer(true, kBuffer);
        LevelEditor::ResetEditorFlags();
    }
    level->StartShot();
    FuzzShots::Play(board, FuzzShots::Seed(data, size), kShots);
    Graphics g(&canvas);
    if (GameLogic* current = board.GetLogic())
    {
        current->DrawLevel(&g);
        if (LevelInstance* playing = current->GetLevel())
            playing->Clear();
    }
    level->Clear();
    board.SetLogic(nullptr);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    std::vector<RefPtr<PhysObj>> objects;
    try
    {
        ReadObjectListBytes(data, int(size), objects);
    }
    catch (const OakException&)
    {
        return 0;
    }
    // What was read writes back to a stream that reads again, twice over (a
    // refusal escapes: the editor would have stored a buffer it cannot
    // paste). Values a paddle derives on reading may move in their last
    // bits from one round to the next, so the bytes need not match.
    std::vector<RefPtr<PhysObj>> current = objects;
    for (int round = 0; round < 2; ++round)
    {
        DataSync writer;
        WriteObjectListStream(writer, current);
        std::vector<RefPtr<PhysObj>> again;
        ReadObjectListStream(writer, again);
        if (again.size() != current.size())
            __builtin_trap();
        current.swap(again);
    }
    PasteAndPlay(data, size);
    return 0;
}
