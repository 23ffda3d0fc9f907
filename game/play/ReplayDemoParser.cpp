/*
 * Reads the demo replay list into Entry records: each top-level Replay start element gives a path
 * and a time, and any other element throws.
 */
#include "play/ReplayDemoParser.h"
#include "core/OakException.h"
#include "files/PathUtil.h"
#include "parse/ParserElement.h"

namespace Lark
{

ReplayDemoParser::ReplayDemoParser() = default;

ReplayDemoParser::~ReplayDemoParser() = default;

std::string ReplayDemoParser::GetListPath()
{
    return GetAppDataDir() + "replays/DemoReplays.xml";
}

void ReplayDemoParser::HandleDocument()
{
    // Cleared first so that parsing again replaces the list instead of adding to it.
    mEntries.clear();
    while (NextElement(true))
    {
        if (mElement.mKind != ParserElement::kStart)
            ThrowUnexpectedElementError(ParserElement::kStart);
        if (!mElement.mName.EqualsCString("Replay"))
            ThrowOakException("Unexpected element: %s", mElement.mName.ToStdString().c_str());
        Entry entry;
        entry.mPath = mElement.GetAttribute("path");
        // A missing time attribute reads as 0.
        entry.mTime = mElement.GetAttributeInt("time", 0);
        mEntries.push_back(entry);
        ExpectEndElement(true);
    }
}

}
