// The command line and the demo layer's entry points. Demo files record
// everything that enters the program so that a run can be replayed exactly;
// the calls below sit where recorded input enters. Without recording or
// playback support they do nothing, and a requested playback fails cleanly.
#include "app/LarkAppBase.h"

#include "platform/Platform.h"

namespace Lark
{

void LarkAppBase::ParseCommandLine()
{
    mCommandLineParsed = true;
    std::string line = mPlatform->GetCommandLine();
    // Skip the program's name: a quoted part up to its closing quote, else
    // everything up to the first blank.
    size_t end;
    if (!line.empty() && line[0] == '"')
    {
        end = line.find('"', 1);
        if (end == std::string::npos)
            return;
        ++end;
    }
    else
    {
        end = line.find(' ');
    }
    if (end == std::string::npos || end >= line.size())
        return;
    size_t start = line.find(' ', end);
    if (start == std::string::npos)
        return;
    ParseCommandLineString(line.substr(start + 1));
}

void LarkAppBase::ParseCommandLineString(const std::string&) {}

void LarkAppBase::HandleCmdLineParam(const std::string&, const std::string&) {}

void LarkAppBase::SelectRecordDemoFile(int32_t) {}

void LarkAppBase::SelectPlaybackDemoFile(int32_t) {}

bool LarkAppBase::ReadDemoFile(std::string& error)
{
    error = "Demo playback is not available: " + mDemoFileName;
    return false;
}

void LarkAppBase::WriteDemoFile() {}

void LarkAppBase::ReadDemoDisplayHeader() {}

void LarkAppBase::ProcessDemoInput() {}

bool LarkAppBase::DemoReadCommandHeader()
{
    return false;
}

void LarkAppBase::DemoRecordEvent(const QueuedEvent&) {}

void LarkAppBase::DemoRecordCommand(int32_t) {}

void LarkAppBase::DemoPlaybackKey(int32_t) {}

}
