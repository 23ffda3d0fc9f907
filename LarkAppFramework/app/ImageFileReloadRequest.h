#pragma once

#include "graphics/ImageReloadRequest.h"
#include "imagecodecs/ImageLoadParams.h"

#include <memory>
#include <string>

namespace Lark
{

// Loads an image file again, after its pixels were purged or when they
// were deferred, by repeating the original load request through the image
// codecs (the pixels always: never size-only).
class ImageFileReloadRequest : public ImageReloadRequest
{
public:
    // loadedPath is the file the first load read ("" when none did yet).
    explicit ImageFileReloadRequest(const ImageLoadParams& params, const std::string& loadedPath = std::string());

    std::unique_ptr<ImageReloadRequest> Clone() const override;
    bool Load(DecodedImage& out) override;
    void PrepareReload() override;
    std::string GetLoadedPath() const override { return mLoadedPath; }
    void SetLoadedPath(const std::string& path) override { mLoadedPath = path; }

    const ImageLoadParams& GetParams() const { return mParams; }

private:
    ImageLoadParams mParams;
    std::string mLoadedPath;
};

}
