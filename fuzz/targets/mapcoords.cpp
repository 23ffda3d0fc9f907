// The map's city positions file ("mapcoords.xml"): every "Level" element
// read into a table of 137 entries, past the last one too.
#include "FuzzInput.h"

#include "graphics/Point.h"
#include "shell/MapCoordParser.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("mapcoords.xml", data, size);
    Point table[MapCoordParser::kEntryCount];
    MapCoordParser parser(table);
    parser.Parse(path, false);
    int sum = 0;
    for (const Point& p : table)
        sum += p.mX - p.mY;
    (void)sum;
    return 0;
}
