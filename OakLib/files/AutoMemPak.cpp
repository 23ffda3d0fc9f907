/*
 * Serves one in-memory file through the pack interface. Construction installs this object as the
 * global interface over the previous one. FOpen returns a non-owning MemFile only for the exact
 * name, and the other queries give fixed answers.
 */
#include "files/AutoMemPak.h"

#include "files/MemFile.h"

AutoMemPak::AutoMemPak(const std::string& name, const uint8_t* data, int length)
    : mData(data), mLength(length), mName(name), mPrevious(gPakInterface)
{
    gPakInterface = this;
}

AutoMemPak::~AutoMemPak()
{
    // The previous interface comes back only while this object is still the installed one, so an
    // interface installed after it stays in place.
    if (gPakInterface == this)
        gPakInterface = mPrevious;
}

PFILE* AutoMemPak::FOpen(const std::string& path, const char*, bool)
{
    if (path != mName)
        return nullptr;
    return new Lark::MemFile(mData, mLength, false);
}

int64_t AutoMemPak::GetFileTime(const std::string&)
{
    return 1;
}

int64_t AutoMemPak::QueryInt64(int)
{
    return 0;
}

bool AutoMemPak::GetFileLocation(const std::string&, std::string&, int64_t&, int64_t&)
{
    return false;
}
