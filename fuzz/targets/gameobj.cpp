// The game's objects as a level file holds them (stream version 113):
// object references in factory form built by the game's factory (paddles
// and groups), each read object written back and updated. Bad data ends
// the read with an OakException, as in the level loader.
#include "PhysObj.h"
#include "PhysSync.h"
#include "objects/GameObjectFactory.h"

#include "core/OakException.h"
#include "core/RefPtr.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX)
        return 0;
    PhysObjFactoryFn oldFactory = gPhysObjFactory;
    gPhysObjFactory = CreateGameObject;
    std::vector<RefPtr<PhysObj>> objects;
    try
    {
        DataSync reader;
        reader.SetReaderMemory(data, int(size), false);
        reader.SetVersion(113);
        while (reader.GetReader()->GetBytesLeft() > 0 && objects.size() < 64)
        {
            RefPtr<PhysObj> object;
            SyncPhysObjRef(reader, object);
            // An empty entry (id -2) holds no object; the level loader
            // refuses it, here the objects after it are read on.
            if (object)
                objects.push_back(object);
        }
        DataSync writer;
        writer.SetWriterMemory(256);
        writer.SetVersion(113);
        for (RefPtr<PhysObj>& object : objects)
            SyncPhysObjRef(writer, object);
    }
    catch (const OakException&)
    {
    }
    for (RefPtr<PhysObj>& object : objects)
        object->Update();
    gPhysObjFactory = oldFactory;
    return 0;
}
