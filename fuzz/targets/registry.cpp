// The registry file: loaded, every key's values read, and saved again (a
// damaged file is kept aside as ".bad", removed again before the next input).
#include "FuzzInput.h"

#include "files/FileUtil.h"
#include "files/KeptCopies.h"
#include "registry/Registry.h"

#include <string>
#include <vector>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetRegistryReportHook([](const UserFileReport&) {});
    const std::string path = FuzzInput::Write("registry.dat", data, size);
    RegistryLoad(path);
    // The keys the seeds hold; the fuzzer finds others only by chance.
    for (const char* key : {"", "A", "A\\B", "Company\\Product"})
    {
        std::vector<std::string> names;
        if (!RegistryGetValueNames(key, names))
            continue;
        for (const std::string& name : names)
        {
            int type = 0;
            uint8_t buffer[256];
            int length = sizeof buffer;
            RegistryReadValue(key, name, &type, buffer, &length);
        }
    }
    RegistrySave();
    RegistryRelease();
    // A kept copy is never replaced: removed, the next input's copy takes
    // its name again.
    RemoveFile(KeptCopyPath(path, ".bad", 1));
    return 0;
}
