/*
 * Reads and writes demo files. Parse walks the header with a bounds-checked little-endian
 * ByteReader, hands the marks block to ParseMarks, and keeps the rest as the command stream.
 * Serialise writes the same layout with PutLE and PutText16, always as the current version.
 */
#include "app/DemoFile.h"

namespace Lark
{

namespace
{
// Little-endian reads that never pass the end: each answers false, taking
// nothing, when fewer bytes remain than asked.
class ByteReader
{
public:
    // The read position starts at 0 and only moves after a check against Remaining(), so
    // Remaining() never underflows.
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    size_t Remaining() const { return mSize - mPos; }

    bool ReadU16(uint32_t& value) { return ReadLE(2, value); }
    bool ReadU32(uint32_t& value) { return ReadLE(4, value); }

    bool ReadText(size_t count, std::string& text)
    {
        if (count > Remaining())
            return false;
        text.assign(reinterpret_cast<const char*>(mData + mPos), count);
        mPos += count;
        return true;
    }

    bool Skip(size_t count, const uint8_t*& start)
    {
        if (count > Remaining())
            return false;
        start = mData + mPos;
        mPos += count;
        return true;
    }

private:
    // Assembles the value low byte first: the bytes 78 EF BE 42 give 0x42BEEF78.
    bool ReadLE(size_t count, uint32_t& value)
    {
        if (count > Remaining())
            return false;
        value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint32_t(mData[mPos + i]) << (8 * i);
        mPos += count;
        return true;
    }

    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Writes the low count bytes of value, least significant first; 0x0102 with a count of 2 becomes
// 02 01.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutText16(std::vector<uint8_t>& out, const std::string& text)
{
    // The length is capped at 0xFFFF to fit its 2-byte field. A 70000-byte string is written as
    // 65535 and its first 65535 bytes.
    size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
    PutLE(out, uint32_t(n), 2);
    out.insert(out.end(), text.begin(), text.begin() + long(n));
}
}

bool DemoFile::Parse(const uint8_t* data, size_t size, std::string& reason)
{
    // ParseMarks appends to mMarks, so both containers are emptied before anything else.
    mMarks.clear();
    mStream.clear();
    // The size cap is checked before any read, which bounds the largest stream copy made below.
    if (size > kMaxFileBytes)
    {
        reason = "the file is too large";
        return false;
    }
    ByteReader reader(data, size);
    uint32_t magic = 0;
    if (!reader.ReadU32(magic) || magic != kMagic)
    {
        reason = "it does not start with the demo file mark";
        return false;
    }
    uint32_t seed = 0;
    // The version is read straight into mVersion, but the seed is stored only after the version
    // check passes.
    if (!reader.ReadU32(mVersion) || !reader.ReadU32(seed))
    {
        reason = "the file ends inside its header";
        return false;
    }
    if (mVersion < kOldestVersion || mVersion > kVersion)
    {
        reason = "version " + std::to_string(mVersion) + " is not one this program reads (" +
                 std::to_string(kOldestVersion) + " to " + std::to_string(kVersion) + ")";
        return false;
    }
    mSeed = seed;
    uint32_t identityLength = 0;
    if (!reader.ReadU16(identityLength) || !reader.ReadText(identityLength, mIdentity))
    {
        reason = "the file ends inside the program identity";
        return false;
    }
    // Version 1 files have no marks block, so mMarks stays empty for them.
    if (mVersion >= 2)
    {
        uint32_t marksLength = 0;
        const uint8_t* marks = nullptr;
        // The block length from the file is checked against the bytes that remain before
        // ParseMarks sees it, so ParseMarks never reads past the block.
        if (!reader.ReadU32(marksLength) || !reader.Skip(marksLength, marks))
        {
            reason = "the file ends inside the marks block";
            return false;
        }
        if (!ParseMarks(marks, marksLength, reason))
            return false;
    }
    uint32_t endUpdate = 0;
    if (!reader.ReadU32(endUpdate))
    {
        reason = "the file ends before the recorded update count";
        return false;
    }
    // Values of 0x80000000 and above are refused, so mEndUpdate is never negative.
    if (int32_t(endUpdate) < 0)
    {
        reason = "the recorded update count is negative";
        return false;
    }
    mEndUpdate = int32_t(endUpdate);
    if (reader.Remaining() > kMaxStreamBytes)
    {
        reason = "the command stream is too large";
        return false;
    }
    const uint8_t* stream = nullptr;
    size_t streamBytes = reader.Remaining();
    // Skipping exactly Remaining() bytes cannot fail. With zero bytes left, mStream stays empty.
    reader.Skip(streamBytes, stream);
    if (streamBytes != 0)
        mStream.assign(stream, stream + streamBytes);
    return true;
}

bool DemoFile::ParseMarks(const uint8_t* data, size_t size, std::string& reason)
{
    // An empty block holds no marks.
    if (size == 0)
        return true;
    ByteReader reader(data, size);
    uint32_t count = 0;
    // Each mark takes at least 6 bytes (an empty name and its update).
    if (!reader.ReadU32(count) || count > kMaxMarks || count > reader.Remaining() / 6)
    {
        reason = "the marks block holds a bad count";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t nameLength = 0;
        uint32_t update = 0;
        std::string name;
        if (!reader.ReadU16(nameLength) || !reader.ReadText(nameLength, name) || !reader.ReadU32(update))
        {
            reason = "the marks block ends before its last mark";
            return false;
        }
        mMarks.emplace_back(std::move(name), int32_t(update));
    }
    return true;
}

std::vector<uint8_t> DemoFile::Serialise() const
{
    std::vector<uint8_t> marks;
    // The marks block is built on its own first because its byte length has to be written in front
    // of it.
    PutLE(marks, uint32_t(mMarks.size()), 4);
    for (const Mark& mark : mMarks)
    {
        PutText16(marks, mark.first);
        PutLE(marks, uint32_t(mark.second), 4);
    }

    std::vector<uint8_t> out;
    // The six fixed fields (magic, version, seed, identity length, marks length, update count)
    // take 22 bytes, so 32 leaves room.
    out.reserve(32 + mIdentity.size() + marks.size() + mStream.size());
    PutLE(out, kMagic, 4);
    // kVersion is written, not mVersion, so a version-1 file that was parsed comes out as version
    // 2, with a marks block holding a count of 0.
    PutLE(out, kVersion, 4);
    PutLE(out, mSeed, 4);
    PutText16(out, mIdentity);
    PutLE(out, uint32_t(marks.size()), 4);
    out.insert(out.end(), marks.begin(), marks.end());
    PutLE(out, uint32_t(mEndUpdate), 4);
    out.insert(out.end(), mStream.begin(), mStream.end());
    return out;
}

}
