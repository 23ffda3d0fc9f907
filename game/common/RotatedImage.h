#pragma once

#include "common/WrappedImage.h"

#include <string>

namespace Lark
{

class Graphics;
class Image;
class ImageMgr;
class LazyTransform;
class Rect;

// One slot of a per-material cache of rotated cells, for software drawing,
// where turning a cell on every frame would cost too much. It remembers
// which source cell at which angle it holds; the copies themselves live in
// an ImageMgr under a key of base key, cell and angle, so every block that
// shows the same cell at the same angle shares one copy.
class RotatedImage
{
public:
    Image* mSource = nullptr; // not owned
    WrappedImageRef mImage;   // the rotated copy
    float mAngle = 0.0f;      // radians
    int mCell = 0;            // top y of the source rectangle: the cell of a vertical strip

    RotatedImage() = default;
    virtual ~RotatedImage() = default;

    // The cached copy when source, cell and the transform's angle are the
    // remembered ones exactly; else null.
    Image* FindCurrent(Image* source, const LazyTransform& transform, const Rect& src) const;
    // The copy of src turned by the transform: found in cache under
    // baseKey + "_<cell>_<angle to four decimals>", else made (with a
    // 2-pixel margin on each side, at 0.78125 of its size in pixels in the
    // 800 x 600 art mode) and stored there.
    Image* GetRotatedImage(Graphics* g, Image* source, const LazyTransform& transform, const Rect& src,
                           ImageMgr* cache, const std::string& baseKey);
    void Clear();
};

}
