// A demo file's header and marks, and its re-serialised form read back.
#include "app/DemoFile.h"

#include <string>
#include <vector>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DemoFile demo;
    std::string reason;
    if (!demo.Parse(data, size, reason))
        return 0;
    const std::vector<uint8_t> again = demo.Serialise();
    DemoFile copy;
    if (!copy.Parse(again.data(), again.size(), reason))
        __builtin_trap(); // what was read must read back
    return 0;
}
