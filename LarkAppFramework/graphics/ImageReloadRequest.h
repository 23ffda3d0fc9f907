#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

// A picture as a decoder hands it over. Either mBits (width x height + 1
// words, the last one spare for the guard) or mColorIndices (width x height
// bytes) with mPalette (256 words 0xAARRGGBB). The arrays are owned here
// until an image takes them.
struct DecodedImage
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<uint32_t[]> mBits;
    std::unique_ptr<uint8_t[]> mColorIndices;
    std::unique_ptr<uint32_t[]> mPalette;
    std::string mFilePath;      // the file decoded
    std::string mAlphaFilePath; // the separate alpha file, when there was one
    // The full-resolution size of a picture loaded from a lower art
    // resolution; 0 and 0 when the file is at its own size.
    int32_t mLogicalWidth = 0;
    int32_t mLogicalHeight = 0;
};

// What an image keeps to load its picture again after its pixels were
// purged: the image loading of the application implements it over its image
// codecs.
class ImageReloadRequest
{
public:
    virtual ~ImageReloadRequest() = default;

    virtual std::unique_ptr<ImageReloadRequest> Clone() const = 0;
    // Decodes the picture again; false when the file cannot be loaded.
    virtual bool Load(DecodedImage& out) = 0;
    // Makes the request look the file up anew (a changed art-resolution
    // folder may now give another file).
    virtual void PrepareReload() {}
    // The path that the last Load actually read.
    virtual std::string GetLoadedPath() const = 0;
    virtual void SetLoadedPath(const std::string& path) = 0;
};

}
