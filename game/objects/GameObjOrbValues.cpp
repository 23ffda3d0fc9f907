// What orbs read of the level and the game mode through their game data.
#include "objects/GameObj.h"

#include "levels/LevelInstance.h"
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
    // Outside a level the meter shows empty.
    return mLevel != nullptr ? mLevel->GetBonusFraction() : 0.0f;
}

}
