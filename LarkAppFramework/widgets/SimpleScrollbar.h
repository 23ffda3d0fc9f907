#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ScrollbarWidget.h"

#include "graphics/Rect.h"

#include <cstdint>

namespace Lark
{

class Image;

// A scroll bar drawn from images: a nine-part track and a thumb with
// pressed and hover looks. The thumb travels between the track margins
// (the arrows' size no longer counts). The creator sets the fields; the
// images are borrowed.
class SimpleScrollbar : public ScrollbarWidget
{
public:
    Rect mFirstButtonRect;  // relative to the bar
    Rect mSecondButtonRect; // its y relative to the bar's bottom edge
    Image* mTrackImage = nullptr;
    BoxMargins mTrackInsets;
    bool mThumbHover = false;
    Image* mThumbImage = nullptr;
    Image* mThumbPressedImage = nullptr;
    Image* mThumbHoverImage = nullptr;
    int32_t mThumbX = 0;
    // Source pixels: left column width, top row height, start of the right
    // column, start of the bottom row; all zero: a plain nine-part box.
    BoxMargins mThumbMargins;
    BoxMargins mTrackMargins; // start and end of the thumb's travel

    SimpleScrollbar(int32_t id, ScrollListener* listener);
    ~SimpleScrollbar() override;

    void Draw(Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void PlaceWithArrows(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void PaintThumb(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetTrackLength() override;
    int32_t GetThumbOffset() override;
    void MoveThumbTo(int32_t offset) override;

private:
    int32_t StartMargin() const { return mHorizontal ? mTrackMargins.mLeft : mTrackMargins.mTop; }
};

}
