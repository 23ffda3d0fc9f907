#pragma once

#include "widgets/Widget.h"

#include "graphics/Color.h"

#include <cstdint>

namespace Lark
{

class Font;
class Graphics;
class Image;
class SliderListener;

// A thumb image moved along a track image, holding a value from 0.0 to 1.0.
// A press on the thumb drags it (the listener hears every change); a press
// on the track jumps the value to the point and reports it on release. Room
// may be kept at the far end for a percentage label. Geometry in pixels.
class Slider : public Widget
{
public:
    SliderListener* mListener; // not owned; may be null
    double mValue = 0.0;
    int32_t mId;
    Image* mTrackImage; // not owned; may be null
    Image* mThumbImage; // not owned; may be null
    int32_t mThumbMargin = 0; // a press this far beside the thumb still takes it
    Font* mLabelFont = nullptr; // owned copy
    bool mDragging = false;
    int32_t mDragOffsetX = 0;
    int32_t mDragOffsetY = 0;
    int32_t mLabelWidth = 0;
    Color mLabelColor{255, 255, 255, 255};
    bool mHorizontal = true;

    Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener);
    ~Slider() override;

    // Clamped to 0 .. 1.
    virtual void SetValue(double value, bool notify);
    virtual bool AlwaysTrue();

    // The label's room is extraWidth plus the width of "100".
    void SetLabelFont(Font* font, int32_t extraWidth);
    int32_t GetUsableWidth();
    int32_t GetUsableHeight();
    int32_t GetThumbX();
    int32_t GetThumbY();

    void Draw(Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUp(int32_t x, int32_t y) override;
    void MouseDrag(int32_t x, int32_t y) override;

private:
    int32_t ThumbWidth() const;
    int32_t ThumbHeight() const;
    void SetAppCursor(int32_t cursor);
    void Notify(double value);
};

}
