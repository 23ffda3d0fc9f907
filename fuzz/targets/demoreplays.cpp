// The developer's demo replay list ("replays/DemoReplays.xml"): the file
// read, then every entry's path confined below "replays/" and the entry
// choice of the demo keys, as the board makes them.
#include "FuzzInput.h"

#include "files/PathUtil.h"
#include "play/DevTools.h"
#include "play/ReplayDemoParser.h"

#include <string>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Write("replays/DemoReplays.xml", data, size);
    ReplayDemoParser parser;
    if (!parser.Parse(FuzzInput::Folder() + "replays/DemoReplays.xml", false))
        return 0;
    const auto& entries = parser.GetEntries();
    const int count = int(entries.size());
    int current = -1;
    int selected = 0;
    for (char key : {'d', 'n', 'n', 'm', 'd'})
    {
        const int index = SelectDemoEntry(key, count, current, selected);
        if (index < 0)
            continue;
        std::string file;
        if (DemoReplayFile(FuzzInput::Folder(), entries[size_t(index)].mPath, file) &&
            file.compare(0, FuzzInput::Folder().size(), FuzzInput::Folder()) != 0)
            __builtin_trap(); // a demo path left the data folder
        bool reached = false;
        (void)DemoStepsTowards(DemoTargetUpdate(entries[size_t(index)].mTime), 0, reached);
    }
    return 0;
}
