#pragma once
#include "core/RefPtr.h"

#include <functional>

namespace Lark
{

class Board;
class DataSync;
class GameLogic;
class PhysObj;

// Game modes by class type (the mode number saved with a game): 1, 5 and 6
// a mission game, 2 relax, 3 the duel (a saved networked duel comes back as
// a local one). The tutorial (4) is never restored. Each mode registers how
// it is made when its code is linked in, so this file does not depend on
// the modes.
using GameLogicMaker = std::function<GameLogic*(Board* board)>;
// An empty maker removes the entry. Types 0 and 4 cannot be registered.
void RegisterGameLogicType(int classType, GameLogicMaker maker);
// A new mode on the board, or OakException "Unsupported GameLogic class
// type: %d".
GameLogic* CreateGameLogicByType(int classType, Board* board);

// The game's physics objects by class type, installed as the physics
// layer's factory: "Unsupported PhysObj class type: %d" for any code that
// is not a game object.
PhysObj* CreatePhysObjByType(int classType);

// The game mode of a saved game: int32 -2 for none, -1 followed by the mode
// number (uint8) and the mode's record, or the id of a mode read before in
// this stream. Reading refuses -2 ("Saved game holds no game mode"), an
// unknown class and an id that is not a game mode, with OakException; mode
// is replaced only on success.
void SyncGameLogicRef(DataSync& sync, RefPtr<GameLogic>& mode, Board* board);

}
