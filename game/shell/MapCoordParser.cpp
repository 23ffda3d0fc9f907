/*
 * Reads a sequence of Level elements, each with required integer x and y, into the caller's point
 * table in document order. Comments between entries are skipped, and any other element throws.
 */
#include "shell/MapCoordParser.h"

#include "core/OakException.h"
#include "graphics/Point.h"
#include "parse/ParserElement.h"

#include <algorithm>

using Lark::ParserElement;

MapCoordParser::MapCoordParser(Lark::Point* table) : mTable(table)
{
}

void MapCoordParser::HandleDocument()
{
    // An empty document leaves the table untouched.
    if (!NextElement(true))
        return;
    int index = 0;
    for (;;)
    {
        // Comments between entries are allowed; anything else that is not
        // an entry is refused below.
        if (mElement.mKind == ParserElement::kComment)
        {
            if (!NextElement(true))
                return;
            continue;
        }
        if (mElement.mKind != ParserElement::kStart)
            Lark::ThrowUnexpectedElementError(ParserElement::kStart);
        const std::string name = mElement.mName.ToStdString();
        if (name != "Level")
            Lark::ThrowOakException("Unexpected element: %s", name.c_str());
        const int x = mElement.GetAttributeIntRequired("x");
        const int y = mElement.GetAttributeIntRequired("y");
        mTable[index] = Lark::Point(x, y);
        ExpectEndElement(true);
        // Clamping the index keeps writes inside the 137 entries, so a 140th entry lands on entry
        // 136.
        index = std::min(index + 1, kEntryCount - 1);
        if (!NextElement(true))
            return;
    }
}
