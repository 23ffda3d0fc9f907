#pragma once

#include "core/RefCount.h"
#include "parse/ParserElement.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>

namespace Lark
{

// One piece of a story panel: the panel itself (picture and music, with or
// without its own text), a text line, a speech bubble or an overlay. It
// keeps a copy of the XML element it came from, so the story screen reads
// the element's layout attributes later. Shared by every panel that lists
// it (copied overlays).
class StoryElement : public RefCount
{
public:
    enum Kind
    {
        kNoText = 0,  // a panel element with only picture and music
        kTextLine = 1,
        kBubble = 2,
        kOverlay = 3
    };
    // The application's music tracks; 0 = not set.
    enum Music
    {
        kMusicNone = 0,
        kMusicMenu = 1,
        kMusicGame = 2,
        kMusicBoss = 3,
        kMusicWinning = 4
    };

    // Copies the element (non-strict: malformed integers read as their
    // defaults); the kind comes from its "type" attribute: "Bubble" in any
    // letter case gives a bubble, anything else a text line.
    explicit StoryElement(const ParserElement& element);
    ~StoryElement() override;

    ParserElement mElement;
    std::string mImage;  // the panel's picture (first element of a panel only)
    bool mMusicRestart = false;
    int32_t mMusicType = kMusicNone;
    LarkString mText;
    int32_t mKind = kTextLine;
};

}
