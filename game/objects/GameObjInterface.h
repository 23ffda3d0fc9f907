#pragma once

namespace Lark
{

class Graphics;

// The game-side operations that the level calls on the objects that take
// part in play (blocks, the paddle, orbs). The level finds the interface on
// an object with a type check.
class GameObjInterface
{
public:
    virtual ~GameObjInterface() = default;

    // No caller goes through the interface; the classes' own hit operations
    // are called directly.
    virtual void TakeHit() = 0;
    // The object goes at once (the level-won celebration, an explosion).
    virtual void DestroyNow() = 0;
    virtual void DrawShadow(Graphics* g) = 0;
    // The level's second drawing pass.
    virtual void DrawOverlay(Graphics* g) = 0;
    // A new shot starts.
    virtual void OnStartShot() = 0;
};

}
