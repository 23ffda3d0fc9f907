#pragma once
#include <functional>
#include <string>

namespace Lark
{

// Developer trace files in the user data folder: "trace1.txt" and
// "trace2.txt", used in turn. A file is created (emptied) on the first write
// after the previous one closed, and closes once more than 100000 bytes were
// written to it; the next write then goes to the other file. A file that
// cannot be created makes the write do nothing; the next write tries again.
// Safe to call from any thread.

// Writes the text and a newline, and flushes.
void TraceLine(const char* text);
// Formats printf-style and writes the result as it is (no newline added).
void TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the open trace file; the next write empties and reuses the same
// file name.
void CloseTraceFile();

// Formats printf-style and writes the result to the system log (syslog).
// Safe from any thread.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the system log, e.g. by a recorder in tests; an empty hook puts
// syslog back.
using SystemLogHook = std::function<void(const std::string& text)>;
void SetSystemLogHook(SystemLogHook hook);

}
