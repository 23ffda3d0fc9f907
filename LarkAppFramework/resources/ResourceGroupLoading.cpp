/*
 * Counts all groups' records into total, then starts each group in turn and steps
 * LoadNextResource, counting done, until it runs out, stop asks to end or an error is set.
 */
#include "resources/ResourceGroupLoading.h"

#include "resources/ResourceManager.h"

namespace Lark
{

bool LoadResourceGroups(ResourceManager& manager, const std::vector<std::string>& groups,
                        std::atomic<int32_t>& total, std::atomic<int32_t>& done,
                        const std::function<bool()>& stop, const std::function<void()>& afterStep)
{
    int32_t count = 0;
    for (const std::string& group : groups)
        count += manager.GetNumResources(group);
    done.store(0);
    total.store(count);

    for (const std::string& group : groups)
    {
        manager.StartLoadResources(group);
        for (;;)
        {
            if (stop && stop())
                return false;
            if (!manager.LoadNextResource())
                break;
            done.fetch_add(1);
            if (afterStep)
                afterStep();
        }
        if (manager.HadError())
            return false;
        // Only a group finished without error is recorded; a stopped load leaves the current group
        // out.
        manager.mLoadedGroups.insert(group);
    }
    return true;
}

}
