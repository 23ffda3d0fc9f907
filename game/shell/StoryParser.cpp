/*
 * Reads the story file into mStories by descending through its sections: ParseDocument takes Story
 * sections, ParseStory takes Panel sections, and ParsePanel builds each panel's list of elements.
 * All reading goes through NextStoryElement, which resolves includes and IfDef before the parse
 * sees an element, and through NextSectionElement, which also drops blank text and stops at a
 * section's end. Each panel starts with its panel element, so a later panel can inherit picture
 * and music from the front of the one before it. Any exception empties the stories before it
 * leaves HandleDocument.
 */
#include "shell/StoryParser.h"

#include "parse/XMLParser.h"
#include "core/OakException.h"
#include "text/StringUtil.h"

namespace Lark
{

namespace
{
// Matching ignores letter case; an unknown name throws, and HandleDocument then discards every
// story read so far.
int32_t MusicTypeFromName(const std::string& name)
{
    const std::string lower = StringToLower(name);
    if (lower == "menu")
        return StoryElement::kMusicMenu;
    if (lower == "game")
        return StoryElement::kMusicGame;
    if (lower == "boss")
        return StoryElement::kMusicBoss;
    if (lower == "winning")
        return StoryElement::kMusicWinning;
    throw OakException("Unknown music type.");
}
}

StoryParser::StoryParser() = default;

StoryParser::~StoryParser() = default;

int32_t StoryParser::GetPanelCount(int32_t story) const
{
    if (story < 0 || story >= int32_t(mStories.size()))
        return 0;
    return int32_t(mStories[size_t(story)].size());
}

// GetPanelCount returns 0 for a bad story number, so a bad story also yields null here.
const StoryParser::Panel* StoryParser::GetPanel(int32_t story, int32_t panel) const
{
    if (panel < 0 || panel >= GetPanelCount(story))
        return nullptr;
    return &mStories[size_t(story)][size_t(panel)];
}

void StoryParser::HandleDocument()
{
    // Cleared first so that a second parse does not append to the stories of the first.
    mStories.clear();
    // A broken file leaves no half-read story behind.
    try
    {
        ParseDocument();
    }
    catch (...)
    {
        mStories.clear();
        throw;
    }
}

bool StoryParser::NextStoryElement()
{
    // Loops because an include or IfDef consumes its own start element, and the next element may
    // be another directive.
    for (;;)
    {
        // Texts keep their runs of spaces: a new reader (the top file, an
        // include) is switched over before its first element is read.
        mCurrentReader->mKeepSpaceRuns = true;
        if (!NextElement(true))
            return false;
        // End and text elements, and starts that are not directives, go back to the caller
        // unchanged.
        if (mElement.mKind != ParserElement::kStart)
            return true;
        if (mElement.mName.EqualsCString("IncludeFile"))
            HandleIncludeFile();
        else if (mElement.mName.EqualsCString("IfDef"))
            HandleIfDef();
        else
            return true;
    }
}

bool StoryParser::IsBlankText() const
{
    return mElement.mKind == ParserElement::kText && !mElement.HasNonWhitespaceText();
}

void StoryParser::SkipEmptyElement()
{
    ExpectElement(ParserElement::kEnd, true);
}

void StoryParser::ParseDocument()
{
    while (NextStoryElement())
    {
        // Whitespace between top-level sections is ignored; any other text, or a stray end, throws
        // below.
        if (IsBlankText())
            continue;
        if (mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("SetDefaults"))
        {
            SkipEmptyElement();
            continue;
        }
        if (mElement.mKind != ParserElement::kStart || !mElement.mName.EqualsCString("Story"))
            throw OakException("Expecting story section.");
        mStories.emplace_back();
        ParseStory(mStories.back());
    }
}

bool StoryParser::NextSectionElement()
{
    for (;;)
    {
        if (!NextStoryElement())
            ThrowUnexpectedElementError(ParserElement::kEnd);
        // A false result means the section's end element has been read, so the caller's loop also
        // consumes that end tag.
        if (!IsBlankText())
            return mElement.mKind != ParserElement::kEnd;
    }
}

void StoryParser::ParseStory(Story& story)
{
    while (NextSectionElement())
    {
        if (mElement.mKind != ParserElement::kStart || !mElement.mName.EqualsCString("Panel"))
            throw OakException("Expecting panel section.");
        ParsePanel(story);
    }
}

RefPtr<StoryElement> StoryParser::MakePanelElement(const Story& story) const
{
    RefPtr<StoryElement> element = new StoryElement(mElement);
    // The previous panel is never empty, because ParsePanel pushes its panel element first, so
    // front() is that panel's own element.
    const StoryElement* previous = story.empty() ? nullptr : story.back().front().Get();
    element->mImage = mElement.GetAttribute("image");
    if (element->mImage.empty() && previous != nullptr)
        element->mImage = previous->mImage;
    const std::string& music = mElement.GetAttribute("music");
    if (!music.empty())
    {
        element->mMusicType = MusicTypeFromName(music);
        // "musicrestart" is read only on a panel that names its music; a panel that inherits its
        // music keeps the default false.
        element->mMusicRestart = ParseBoolAttribute(mElement.GetAttribute("musicrestart"), "musicrestart", false,
                                                    false);
    }
    if (element->mMusicType == StoryElement::kMusicNone)
    {
        const bool inherits = previous != nullptr && previous->mMusicType != StoryElement::kMusicNone;
        // Example: a panel with music "Boss" followed by one without music gives Boss for both; a
        // first panel without music gets menu music.
        element->mMusicType = inherits ? previous->mMusicType : int32_t(StoryElement::kMusicMenu);
    }
    return element;
}

void StoryParser::CopyOverlays(Story& story, int32_t copyover)
{
    // count already includes the panel being built, which is the last one. With 5 panels, copyover
    // -1 gives source 4 (the previous panel), -5 gives 0 and is ignored, and 6 is ignored.
    const int32_t count = int32_t(story.size());
    int32_t source = copyover;
    if (source < 0)
        source += count;
    if (source <= 0 || source > count)
        return;
    // Copied first, so the source panel is not the one growing.
    const Panel from = story[size_t(source - 1)];
    for (const RefPtr<StoryElement>& element : from)
    {
        // Only overlays are copied, and they are the same shared objects, not new ones.
        if (element->mKind == StoryElement::kOverlay)
            story.back().push_back(element);
    }
}

void StoryParser::ParsePanel(Story& story)
{
    // Made before emplace_back, so story.back() inside MakePanelElement is still the previous
    // panel.
    RefPtr<StoryElement> panelElement = MakePanelElement(story);
    story.emplace_back();
    const int32_t copyover = ParseIntAttribute(mElement.GetAttribute("copyover"), "copyover", false, 0);

    // A bubble of the panel's own that would sit under copied overlays
    // waits for its turn after them.
    bool waitingForText = true;
    // Example: a "Bubble" panel with copyover="-1" keeps its text off the panel element; that text
    // is added later as its own element, after the copied overlays.
    const bool textGoesLater = copyover != 0 && panelElement->mKind == StoryElement::kBubble;
    // Peeks at the first element: non-blank text is taken as the panel's own text, and anything
    // else is pushed back for the loop below. If the document ends here, NextSectionElement
    // throws.
    if (NextStoryElement())
    {
        if (mElement.mKind == ParserElement::kText && mElement.HasNonWhitespaceText() && !textGoesLater)
        {
            panelElement->mText = mElement.mName;
            waitingForText = false;
        }
        else
        {
            PushBackElement();
        }
    }
    if (waitingForText)
        panelElement->mKind = StoryElement::kNoText;
    story.back().push_back(panelElement);
    if (copyover != 0)
        CopyOverlays(story, copyover);

    while (NextSectionElement())
    {
        // Only the first non-blank text becomes a late element; a second one reaches the throw
        // below.
        if (mElement.mKind == ParserElement::kText && waitingForText)
        {
            RefPtr<StoryElement> late = new StoryElement(panelElement->mElement);
            late->mText = mElement.mName;
            story.back().push_back(late);
            waitingForText = false;
            continue;
        }
        if (mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("SetDefaults"))
        {
            SkipEmptyElement();
            continue;
        }
        if (mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("Text"))
            story.back().push_back(ParseChild(StoryElement::kTextLine));
        else if (mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("Bubble"))
            story.back().push_back(ParseChild(StoryElement::kBubble));
        else if (mElement.mKind == ParserElement::kStart && mElement.mName.EqualsCString("Overlay"))
            story.back().push_back(ParseChild(StoryElement::kOverlay));
        else
            throw OakException("Expecting text or bubble section.");
    }
}

RefPtr<StoryElement> StoryParser::ParseChild(int32_t kind)
{
    RefPtr<StoryElement> element = new StoryElement(mElement);
    // The element name decides the kind, overriding the constructor's choice from the "type"
    // attribute.
    element->mKind = kind;
    if (kind != StoryElement::kOverlay)
    {
        // A Text or Bubble must hold exactly one text and then end; an Overlay must be empty.
        ExpectElement(ParserElement::kText, true);
        element->mText = mElement.mName;
    }
    ExpectElement(ParserElement::kEnd, true);
    return element;
}

}
