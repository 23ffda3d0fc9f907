#pragma once
#include <functional>

namespace Lark
{

class LarkString;

// The retry-or-cancel box that a parse with error boxes shows when a data
// file is wrong. The box belongs to the application, which installs these
// hooks at start-up; OakLib only asks.

// Button set of the box: Retry and Cancel. Answers: 4 Retry, 2 Cancel.
constexpr int kParseErrorBoxButtons = 5;
constexpr int kParseErrorBoxRetry = 4;
constexpr int kParseErrorBoxCancel = 2;

// Shows a modal box on the calling thread (which is the main thread) and
// returns the button pressed.
using ParseErrorBoxHook = std::function<int(const LarkString& text, const LarkString& title, int buttons)>;
void SetParseErrorBoxHook(ParseErrorBoxHook hook);

// Runs job on the main thread, waits for it and returns its result. Used for
// a parse that fails on another thread (the loading thread), where no box
// may be shown.
using MainThreadCallHook = std::function<int(const std::function<int()>& job)>;
void SetMainThreadCallHook(MainThreadCallHook hook);

// Records the calling thread as the main thread. Until this is called every
// thread counts as the main thread.
void SetParseMainThread();
bool IsParseMainThread();

// Asks the player about a failed parse: through the box hook on the main
// thread, handed to the main thread from any other. Without a box hook, or
// on another thread without a main-thread hook, the text goes to stderr and
// the answer is Cancel.
int AskParseErrorBox(const LarkString& text, const LarkString& title);

// Ends the process after the player gave up on a broken data file: the text
// goes to stderr and the exit status is 1, since the program could not run.
// Called off the main thread, it ends the process without running static
// destructors, which the main thread may still be using.
[[noreturn]] void EndAfterCancelledParse(const LarkString& text);

}
