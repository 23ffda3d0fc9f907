// Feeds arbitrary bytes to the reader of "userdatamgr.dat", the list of user
// files still to be copied. A damaged list must end in OakException, never
// in a crash or an allocation sized by the file.
#include "app/UserDataMgr.h"

#include "core/OakException.h"
#include "streams/DataSync.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // The reader needs no application: only the file operations do.
    Lark::UserDataMgr registry(nullptr);
    Lark::DataSync sync;
    sync.SetReaderMemory(data, int(size), false);
    try
    {
        registry.Sync(sync);
    }
    catch (const Lark::OakException&)
    {
    }
    return 0;
}
