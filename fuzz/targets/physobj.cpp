// Physics objects as a level file holds them: the library's version record,
// then object references in factory form, each read object written back.
// Bad data ends the read with an OakException, as in the level loader.
#include "PhysObj.h"
#include "PhysSync.h"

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
    const int libVersion = gPhysLibVersion;
    const int objVersion = gPhysObjVersion;
    std::vector<RefPtr<PhysObj>> objects;
    try
    {
        DataSync reader;
        reader.SetReaderMemory(data, int(size), false);
        if (SyncPhysLibVersion(reader))
        {
            while (reader.GetReader()->GetBytesLeft() > 0 && objects.size() < 64)
            {
                RefPtr<PhysObj> object;
                SyncPhysObjRef(reader, object);
                objects.push_back(object);
            }
        }
        DataSync writer;
        writer.SetWriterMemory(256);
        for (RefPtr<PhysObj>& object : objects)
            SyncPhysObjRef(writer, object);
    }
    catch (const OakException&)
    {
    }
    gPhysLibVersion = libVersion;
    gPhysObjVersion = objVersion;
    return 0;
}
