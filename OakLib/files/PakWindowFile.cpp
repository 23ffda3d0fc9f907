/*
 * Reads windows of the pack through a shared descriptor with positioned reads, so each handle
 * keeps its own position. Each window keeps a private buffer of up to kBufferSize bytes starting
 * at mBufferStart. GetC and UnGetC work through this buffer, while Read copies what it holds and
 * takes the rest straight from the pack. Close drops the handle's share of the descriptor, after
 * which calls fail or report the end.
 */
#include "files/PakWindowFile.h"

#include "files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Lark
{

namespace
{
// The pack's descriptor only when a regular file stands there: a pipe put in
// its place never holds the open.
int OpenPack(const char* path)
{
    FileReadResult result = FileReadResult::kRead;
    uint64_t size = 0;
    return OpenRegularFile(path, result, size);
}
}

// A failed open leaves mDescriptor negative, and ReadAt then returns 0.
PakDescriptor::PakDescriptor(const char* path) : mDescriptor(OpenPack(path)) {}

PakDescriptor::~PakDescriptor()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

size_t PakDescriptor::ReadAt(int64_t offset, uint8_t* dest, size_t count) const
{
    size_t total = 0;
    // pread may return fewer bytes than asked, so the loop goes on; EINTR is retried. An error or
    // the end of the file stops the loop, and the short total tells the caller.
    while (mDescriptor >= 0 && offset >= 0 && total < count)
    {
        const ssize_t got = ::pread(mDescriptor, dest + total, count - total, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
        offset += got;
    }
    return total;
}

// A negative offset or length is taken as 0.
PakWindowFile::PakWindowFile(std::shared_ptr<const PakDescriptor> pack, int64_t offset, long length, bool textMode)
    : mPack(std::move(pack)), mOffset(offset < 0 ? 0 : offset), mLength(length < 0 ? 0 : length), mPos(0),
      mTextMode(textMode), mUngot(false), mBufferStart(0), mBufferCount(0)
{
}

int PakWindowFile::Seek(long offset, int whence)
{
    if (mPack == nullptr)
        return -1;
    long pos;
    if (whence == SEEK_SET)
        pos = offset;
    else if (whence == SEEK_CUR)
        pos = mPos + offset;
    else if (whence == SEEK_END)
        pos = mLength + offset;
    else
        return -1;
    // A seek past either end lands on that end; an unknown whence returns -1 without moving.
    mPos = std::clamp(pos, 0L, mLength);
    // The buffer holds a put-back byte in place of the pack's byte, so it is dropped to make later
    // reads fetch the real bytes. A seek with no put-back keeps the buffer.
    if (mUngot)
    {
        // A seek forgets a character put back, as fseek does.
        mBufferCount = 0;
        mUngot = false;
    }
    return 0;
}

long PakWindowFile::Tell()
{
    return mPack == nullptr ? -1 : mPos;
}

long PakWindowFile::Read(void* dest, long itemSize, long itemCount)
{
    if (mPack == nullptr || itemSize <= 0 || itemCount <= 0)
        return 0;
    const long remaining = mLength - mPos;
    // With mLength 100, mPos 90, itemSize 4 and itemCount 5, 10 bytes remain, giving 2 items (8
    // bytes).
    if (itemCount > remaining / itemSize)
    {
        itemCount = remaining / itemSize;
        if (itemCount < 1)
            return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(dest);
    long wanted = itemSize * itemCount, done = 0;
    // What the buffer already holds first, the rest straight from the pack.
    if (mPos >= mBufferStart && mPos < mBufferStart + mBufferCount)
    {
        done = std::min(wanted, mBufferStart + mBufferCount - mPos);
        std::memcpy(out, mBuffer + (mPos - mBufferStart), size_t(done));
    }
    if (done < wanted)
        done += long(mPack->ReadAt(mOffset + mPos + done, out + done, size_t(wanted - done)));
    // After a short ReadAt, mPos advances by every byte read, but only whole items are counted.
    mPos += done;
    return done / itemSize;
}

bool PakWindowFile::Refill()
{
    mBufferStart = mPos;
    // Fills from mPos up to kBufferSize bytes, never past the window's end; false at the end or
    // when nothing could be read.
    const long count = std::min(kBufferSize, mLength - mPos);
    mBufferCount = count > 0 ? long(mPack->ReadAt(mOffset + mPos, mBuffer, size_t(count))) : 0;
    return mBufferCount > 0;
}

int PakWindowFile::GetByte()
{
    if (mPack == nullptr || mPos >= mLength)
        return -1;
    // The pack is read only when mPos lies outside the buffered span.
    if ((mPos < mBufferStart || mPos >= mBufferStart + mBufferCount) && !Refill())
        return -1;
    return mBuffer[mPos++ - mBufferStart];
}

int PakWindowFile::GetC()
{
    int c = GetByte();
    // Every carriage return is skipped in text mode, runs included.
    while (mTextMode && c == '\r')
        c = GetByte();
    return c;
}

long PakWindowFile::ReadChars(uint8_t* dest, long count)
{
    // Binary mode goes through Read (buffer first, then the pack); text mode goes byte by byte
    // through the buffer.
    if (!mTextMode)
        return Read(dest, 1, count);
    long done = 0;
    while (done < count)
    {
        const int c = GetByte();
        if (c < 0)
            break;
        if (c != '\r')
            dest[done++] = static_cast<uint8_t>(c);
    }
    return done;
}

int PakWindowFile::UnGetC(int c)
{
    // As ungetc: the character is read next, in place of the one before.
    if (mPack == nullptr || c < 0 || mPos <= 0)
        return -1;
    // Reading byte 5 leaves mPos at 6; UnGetC('x') then sets mPos to 5 and stores 'x' in that
    // slot. If the byte is not buffered and cannot be refilled, only the position moves back, and
    // the pack's byte is read next.
    --mPos;
    if (mPos < mBufferStart || mPos >= mBufferStart + mBufferCount)
        Refill();
    if (mPos >= mBufferStart && mPos < mBufferStart + mBufferCount)
    {
        mBuffer[mPos - mBufferStart] = uint8_t(c);
        mUngot = true;
    }
    return c;
}

char* PakWindowFile::GetS(char* dest, int size)
{
    return ReadLineByChars(dest, size);
}

int PakWindowFile::IsEOF()
{
    // A closed handle reports the end.
    return mPack == nullptr || mPos >= mLength;
}

int PakWindowFile::Close()
{
    if (mPack == nullptr)
        return -1;
    // Releases this handle's share; the descriptor closes in ~PakDescriptor when the last holder
    // lets go.
    mPack.reset();
    return 0;
}

}
