#pragma once

namespace Lark
{

// Opt-in marks on the way from launch to the main menu, for timing the
// start (scripts/startup-time.sh). With the environment variable
// GLIMMER_STARTUP_TIMING set, each mark prints one line to stdout,
//   "startup-mark: <what> <seconds since the epoch>",
// and flushes; without it a mark costs one cached test. Any thread may
// mark; lines of two threads never mix.
bool StartupTimingOn();
void StartupMark(const char* what);

}
