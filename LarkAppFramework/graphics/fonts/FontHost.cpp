/*
 * Gives the default font host: each glyph image path is decoded once through the image codecs,
 * kept in a map for the host's lifetime and shared by counted reference with later callers, and
 * error reports go to the trace output.
 */
#include "graphics/fonts/FontHost.h"

#include "text/LarkString.h"
#include "debug/Trace.h"
#include "graphics/ImageReloadRequest.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoadParams.h"

namespace Lark
{

FontHost* gFontHost = nullptr;

FontHost::FontHost() = default;

FontHost::~FontHost() = default;

FontImageRef FontHost::GetSharedImage(const std::string& path, bool& newlyLoaded)
{
    newlyLoaded = false;
    auto found = mImages.find(path);
    if (found != mImages.end())
        return found->second;
    MemoryImage* image = LoadImageFile(path);
    // A failed load is not recorded, so each later call for this path tries to decode the file
    // again.
    if (image == nullptr)
        return FontImageRef();
    FontImageRef ref(new RefCountWrap<MemoryImage>(image, true));
    mImages[path] = ref;
    newlyLoaded = true;
    return ref;
}

void FontHost::ShowError(const LarkString& text)
{
    TracePrintf("%s\n", text.ToUTF8().c_str());
}

MemoryImage* FontHost::LoadImageFile(const std::string& path)
{
    // Glyph images carry their own alpha; no separate alpha picture.
    ImageLoadParams params(path, false);
    DecodedImage decoded;
    if (!ImageLib::LoadDecodedImage(params, decoded))
        return nullptr;
    MemoryImage* image = new MemoryImage();
    image->SetFromDecodedImage(decoded, nullptr);
    return image;
}

}
