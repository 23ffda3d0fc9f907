#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Lark
{

class LarkString;

// Time. GetTicksMs and its second name GetClockMs are the general
// millisecond clock: monotonic, counted from the first call, wrapping after
// about 49 days like any 32-bit tick count.
int64_t GetTimeSeconds();
uint32_t GetTicksMs();
uint32_t GetClockMs();
void SleepMs(uint32_t milliseconds);

// The user data folder of this platform for a company and a product:
// $XDG_DATA_HOME, else $HOME/.local/share, else the passwd home's
// .local/share, then "/<company>/<product>/". Relative or empty variables
// are skipped, as the XDG rules ask; the result is never "/" alone. With no
// home at all it falls back to the working folder. The folder is not made.
std::string ComputeUserDataFolder(const std::string& company, const std::string& product);

// Hands a link, a mail or a file to the host's default application. The
// text reaches the opener as one argument of a new process (never through a
// shell), so quotes, "$(...)" or backticks inside it are only text.
bool OpenURL(const LarkString& link);
// Opens a file or a folder with the host's default application.
bool OpenWithSystem(const std::string& path);
// Starts the opener program itself (xdg-open unless changed), never the
// installed hook, with the path as its one argument: for folders, which
// the desktop's link service may not take. False when the path is empty or
// the program cannot be started.
bool OpenWithOpenerProgram(const std::string& path);
// Opens "mailto:?subject=<subject>&body=<body>" with both parts
// percent-escaped as UTF-8.
bool SendMailTo(const LarkString& subject, const LarkString& body);

// The opener: a program run with the link as its only argument, "xdg-open"
// by default. A hook, when installed, replaces the program altogether (the
// platform installs its desktop service there); it gets the link as UTF-8
// and answers whether it was opened.
void SetSystemOpenerProgram(const std::string& program);
std::string GetSystemOpenerProgram();
using SystemOpenerHook = std::function<bool(const std::string& utf8Link)>;
void SetSystemOpenerHook(SystemOpenerHook hook);
// When set, OpenURL and OpenWithSystem wait for the opener program to end
// and succeed only when it exits with 0; otherwise they succeed once it has
// started, and the program is reaped in the background.
void SetSystemOpenerWaits(bool wait);

// Gives the free memory the heap keeps back to the system. The C library
// serves large blocks from its heap once one such block has been freed, and
// keeps them when they are freed; a cache that has just let go of many
// megabytes calls this so that the process shrinks with it. Takes a few
// milliseconds; nothing where the library has no such call.
void ReturnFreeMemoryToSystem();

// The nesting count of frame drawing and deferred deletion: leaving false
// adds one, true takes one away (never below 0). Returns the new count.
int ChangeUpdateDepth(bool leaving);
int GetUpdateDepth();
void SetUpdateDepth(int depth);

}
