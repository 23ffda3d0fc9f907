#pragma once
#include "files/PFILE.h"

#include <cstdio>
#include <string>

namespace Lark
{

// A file on disk: each operation is the C library's on its FILE. A text
// mode relies on the C library, which on this platform keeps carriage
// returns.
class StdioFile : public PFILE
{
public:
    // Wraps an open FILE; with ownsFile it is closed by Close and the
    // destructor.
    StdioFile(FILE* file, bool ownsFile);
    ~StdioFile() override;
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;

    // fopen of the path as it is, a handle owning the FILE, or null. A read
    // mode opens only a regular file, without waiting (OpenRegularFile).
    static StdioFile* Open(const std::string& path, const char* mode);

    int Seek(long offset, int whence) override;
    long Tell() override;
    long Read(void* dest, long itemSize, long itemCount) override;
    int GetC() override;
    // The C library's text mode keeps carriage returns here, so fread
    // delivers what fgetc would.
    long ReadChars(uint8_t* dest, long count) override;
    int UnGetC(int c) override;
    char* GetS(char* dest, int size) override;
    int IsEOF() override;
    int Close() override;

    FILE* GetFile() const { return mFile; }

protected:
    FILE* mFile;
    bool mOwnsFile;
};

}
