// The text form of the XML reader, element by element to its end or error.
#include "FuzzInput.h"

#include "parse/ParserElement.h"
#include "parse/XMLParser.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("data.xml", data, size);
    XMLParser reader;
    reader.mKeepSpaceRuns = size > 0 && (data[0] & 1) != 0;
    if (!reader.OpenFile(path, false))
        return 0;
    ParserElement element(true);
    while (reader.NextElement(element))
    {
    }
    return 0;
}
