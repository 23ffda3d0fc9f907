#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Lark
{

class ResourceManager;

// Loads resource groups one record per step, the way a loading thread
// does while the main loop draws a progress bar.
//
// total is set first to the number of records of all the groups; done
// counts the records loaded. Both are atomic because the main thread reads
// them while this runs; the records themselves belong to the loading
// thread until it has finished (the application publishes that through
// mLoadingThreadDone with release/acquire), and the main thread must not
// touch the manager before.
//
// stop, when given, is asked before every step; true ends the load early
// (a shutdown). afterStep, when given, runs after every counted step.
// A group that loads without error counts as loaded (IsGroupLoaded). The
// result is false when the manager's error is set (the caller shows it) or
// the load was stopped.
bool LoadResourceGroups(ResourceManager& manager, const std::vector<std::string>& groups,
                        std::atomic<int32_t>& total, std::atomic<int32_t>& done,
                        const std::function<bool()>& stop = std::function<bool()>(),
                        const std::function<void()>& afterStep = std::function<void()>());

}
