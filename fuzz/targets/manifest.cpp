// A resource manifest: parsed, then every font record's "scale" and "tags"
// applied to a font as loading applies them.
#include "FuzzFontHost.h"
#include "FuzzInput.h"

#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/ImageFont.h"
#include "resources/ResourceManager.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("resources.xml", data, size);
    ResourceManager manager(nullptr);
    manager.ParseResourcesFile(path);
    MemoryImage strip;
    strip.Create(64, 12);
    for (const auto& entry : manager.mFontMap)
    {
        const auto& record = static_cast<const ResourceManager::FontRes&>(*entry.second);
        ImageFont font(&strip, false);
        font.mFontData->FindLayer("")->mAscent = 100000; // the largest a font may hold
        font.SetScale(record.mScale);
        font.AddTag(record.mTags.substr(0, 64));
        font.Prepare();
        font.StringWidth("AB");
    }
    return 0;
}
