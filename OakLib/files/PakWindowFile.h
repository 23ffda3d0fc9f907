#pragma once
#include "files/PFILE.h"

#include <cstdint>
#include <memory>

namespace Lark
{

// The pack file held open on one read-only descriptor, shared by the pack's
// interface and every window it opens, and closed when the last of them
// goes. Reads are positioned (pread), so threads share no file position.
class PakDescriptor
{
public:
    // Opens the path; IsOpen tells whether that worked.
    explicit PakDescriptor(const char* path);
    ~PakDescriptor();
    PakDescriptor(const PakDescriptor&) = delete;
    PakDescriptor& operator=(const PakDescriptor&) = delete;

    bool IsOpen() const { return mDescriptor >= 0; }
    // Up to count bytes at the absolute offset; the number read, short only
    // where the file ends (or on a read error).
    size_t ReadAt(int64_t offset, uint8_t* dest, size_t count) const;

private:
    int mDescriptor;
};

// A window of a stored pack entry: positions are relative to the window,
// seeks are clamped to it, and its end is the end of the handle. It reads
// the shared descriptor through its own buffer, so it behaves as a window
// on its own FILE does, without opening the pack again. In text mode GetC
// and GetS drop carriage returns; Read is unchanged.
class PakWindowFile : public PFILE
{
public:
    PakWindowFile(std::shared_ptr<const PakDescriptor> pack, int64_t offset, long length, bool textMode);

    int Seek(long offset, int whence) override;
    long Tell() override;
    long Read(void* dest, long itemSize, long itemCount) override;
    int GetC() override;
    long ReadChars(uint8_t* dest, long count) override;
    int UnGetC(int c) override;
    char* GetS(char* dest, int size) override;
    int IsEOF() override;
    int Close() override;
    long GetSize() override { return mLength; }

private:
    static constexpr long kBufferSize = 4096;

    int GetByte();
    // Reads the buffer from the current position; false at the end.
    bool Refill();

    std::shared_ptr<const PakDescriptor> mPack; // null once closed
    int64_t mOffset;                            // of the window's first byte in the pack
    long mLength;                               // bytes in the window
    long mPos;                                  // in the window
    bool mTextMode;
    bool mUngot;                                // the buffer holds a character put back
    long mBufferStart;                          // window position of mBuffer[0]
    long mBufferCount;                          // valid bytes in mBuffer
    uint8_t mBuffer[kBufferSize];
};

}
