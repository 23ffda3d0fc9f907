// A pack file: its table, then every entry it lists read through the pack.
#include "FuzzInput.h"

#include "core/OakException.h"
#include "files/LarkFileTable.h"
#include "files/PFILE.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"

#include <cstdint>
#include <vector>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("data.pak", data, size);
    try
    {
        // A damaged table may throw OakException; it is swallowed so the entries that were loaded
        // can still be read.
        OpenPakFile(path, 0);
    }
    catch (const OakException&)
    {
    }
    // After a failed open either global may be null.
    if (gLarkFileTable != nullptr && gPakInterface != nullptr)
    {
        std::vector<uint8_t> block(4096);
        int entries = 0;
        for (const auto& entry : gLarkFileTable->GetEntries())
        {
            // At most 64 entries per input, however many the table lists.
            if (++entries > 64)
                break;
            PFILE* file = gPakInterface->FOpen(entry.first, "rb", true);
            if (file == nullptr)
                continue;
            // Reads in 4096-byte blocks until Read returns zero or less; the bytes are discarded.
            while (file->Read(block.data(), 1, long(block.size())) > 0)
            {
            }
            PakFClose(file);
        }
    }
    // Reached whether or not the open threw.
    ClosePakFile();
    return 0;
}
