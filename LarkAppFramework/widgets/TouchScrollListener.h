#pragma once

namespace Lark
{

// Content that a TouchScrollWidget scrolls.
class TouchScrollListener
{
public:
    // Positive pixels move the content up, showing what lies below; answers
    // whether it moved.
    virtual bool TouchScrollBy(float pixels) = 0;
};

}
