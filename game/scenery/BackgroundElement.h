#pragma once
#include "common/WrappedImage.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "graphics/Rect.h"
#include "parse/ParserElement.h"

namespace Lark
{

class Graphics;
class LazyTransform;

// One layer of the scenery: an image placed, scaled, flipped and turned on
// the 1024 x 768 screen, with its parallax factor and its part in the
// level-up animation. Positions are logical pixels at shared scroll 0.
class BackgroundElement : public RefCount
{
public:
    BackgroundElement();
    ~BackgroundElement() override;

    MemoryImage* GetDarkImage() const { return mDarkImage ? mDarkImage->Get() : nullptr; }
    MemoryImage* GetLightImage() const { return mLightImage ? mLightImage->Get() : nullptr; }
    // The dark image becomes a wrap of image that does not own it.
    void SetDarkImage(MemoryImage* image);

    // (x, y + shared scroll x 768 x scroll).
    void GetDrawPosition(float& x, float& y) const;
    // The screen box of the drawn dark image; (0, 0, 1, 1) without one.
    Rect GetBounds() const;
    void ShiftParallax(float dx, float dy);
    void MoveBy(float dx, float dy);
    void SetLevelUpOrigin(int centreX, int centreY);

    void Draw(Graphics* g);
    void DrawAt(Graphics* g, float x, float y, int light);
    void DrawTransformed(Graphics* g, const LazyTransform& transform, int light);
    // t progress 0..1, b scale factor, c y shift, d light time, e warp time.
    void DrawLevelUp(Graphics* g, float t, float b, float c, int d, int e);
    // The dark image, then the light image at fraction x 255.
    void DrawLit(Graphics* g, float fraction);
    void DeleteImageBuffers();
    // When both images are palettized and the dark one is 1 x 1: a copy of
    // the light image (sharing its indices) with the 1 x 1 image's palette.
    void ApplyDarkPalette();

    WrappedImageRef mLightImage;
    bool mCrossfade = false;
    ParserElement mAttributes;
    WrappedImageRef mDarkImage;
    int mLevelUpDX = 0;
    int mLevelUpDY = 0;
    float mLevelUpScale = 1.0f;
    float mLevelUpOriginX = 0.0f;
    float mLevelUpOriginY = 0.0f;
    bool mWarpOrigin = false;
    bool mKeepX = false;
    bool mKeepY = false;
    float mLevelUpWarp = 1.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mRotation = 0.0f; // radians
    float mScaleX = 1.0f;   // negative: flipped
    float mScaleY = 1.0f;
    float mScroll = 1.0f;   // parallax factor of the shared scroll
    int mLevelUpDelay = 0;  // updates before its level-up fade begins

    // The shared vertical scroll of every scenery, in screen heights.
    static float sSharedScroll;

private:
    // image placed as the element's dark image is placed.
    void DrawImageAtPlace(Graphics* g, MemoryImage* image);
};

}
