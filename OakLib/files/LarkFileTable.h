#pragma once
#include "files/FileUtil.h"
#include "files/LarkFileTableInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PFILE;

namespace Lark
{

class DataSync;

// The table of the pack file: named entries, looked up without regard to
// case, each stored plainly or zlib-compressed in the data region after the
// table. Layout from the pack's base offset: the tag "MVPK", the int32 size
// S of header and table together, the int32 table version 2, one flag byte
// (bit 0: the pack holds the files' data), the int32 entry count and the
// entries in name order; the data region starts at S.
class LarkFileTable
{
public:
    using EntryMap = std::map<std::string, LarkFileTableInfo, NoCaseLess>;

    LarkFileTable();
    virtual ~LarkFileTable();

    // Reads the table of the pack at path (from the disk, at baseOffset).
    // False only when nothing lies at the path (or the offset is negative).
    // Anything else that is not a whole table throws OakException and leaves
    // the table empty: no regular file to read, a file that ends inside its
    // header or its table, a table size below the header's or above
    // kMaxHeaderSize, "Missing MVPK Magic.", "Invalid FileTable version.",
    // a negative entry count, a read past the end, entries that end before
    // the table's size, an entry whose data lies past the end of the file
    // or whose unpacked size is absurd. The messages do not name the file:
    // the caller does.
    bool LoadFromFile(const std::string& path, int64_t baseOffset);

    // The entry of a path, without regard to case; a path holding ".." is
    // folded first (NormalizePath). Null when there is none.
    LarkFileTableInfo* FindEntry(const std::string& path);
    const LarkFileTableInfo* FindEntry(const std::string& path) const;
    // Removes "dir/.." pairs that follow a folder: "a/b/../c" becomes
    // "a/c". Folding stops at the first "/../" that has no '/' before it,
    // so a leading pair stays ("a/../c" and "a/b/../../c" give "a/../c")
    // and such a path finds no entry of the table, whose names never climb.
    // Backslashes are not separators here.
    static std::string NormalizePath(const std::string& path);
    // Whether some entry's name starts with the prefix (case-blind).
    bool HasPrefix(const std::string& prefix) const;

    // The stream forms of the layout.
    void Sync(DataSync& sync);
    void SyncHeader(DataSync& sync);
    void SyncEntries(DataSync& sync);

    // Packing. Offsets follow the entries in table order, each the sum of
    // the stored lengths of the in-pack entries before it.
    void ComputeOffsets();
    // The header and table bytes (S of them), offsets computed first when
    // asked and the table has data.
    std::vector<uint8_t> WriteTable(bool computeOffsets);
    // Writes WriteTable's bytes to path, making its folders; the data region
    // is the caller's business.
    bool SaveTable(const std::string& path, bool computeOffsets);
    // The entry of a name, made empty when there is none.
    LarkFileTableInfo& GetEntry(const std::string& name);
    void SetEntry(const std::string& name, const LarkFileTableInfo& entry);
    void Clear();

    const EntryMap& GetEntries() const { return mEntries; }
    bool HasData() const { return mHasData != 0; }
    void SetHasData(bool hasData) { mHasData = hasData ? 1 : 0; }
    // S: bytes of header and table together.
    int32_t GetHeaderSize() const { return mHeaderSize; }

    // Limits of a sane entry: no data file of the game comes near them.
    static const uint32_t kMaxUnpackedSize = 512u * 1024u * 1024u;
    // deflate cannot shrink data by more than about 1032 to 1.
    static const uint32_t kMaxDeflateRatio = 1032;
    // The most bytes of header and table read: the data set's table is a
    // few hundred KB, and a table size read from a damaged pack is never
    // taken in whole beyond this.
    static const int32_t kMaxHeaderSize = 64 * 1024 * 1024;

private:
    void CheckTableEnd(int32_t entriesEnd) const;
    void CheckEntries(int64_t dataBytes) const;
    static void ReadTableBytes(PFILE* file, std::vector<uint8_t>& bytes, int64_t length, int64_t offset,
                               int64_t fileSize);

    EntryMap mEntries;
    uint8_t mHasData;
    int32_t mHeaderSize;
};

}
