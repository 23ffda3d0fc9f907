/*
 * Turns a stream's class-type code into a new game object of that class. Any code without a case
 * throws, with the code in its message, so that path returns nothing.
 */
#include "objects/GameObjectFactory.h"
#include "core/OakException.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GroupObj.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"

namespace Lark
{

PhysObj* CreateGameObject(int classType)
{
    switch (classType)
    {
    case MyBall::kClassType:
        return new MyBall();
    case WaterBall::kClassType:
        return new WaterBall();
    case BlockRect::kClassType:
        return new BlockRect();
    case Paddle::kClassType:
        return new Paddle();
    case Bullet::kClassType:
        return new Bullet();
    case GroupObj::kClassType:
        return new GroupObj();
    default:
        ThrowOakException("Unsupported PhysObj class type: %d", classType);
    }
}

}
