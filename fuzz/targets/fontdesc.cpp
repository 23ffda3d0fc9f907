// A bitmap font descriptor: run, used at several scales, written as a cache
// and read back, which must give the same font.
#include "FuzzFontHost.h"
#include "FuzzInput.h"

#include "graphics/fonts/FontData.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <vector>

using namespace Lark;

namespace
{

std::vector<uint8_t> StreamOf(FontData& data)
{
    DataSync sync;
    sync.SetWriterMemory(1024);
    data.Sync(sync);
    const DataWriter* writer = sync.GetWriter();
    return std::vector<uint8_t>(writer->GetData(), writer->GetData() + writer->GetLength());
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFontHost host; // its image table lives as long as the input
    const std::string path = FuzzInput::Write("font.txt", data, size);
    FontData* font = new FontData();
    font->AddRef();
    font->Load(&host, path);
    FuzzFontHost::UseFont(font);
    if (font->mInitialized)
    {
        const std::string cache = FuzzInput::Folder() + "font.bin";
        const std::vector<uint8_t> before = StreamOf(*font);
        if (!font->SaveCache(cache))
            __builtin_trap();
        FontData copy;
        if (!copy.LoadCache(&host, cache, FuzzInput::Folder()) || StreamOf(copy) != before)
            __builtin_trap(); // the cache must hold the font whole
    }
    font->Release();
    return 0;
}
