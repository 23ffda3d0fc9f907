#pragma once
#include <cstdint>

namespace Lark
{

// A millisecond stopwatch over GetTicksMs.
class Stopwatch
{
public:
    Stopwatch();

    void Start();
    // Stores the time since Start and stops; does nothing when stopped.
    void Stop();
    // While running, the time since Start (also stored); else the stored
    // duration. In ms.
    double GetDuration();
    // Stores the time since Start, running or not.
    void UpdateDuration();
    bool IsRunning() const { return mRunning; }

private:
    uint32_t mStart;   // GetTicksMs at Start
    double mDuration;  // ms
    bool mRunning;
};

}
