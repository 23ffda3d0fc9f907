#pragma once
#include "files/PakInterface.h"

// A file layer that serves one file from memory under one exact name
// (case-sensitive) and nothing else: no disk fallback while it is
// installed. Construction installs it as gPakInterface; destruction puts the
// previous interface back. It never frees the data, which must outlive it.
class AutoMemPak : public PakInterface
{
public:
    AutoMemPak(const std::string& name, const uint8_t* data, int length);
    ~AutoMemPak() override;
    AutoMemPak(const AutoMemPak&) = delete;
    AutoMemPak& operator=(const AutoMemPak&) = delete;

    PFILE* FOpen(const std::string& path, const char* mode, bool packOnly) override;
    // 1 for every path.
    int64_t GetFileTime(const std::string& path) override;
    int64_t QueryInt64(int query) override;
    bool GetFileLocation(const std::string& path, std::string& filePath, int64_t& offset,
                         int64_t& length) override;

private:
    const uint8_t* mData;
    int mLength;
    std::string mName;
    PakInterface* mPrevious;
};
