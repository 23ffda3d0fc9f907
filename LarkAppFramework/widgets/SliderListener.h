#pragma once

namespace Lark
{

// Told by a slider of its new value (0 to 1), under the slider's id.
class SliderListener
{
public:
    virtual ~SliderListener() = default;

    virtual void SliderVal(int id, double value) = 0;
};

}
