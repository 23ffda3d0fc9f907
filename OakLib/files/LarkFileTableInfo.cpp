/*
 * Reads or writes one table entry through a single Sync: presence flags come from the current
 * fields, and when reading, the stream's flags replace them and choose the fields that follow.
 */
#include "files/LarkFileTableInfo.h"

#include "streams/DataSync.h"

namespace Lark
{

LarkFileTableInfo::~LarkFileTableInfo() = default;

void LarkFileTableInfo::Sync(DataSync& sync)
{
    bool hasWidth = mWidth != 0;
    bool hasHeight = mHeight != 0;
    bool hasUnpacked = mUnpackedSize != 0;
    bool inPack = mInPack != 0;
    sync.SyncBool(hasWidth);
    sync.SyncBool(hasHeight);
    sync.SyncBool(hasUnpacked);
    sync.SyncBool(inPack);
    sync.AlignToByte();
    // Reading resets every field before the flags are applied.
    if (sync.IsReading())
    {
        // Absent fields are 0, also when a second entry of the same name is
        // read into the first.
        *this = LarkFileTableInfo();
        mInPack = inPack ? 1 : 0;
    }
    if (hasWidth)
        sync.SyncShort(mWidth);
    if (hasHeight)
        sync.SyncShort(mHeight);
    if (hasUnpacked)
        sync.SyncLong(mUnpackedSize);
    // Context 1 is set by LarkFileTable::Sync when the pack holds data.
    if (sync.GetContext() == 1 && inPack)
    {
        sync.SyncLong(mFileTime);
        sync.SyncLong(mOffset);
        sync.SyncLong(mLength);
    }
}

}
