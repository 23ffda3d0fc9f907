#pragma once
#include "files/StdioFile.h"

namespace Lark
{

// A window of a larger file on disk: the entries stored plainly in the pack
// file. Positions are relative to the window, and the window's end is the
// end of the handle even when the file goes on. Seeks are clamped to the
// window. The FILE belongs to this handle alone.
class StdioFilePiece : public StdioFile
{
public:
    // The window of length bytes from offset; the FILE is already positioned
    // at offset (CreateFilePiece does that).
    StdioFilePiece(FILE* file, bool ownsFile, long offset, long length);

    int Seek(long offset, int whence) override;
    long Tell() override;
    long Read(void* dest, long itemSize, long itemCount) override;
    int GetC() override;
    // Through GetC, which keeps to the window (and, in text mode, drops
    // carriage returns).
    long ReadChars(uint8_t* dest, long count) override { return PFILE::ReadChars(dest, count); }
    char* GetS(char* dest, int size) override;
    int IsEOF() override;
    long GetSize() override { return mLength; }

protected:
    long mLength; // bytes in the window
    long mOffset; // of the window's first byte in the file
};

}
