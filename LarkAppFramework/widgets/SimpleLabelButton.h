#pragma once

#include "widgets/ButtonWidget.h"

#include "graphics/Color.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>

namespace Lark
{

// A text button with per-state label colours (normal, over, pressed,
// disabled), font-layer colours, an optional underline and an optional
// nine-part background. A state colour with alpha 0 is unset and falls
// back to the normal colour.
class SimpleLabelButton : public ButtonWidget
{
public:
    enum
    {
        STATE_NORMAL = 0,
        STATE_OVER = 1,
        STATE_PRESSED = 2,
        STATE_DISABLED = 3
    };
    LarkString mLabelText;
    bool mMultiLine = false;
    bool mImageBox = false;
    int32_t mLineSpacing = -1;
    int32_t mTextWidth = 0;
    int32_t mTextHeight = 0;
    int32_t mTextX = 0;
    int32_t mTextY = 0;
    int32_t mPressedX = 0;
    int32_t mPressedY = 0;
    int32_t mHorizontalAlign = 0; // 0 centred, else left (multi-line: -1, 0, 1 justification)
    int32_t mVerticalAlign = -1;  // 0 centred, else top
    Color mLabelColors[4];
    Color mLayerColors[4];
    Color mLayerMultipliers[4];
    std::string mFirstLayerName;
    std::string mSecondLayerName;
    int32_t mUnderlineOffset = 3;
    int32_t mUnderlineThickness = 0;

    // The font is copied.
    SimpleLabelButton(Font* font, const LarkString& label, int32_t id, ButtonListener* listener, bool fitToInk);
    ~SimpleLabelButton() override;

    // A label with a newline turns multi-line on; it is never turned off.
    void SetLabel(const LarkString& label, bool fitToInk);
    // The colour of a state with the normal colour for an unset one.
    Color StateColor(const Color* colors, int32_t state) const;

    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DrawButtonImage(Graphics* g, Image* image, const Rect& src, int32_t x, int32_t y) override;

    // c moved towards target by f (0..1), each channel clamped to 0..255.
    static Color BlendTowards(const Color& c, const Color& target, double f);

private:
    void FitToInk();
    void Measure();
    void ApplyLayerColors(int32_t state);
};

}
