// The story file: the file read, then every panel of every story walked as
// the story screen walks it (each element's kind, texts and attributes).
#include "FuzzInput.h"

#include "shell/StoryParser.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

using namespace Lark;

namespace
{

void ReadAndWalk()
{
    StoryParser parser;
    if (!parser.Parse("properties/story.xml", false))
        return;
    // Only a use of every value: it may wrap, as an unsigned sum does.
    uint32_t sum = 0;
    for (int32_t s = -1; s <= parser.GetStoryCount(); ++s)
    {
        for (int32_t p = -1; p <= parser.GetPanelCount(s); ++p)
        {
            const StoryParser::Panel* panel = parser.GetPanel(s, p);
            if (panel == nullptr)
                continue;
            for (const RefPtr<StoryElement>& element : *panel)
            {
                sum += uint32_t(element->mKind) + uint32_t(element->mMusicType) + uint32_t(element->mText.Length());
                sum += uint32_t(element->mElement.GetAttributeInt("x", 0)) +
                       uint32_t(element->mElement.GetAttributeInt("color", -1));
                sum += uint32_t(element->mImage.size());
            }
        }
    }
    (void)sum;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write("properties/story.xml", data, size);
    // Included files are named relative to the story's folder: the input's
    // folder for the read, then back.
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    std::filesystem::current_path(FuzzInput::Folder(), error);
    if (!error)
        ReadAndWalk();
    std::filesystem::current_path(previous, error);
    return 0;
}
