#pragma once
#include "SimpleParticle.h"
#include "text/LarkString.h"

#include <memory>

namespace Lark
{

class Font;
class MemoryImage;

// A line of text living in a particle system: points scored on an object,
// developer notices, mission titles. Screen units (1024 x 768); the text
// is centred on x, and y is its vertical centre (or its top with a
// vertical anchor of -1). It fades in and out, may carry a drop shadow,
// and in software drawing shows an image of itself rendered at its first
// draw (so a text changed after that keeps showing the old one).
class TextParticle : public SimpleParticle
{
public:
    TextParticle();
    ~TextParticle() override;

    void DrawParticle(Graphics* g) override;

    // The text's width in its font, measured once.
    int GetWidth();
    Font* GetFont() const;
    // Moves the position so that the text keeps a margin of 10 inside the
    // rectangle: horizontally by the text's box, vertically by the point.
    void ClampToScreen(float left, float top, float width, float height);

    bool HasTextImage() const { return mTextImage != nullptr; }

    bool mDrawAsImage;
    int mFontId;                // a font resource id
    int mShadowColor = 0;       // 0xRRGGBB; 0: no shadow
    LarkString mText;
    int mVerticalAnchor = 0;    // 0 centre, -1 top

protected:
    void DrawText(Graphics* g, int alpha);
    void RenderTextImage();

    std::unique_ptr<MemoryImage> mTextImage;
    int mImageOffsetX = 0;
    int mImageOffsetY = 0;
    int mTextWidth = 0;         // 0: not measured yet
};

}
