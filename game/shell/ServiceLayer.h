#pragma once
#include <cstdint>

namespace Lark
{

// Hooks the application calls at fixed points for services other editions
// have (store, cloud, timers). On the desktop every hook that is reached
// does nothing; CheckDue is reached only by the handheld editions.
namespace ServiceLayer
{
void OnSettingsRead();
void OnSettingsWritten();
void OnSuspend();
// Sets the due flag when seconds is 0 or that much time has passed since
// the layer's start time (ms clock).
void CheckDue(unsigned seconds, uint32_t nowMs);
bool IsDue();
}

}
