/*
 * Used as a widget's overlay helper. RequestOverlay stores ShouldShow's answer and, when it is
 * yes, asks the owner to defer an overlay at mPriority. DrawOverlay draws only if that answer was
 * yes and the pass has the same priority. The base ShouldShow always answers no, and DrawTip and
 * Update do nothing.
 */
#include "widgets/ToolTipBase.h"

#include "widgets/Widget.h"

namespace Lark
{

ToolTipBase::ToolTipBase(Widget* owner) : mOwner(owner) {}

ToolTipBase::~ToolTipBase() = default;

void ToolTipBase::RequestOverlay()
{
    mRegistered = ShouldShow();
    if (mRegistered && mOwner != nullptr)
        mOwner->DeferOverlay(mPriority);
}

bool ToolTipBase::ShouldShow()
{
    return false;
}

void ToolTipBase::DrawOverlay(Graphics* g, int32_t priority)
{
    if (mRegistered && priority == mPriority)
        DrawTip(g, priority);
}

void ToolTipBase::DrawTip(Graphics*, int32_t) {}

void ToolTipBase::Update() {}

void ToolTipBase::DrawOwnOverlay(Graphics* g)
{
    DrawOverlay(g, mPriority);
}

}
