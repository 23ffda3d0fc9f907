/*
 * Implements the in-memory handle: reads copy from the block at mPos and move it on, and every
 * position stays within 0..mLength. Close frees an owned block and nulls mData, after which Read
 * and GetC deliver nothing.
 */
#include "files/MemFile.h"

#include <cstdio>
#include <cstring>

namespace Lark
{

// A negative length is taken as 0, so the handle is simply empty.
MemFile::MemFile(const uint8_t* data, int length, bool ownsData)
    : mData(data), mOwnsData(ownsData), mPos(0), mLength(length < 0 ? 0 : length)
{
}

MemFile::~MemFile()
{
    Close();
}

// An unknown whence keeps the current position, and the result is 0 in every case. For example,
// with 10 bytes SEEK_END -3 gives 7, and SEEK_CUR +20 from 5 stops at 10.
int MemFile::Seek(long offset, int whence)
{
    long pos = mPos;
    if (whence == SEEK_SET)
        pos = offset;
    else if (whence == SEEK_CUR)
        pos = mPos + offset;
    else if (whence == SEEK_END)
        pos = mLength + offset;
    if (pos < 0)
        pos = 0;
    if (pos > mLength)
        pos = mLength;
    mPos = static_cast<int>(pos);
    return 0;
}

long MemFile::Read(void* dest, long itemSize, long itemCount)
{
    if (mData == nullptr || itemSize <= 0 || itemCount <= 0)
        return 0;
    long remaining = mLength - mPos;
    // Only whole items are read. With 10 bytes left and itemSize 4 this gives 2 items (8 bytes),
    // and the last 2 bytes stay unread.
    if (itemCount > remaining / itemSize)
        itemCount = remaining / itemSize;
    long bytes = itemSize * itemCount;
    if (bytes > 0)
        std::memcpy(dest, mData + mPos, static_cast<size_t>(bytes));
    mPos += static_cast<int>(bytes);
    return itemCount;
}

int MemFile::GetC()
{
    if (mData == nullptr || mPos >= mLength)
        return -1;
    return mData[mPos++];
}

// Only the position moves back, since the block is const; the byte read next is the one already
// there, not c. At position 0 nothing moves, yet c is returned.
int MemFile::UnGetC(int c)
{
    if (c < 0)
        return -1;
    if (mPos > 0)
        --mPos;
    return c;
}

char* MemFile::GetS(char* dest, int size)
{
    return ReadLineByChars(dest, size);
}

int MemFile::Close()
{
    if (mData == nullptr)
        return -1;
    if (mOwnsData)
        delete[] mData;
    mData = nullptr;
    mOwnsData = false;
    return 0;
}

// mData is kept, so the handle can still read the block. Close afterwards no longer deletes it,
// because mOwnsData is now false.
uint8_t* MemFile::ReleaseData()
{
    if (!mOwnsData)
        return nullptr;
    mOwnsData = false;
    return const_cast<uint8_t*>(mData);
}

}
