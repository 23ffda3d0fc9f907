#pragma once

#include "shell/StoryElement.h"

#include "core/RefPtr.h"
#include "parse/OakParser.h"

#include <cstdint>
#include <vector>

namespace Lark
{

// The game's story, read once at start-up from "properties/story.xml": a
// list of stories, each a list of panels, each a list of elements in
// drawing order (the panel element, the overlays copied from an earlier
// panel, then the panel's children and late text in document order).
//
// The file: "Story" elements (and ignored empty "SetDefaults") at the top;
// "Panel" elements inside a story; text, "Text", "Bubble" and "Overlay"
// inside a panel. Runs of spaces inside texts are kept. IfDef, DefSub,
// DoSub and IncludeFile work as in every data file of the game.
class StoryParser : public OakParser
{
public:
    using Panel = std::vector<RefPtr<StoryElement>>;
    using Story = std::vector<Panel>;

    StoryParser();
    ~StoryParser() override;

    void HandleDocument() override;

    int32_t GetStoryCount() const { return int32_t(mStories.size()); }
    // 0 for a story number outside the list.
    int32_t GetPanelCount(int32_t story) const;
    // Null when either number is outside its list. Valid until the next
    // parse.
    const Panel* GetPanel(int32_t story, int32_t panel) const;

private:
    // The next element, with includes opened and IfDef sections resolved.
    bool NextStoryElement();
    // The section's next element that is not blank text; false at the
    // section's end. A document that ends first is an error.
    bool NextSectionElement();
    void ParseDocument();
    void ParseStory(Story& story);
    void ParsePanel(Story& story);
    // The panel's own element: picture and music, inherited from the
    // story's previous panel when not given.
    RefPtr<StoryElement> MakePanelElement(const Story& story) const;
    // Appends the overlays of panel `copyover` (from 1; negative counts back
    // from this panel) to the story's last panel.
    static void CopyOverlays(Story& story, int32_t copyover);
    // Reads a "Text", "Bubble" or "Overlay" child whose start was just read.
    RefPtr<StoryElement> ParseChild(int32_t kind);
    // Skips an empty element whose start was just read.
    void SkipEmptyElement();
    bool IsBlankText() const;

    std::vector<Story> mStories;
};

}
