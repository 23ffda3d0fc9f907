// The BMP reader: the whole picture, then its size alone.
#include "FuzzInput.h"

#include "imagecodecs/BMPReader.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"

#include <memory>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("picture.bmp", data, size);
    // Each input is read twice, first decoding the whole picture and then with mSizeOnly set, so
    // the size-only path runs on the same bytes.
    for (bool sizeOnly : {false, true})
    {
        ImageLoadParams params(path, false);
        params.mSizeOnly = sizeOnly;
        // The unique_ptr deletes whatever image the reader returns, a null result included, before
        // the next pass.
        std::unique_ptr<ImageLib::Image> image(ImageLib::ReadBMPImage(path, params));
    }
    return 0;
}
