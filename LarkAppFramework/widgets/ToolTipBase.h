#pragma once

#include "core/RefCount.h"

#include <cstdint>

namespace Lark
{

class Graphics;
class Widget;

// An overlay helper a widget holds by counted reference (a button's tool
// tip): each draw of its owner asks for an overlay pass when ShouldShow, and
// that pass draws the tip over the whole tree.
class ToolTipBase : public RefCount
{
public:
    int32_t mPriority = 2;
    bool mRegistered = false;
    Widget* mOwner; // not owned

    explicit ToolTipBase(Widget* owner);
    ~ToolTipBase() override;

    virtual void RequestOverlay();
    virtual bool ShouldShow();
    virtual void DrawOverlay(Graphics* g, int32_t priority);
    virtual void DrawTip(Graphics* g, int32_t priority);
    // Once per update of the owner.
    virtual void Update();

    void DrawOwnOverlay(Graphics* g);
};

}
