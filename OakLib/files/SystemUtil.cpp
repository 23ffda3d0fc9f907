/*
 * Provides host services for a Linux-like desktop: clocks, sleeping, the user data folder, handing
 * links and files to an opener program, a shared update-depth counter and heap trimming. OpenURL,
 * OpenWithSystem and SendMailTo go through OpenWithOpener. It reads the program, hook and wait
 * flag from one locked Opener, then calls the hook or spawns the program through RunOpener.
 * OpenWithOpenerProgram skips the hook. Every access to the Opener takes its mutex, so the setters
 * may be called from any thread.
 */
#include "files/SystemUtil.h"

#include "files/FileUtil.h"
#include "text/LarkString.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Lark
{

namespace
{

// Settings shared by all openers; every read and write holds mLock.
struct Opener
{
    std::mutex mLock;
    std::string mProgram = "xdg-open";
    SystemOpenerHook mHook;
    bool mWait = false;
};

Opener& GetOpener()
{
    static Opener opener;
    return opener;
}

std::atomic<int> gUpdateDepth{0};

// Runs program with arg as its one argument, without a shell.
bool RunOpener(const std::string& program, const std::string& arg, bool wait)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and passes arg unchanged as argv[1], with no shell
    // in between.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    if (!wait)
    {
        // The opener may run for as long as the application it starts; a
        // helper thread reaps it so that no zombie is left behind.
        std::thread([pid] {
            int status = 0;
            // Retries only while interrupted by a signal; any other failure ends the thread.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }).detach();
        return true;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    // In waiting mode, a program killed by a signal or exiting non-zero counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A text that starts with '-' would be read by the opener as an option, so
// it is refused (links) or made a plain relative path (files) by the callers.
bool OpenWithOpener(const std::string& text)
{
    // An embedded NUL would cut the argument short at c_str(), so such text is refused.
    if (text.empty() || text[0] == '-' || text.find('\0') != std::string::npos)
        return false;
    Opener& opener = GetOpener();
    SystemOpenerHook hook;
    std::string program;
    bool wait;
    {
        // The settings are copied and the lock released before the hook or program runs. A hook
        // may then call the setters without deadlocking on mLock, and a long wait blocks no other
        // caller.
        std::lock_guard<std::mutex> hold(opener.mLock);
        hook = opener.mHook;
        program = opener.mProgram;
        wait = opener.mWait;
    }
    if (hook)
        return hook(text);
    return RunOpener(program, text, wait);
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    // Without an absolute HOME, the passwd entry of the real user is asked. An empty string means
    // neither gave an absolute folder.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/')
        return result->pw_dir;
    return std::string();
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

}

int64_t GetTimeSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

uint32_t GetTicksMs()
{
    using Clock = std::chrono::steady_clock;
    // Set on the first call, so the first call returns 0.
    static const Clock::time_point sStart = Clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sStart);
    return static_cast<uint32_t>(elapsed.count());
}

uint32_t GetClockMs()
{
    return GetTicksMs();
}

void SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string ComputeUserDataFolder(const std::string& company, const std::string& product)
{
    // Bases are kept without a trailing '/', so the root folder is "".
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        base = WithoutTrailingSlashes(xdg);
    else
    {
        std::string home = HomeFolder();
        if (!home.empty())
            base = WithoutTrailingSlashes(home) + "/.local/share";
        else
            base = WithoutTrailingSlashes(GetCurrentDir());
    }
    // Example: XDG_DATA_HOME "/data/" with company "A" and product "B" gives "/data/A/B/".
    return base + "/" + company + "/" + product + "/";
}

bool OpenURL(const LarkString& link)
{
    return OpenWithOpener(link.ToUTF8());
}

bool OpenWithSystem(const std::string& path)
{
    // "-x" becomes "./-x": the same file, but no longer read as an option.
    if (!path.empty() && path[0] == '-')
        return OpenWithOpener("./" + path);
    return OpenWithOpener(path);
}

bool OpenWithOpenerProgram(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const std::string arg = path[0] == '-' ? "./" + path : path;
    Opener& opener = GetOpener();
    std::string program;
    bool wait;
    {
        std::lock_guard<std::mutex> hold(opener.mLock);
        program = opener.mProgram;
        wait = opener.mWait;
    }
    return RunOpener(program, arg, wait);
}

bool SendMailTo(const LarkString& subject, const LarkString& body)
{
    LarkString link("mailto:?subject=");
    link.Append(subject.UrlEscape());
    link.AppendCString("&body=");
    link.Append(body.UrlEscape());
    return OpenURL(link);
}

void SetSystemOpenerProgram(const std::string& program)
{
    Opener& opener = GetOpener();
    std::lock_guard<std::mutex> hold(opener.mLock);
    opener.mProgram = program.empty() ? "xdg-open" : program;
}

std::string GetSystemOpenerProgram()
{
    Opener& opener = GetOpener();
    std::lock_guard<std::mutex> hold(opener.mLock);
    return opener.mProgram;
}

void SetSystemOpenerHook(SystemOpenerHook hook)
{
    Opener& opener = GetOpener();
    std::lock_guard<std::mutex> hold(opener.mLock);
    opener.mHook = std::move(hook);
}

void SetSystemOpenerWaits(bool wait)
{
    Opener& opener = GetOpener();
    std::lock_guard<std::mutex> hold(opener.mLock);
    opener.mWait = wait;
}

int ChangeUpdateDepth(bool leaving)
{
    if (!leaving)
        return ++gUpdateDepth;
    int depth = gUpdateDepth.load();
    // The compare-and-swap retries until it takes one from the value it read, and leaves the count
    // alone once it is 0.
    while (depth > 0 && !gUpdateDepth.compare_exchange_weak(depth, depth - 1))
    {
    }
    return depth > 0 ? depth - 1 : 0;
}

int GetUpdateDepth()
{
    return gUpdateDepth.load();
}

void SetUpdateDepth(int depth)
{
    gUpdateDepth.store(depth < 0 ? 0 : depth);
}

void ReturnFreeMemoryToSystem()
{
#if defined(__GLIBC__)
    // Passing 0 keeps no extra padding at the top of the heap.
    malloc_trim(0);
#endif
}

}
