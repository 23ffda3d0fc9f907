/*
 * Writes and reads the editor's object-list stream: the save-version tag, a 32-bit count, then
 * each object reference. Both directions run under a scope that installs the game's object factory
 * and restores the previous one on exit, including when a read throws. The two public readers only
 * set up a local DataSync over their bytes and share ReadObjects. ReadObjects checks the count,
 * rejects empty and repeated entries, and fills the caller's vector only after every entry has
 * been read.
 */
#include "editor/ObjectListStream.h"

#include "PhysObj.h"
#include "PhysSync.h"
#include "objects/GameObjectFactory.h"
#include "play/SyncSaveVersion.h"

#include "core/OakException.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <cstdint>
#include <set>

namespace Lark
{

namespace
{
constexpr int kInitialWriter = 1024;

// The lists hold the game's objects whatever factory is installed.
class GameObjectFactoryScope
{
public:
    GameObjectFactoryScope() : mOld(gPhysObjFactory) { gPhysObjFactory = CreateGameObject; }
    ~GameObjectFactoryScope() { gPhysObjFactory = mOld; }
    GameObjectFactoryScope(const GameObjectFactoryScope&) = delete;
    GameObjectFactoryScope& operator=(const GameObjectFactoryScope&) = delete;

private:
    PhysObjFactoryFn mOld;
};

void ReadObjects(DataSync& sync, std::vector<RefPtr<PhysObj>>& objects)
{
    // Installed before the version tag, so every object built from a class code during this read
    // is a game object; the destructor puts the old factory back.
    GameObjectFactoryScope factory;
    SyncSaveVersion(sync);
    int count = 0;
    sync.SyncLong(count);
    // Every entry takes at least its four-byte id.
    if (count < 0 || int64_t(count) * 4 > sync.GetReader()->GetBytesLeft())
        ThrowOakException("Object list count %d is out of range", count);
    // Entries are read into a local vector and swapped in at the end, so a throw partway through
    // leaves the caller's list as it was. Example: a count of 1000 with 3000 bytes left fails the
    // check above (4000 > 3000) before this allocation happens.
    std::vector<RefPtr<PhysObj>> read(static_cast<size_t>(count));
    std::set<PhysObj*> seen;
    for (RefPtr<PhysObj>& obj : read)
    {
        SyncPhysObjRef(sync, obj);
        // A level must never hold one object twice.
        if (!obj)
            ThrowOakException("Object list holds an empty entry");
        if (!seen.insert(obj.Get()).second)
            ThrowOakException("Object list holds an object twice");
    }
    objects.swap(read);
}
}

void WriteObjectListStream(DataSync& sync, const std::vector<RefPtr<PhysObj>>& objects)
{
    sync.SetWriterMemory(kInitialWriter);
    GameObjectFactoryScope factory;
    SyncSaveVersion(sync);
    int count = int(objects.size());
    sync.SyncLong(count);
    std::vector<RefPtr<PhysObj>> list = objects;
    for (RefPtr<PhysObj>& obj : list)
        SyncPhysObjRef(sync, obj);
    sync.AlignToByte();
}

void ReadObjectListStream(const DataSync& source, std::vector<RefPtr<PhysObj>>& objects)
{
    DataSync read;
    read.SetReaderFromSync(source);
    ReadObjects(read, objects);
}

void ReadObjectListBytes(const void* data, int length, std::vector<RefPtr<PhysObj>>& objects)
{
    DataSync read;
    read.SetReaderMemory(data, length, false);
    ReadObjects(read, objects);
}

}
