/*
 * Builds a story element from a copy of its XML element and picks bubble or text line from its
 * lower-cased "type".
 */
#include "shell/StoryElement.h"

#include "text/StringUtil.h"

namespace Lark
{

StoryElement::StoryElement(const ParserElement& element) : mElement(false)
{
    mElement.CopyFrom(element);
    mKind = StringToLower(mElement.GetAttribute("type")) == "bubble" ? kBubble : kTextLine;
}

StoryElement::~StoryElement() = default;

}
