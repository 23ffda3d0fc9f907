#include "debug/Trace.h"

#include "files/PathUtil.h"
#include "files/ReplacingFile.h"
#include "text/StringFormat.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace Lark
{

namespace
{

const long kTraceFileLimit = 100000; // bytes per trace file before the switch

struct TraceState
{
    std::mutex mLock;
    FILE* mFile = nullptr;
    long mBytes = 0;
    int mIndex = 1; // the file in use is trace<mIndex + 1>.txt
    SystemLogHook mLogHook;
};

TraceState& GetTraceState()
{
    static TraceState state;
    return state;
}

// Opens the next trace file; the index moves only when the file was made.
bool OpenTraceFile(TraceState& state)
{
    if (state.mFile != nullptr)
        return true;
    int index = (state.mIndex + 1) % 2;
    char name[32];
    std::snprintf(name, sizeof(name), "trace%d.txt", index + 1);
    // A fresh file takes the name, so that nothing is written through what
    // stood there (a player's link to a file of theirs is replaced, the
    // file left as it was); a folder or a pipe there is left alone, and
    // nothing is traced to a file.
    state.mFile = ReplacingFile::OpenInPlace(GetAppDataDir() + name, "w");
    if (state.mFile == nullptr)
        return false;
    state.mIndex = index;
    state.mBytes = 0;
    return true;
}

void WriteTrace(const std::string& text, bool newline)
{
    TraceState& state = GetTraceState();
    std::lock_guard<std::mutex> hold(state.mLock);
    if (!OpenTraceFile(state))
        return;
    std::fwrite(text.data(), 1, text.size(), state.mFile);
    if (newline)
        std::fputc('\n', state.mFile);
    std::fflush(state.mFile);
    state.mBytes += static_cast<long>(text.size());
    if (state.mBytes > kTraceFileLimit)
    {
        std::fclose(state.mFile);
        state.mFile = nullptr;
        state.mBytes = 0;
    }
}

}

void TraceLine(const char* text)
{
    WriteTrace(text != nullptr ? text : "", true);
}

void TracePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    WriteTrace(text, false);
}

void CloseTraceFile()
{
    TraceState& state = GetTraceState();
    std::lock_guard<std::mutex> hold(state.mLock);
    if (state.mFile == nullptr)
        return;
    state.mIndex = 1 - state.mIndex;
    std::fclose(state.mFile);
    state.mFile = nullptr;
    state.mBytes = 0;
}

void LogPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    SystemLogHook hook;
    {
        TraceState& state = GetTraceState();
        std::lock_guard<std::mutex> hold(state.mLock);
        hook = state.mLogHook;
    }
    if (hook)
        hook(text);
    else
        ::syslog(LOG_USER | LOG_INFO, "%s", text.c_str());
}

void SetSystemLogHook(SystemLogHook hook)
{
    TraceState& state = GetTraceState();
    std::lock_guard<std::mutex> hold(state.mLock);
    state.mLogHook = std::move(hook);
}

}
