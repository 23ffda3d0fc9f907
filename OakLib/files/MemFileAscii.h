#pragma once
#include "files/MemFile.h"

namespace Lark
{

// A memory file opened in text mode: GetC and GetS skip carriage returns
// (0x0D), which also do not count towards GetS's size. Read is unchanged.
class MemFileAscii : public MemFile
{
public:
    using MemFile::MemFile;

    int GetC() override;
    long ReadChars(uint8_t* dest, long count) override;
};

}
