#pragma once

namespace Lark
{

// Told by a check box when it is toggled, under the check box's id.
class CheckboxListener
{
public:
    virtual ~CheckboxListener() = default;

    virtual void CheckboxChecked(int id, bool checked) = 0;
};

}
