/*
 * Builds game modes from their class type, preferring makers registered at run time over the
 * built-in relax and duel modes, and writes or reads a saved game's mode reference through the
 * stream's ref-count id table. The registry is a function-local static map, so registering from
 * another file's static initialiser still finds it constructed. Creation and reading report
 * failure by OakException.
 */
#include "play/GameFactories.h"
#include "core/OakException.h"
#include "objects/GameObjectFactory.h"
#include "play/DuelLogic.h"
#include "play/GameLogic.h"
#include "play/RelaxLogic.h"
#include "streams/DataSync.h"

#include <map>

namespace Lark
{

namespace
{

std::map<int, GameLogicMaker>& Makers()
{
    static std::map<int, GameLogicMaker> makers;
    return makers;
}

// The modes this file makes when nothing else is registered for the type;
// a saved networked duel comes back as a local one.
GameLogic* MakeBuiltIn(int classType, Board* board)
{
    if (classType == GameLogic::kModeRelax)
        return new RelaxLogic(board);
    if (classType == GameLogic::kModeDuel)
        return new DuelLogic(board);
    return nullptr;
}

// The bare base and the tutorial are never made from a file.
bool IsRestorable(int classType)
{
    // Types 0 and 4 are refused both when registering and when creating, so no maker can bring
    // them back.
    return classType != 0 && classType != 4;
}

}

void RegisterGameLogicType(int classType, GameLogicMaker maker)
{
    if (!IsRestorable(classType))
        return;
    // A registered maker overrides the built-in one for its type; erasing it falls back to the
    // built-in again.
    if (maker)
        Makers()[classType] = std::move(maker);
    else
        Makers().erase(classType);
}

GameLogic* CreateGameLogicByType(int classType, Board* board)
{
    auto found = Makers().find(classType);
    GameLogic* made = nullptr;
    // A registered maker that returns null ends in the same exception as an unknown type.
    if (IsRestorable(classType))
        made = found != Makers().end() ? found->second(board) : MakeBuiltIn(classType, board);
    if (made == nullptr)
        ThrowOakException("Unsupported GameLogic class type: %d", classType);
    return made;
}

PhysObj* CreatePhysObjByType(int classType)
{
    return CreateGameObject(classType);
}

void SyncGameLogicRef(DataSync& sync, RefPtr<GameLogic>& mode, Board* board)
{
    if (sync.IsWriting())
    {
        if (!mode)
        {
            int none = -2;
            sync.SyncLong(none);
            return;
        }
        // -1 means the mode is new to this stream, so its type byte and record follow; any other
        // id refers to a mode already written.
        int id = sync.GetRefCountIdForWrite(mode.Get());
        sync.SyncLong(id);
        if (id != -1)
            return;
        // The mode number is stored as one byte, so only values 0 to 255 survive the round trip.
        uint8_t classType = static_cast<uint8_t>(mode->GetMode());
        sync.SyncByte(classType);
        mode->Sync(sync);
        return;
    }
    int id = 0;
    sync.SyncLong(id);
    if (id == -2)
        ThrowOakException("Saved game holds no game mode");
    if (id != -1)
    {
        // Resolves only to a game mode read before in this stream.
        mode = sync.GetRefCountForReadAs<GameLogic>(id);
        return;
    }
    uint8_t classType = 0;
    sync.SyncByte(classType);
    RefPtr<GameLogic> made(CreateGameLogicByType(classType, board));
    if (!made)
        ThrowOakException("DataSync: Unknown factory type");
    // Registered before its record is read, so references to it from inside that record resolve to
    // this object.
    sync.AddRefCountForRead(made.Get());
    made->Sync(sync);
    mode = made;
}

}
