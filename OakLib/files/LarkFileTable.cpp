/*
 * Reads, checks, writes and looks up the pack table. LoadFromFile first reads the fixed 8 header
 * bytes to learn the table size S and bounds it. It then reads all S bytes and parses them again
 * with Sync, so the header is decoded twice from the same bytes. The end of the entries and each
 * entry are then checked against the file, and any throw leaves the table empty. Writing runs the
 * same Sync into memory and patches the size in afterwards. Lookups go through a case-blind map,
 * folding ".." first.
 */
#include "files/LarkFileTable.h"

#include "streams/DataSync.h"
#include "files/PFILE.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "files/StdioFile.h"

#include <cerrno>
#include <memory>

namespace Lark
{

namespace
{

const int kTableVersion = 2;
// 4 + 4 + 4 + 1 + 4 = 17: the length of a table with no entries, the smallest that can be whole.
const int32_t kMinHeaderSize = 17; // tag, size, version, flags, count

// Lets the unique_ptr close the file through PakFClose on every return and throw path of
// LoadFromFile.
struct ClosePFILE
{
    void operator()(PFILE* file) const { PakFClose(file); }
};

}

LarkFileTable::LarkFileTable() : mHasData(0), mHeaderSize(0)
{
}

LarkFileTable::~LarkFileTable() = default;

bool LarkFileTable::LoadFromFile(const std::string& path, int64_t baseOffset)
{
    Clear();
    if (baseOffset < 0)
        return false;
    // The pack itself always comes from the disk. Only nothing at the path
    // is no pack: whatever stands there and cannot be read as one is damage.
    std::unique_ptr<PFILE, ClosePFILE> file(StdioFile::Open(path, "rb"));
    if (!file)
    {
        // Only a missing file counts as no pack; any other reason the open fails is reported as
        // damage by throwing.
        if (errno == ENOENT)
            return false;
        ThrowOakException("Not a regular file that can be read.");
    }
    try
    {
        const int64_t fileSize = file->GetSize();
        std::vector<uint8_t> bytes;
        // The 8 bytes are the tag and the int32 size; a negative size from GetSize is treated as
        // too short as well.
        if (fileSize < 0 || baseOffset + 8 > fileSize)
            ThrowOakException("The file ends inside its header.");
        ReadTableBytes(file.get(), bytes, 8, baseOffset, fileSize);
        DataSync header;
        header.SetReaderBytes(bytes);
        SyncHeader(header);
        // S is bounded before anything is read by it: below 17 no table fits, and above
        // kMaxHeaderSize (64 MiB) a damaged size would make the next read huge.
        if (mHeaderSize < kMinHeaderSize || mHeaderSize > kMaxHeaderSize)
            ThrowOakException("Invalid table size %d.", mHeaderSize);
        if (baseOffset + mHeaderSize > fileSize)
            ThrowOakException("The table of %d bytes runs past the end of the file (%lld bytes).",
                              mHeaderSize, static_cast<long long>(fileSize - baseOffset));
        // Reads again from baseOffset, header included, because Sync parses the header itself
        // before the version.
        ReadTableBytes(file.get(), bytes, mHeaderSize, baseOffset, fileSize);
        // The bytes are in memory now, so the file is closed before parsing rather than held
        // through it.
        file.reset();
        DataSync table;
        table.SetReaderBytes(bytes);
        Sync(table);
        // The reader's position after Sync is how many of the S bytes the header and entries used.
        CheckTableEnd(table.GetReader()->GetPos());
        // Data bytes are what follows the table: a 10000-byte file with baseOffset 0 and S 400
        // leaves 9600, so an entry at offset 9500 with length 200 throws.
        CheckEntries(fileSize - baseOffset - mHeaderSize);
    }
    catch (...)
    {
        // Any failure, including a throw from DataSync while parsing, empties the table before the
        // exception reaches the caller.
        Clear();
        throw;
    }
    return true;
}

void LarkFileTable::ReadTableBytes(PFILE* file, std::vector<uint8_t>& bytes, int64_t length, int64_t offset,
                                   int64_t fileSize)
{
    if (!ReadFileRange(file, bytes, length, offset, fileSize))
        ThrowOakException("The table cannot be read.");
}

void LarkFileTable::CheckTableEnd(int32_t entriesEnd) const
{
    // The data region starts at the table's size: bytes left after the last
    // entry would put every entry's data that far off (a count that lost
    // entries, or a size that grew), so the table is whole only when its
    // entries end exactly there.
    if (entriesEnd != mHeaderSize)
        ThrowOakException("The table's entries end after %d of its %d bytes.", entriesEnd, mHeaderSize);
}

void LarkFileTable::CheckEntries(int64_t dataBytes) const
{
    for (const auto& entry : mEntries)
    {
        const LarkFileTableInfo& info = entry.second;
        bool hasData = mHasData != 0 && info.mInPack != 0;
        // Offsets mean nothing for entries outside the pack or in a table without data, so only
        // these are bounded by the file; the sum is taken in int64 so two large uint32 values
        // cannot wrap.
        if (hasData && static_cast<int64_t>(info.mOffset) + info.mLength > dataBytes)
            ThrowOakException("Entry %s lies past the end of the file.", entry.first.c_str());
        // A compressed entry of 100 stored bytes may claim up to about 101 * 1032 unpacked bytes;
        // 110000 / 1032 = 106 > 101, so 110000 throws.
        bool absurd = info.mUnpackedSize > kMaxUnpackedSize ||
                      (hasData && info.IsCompressed() &&
                       info.mUnpackedSize / kMaxDeflateRatio > static_cast<uint64_t>(info.mLength) + 1);
        if (absurd)
            ThrowOakException("Entry %s has an impossible unpacked size of %u bytes.", entry.first.c_str(),
                              info.mUnpackedSize);
        // This bound holds for every entry, in the pack or not.
        if (info.mLength > kMaxUnpackedSize)
            ThrowOakException("Entry %s has an impossible length of %u bytes.", entry.first.c_str(),
                              info.mLength);
    }
}

LarkFileTableInfo* LarkFileTable::FindEntry(const std::string& path)
{
    // The non-const lookup reuses the const one; the const is cast away only from an entry of this
    // non-const table.
    return const_cast<LarkFileTableInfo*>(static_cast<const LarkFileTable*>(this)->FindEntry(path));
}

const LarkFileTableInfo* LarkFileTable::FindEntry(const std::string& path) const
{
    // Folding runs only when ".." appears, sparing a copy on the common path; the map's NoCaseLess
    // order makes the find case-blind.
    auto found = path.find("..") == std::string::npos ? mEntries.find(path) : mEntries.find(NormalizePath(path));
    return found == mEntries.end() ? nullptr : &found->second;
}

std::string LarkFileTable::NormalizePath(const std::string& path)
{
    std::string result = path;
    for (;;)
    {
        const size_t up = result.find("/../");
        // A "/../" at position 0 has no component before it to fold, so folding ends there.
        if (up == std::string::npos || up == 0)
            break;
        // Searches back from just before the step to the previous '/'; when there is none, the
        // step follows the first component and folding stops.
        const size_t before = result.rfind('/', up - 1);
        if (before == std::string::npos)
            break;
        // For "a/b/../c": up is 3 and before is 1, so 5 bytes are erased from position 2, leaving
        // "a/c".
        result.erase(before + 1, up + 4 - (before + 1));
    }
    return result;
}

bool LarkFileTable::HasPrefix(const std::string& prefix) const
{
    // Names with the prefix form one run in the case-blind order, starting at the first name not
    // below the prefix, so only that name needs comparing; an empty prefix matches whenever the
    // table has an entry.
    auto found = mEntries.lower_bound(prefix);
    if (found == mEntries.end())
        return false;
    const std::string& name = found->first;
    return name.size() >= prefix.size() && StrCompareNoCase(name.substr(0, prefix.size()).c_str(), prefix.c_str()) == 0;
}

void LarkFileTable::SyncHeader(DataSync& sync)
{
    if (!sync.SyncTag("MVPK"))
        ThrowOakException("Missing MVPK Magic.");
    // When reading this sets mHeaderSize from the stream; when writing it writes the current
    // value, which WriteTable later corrects.
    sync.SyncLong(mHeaderSize);
}

void LarkFileTable::Sync(DataSync& sync)
{
    SyncHeader(sync);
    if (!sync.SyncVersion(kTableVersion, -1, -1))
        ThrowOakException("Invalid FileTable version.");
    bool hasData = mHasData != 0;
    sync.SyncBool(hasData);
    sync.AlignToByte();
    mHasData = hasData ? 1 : 0;
    // The context hands the has-data flag to each entry's Sync, which carries file time, offset
    // and length only when it is 1.
    sync.SetContext(mHasData);
    SyncEntries(sync);
}

void LarkFileTable::SyncEntries(DataSync& sync)
{
    int32_t count = static_cast<int32_t>(mEntries.size());
    sync.SyncLong(count);
    if (count < 0)
        ThrowOakException("Invalid entry count %d.", count);
    if (sync.IsWriting())
    {
        for (auto& entry : mEntries)
        {
            // Map keys are const, so the name is copied for SyncString, which takes a string it
            // may change.
            std::string name = entry.first;
            sync.SyncString(name);
            entry.second.Sync(sync);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        std::string name;
        sync.SyncString(name);
        // Through operator[], names that differ only in case merge into one entry, kept under the
        // spelling read first; the later entry's fields replace the earlier's.
        mEntries[name].Sync(sync);
    }
}

void LarkFileTable::ComputeOffsets()
{
    // Entries outside the pack are skipped and keep their old offset; in-pack lengths 10 and 20
    // get offsets 0 and 10.
    uint32_t offset = 0;
    for (auto& entry : mEntries)
    {
        if (entry.second.mInPack == 0)
            continue;
        entry.second.mOffset = offset;
        offset += entry.second.mLength;
    }
}

std::vector<uint8_t> LarkFileTable::WriteTable(bool computeOffsets)
{
    // A table without data writes no offsets, so none are computed.
    if (mHasData != 0 && computeOffsets)
        ComputeOffsets();
    DataSync sync;
    sync.SetWriterMemory(1024);
    Sync(sync);
    sync.AlignToByte();
    DataWriter* writer = sync.GetWriter();
    // Records S, so GetHeaderSize gives the size of the table just written.
    mHeaderSize = writer->GetLength();
    // The size is known only now: write the header again over the first
    // 8 bytes and keep the rest.
    writer->SetDataLen(0);
    SyncHeader(sync);
    // Restores the length so the table bytes after the rewritten header are kept; the header is 8
    // bytes either way, so nothing shifts.
    writer->SetDataLen(mHeaderSize);
    const uint8_t* data = writer->GetData();
    return std::vector<uint8_t>(data, data + mHeaderSize);
}

bool LarkFileTable::SaveTable(const std::string& path, bool computeOffsets)
{
    std::vector<uint8_t> bytes = WriteTable(computeOffsets);
    // Goes through the temporary-file-and-rename writer, so a failed save leaves any old table
    // file as it was.
    return WriteBytesToFileMakeDirs(path, bytes.data(), static_cast<long>(bytes.size()));
}

LarkFileTableInfo& LarkFileTable::GetEntry(const std::string& name)
{
    return mEntries[name];
}

void LarkFileTable::SetEntry(const std::string& name, const LarkFileTableInfo& entry)
{
    mEntries[name] = entry;
}

void LarkFileTable::Clear()
{
    mEntries.clear();
    mHasData = 0;
    mHeaderSize = 0;
}

}
