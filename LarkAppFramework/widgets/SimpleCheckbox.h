#pragma once

#include "widgets/Checkbox.h"

#include "graphics/Color.h"
#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

class Font;

// The skinned check box (or radio box): a box drawn from the skin's check
// box image (checked half on top, unchecked half below) or in a built-in
// look, with a label to its right.
class SimpleCheckbox : public Checkbox
{
public:
    Font* mFont = nullptr; // owned copy
    LarkString mLabel;
    bool mRadio = false; // a filled square instead of a cross
    int32_t mImageX = 0;
    int32_t mImageY = 0;
    int32_t mLabelYOffset = 0;
    int32_t mBoxWidth = 17;
    int32_t mBoxHeight = 17;
    int32_t mGap = 5;
    Color mLabelColor = Color::White;
    Color mUncheckedLabelColor;
    int32_t mDimUncheckedLabel = 0;

    // image may be null; font null takes the current skin's text font. The
    // font is copied.
    SimpleCheckbox(const LarkString& label, int32_t id, CheckboxListener* listener, Image* image,
                   Font* font = nullptr);
    ~SimpleCheckbox() override;

    void SetFont(Font* font);
    // Width = box + gap + label.
    void UpdateWidth();
    void Draw(Graphics* g) override;

private:
    void DrawBuiltInBox(Graphics* g);
};

}
