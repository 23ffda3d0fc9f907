#pragma once

// Checks of what a player sees, on laid-out widgets and drawn pixels: a
// control outside its dialog's frame, two controls over each other, a text
// colour that does not stand out from its ground. Each returns what it
// found as readable lines (empty when all is well), so that one test can
// report every fault of a screen at once.

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Dialog.h"
#include "widgets/Slider.h"
#include "widgets/Widget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace GameTest
{

inline std::string DescribeRect(const Lark::Rect& r)
{
    std::ostringstream s;
    s << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << " x " << r.mHeight << ")";
    return s.str();
}

// A widget named as a reader of a failure finds it: its kind and id.
inline std::string DescribeWidget(Lark::Widget* w)
{
    if (auto* b = dynamic_cast<Lark::ButtonWidget*>(w))
        return "button " + std::to_string(b->mId);
    if (auto* c = dynamic_cast<Lark::Checkbox*>(w))
        return "check box " + std::to_string(c->mId);
    if (auto* s = dynamic_cast<Lark::Slider*>(w))
        return "slider " + std::to_string(s->mId);
    return "a widget";
}

// A widget's rectangle in screen coordinates.
inline Lark::Rect AbsRect(Lark::Widget* w)
{
    const Lark::Point at = w->GetAbsPos();
    return Lark::Rect(at.mX, at.mY, w->mWidth, w->mHeight);
}

inline bool RectInside(const Lark::Rect& inner, const Lark::Rect& outer)
{
    return inner.mX >= outer.mX && inner.mY >= outer.mY && inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
           inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
}

inline int RectOverlap(const Lark::Rect& a, const Lark::Rect& b)
{
    const int w = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - std::max(a.mX, b.mX);
    const int h = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - std::max(a.mY, b.mY);
    return w > 0 && h > 0 ? w * h : 0;
}

// The part of a dialog its controls belong in, in screen coordinates: the
// dialog less its background and content insets (the frame's border and
// title stripe lie outside it).
inline Lark::Rect InnerFrame(Lark::Dialog* d)
{
    const Lark::Rect outer = AbsRect(d);
    const Lark::BoxMargins& b = d->mBackgroundInsets;
    const Lark::BoxMargins& c = d->mContentInsets;
    return Lark::Rect(outer.mX + b.mLeft + c.mLeft, outer.mY + b.mTop + c.mTop,
                      outer.mWidth - b.mLeft - c.mLeft - b.mRight - c.mRight,
                      outer.mHeight - b.mTop - c.mTop - b.mBottom - c.mBottom);
}

// The shown controls of a dialog (its children and any widgets that belong
// to it but live elsewhere, such as a footer button in the manager's
// coordinates) that leave its inner frame.
inline std::vector<std::string> ControlsOutsideFrame(Lark::Dialog* d, const std::vector<Lark::Widget*>& extra = {})
{
    std::vector<std::string> found;
    const Lark::Rect frame = InnerFrame(d);
    std::vector<Lark::Widget*> controls(d->mChildren.begin(), d->mChildren.end());
    controls.insert(controls.end(), extra.begin(), extra.end());
    for (Lark::Widget* w : controls)
    {
        if (w == nullptr || !w->mVisible || w->mWidth <= 0 || w->mHeight <= 0)
            continue;
        const Lark::Rect r = AbsRect(w);
        if (!RectInside(r, frame))
            found.push_back(DescribeWidget(w) + " at " + DescribeRect(r) + " leaves the frame " +
                            DescribeRect(frame));
    }
    return found;
}

// Pairs of shown widgets of the list that cover each other.
inline std::vector<std::string> OverlappingWidgets(const std::vector<Lark::Widget*>& widgets)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < widgets.size(); ++i)
        for (size_t j = i + 1; j < widgets.size(); ++j)
        {
            Lark::Widget* a = widgets[i];
            Lark::Widget* b = widgets[j];
            if (a == nullptr || b == nullptr || !a->mVisible || !b->mVisible)
                continue;
            if (RectOverlap(AbsRect(a), AbsRect(b)) > 0)
                found.push_back(DescribeWidget(a) + " " + DescribeRect(AbsRect(a)) + " and " + DescribeWidget(b) + " " +
                                DescribeRect(AbsRect(b)) + " overlap");
        }
    return found;
}

// The relative luminance of an sRGB colour (0xRRGGBB), as the readability
// guidelines define it.
inline double RelativeLuminance(uint32_t rgb)
{
    auto channel = [](uint32_t v) {
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// 1 (no contrast) to 21 (black on white); text wants at least 3.
inline double ContrastRatio(uint32_t rgbA, uint32_t rgbB)
{
    const double a = RelativeLuminance(rgbA), b = RelativeLuminance(rgbB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The mean colour (0xRRGGBB) of the opaque pixels of a rectangle of a
// picture's bits (0xAARRGGBB, row after row); 0 when none is opaque.
inline uint32_t MeanOpaqueColour(const uint32_t* bits, int width, int height, const Lark::Rect& r)
{
    uint64_t red = 0, green = 0, blue = 0, n = 0;
    for (int y = std::max(0, r.mY); y < std::min(height, r.mY + r.mHeight); ++y)
        for (int x = std::max(0, r.mX); x < std::min(width, r.mX + r.mWidth); ++x)
        {
            const uint32_t p = bits[size_t(y) * size_t(width) + size_t(x)];
            if ((p >> 24) < 128)
                continue;
            red += (p >> 16) & 0xFF;
            green += (p >> 8) & 0xFF;
            blue += p & 0xFF;
            ++n;
        }
    if (n == 0)
        return 0;
    return uint32_t(red / n) << 16 | uint32_t(green / n) << 8 | uint32_t(blue / n);
}

}
