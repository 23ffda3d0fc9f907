#pragma once
#include <cstdint>

namespace Lark
{
class MemFile;
}

// The file handle of the file layer. Its operations mirror the C standard
// I/O functions, so a reader does not know whether its bytes come from
// memory, from a file on disk or from a stretch of the pack file. Handles
// are opened through PakFOpen (PakInterface.h) and closed with PakFClose.
// A handle belongs to one thread at a time.
class PFILE
{
public:
    virtual ~PFILE();

    // whence 0 from the start, 1 from the current position, 2 from the end;
    // 0 on success.
    virtual int Seek(long offset, int whence) = 0;
    virtual long Tell() = 0;
    // Reads whole items of itemSize bytes; returns the number of items read.
    virtual long Read(void* dest, long itemSize, long itemCount) = 0;
    // The next byte as 0..255, or -1 at the end.
    virtual int GetC() = 0;
    // Steps back one character; returns c (-1 is refused, as by ungetc).
    virtual int UnGetC(int c) = 0;
    // A line of at most size - 1 bytes, its line feed included, terminated
    // with 0; null when nothing is left.
    virtual char* GetS(char* dest, int size) = 0;
    // Up to count characters into dest, each as GetC delivers it (so a
    // text-mode handle drops its carriage returns here too); the number
    // delivered, below count only at the end. The base calls GetC; handles
    // override it to hand over whole runs at once.
    virtual long ReadChars(uint8_t* dest, long count);
    // Non-zero at the end.
    virtual int IsEOF() = 0;
    // Releases the data or the file; 0 on success, -1 when already closed.
    virtual int Close() = 0;
    // The handle as a memory file when it is one, else null.
    virtual Lark::MemFile* GetMemFile();
    // The length in bytes. The base seeks to the end, takes the position and
    // seeks back.
    virtual long GetSize();

protected:
    // The line read that every handle shares: characters through GetC (so a
    // text-mode handle drops its carriage returns here too) up to and
    // including a line feed, at most size - 1 of them.
    char* ReadLineByChars(char* dest, int size);
};
