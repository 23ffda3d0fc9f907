// The game profile's data as a profile file holds it after its version:
// int32 data version, then the data of that version. A damaged file must end
// in OakException, never in a crash or an allocation sized by the file; what
// was read must write (as version 13) and read back.
#include "progress/BulwarkProfile.h"

#include "core/OakException.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"

#include <cstddef>
#include <cstdint>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    RefPtr<BulwarkProfile> first = new BulwarkProfile();
    DataSync sync;
    sync.SetReaderMemory(data, int(size), false);
    try
    {
        int version = 0;
        sync.SyncLong(version);
        // A newer file is not read, as the profile's Load does.
        if (version > BulwarkProfile::kDataVersion)
            return 0;
        sync.SetVersion(version);
        first->SyncData(sync);
    }
    catch (const OakException&)
    {
        return 0;
    }
    DataSync writer;
    writer.SetWriterMemory(256);
    writer.SetVersion(BulwarkProfile::kDataVersion);
    first->SyncData(writer);
    writer.AlignToByte();
    DataSync again;
    again.SetReaderFromSync(writer);
    again.SetVersion(BulwarkProfile::kDataVersion);
    RefPtr<BulwarkProfile> second = new BulwarkProfile();
    second->SyncData(again); // throws, and the replay reports it, if it does not read back
    return 0;
}
