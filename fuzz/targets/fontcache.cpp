// A bitmap font cache file: read, used at several scales, written again and
// read back, which must give the same font.
#include "FuzzFontHost.h"
#include "FuzzInput.h"

#include "graphics/fonts/FontData.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontHost host; // its image table lives as long as the input
    const std::string path = FuzzInput::Write("font.bin", data, size);
    FontData* font = new FontData();
    font->AddRef();
    if (font->LoadCache(&host, path, FuzzInput::Folder()))
    {
        font->EnsureSubPixelBounds();
        FuzzFontHost::UseFont(font);
        FuzzFontHost::ExpectCacheHoldsFont(*font, FuzzInput::Folder() + "again.bin");
    }
    font->Release();
    return 0;
}
