/*
 * Collects entries in memory, each compressed with zlib when that makes it shorter, and records
 * each in the table. Write then emits the serialized table followed by every entry's stored bytes,
 * in the map's case-blind name order. Image sizes are read from the file headers. AddFile makes
 * all its checks before it records anything, so a refused file leaves the builder as it was.
 */
#include "files/PakBuilder.h"

#include "core/OakException.h"
#include "files/PakFile.h"
#include "files/PathUtil.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

namespace Lark
{

namespace
{

// Read unsigned 16- and 32-bit values at p in big- or little-endian order; p must have 2 or 4
// readable bytes. Bytes 01 02 give 0x0102 (258) big-endian and 0x0201 (513) little-endian.
uint32_t BigEndian16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

uint32_t BigEndian32(const uint8_t* p) { return (BigEndian16(p) << 16) | BigEndian16(p + 2); }

uint32_t LittleEndian16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

uint32_t LittleEndian32(const uint8_t* p) { return LittleEndian16(p) | (LittleEndian16(p + 2) << 16); }

// Walks the JPEG markers up to the first start-of-frame.
bool ReadJpegSize(const std::vector<uint8_t>& b, uint32_t& width, uint32_t& height)
{
    // Starts after the start-of-image marker FF D8, which the caller has checked.
    size_t pos = 2;
    while (pos + 4 <= b.size())
    {
        if (b[pos] != 0xFF)
            return false;
        uint8_t marker = b[pos + 1];
        // Extra 0xFF bytes are fill before a marker and are skipped one at a time.
        if (marker == 0xFF)
        {
            ++pos;
            continue;
        }
        size_t length = BigEndian16(&b[pos + 2]);
        // Start-of-frame markers are C0..CF except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditioning).
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // After the marker (2 bytes) and length (2 bytes) comes the precision byte at pos+4,
            // then height at pos+5 and width at pos+7. This needs bytes up to pos+9.
            if (pos + 9 > b.size())
                return false;
            height = BigEndian16(&b[pos + 5]);
            width = BigEndian16(&b[pos + 7]);
            return true;
        }
        // The segment length counts its own two bytes, so a value below 2 is malformed. Otherwise
        // the marker and segment are skipped: a marker at 2 with length 16 leads to the next at
        // 20.
        if (length < 2)
            return false;
        pos += 2 + length;
    }
    return false;
}

}

bool ReadImageSize(const std::vector<uint8_t>& b, uint32_t& width, uint32_t& height)
{
    // After the 8-byte signature come the IHDR chunk's length and type (4 bytes each), so width is
    // at 16 and height at 20, big-endian.
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin()))
    {
        width = BigEndian32(&b[16]);
        height = BigEndian32(&b[20]);
        return true;
    }
    // GIF keeps its logical screen width and height little-endian at 6 and 8.
    if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
    {
        width = LittleEndian16(&b[6]);
        height = LittleEndian16(&b[8]);
        return true;
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8)
        return ReadJpegSize(b, width, height);
    // BMP width is at 18 and the signed height at 22; a negative height (top-down rows) is made
    // positive, so -100 gives 100. The 64-bit negation keeps INT32_MIN from overflowing.
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M')
    {
        width = LittleEndian32(&b[18]);
        int32_t h = static_cast<int32_t>(LittleEndian32(&b[22]));
        height = static_cast<uint32_t>(h < 0 ? -static_cast<int64_t>(h) : h);
        return true;
    }
    return false;
}

PakBuilder::PakBuilder() : mDataSize(0), mLevel(9)
{
    // Marks the table as one whose pack carries data, which OpenPakFile requires before it
    // installs the pack interface.
    mTable.SetHasData(true);
}

bool PakBuilder::AddFile(const std::string& name, const std::vector<uint8_t>& bytes, uint32_t fileTime,
                         std::string& error)
{
    if (name.empty() || name.size() > 65535)
    {
        error = "invalid entry name \"" + name + "\"";
        return false;
    }
    // mStored compares without case, so this also catches an exact duplicate. clash->first is the
    // name already added.
    auto clash = mStored.find(name);
    if (clash != mStored.end())
    {
        error = "\"" + name + "\" and \"" + clash->first + "\" differ only in case";
        return false;
    }
    if (bytes.size() > LarkFileTable::kMaxUnpackedSize)
    {
        error = "\"" + name + "\" is too big for a pack";
        return false;
    }
    LarkFileTableInfo info;
    info.mInPack = 1;
    info.mFileTime = fileTime;
    uint32_t width = 0, height = 0;
    // Sizes are recorded only when both fit in 16 bits; otherwise the entry's width and height are
    // left unset.
    if (ReadImageSize(bytes, width, height) && width <= 0xFFFF && height <= 0xFFFF)
    {
        info.mWidth = width;
        info.mHeight = height;
    }
    std::vector<uint8_t> stored = bytes;
    // With level 0 or empty data the bytes stay plain and mUnpackedSize is not set.
    if (mLevel > 0 && !bytes.empty())
    {
        // compressBound gives the worst-case output size, and compress2 shrinks packedLength to
        // the real one. The result is kept only when strictly smaller: 1000 bytes that pack to
        // 1000 stay plain.
        uLongf packedLength = ::compressBound(static_cast<uLong>(bytes.size()));
        std::vector<uint8_t> packed(packedLength);
        int result = ::compress2(packed.data(), &packedLength, bytes.data(), static_cast<uLong>(bytes.size()),
                                 std::min(mLevel, 9));
        if (result == Z_OK && packedLength < bytes.size())
        {
            packed.resize(packedLength);
            stored.swap(packed);
            info.mUnpackedSize = static_cast<uint32_t>(bytes.size());
        }
    }
    // The running total of stored, possibly compressed, bytes may not pass INT32_MAX. With
    // 2,147,483,000 bytes held, a 1000-byte entry is refused, and nothing has been recorded yet.
    if (mDataSize + stored.size() > static_cast<uint64_t>(INT32_MAX))
    {
        error = "the pack's data would pass 2 GB at \"" + name + "\"";
        return false;
    }
    info.mLength = static_cast<uint32_t>(stored.size());
    mDataSize += stored.size();
    mTable.SetEntry(name, info);
    // swap moves the bytes into the map without a copy.
    mStored[name].swap(stored);
    return true;
}

bool PakBuilder::AddFolder(const std::string& folder, std::string& error)
{
    if (!FileExists(folder))
    {
        error = "no folder " + folder;
        return false;
    }
    // The trailing separator lets folder + relative form each full path; the walk starts with an
    // empty prefix.
    return AddFolderBelow(AppendPathSeparator(folder), "", error);
}

bool PakBuilder::AddFolderBelow(const std::string& folder, const std::string& prefix, std::string& error)
{
    std::vector<std::string> names;
    ListDirectory(folder + prefix, names, true);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        std::string relative = prefix + name;
        // A listed name ending in '/' is a subfolder, walked with its relative path as the new
        // prefix. Sorting gives a fixed order of visits, and the first error stops the whole walk.
        if (name.back() == '/')
        {
            if (!AddFolderBelow(folder, relative, error))
                return false;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadFileRangeByPath(folder + relative, bytes, 0, 0))
        {
            error = "cannot read " + folder + relative;
            return false;
        }
        // The modification time is cut to 32 bits for the table.
        int64_t time = GetFileModTime(folder + relative);
        if (!AddFile(relative, bytes, static_cast<uint32_t>(time), error))
            return false;
    }
    return true;
}

bool PakBuilder::Write(const std::string& path, std::string& error)
{
    std::vector<uint8_t> pack;
    try
    {
        // WriteTable may throw OakException; its message becomes the error.
        pack = mTable.WriteTable(true);
    }
    catch (const OakException& e)
    {
        error = e.what();
        return false;
    }
    pack.reserve(pack.size() + static_cast<size_t>(mDataSize));
    for (const auto& entry : mStored)
        pack.insert(pack.end(), entry.second.begin(), entry.second.end());
    // Nothing is written when the table fails; the file gets the table bytes and then the data, as
    // one block.
    if (!WriteBytesToFileMakeDirs(path, pack.data(), static_cast<long>(pack.size())))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}
