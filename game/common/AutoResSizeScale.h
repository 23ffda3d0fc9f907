#pragma once

namespace Lark
{

class Image;
class Point;
class Rect;

// Factors from the 1024 x 768 design units to real pixels: of the window
// (real window size over the application's logical size), or of an image
// that holds more pixels than its logical size.
class AutoResSizeScale
{
public:
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;

    // fromWindow: the window's factors; else 1, 1.
    explicit AutoResSizeScale(bool fromWindow);
    // The image's real pixels over its logical size; the window's factors
    // instead when fromWindow is set, and 1, 1 for an image without a
    // separate pixel size.
    void AutoResSizeScaleFromImage(Image* image, bool fromWindow);

    float ScaleX(float value) const { return mScaleX * value; }
    float ScaleY(float value) const { return mScaleY * value; }
    // Truncated toward zero.
    Point ScalePoint(const Point& p) const;
    Rect ScaleRect(const Rect& r) const;
    void ScaleFPoint(float x, float y, float& outX, float& outY) const;

private:
    void SetFromWindow(bool fromWindow);
};

}
