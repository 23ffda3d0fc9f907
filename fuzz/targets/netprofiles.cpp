// The network players' list "netusers.dat" as NetProfileMgr reads it: the
// list format, the manager version, the profiles (id, address, label bits,
// label, use number) and the manager's own data (sort flag, counter, STUN
// server text from version 2 on). A damaged file must end in OakException,
// never in a crash or an allocation sized by the file; what was read must
// write and read back.
#include "net/NetProfileMgr.h"

#include "core/OakException.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"

#include <cstddef>
#include <cstdint>

using namespace Lark;

namespace
{
// The list reader without the application: only the file operations need it.
class NetListReader : public NetProfileMgr
{
public:
    NetListReader() : NetProfileMgr(nullptr) {}
    using NetProfileMgr::SyncList;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    RefPtr<NetListReader> first(new NetListReader());
    DataSync sync;
    sync.SetReaderMemory(data, int(size), false);
    try
    {
        first->SyncList(sync);
    }
    catch (const OakException&)
    {
        return 0;
    }
    DataSync writer;
    writer.SetWriterMemory(64);
    first->SyncList(writer);
    DataSync again;
    again.SetReaderFromSync(writer);
    RefPtr<NetListReader> second(new NetListReader());
    second->SyncList(again); // throws, and the replay reports it, if it does not read back
    return 0;
}
