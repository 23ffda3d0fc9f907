// Feeds arbitrary bytes to the readers of the player files: the first byte
// picks the score list (0), the profile list "users.dat" (1) or that list
// with the manager's version first (2, the network players' form). A damaged
// file must end in OakException, never in a crash or an allocation sized by
// the file; what was read must write and read back.
#include "profiles/HighScoreList.h"
#include "profiles/ProfileMgr.h"

#include "core/OakException.h"
#include "core/RefPtr.h"
#include "streams/DataSync.h"

#include <cstddef>
#include <cstdint>

namespace
{
// The list reader without the application: only the file operations need it.
class ListReader : public Lark::ProfileMgr
{
public:
    explicit ListReader(bool versionFirst) : ProfileMgr(nullptr) { mVersionFirst = versionFirst; }
    using ProfileMgr::SyncList;
};

template<class Reader>
void ReadWriteRead(Reader& first, Reader& second, const uint8_t* data, size_t size)
{
    Lark::DataSync sync;
    sync.SetReaderMemory(data, int(size), false);
    try
    {
        first.Sync(sync);
    }
    catch (const Lark::OakException&)
    {
        return;
    }
    Lark::DataSync writer;
    writer.SetWriterMemory(64);
    first.Sync(writer);
    Lark::DataSync again;
    again.SetReaderFromSync(writer);
    second.Sync(again); // throws, and the replay reports it, if it does not read back
}

struct ListSync
{
    ListReader mReader;
    explicit ListSync(bool versionFirst) : mReader(versionFirst) {}
    void Sync(Lark::DataSync& sync) { mReader.SyncList(sync); }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    const uint8_t kind = data[0];
    ++data;
    --size;
    if (kind == 0)
    {
        Lark::RefPtr<Lark::HighScoreList> first = new Lark::HighScoreList();
        Lark::RefPtr<Lark::HighScoreList> second = new Lark::HighScoreList();
        ReadWriteRead(*first, *second, data, size);
        return 0;
    }
    bool versionFirst = kind == 2;
    ListSync first(versionFirst);
    ListSync second(versionFirst);
    ReadWriteRead(first, second, data, size);
    return 0;
}
