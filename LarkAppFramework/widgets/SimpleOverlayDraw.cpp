/*
 * Draws its target's overlay after shifting the graphics origin back by its own offset, so the
 * target draws in its own coordinates; it takes no mouse input.
 */
#include "widgets/SimpleOverlayDraw.h"

#include "graphics/Graphics.h"

namespace Lark
{

SimpleOverlayDraw::SimpleOverlayDraw(Widget* target) : mTarget(target)
{
    mAcceptsMouse = false;
}

SimpleOverlayDraw::~SimpleOverlayDraw() = default;

void SimpleOverlayDraw::Draw(Graphics* g)
{
    if (mTarget == nullptr)
        return;
    g->Translate(-mX, -mY);
    mTarget->DrawOverlay(g);
    g->Translate(mX, mY);
}

}
