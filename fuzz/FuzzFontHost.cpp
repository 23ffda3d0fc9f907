/*
 * Backs the font fuzz targets with a host whose layer images are all one fixed picture built in
 * memory and whose errors vanish, then drives fonts through measuring and drawing, and checks that
 * a saved cache file reads back to the same font by comparing serialized bytes.
 */
#include "FuzzFontHost.h"

#include "files/FileUtil.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"
#include "text/LarkString.h"

#include <vector>

namespace Lark
{

namespace
{

// Serializes the font through a writing DataSync and copies out exactly the written bytes, so two
// fonts count as equal when these byte vectors match.
std::vector<uint8_t> StreamOf(FontData& data)
{
    DataSync sync;
    sync.SetWriterMemory(1024);
    data.Sync(sync);
    const DataWriter* writer = sync.GetWriter();
    return std::vector<uint8_t>(writer->GetData(), writer->GetData() + writer->GetLength());
}

}

void FuzzFontHost::ShowError(const LarkString&)
{
}

MemoryImage* FuzzFontHost::LoadImageFile(const std::string&)
{
    MemoryImage* image = new MemoryImage();
    image->Create(24, 16);
    uint32_t* bits = image->GetBits();
    // A fixed pattern that changes every third pixel, so each layer gets the same non-uniform
    // picture.
    for (int i = 0; i < 24 * 16; ++i)
        bits[i] = (i % 3 == 0) ? 0xFFFFFFFFu : 0x80FF0000u;
    return image;
}

void FuzzFontHost::UseFont(FontData* data)
{
    ImageFont font(data);
    MemoryImage target;
    target.Create(64, 32);
    Graphics g(&target);
    g.SetFont(&font);
    g.SetColor(Color::White);
    const LarkString text("AVa\xA0 Wy");
    // Each scale measures and then draws the same text, so shrinking and enlarging both run.
    for (float scale : {1.0f, 0.5f, 3.0f})
    {
        font.SetScale(scale);
        font.StringWidth(text);
        font.GetAscent();
        font.GetHeight();
        font.GetLineSpacing();
        g.DrawString(text, 2, 20);
    }
}

void FuzzFontHost::ExpectCacheHoldsFont(FontData& font, const std::string& cache)
{
    // Taken before SaveCache, so the check compares against the font as it was handed in.
    const std::vector<uint8_t> before = StreamOf(font);
    // A trap turns any failure into a crash the fuzzer records.
    if (!font.SaveCache(cache))
        __builtin_trap();
    Buffer bytes;
    if (!ReadFileToBuffer(cache, bytes))
        __builtin_trap();
    FontData copy;
    DataSync reader;
    reader.SetReaderBuffer(bytes);
    copy.Sync(reader); // an exception here fails the input as well
    if (StreamOf(copy) != before)
        __builtin_trap();
}

}
