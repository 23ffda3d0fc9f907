#pragma once

namespace Lark
{

// Told by a scroll bar of its new position, under the bar's id.
class ScrollListener
{
public:
    virtual ~ScrollListener() = default;

    virtual void ScrollPosition(int id, double position) = 0;
};

}
