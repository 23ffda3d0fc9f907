/*
 * Presents a byte range of an open FILE as a whole file. Positions seen by callers are relative to
 * mOffset, and reads, seeks and EOF tests are bounded by mLength. Tell is the base the other
 * methods measure from.
 */
#include "files/StdioFilePiece.h"

namespace Lark
{

// Negative offset or length become 0, so the worst case is an empty window.
StdioFilePiece::StdioFilePiece(FILE* file, bool ownsFile, long offset, long length)
    : StdioFile(file, ownsFile), mLength(length < 0 ? 0 : length), mOffset(offset < 0 ? 0 : offset)
{
}

int StdioFilePiece::Seek(long offset, int whence)
{
    if (mFile == nullptr)
        return -1;
    long pos;
    if (whence == SEEK_SET)
        pos = offset;
    else if (whence == SEEK_CUR)
        pos = Tell() + offset;
    else if (whence == SEEK_END)
        pos = mLength + offset;
    else
        return -1;
    if (pos < 0)
        pos = 0;
    // Positions past the end land on the end: SEEK_END with +5 on a length of 100 gives 100.
    if (pos > mLength)
        pos = mLength;
    return std::fseek(mFile, mOffset + pos, SEEK_SET);
}

long StdioFilePiece::Tell()
{
    if (mFile == nullptr)
        return -1;
    return std::ftell(mFile) - mOffset;
}

long StdioFilePiece::Read(void* dest, long itemSize, long itemCount)
{
    if (mFile == nullptr || itemSize <= 0 || itemCount <= 0)
        return 0;
    long remaining = mLength - Tell();
    if (remaining < 0)
        remaining = 0;
    // Only whole items are read. With 3 bytes left and itemSize 2, one item is read; with itemSize
    // 4, nothing is.
    if (itemCount > remaining / itemSize)
    {
        itemCount = remaining / itemSize;
        if (itemCount < 1)
            return 0;
    }
    return StdioFile::Read(dest, itemSize, itemCount);
}

int StdioFilePiece::GetC()
{
    if (mFile == nullptr || Tell() >= mLength)
        return -1;
    return std::fgetc(mFile);
}

char* StdioFilePiece::GetS(char* dest, int size)
{
    // Goes through ReadLineByChars instead of reading the FILE directly, which would not stop at
    // the window's end.
    return ReadLineByChars(dest, size);
}

int StdioFilePiece::IsEOF()
{
    return mFile == nullptr || Tell() >= mLength;
}

}
