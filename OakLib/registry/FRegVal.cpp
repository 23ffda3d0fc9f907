/*
 * Holds one registry value of a single type. Set checks the type and length and replaces the
 * content, Get copies it out by the caller's buffer-size rules, and Sync reads or writes the value
 * record through a DataSync. String and binary content live in mBytes and a number in mNumber; Set
 * clears the unused field and Sync clears both before reading.
 */
#include "registry/FRegVal.h"

#include "streams/DataSync.h"

#include <cassert>
#include <cstring>

using Lark::DataSync;

FRegVal::FRegVal() : mType(kNone), mNumber(0)
{
}

bool FRegVal::Set(int type, const void* data, int length)
{
    // A length of 0 with null data passes and gives an empty string or binary value.
    if (length < 0 || (length > 0 && data == nullptr))
        return false;
    if (type == kString || type == kBinary)
    {
        if (length > kMaxBytes)
            return false;
        mBytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
        mNumber = 0;
    }
    else if (type == kNumber && length == 4)
    {
        std::memcpy(&mNumber, data, 4);
        mBytes.clear();
    }
    else
    {
        return false;
    }
    mType = type;
    return true;
}

bool FRegVal::Get(int* outType, void* buffer, int* length) const
{
    assert((buffer == nullptr || length != nullptr) && "FRegVal: a buffer needs its length");
    if (outType != nullptr)
        *outType = mType;
    if (mType == kNone)
        return false;
    int needed = 0;
    const void* source = nullptr;
    if (mType == kString)
    {
        // The stored bytes lack the terminator, so a 5-character string needs 6 bytes and c_str
        // supplies the zero.
        needed = static_cast<int>(mBytes.size()) + 1;
        source = mBytes.c_str();
    }
    else if (mType == kBinary)
    {
        needed = static_cast<int>(mBytes.size());
        source = mBytes.data();
    }
    else if (mType == kNumber)
    {
        needed = 4;
        source = &mNumber;
    }
    if (buffer == nullptr)
    {
        if (length != nullptr)
            *length = needed;
        return true;
    }
    // A negative capacity counts as 0. Example: a 5-character string with *length 4 copies 4
    // bytes, without the zero, sets *length to 6 and answers false.
    int capacity = *length > 0 ? *length : 0;
    int copied = capacity < needed ? capacity : needed;
    if (copied > 0)
        std::memcpy(buffer, source, static_cast<size_t>(copied));
    *length = needed;
    return capacity >= needed;
}

void FRegVal::Sync(DataSync& sync)
{
    if (sync.IsReading())
    {
        mType = kNone;
        mNumber = 0;
        mBytes.clear();
    }
    // On reading, SyncByte fills this byte and mType takes the stored value; any type other than
    // 1, 3 or 4 reads no payload.
    uint8_t type = static_cast<uint8_t>(mType);
    sync.SyncByte(type);
    mType = type;
    if (mType == kString || mType == kBinary)
        sync.SyncString(mBytes);
    else if (mType == kNumber)
        sync.SyncLong(mNumber);
}
