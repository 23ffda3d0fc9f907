// What orbs read of the level and the game mode through their game data.
#include "objects/GameObj.h"

#include "play/GameLogic.h"

namespace Lark
{

int GameObj::GetModeValue() const
{
    GameLogic* logic = GetGameLogic();
    return logic != nullptr ? logic->GetModeValue() : 0;
}

float GameObj::GetBonusFraction() const
{
    // The bonus meter belongs to the level's scoring; a level without it
    // shows an empty meter.
    return 0.0f;
}

}
