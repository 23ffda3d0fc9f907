/*
 * Gives the default behaviour that handles share: ReadChars and line reads built on GetC, and a
 * size measured by seeking.
 */
#include "files/PFILE.h"

#include <cstdio>

PFILE::~PFILE() = default;

Lark::MemFile* PFILE::GetMemFile()
{
    return nullptr;
}

long PFILE::ReadChars(uint8_t* dest, long count)
{
    long done = 0;
    for (; done < count; ++done)
    {
        const int c = GetC();
        if (c < 0)
            break;
        dest[done] = static_cast<uint8_t>(c);
    }
    return done;
}

long PFILE::GetSize()
{
    long pos = Tell();
    // -1 when Tell or the seek to the end fails; otherwise the position is restored after the size
    // is taken.
    if (pos < 0 || Seek(0, SEEK_END) != 0)
        return -1;
    long size = Tell();
    Seek(pos, SEEK_SET);
    return size;
}

char* PFILE::ReadLineByChars(char* dest, int size)
{
    if (dest == nullptr || size <= 0)
        return nullptr;
    int count = 0;
    bool atEnd = false;
    while (count < size - 1)
    {
        int c = GetC();
        if (c < 0)
        {
            atEnd = true;
            break;
        }
        dest[count++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    dest[count] = 0;
    // Null only when the end came before any character. A last line with no line feed is still
    // returned, and size 1 yields an empty string.
    return (atEnd && count == 0) ? nullptr : dest;
}
