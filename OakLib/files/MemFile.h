#pragma once
#include "files/PFILE.h"

#include <cstdint>

namespace Lark
{

// A file held in memory: a whole file read ahead, or an inflated pack
// entry. Binary: every byte is delivered as it is (MemFileAscii drops
// carriage returns). Seeks are clamped to 0..length and always succeed.
class MemFile : public PFILE
{
public:
    // Reads length bytes at data. With ownsData the block must come from
    // new uint8_t[] and is freed by Close or the destructor; otherwise it
    // must outlive the handle.
    MemFile(const uint8_t* data, int length, bool ownsData);
    ~MemFile() override;
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    int Seek(long offset, int whence) override;
    long Tell() override { return mPos; }
    long Read(void* dest, long itemSize, long itemCount) override;
    int GetC() override;
    long ReadChars(uint8_t* dest, long count) override { return Read(dest, 1, count); }
    int UnGetC(int c) override;
    char* GetS(char* dest, int size) override;
    int IsEOF() override { return mPos >= mLength; }
    int Close() override;
    MemFile* GetMemFile() override { return this; }
    long GetSize() override { return mLength; }

    const uint8_t* GetData() const { return mData; }
    bool OwnsData() const { return mOwnsData; }
    // Hands an owned block to the caller (who frees it with delete[]); the
    // handle keeps reading it until it is closed. Null when not owned.
    uint8_t* ReleaseData();

protected:
    const uint8_t* mData;
    bool mOwnsData;
    int mPos;    // next byte, 0..mLength
    int mLength; // bytes in the block
};

}
