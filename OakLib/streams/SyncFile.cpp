#include "streams/SyncFile.h"

#include "core/AppFileHooks.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "core/OakException.h"

namespace Lark
{

namespace
{

// Bytes the writer starts with; it grows as the object needs.
constexpr int kInitialWriteCapacity = 1024;

}

bool WriteSyncToFile(const std::string& path, const SyncFunction& sync)
{
    DataSync writer;
    writer.SetWriterMemory(kInitialWriteCapacity);
    try
    {
        sync(writer);
        // A format that ends on a run of bits still stores its last byte.
        writer.AlignToByte();
    }
    catch (const OakException&)
    {
        return false;
    }
    const DataWriter* bytes = writer.GetWriter();
    return AppWriteBytesToFile(path, bytes->GetData(), bytes->GetLength());
}

bool ReadSyncFromFile(const std::string& path, const SyncFunction& sync)
{
    Buffer buffer;
    if (!AppReadBufferFromFile(path, buffer))
        return false;
    DataSync reader;
    reader.SetReaderBuffer(buffer);
    try
    {
        sync(reader);
    }
    catch (const OakException&)
    {
        return false;
    }
    return true;
}

}
