/*
 * Reads a memory block in text mode by skipping carriage returns byte by byte, both in GetC (and
 * so in GetS) and in ReadChars, while Read still copies them.
 */
#include "files/MemFileAscii.h"

namespace Lark
{

int MemFileAscii::GetC()
{
    int c = MemFile::GetC();
    while (c == '\r')
        c = MemFile::GetC();
    return c;
}

long MemFileAscii::ReadChars(uint8_t* dest, long count)
{
    long done = 0;
    while (done < count && mData != nullptr && mPos < mLength)
    {
        const uint8_t c = mData[mPos++];
        if (c != '\r')
            dest[done++] = c;
    }
    return done;
}

}
