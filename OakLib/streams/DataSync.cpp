/*
 * Routes each Sync call to the writer when one is set, otherwise to the reader, so one sequence of
 * calls both stores and loads a format. Setup calls Reset first, then either builds an owned
 * DataReader or DataWriter or adopts the caller's. Shared objects are numbered in order of first
 * appearance: the writer keeps a map from object to id plus references that keep them alive, and
 * the reader keeps a vector indexed by id. Vector and nested-stream counts are checked against the
 * remaining data before anything is allocated.
 */
#include "streams/DataSync.h"

#include "streams/Buffer.h"
#include "text/LarkString.h"

#include <cstring>

namespace Lark
{

namespace
{

// Four characters, so SyncTag stores it bare, with neither terminator nor length.
const char* const kVectorTag = "TCEV";
// Vectors up to this many elements carry no tag after their count.
const uint32_t kUntaggedVectorMax = 50;

}

DataSync::DataSync()
    : mReader(nullptr),
      mClearOnReset(true),
      mOwnsStream(false),
      mContext(0),
      mVersion(0),
      mWriter(nullptr),
      mReadNesting(0)
{
}

DataSync::~DataSync()
{
    Reset();
}

void DataSync::Reset()
{
    // Owned streams are deleted; a borrowed one is only cleared, and only while mClearOnReset is
    // set, which SetReader and SetWriter turn off.
    if (mOwnsStream)
    {
        delete mReader;
        delete mWriter;
    }
    else if (mClearOnReset)
    {
        if (mReader != nullptr)
            mReader->Clear();
        if (mWriter != nullptr)
            mWriter->Clear();
    }
    mReader = nullptr;
    mWriter = nullptr;
    mOwnsStream = false;
    mContext = 0;
    mVersion = 0;
    mReadNesting = 0;
    ClearRefCounts();
}

void DataSync::ClearRefCounts()
{
    // Moved out first: releasing an object may run code that looks at the
    // tables again.
    std::vector<RefPtr<RefCount>> readTable;
    std::vector<RefPtr<RefCount>> writeRefs;
    // After the swaps the members are already empty when the old references are released at the
    // end of this function.
    readTable.swap(mReadTable);
    writeRefs.swap(mWriteRefs);
    // The map holds raw pointers only; the references live in mWriteRefs.
    mWriteTable.clear();
}

void DataSync::SetReaderMemory(const void* data, int length, bool takeOwnership)
{
    Reset();
    mReader = new DataReader();
    mReader->OpenMemory(data, length, takeOwnership);
    mOwnsStream = true;
}

void DataSync::SetReaderBuffer(const Buffer& buffer)
{
    // An empty buffer gives a null pointer and length 0, which OpenMemory turns into an empty
    // reader.
    SetReaderMemory(buffer.GetDataPtr(), buffer.GetDataLen(), false);
}

void DataSync::SetReaderBytes(const std::vector<uint8_t>& bytes)
{
    SetReaderMemory(bytes.data(), static_cast<int>(bytes.size()), false);
}

void DataSync::SetReaderFromSync(const DataSync& other)
{
    assert(&other != this && "DataSync: a stream cannot read itself");
    const DataWriter* w = other.mWriter;
    // The other stream's writer memory is read in place, without a copy.
    SetReaderMemory(w != nullptr ? w->GetData() : nullptr, w != nullptr ? w->GetLength() : 0, false);
}

void DataSync::SetWriterMemory(int initialCapacity)
{
    Reset();
    mWriter = new DataWriter();
    mWriter->OpenMemory(initialCapacity);
    mOwnsStream = true;
}

void DataSync::SetReader(DataReader* reader)
{
    Reset();
    mReader = reader;
    // Reset has just cleared mOwnsStream, so this reader is never deleted here.
    mClearOnReset = false;
}

void DataSync::SetWriter(DataWriter* writer)
{
    Reset();
    mWriter = writer;
    mClearOnReset = false;
}

void DataSync::ResetReader()
{
    if (mReader != nullptr)
    {
        // Rewinds and drops any pending bit byte, so a second pass reads from the start.
        mReader->SeekFront();
        mReader->AlignToByte();
    }
    mReadNesting = 0;
    ClearRefCounts();
}

void DataSync::ResetWriter()
{
    if (mWriter != nullptr)
    {
        mWriter->SetDataLen(0);
        mWriter->DropPendingBits();
    }
    ClearRefCounts();
}

void DataSync::SyncBool(bool& v)
{
    if (mWriter != nullptr)
        mWriter->WriteBool(v);
    else
        v = mReader->ReadBool();
}

void DataSync::SyncBoolByte(uint8_t& v)
{
    // Any non-zero value travels as bit 1: 7 is written as 1 and reads back as 1.
    bool bit = v != 0;
    SyncBool(bit);
    v = bit ? 1 : 0;
}

void DataSync::SyncBoolInverted(bool& v)
{
    bool bit = !v;
    SyncBool(bit);
    v = !bit;
}

void DataSync::SyncBits(int& v, int n)
{
    assert(n >= 0 && n <= 32 && "DataSync: 0 to 32 bits");
    // Only the low n bits are stored: -1 written with n 4 reads back as 15.
    if (mWriter != nullptr)
        mWriter->WriteNumBits(static_cast<uint32_t>(v), n);
    else
        v = static_cast<int>(mReader->ReadNumBits(n));
}

void DataSync::AlignToByte()
{
    if (mWriter != nullptr)
        mWriter->AlignToByte();
    else if (mReader != nullptr)
        mReader->AlignToByte();
}

void DataSync::SyncBytes(void* data, int n)
{
    if (mWriter != nullptr)
        mWriter->WriteBytes(data, n);
    else
        mReader->ReadBytes(data, n);
}

void DataSync::WriteWire(uint32_t bits, int bytes)
{
    // bytes is sizeof(Wire): 1, 2 or 4.
    if (bytes == 1)
        mWriter->WriteByte(static_cast<uint8_t>(bits));
    else if (bytes == 2)
        mWriter->WriteShort(static_cast<uint16_t>(bits));
    else
        mWriter->WriteLong(bits);
}

uint32_t DataSync::ReadWire(int bytes)
{
    assert(mReader != nullptr && "DataSync: no stream set up");
    // Both reads are zero-extended; SyncInteger restores the sign when T is signed.
    if (bytes == 1)
        return mReader->ReadByte();
    if (bytes == 2)
        return mReader->ReadShort();
    return mReader->ReadLong();
}

void DataSync::SyncInt64(uint64_t& v)
{
    // Low word then high word, the order ReadInt64 expects.
    if (mWriter != nullptr)
        mWriter->WriteInt64(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
    else
        v = mReader->ReadInt64();
}

void DataSync::SyncInt64(int64_t& v)
{
    // The signed value travels as its unsigned bit pattern and is cast back unchanged.
    uint64_t u = static_cast<uint64_t>(v);
    SyncInt64(u);
    v = static_cast<int64_t>(u);
}

void DataSync::SyncFloat(float& v)
{
    if (mWriter != nullptr)
        mWriter->WriteFloat(v);
    else
        v = mReader->ReadFloat();
}

void DataSync::SyncVarCountUInt(uint32_t& v)
{
    if (mWriter != nullptr)
        mWriter->WriteVarCount(v);
    else
        v = mReader->ReadVarCount();
}

void DataSync::SyncVarCount(int& v)
{
    uint32_t u = static_cast<uint32_t>(v);
    SyncVarCountUInt(u);
    v = static_cast<int>(u);
}

void DataSync::SyncString(std::string& v)
{
    if (mWriter != nullptr)
        mWriter->WriteString(v);
    else
        mReader->ReadString(v);
}

void DataSync::SyncLarkString(LarkString& v)
{
    if (mWriter != nullptr)
        mWriter->WriteLarkString(v);
    else
        mReader->ReadLarkString(v);
}

bool DataSync::SyncTag(const char* tag)
{
    size_t n = std::strlen(tag);
    assert(n <= 255 && "DataSync: a tag holds at most 255 characters");
    if (mWriter != nullptr)
    {
        // Example: "AB" is 41 42 00, "TCEV" is its 4 bytes alone, and "Alpha" is 00 05 followed by
        // the five characters.
        if (n >= 1 && n <= 3)
        {
            mWriter->WriteBytes(tag, static_cast<int>(n));
            mWriter->WriteByte(0);
        }
        else if (n == 4)
        {
            mWriter->WriteBytes(tag, 4);
        }
        else
        {
            // The long form; an empty tag is 00 00.
            mWriter->WriteByte(0);
            mWriter->WriteByte(static_cast<uint8_t>(n));
            mWriter->WriteBytes(tag, static_cast<int>(n));
        }
        return true;
    }
    std::string stored;
    uint8_t c = mReader->ReadByte();
    if (c != 0)
    {
        stored.push_back(static_cast<char>(c));
        // Up to 3 more bytes, stopping at a 0; a 4-character tag ends the loop with no terminator
        // consumed.
        for (int i = 0; i < 3; ++i)
        {
            uint8_t next = mReader->ReadByte();
            if (next == 0)
                break;
            stored.push_back(static_cast<char>(next));
        }
    }
    else
    {
        // A first byte of 0 always means the long form; a length of 0 reads the empty tag.
        int length = mReader->ReadByte();
        mReader->ReadFixedString(stored, length);
    }
    return stored == tag;
}

bool DataSync::SyncVersion(int current, int minimum, int maximum)
{
    int v = current;
    // Writes current in write mode; in read mode v is overwritten with the stored version.
    SyncLong(v);
    mVersion = v;
    // Example: current 5, minimum 3, maximum -1 accept versions 3 to 5.
    if (minimum == -1)
        minimum = current;
    if (maximum == -1)
        maximum = current;
    return v >= minimum && v <= maximum;
}

void DataSync::WriteVectorCount(size_t count)
{
    assert(count <= 0x7FFFFFFF && "DataSync: vector too large for its count");
    mWriter->WriteLong(static_cast<uint32_t>(count));
    // The same threshold ReadVectorCount uses to expect the tag.
    if (count > kUntaggedVectorMax)
        SyncTag(kVectorTag);
}

uint32_t DataSync::ReadVectorCount(int64_t minBits)
{
    uint32_t count = mReader->ReadLong();
    if (count > kUntaggedVectorMax && !SyncTag(kVectorTag))
        ThrowOakException("DataSync: Invalid stl vector");
    // A damaged count must not make the loop allocate beyond what the
    // remaining bytes can hold.
    int64_t bitsLeft = static_cast<int64_t>(mReader->GetBytesLeft()) * 8 + mReader->GetPendingBits();
    // Example: 10 bytes left and 3 pending bits give 83 bits; 3 ints need 96, so this throws.
    if (static_cast<int64_t>(count) * minBits > bitsLeft)
        ThrowOakException("DataReader: attempt to read past end.");
    return count;
}

void DataSync::SyncBoolVector(std::vector<bool>& v)
{
    if (mWriter != nullptr)
    {
        WriteVectorCount(v.size());
        for (bool bit : v)
            mWriter->WriteBool(bit);
        // Ends the bit run, so the next byte field starts on a fresh byte.
        mWriter->AlignToByte();
        return;
    }
    v.clear();
    // Each bool takes one bit, so the count is bounded by the remaining bits before the reserve.
    uint32_t count = ReadVectorCount(1);
    v.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        v.push_back(mReader->ReadBool());
    mReader->AlignToByte();
}

void DataSync::SyncSync(DataSync& other)
{
    assert(&other != this && "DataSync: a stream cannot nest itself");
    if (mWriter != nullptr)
    {
        const DataWriter* w = other.mWriter;
        int n = w != nullptr ? w->GetLength() : 0;
        mWriter->WriteLong(static_cast<uint32_t>(n));
        if (n > 0)
            mWriter->WriteBytes(w->GetData(), n);
        return;
    }
    // The stored word is taken as signed, so counts above 0x7FFFFFFF arrive negative.
    int n = static_cast<int32_t>(mReader->ReadLong());
    if (n < 0)
        ThrowOakException("DataSync::SyncSync aNumBytes<0");
    // Checked before the nested writer allocates n bytes.
    const uint8_t* bytes = mReader->ReadBytesPtr(n);
    // Filled before other is reset, in case other owns the block being read.
    DataWriter* nested = new DataWriter();
    nested->OpenMemory(n);
    nested->WriteBytes(bytes, n);
    other.Reset();
    other.mWriter = nested;
    // other now owns the nested writer, so its own Reset or destructor deletes it.
    other.mOwnsStream = true;
}

void DataSync::AddRefCountForRead(RefCount* object)
{
    // Entered before the object's Sync, so the index matches the id the writer gave it.
    mReadTable.emplace_back(object);
}

int DataSync::GetRefCountIdForWrite(RefCount* object)
{
    auto found = mWriteTable.find(object);
    if (found != mWriteTable.end())
        return found->second;
    // Ids count entries in order, the first object getting 0; both sides enter an object before
    // syncing it, so the numbers agree.
    int id = static_cast<int>(mWriteRefs.size());
    mWriteTable.emplace(object, id);
    mWriteRefs.emplace_back(object);
    // -1 tells the caller to write this object in full after the marker.
    return -1;
}

RefCount* DataSync::GetRefCountForRead(int id)
{
    // Ids come from the stream, so anything outside the table is refused.
    if (id < 0 || static_cast<size_t>(id) >= mReadTable.size())
        ThrowOakException("DataSync: GetRefCountForRead id not found - %d", id);
    return mReadTable[static_cast<size_t>(id)].Get();
}

void DataSync::ThrowWrongClass(int id)
{
    ThrowOakException("DataSync: GetRefCountForRead id %d is of another class", id);
}

void DataSync::EnterNested()
{
    // Raised for each object read in full and lowered once its Sync ends or throws, so this counts
    // the current chain depth.
    if (mReadNesting >= kMaxReadNesting)
        ThrowOakException("DataSync: shared objects nested too deeply");
    ++mReadNesting;
}

}
