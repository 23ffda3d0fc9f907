#pragma once
#include <cstdint>

namespace Lark
{

class DataSync;

// One entry of the pack file's table. Sizes and offsets are in bytes.
class LarkFileTableInfo
{
public:
    virtual ~LarkFileTableInfo();

    // The entry's stream form: four bits (has width, has height, has
    // unpacked size, in pack), aligned; width and height as u16 and the
    // unpacked size as int32 when present; then, when the stream's context
    // says the pack holds data and the entry is in the pack, the file time,
    // the offset and the stored length as int32.
    void Sync(DataSync& sync);

    bool IsCompressed() const { return mUnpackedSize != 0; }

    uint32_t mUnpackedSize = 0; // not 0: the stored bytes are one zlib stream of this size
    uint32_t mFileTime = 0;     // seconds since 1970
    uint8_t mInPack = 0;        // the data lies in the pack (else on the disk)
    uint32_t mHeight = 0;       // of an image file, else 0
    uint32_t mOffset = 0;       // from the start of the data region
    uint32_t mLength = 0;       // stored bytes
    uint32_t mWidth = 0;        // of an image file, else 0
};

}
