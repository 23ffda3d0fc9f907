#pragma once
#include "files/FileUtil.h"
#include "files/LarkFileTable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

// Builds a pack file: the table as LarkFileTable::SaveTable writes it, then
// the data region with every entry stored plainly or as one zlib stream
// (compress2), whichever is smaller. Image files get their width and height
// in the table. Used by the packing tool and by tests; the game only reads
// packs.
class PakBuilder
{
public:
    PakBuilder();

    // zlib level 1..9 (9 by default); 0 stores every entry plainly.
    void SetCompressionLevel(int level) { mLevel = level; }

    // Adds a file under its pack name ('/' separators). False, with a reason
    // in error, for an empty or over-long name, a name that differs from one
    // already added only in case, or data too big for the format.
    bool AddFile(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t fileTime,
                 std::string& error);
    // Adds every file below folder, named by its path relative to folder.
    bool AddFolder(const std::string& folder, std::string& error);
    // Writes the pack (safely: a temporary file, then a rename).
    bool Write(const std::string& path, std::string& error);

    size_t GetCount() const { return mStored.size(); }
    const LarkFileTable& GetTable() const { return mTable; }

private:
    bool AddFolderBelow(const std::string& folder, const std::string& prefix, std::string& error);

    LarkFileTable mTable;
    std::map<std::string, std::vector<uint8_t>, NoCaseLess> mStored; // the bytes as they go to the pack
    uint64_t mDataSize;
    int mLevel;
};

// The width and height of a PNG, GIF, JPEG or BMP file; false for other
// data or a header too short to tell.
bool ReadImageSize(const std::vector<uint8_t>& bytes, uint32_t& width, uint32_t& height);

}
