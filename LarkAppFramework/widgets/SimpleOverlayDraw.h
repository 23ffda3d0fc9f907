#pragma once

#include "widgets/Widget.h"

namespace Lark
{

// Placed as the last child of a widget, it draws that widget's overlay
// after (on top of) the widget's other children.
class SimpleOverlayDraw : public Widget
{
public:
    Widget* mTarget; // not owned

    explicit SimpleOverlayDraw(Widget* target);
    ~SimpleOverlayDraw() override;
    void Draw(Graphics* g) override;
};

}
