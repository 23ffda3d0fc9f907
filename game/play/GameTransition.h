#pragma once
#include "core/RefCount.h"

namespace Lark
{

class Graphics;
class LevelInstance;

// What a game mode asks of the running hand-over between two levels: the
// level transition implements it. Held by the mode through a counting
// pointer while it runs. Main thread only.
class GameTransition : public RefCount
{
public:
    // One update; true once it has finished.
    virtual bool Update() = 0;
    virtual void Draw(Graphics* g) = 0;
    // The level that becomes the mode's level when it is done (may be null).
    virtual LevelInstance* GetNewLevel() const = 0;
};

}
