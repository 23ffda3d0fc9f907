// A bitmap font descriptor: run, used at several scales, written as a cache
// and read back, which must give the same font.
#include "FuzzFontHost.h"
#include "FuzzInput.h"

#include "graphics/fonts/FontData.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontHost host; // its image table lives as long as the input
    const std::string path = FuzzInput::Write("font.txt", data, size);
    FontData* font = new FontData();
    font->AddRef();
    font->Load(&host, path);
    FuzzFontHost::UseFont(font);
    if (font->mInitialized)
        FuzzFontHost::ExpectCacheHoldsFont(*font, FuzzInput::Folder() + "font.bin");
    font->Release();
    return 0;
}
