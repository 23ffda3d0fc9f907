#include "parse/ParseErrorBox.h"

#include "text/LarkString.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace Lark
{

namespace
{

// The hooks are installed at start-up and read by whichever thread fails a
// parse, so they are guarded and copied out before use.
std::mutex gHookLock;
ParseErrorBoxHook gBoxHook;
MainThreadCallHook gMainThreadHook;
bool gHasMainThread = false;
std::thread::id gMainThread;

}

void SetParseErrorBoxHook(ParseErrorBoxHook hook)
{
    std::lock_guard<std::mutex> lock(gHookLock);
    gBoxHook = std::move(hook);
}

void SetMainThreadCallHook(MainThreadCallHook hook)
{
    std::lock_guard<std::mutex> lock(gHookLock);
    gMainThreadHook = std::move(hook);
}

void SetParseMainThread()
{
    std::lock_guard<std::mutex> lock(gHookLock);
    gHasMainThread = true;
    gMainThread = std::this_thread::get_id();
}

bool IsParseMainThread()
{
    std::lock_guard<std::mutex> lock(gHookLock);
    return !gHasMainThread || gMainThread == std::this_thread::get_id();
}

int AskParseErrorBox(const LarkString& text, const LarkString& title)
{
    ParseErrorBoxHook box;
    MainThreadCallHook toMain;
    {
        std::lock_guard<std::mutex> lock(gHookLock);
        box = gBoxHook;
        toMain = gMainThreadHook;
    }
    bool onMain = IsParseMainThread();
    if (box && onMain)
        return box(text, title, kParseErrorBoxButtons);
    if (box && toMain)
        return toMain([&box, &text, &title] { return box(text, title, kParseErrorBoxButtons); });
    std::fprintf(stderr, "%s: %s\n", title.ToUTF8().c_str(), text.ToUTF8().c_str());
    return kParseErrorBoxCancel;
}

void EndAfterCancelledParse(const LarkString& text)
{
    std::fprintf(stderr, "Giving up on a data file: %s\n", text.ToUTF8().c_str());
    std::fflush(nullptr);
    // On another thread (the loading thread) exit's static destructors
    // would run under the main thread, which is still drawing with the
    // objects they destroy: that thread ends the process without them.
    if (!IsParseMainThread())
        std::_Exit(1);
    std::exit(1);
}

}
