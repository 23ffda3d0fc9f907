#pragma once

#include <cstdint>

namespace Lark
{

class MemoryImage;

// Measures how much an operation changes an image's memory: opened before
// it and closed after it, it passes the difference of the image's memory
// size (bytes, negative when memory was freed) to the application's
// accounting, and stamps the image as used now. Guards nest: while one
// measures an image, an inner guard of the same image does nothing, so a
// change is counted once. The image must outlive the guard.
class ImageMemoryGuard
{
public:
    explicit ImageMemoryGuard(MemoryImage* image);
    ~ImageMemoryGuard();
    ImageMemoryGuard(const ImageMemoryGuard&) = delete;
    ImageMemoryGuard& operator=(const ImageMemoryGuard&) = delete;

private:
    MemoryImage* mImage; // null when an outer guard measures the image
    int32_t mSizeBefore = 0;
};

}
