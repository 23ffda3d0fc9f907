#pragma once

#include "widgets/Widget.h"

#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <cstdint>

namespace Lark
{

class CheckboxListener;
class Image;

// A toggle: any mouse button inverts it and tells its CheckboxListener (if
// any) under its id. Drawn from an unchecked and a checked image (or two
// source rectangles of the first), or without images as a box with a cross.
class Checkbox : public Widget
{
public:
    CheckboxListener* mListener; // not owned; may be null
    int32_t mId;
    int32_t mSoundId = -1;
    bool mChecked = false;
    Image* mUncheckedImage; // not owned
    Image* mCheckedImage;   // not owned
    // With a non-zero mCheckedRect width both are parts of mUncheckedImage.
    Rect mCheckedRect;
    Rect mUncheckedRect;
    Color mOutlineColor{255, 255, 255};
    Color mBackgroundColor{80, 80, 80};
    Color mCheckColor{255, 255, 0};

    Checkbox(Image* uncheckedImage, Image* checkedImage, int32_t id, CheckboxListener* listener);
    ~Checkbox() override;

    virtual void SetChecked(bool checked, bool tell);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
};

}
