#pragma once

#include "common/AutoResSizeScale.h"

#include <cstdint>

namespace Lark
{

class Image;
class MemoryImage;

// For one drawing block, an image that holds more pixels than its logical
// size shows its real pixels: its size becomes its pixel size and its
// texture coordinates stop being scaled. The scale (base) then turns design
// measures into the image's real pixels. An image without a separate pixel
// size is left alone. Restore (or the end of the block) undoes it once.
class AutoResSizeImage : public AutoResSizeScale
{
public:
    int32_t mRealHeight = 0;
    int32_t mRealWidth = 0;          // 0: nothing to undo
    MemoryImage* mImage = nullptr;   // not owned
    int32_t mHeight = 0;
    bool mRestored = true;
    int32_t mWidth = 0;

    AutoResSizeImage(Image* image, bool fromWindow);
    virtual ~AutoResSizeImage();
    AutoResSizeImage(const AutoResSizeImage&) = delete;
    AutoResSizeImage& operator=(const AutoResSizeImage&) = delete;

    void Restore();
};

}
