// The older font form: a widths file over a strip picture, used at several
// scales.
#include "FuzzFontHost.h"
#include "FuzzInput.h"

#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("font.dat", data, size);
    MemoryImage strip;
    strip.Create(64, 12);
    FontData* font = new FontData();
    font->AddRef();
    font->LoadFromWidthsFile(&strip, path);
    FuzzFontHost::UseFont(font);
    font->Release();
    return 0;
}
