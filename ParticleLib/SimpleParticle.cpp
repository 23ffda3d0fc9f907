#include "SimpleParticle.h"

namespace Lark
{

void SimpleParticle::Draw(Graphics* g)
{
    if (mAge >= 0)
        DrawParticle(g);
}

bool SimpleParticle::Update()
{
    ++mAge;
    if (mLife != 0 && mAge >= mLife)
        return false;
    return UpdateParticle();
}

}
