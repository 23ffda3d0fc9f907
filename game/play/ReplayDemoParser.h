#pragma once
#include "parse/OakParser.h"

#include <string>
#include <vector>

namespace Lark
{

// The developer's list of demo replays, "replays/DemoReplays.xml" below the
// user data folder: a sequence of Replay elements (no root element), each
// with "path" (the file "replays/<path>.replay") and "time" (seconds to
// play forward before pausing; 0 pauses at the start).
class ReplayDemoParser : public OakParser
{
public:
    struct Entry
    {
        std::string mPath;
        int mTime = 0;
    };

    ReplayDemoParser();
    ~ReplayDemoParser() override;

    void HandleDocument() override;
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    // The file of the user data folder that the board reads.
    static std::string GetListPath();

private:
    std::vector<Entry> mEntries;
};

}
