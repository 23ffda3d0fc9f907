/*
 * Holds the process-wide pack table and connects it to the file layer. LoadPakTable creates the
 * table, OpenPakFile then installs a LarkFileTablePak whose data region starts after the table
 * header, and ClosePakFile removes both. The range readers load a span of an open or named file
 * into a vector.
 */
#include "files/PakFile.h"

#include "files/LarkFileTable.h"
#include "files/LarkFileTablePak.h"
#include "files/PFILE.h"
#include "files/StdioFile.h"

#include <cstdio>

namespace Lark
{

LarkFileTable* gLarkFileTable = nullptr;

bool LoadPakTable(const std::string& path, int64_t baseOffset)
{
    if (gLarkFileTable != nullptr)
        return false;
    LarkFileTable* table = new LarkFileTable();
    // The table is published before it loads. On failure or an exception it is unset and deleted,
    // so no half-loaded table remains.
    gLarkFileTable = table;
    bool loaded = false;
    try
    {
        loaded = table->LoadFromFile(path, baseOffset);
    }
    catch (...)
    {
        gLarkFileTable = nullptr;
        delete table;
        throw;
    }
    if (!loaded)
    {
        gLarkFileTable = nullptr;
        delete table;
    }
    return loaded;
}

bool OpenPakFile(const std::string& path, int64_t baseOffset)
{
    // A table loaded without data stays in gLarkFileTable, and gPakInterface is left as it was.
    if (!LoadPakTable(path, baseOffset) || !gLarkFileTable->HasData())
        return false;
    delete gPakInterface;
    // The data starts after the header: a pack at offset 100 with a 2000-byte header has its data
    // at 2100.
    gPakInterface = new LarkFileTablePak(gLarkFileTable, path, baseOffset + gLarkFileTable->GetHeaderSize());
    return true;
}

void ClosePakFile()
{
    // Another kind of installed interface is left in place; the table is deleted in every case.
    if (dynamic_cast<LarkFileTablePak*>(gPakInterface) != nullptr)
    {
        delete gPakInterface;
        gPakInterface = nullptr;
    }
    delete gLarkFileTable;
    gLarkFileTable = nullptr;
}

bool ReadFileRange(PFILE* file, std::vector<uint8_t>& bytes, int64_t length, int64_t offset, int64_t& fileSize)
{
    if (file == nullptr || offset < 0)
        return false;
    // A fileSize of 1 or more is taken as given and not measured.
    if (fileSize < 1)
    {
        fileSize = file->GetSize();
        if (fileSize < 0)
            return false;
    }
    // With fileSize 100, offset 30 and length 0, 70 bytes are read. An offset past the end gives a
    // negative length and false.
    if (length < 1)
        length = fileSize - offset;
    if (length < 0 || offset + length > fileSize)
        return false;
    bytes.resize(static_cast<size_t>(length));
    if (file->Seek(static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    // A zero-length range succeeds without calling Read.
    return length == 0 || file->Read(bytes.data(), 1, static_cast<long>(length)) == length;
}

bool ReadFileRangeByPath(const std::string& path, std::vector<uint8_t>& bytes, int64_t length, int64_t offset)
{
    // Opens the disk file directly with "rb", not through the pack.
    PFILE* file = StdioFile::Open(path, "rb");
    if (file == nullptr)
        return false;
    int64_t fileSize = 0;
    bool ok = ReadFileRange(file, bytes, length, offset, fileSize);
    PakFClose(file);
    return ok;
}

}
