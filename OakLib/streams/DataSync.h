#pragma once
#include "streams/DataReader.h"
#include "streams/DataWriter.h"
#include "core/OakException.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <cassert>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Lark
{

class Buffer;
class LarkString;

// The symmetric serialiser. A DataSync is in read mode (it holds a
// DataReader) or in write mode (it holds a DataWriter), never both. Each
// persistent class has one Sync(DataSync&) that calls the same sequence of
// operations in both directions: writing stores the variable given, reading
// fills it. So one piece of code defines each format.
//
// On top of the plain values a stream carries a version (SyncVersion), short
// tags (SyncTag), shared objects written once and then referred to by id
// (SyncRefCount), and a context word for nested records.
//
// Streams are untrusted: every count is checked against the bytes that
// remain before anything is allocated, and a shared-object id resolves only
// to an object of the class the caller expects. Failures throw OakException;
// what was read so far stays in the variables and the loader discards it.
//
// Every run of bits must end with AlignToByte before a byte field follows.
// One DataSync is used by one thread at a time.
class DataSync
{
public:
    // Shared objects may nest this deep while a stream is read (a chain of
    // objects each first written inside the previous one); deeper nesting is
    // refused as damage instead of exhausting the stack.
    static constexpr int kMaxReadNesting = 1000;

    DataSync();
    virtual ~DataSync();
    DataSync(const DataSync&) = delete;
    DataSync& operator=(const DataSync&) = delete;

    // Setting up; each starts with Reset.
    // Reads the block; with takeOwnership it must come from new uint8_t[].
    void SetReaderMemory(const void* data, int length, bool takeOwnership);
    // Reads the buffer's bytes in place; the buffer must outlive the reading.
    void SetReaderBuffer(const Buffer& buffer);
    // Reads the vector's bytes in place; it must outlive the reading.
    void SetReaderBytes(const std::vector<uint8_t>& bytes);
    // Reads in place what other has written so far (an empty stream when it
    // has no writer); other must not be written to or reset meanwhile.
    void SetReaderFromSync(const DataSync& other);
    // An owned, growable writer.
    void SetWriterMemory(int initialCapacity);
    // The caller's reader or writer; never deleted or cleared by Reset.
    void SetReader(DataReader* reader);
    void SetWriter(DataWriter* writer);
    // Rewinds the reader and empties both object tables.
    void ResetReader();
    // Empties the writer (length 0, no pending bits) and both tables.
    void ResetWriter();
    // Drops reader and writer, context and version 0, tables emptied.
    void Reset();
    // Empties both object tables, releasing their references.
    void ClearRefCounts();

    bool IsReading() const { return mReader != nullptr; }
    bool IsWriting() const { return mWriter != nullptr; }
    DataReader* GetReader() const { return mReader; }
    DataWriter* GetWriter() const { return mWriter; }
    int GetContext() const { return mContext; }
    void SetContext(int context) { mContext = context; }
    int GetVersion() const { return mVersion; }
    void SetVersion(int version) { mVersion = version; }

    // Bits.
    void SyncBool(bool& v);
    // Writes 1 for any non-zero value; reads 0 or 1.
    void SyncBoolByte(uint8_t& v);
    // The bit holds the negation of the value.
    void SyncBoolInverted(bool& v);
    // n bits (0 to 32), least significant first; read zero-extended.
    void SyncBits(int& v, int n);
    void AlignToByte();

    void SyncBytes(void* data, int n);

    // Integers on a wire of 1, 2 or 4 bytes. The variable's type decides the
    // signedness: writing truncates or extends to the wire width; reading
    // takes the wire value as signed when T is signed and unsigned when T is
    // unsigned, then converts to T. A byte FF reads as -1 into int16_t and
    // 255 into uint16_t; 300 written as a byte is 2C.
    template<class T>
    void SyncByte(T& v) { SyncInteger<uint8_t, int8_t>(v); }
    template<class T>
    void SyncShort(T& v) { SyncInteger<uint16_t, int16_t>(v); }
    template<class T>
    void SyncLong(T& v) { SyncInteger<uint32_t, int32_t>(v); }
    // 8 bytes, low word first.
    void SyncInt64(int64_t& v);
    void SyncInt64(uint64_t& v);
    void SyncFloat(float& v);
    // Counts of 1, 3 or 7 bytes.
    void SyncVarCount(int& v);
    void SyncVarCountUInt(uint32_t& v);
    void SyncString(std::string& v);
    void SyncLarkString(LarkString& v);

    // A tag of 1 to 255 characters: up to 3 characters are followed by a 0
    // byte, 4 stand alone, longer ones are stored as 0, the length and the
    // characters. Reading consumes the stored tag whatever it is and answers
    // whether it equals tag; writing answers true.
    bool SyncTag(const char* tag);
    // Writes current as int32 or reads the stream's version, keeps it as the
    // stream version and answers whether minimum <= version <= maximum (-1
    // standing for current). Callers report a refused version themselves.
    bool SyncVersion(int current, int minimum = -1, int maximum = -1);

    // Vectors: int32 count, the tag "TCEV" when the count is above 50, then
    // the elements (SyncElement below picks each element's form). A count
    // above 50 without the tag throws "DataSync: Invalid stl vector".
    template<class T>
    void SyncVector(std::vector<T>& v);
    // Bits, first element in bit 0, then AlignToByte.
    void SyncBoolVector(std::vector<bool>& v);
    void SyncStringVector(std::vector<std::string>& v) { SyncVector(v); }
    // Each point as two floats, x then y.
    void SyncPointVector(std::vector<std::pair<float, float>>& v) { SyncVector(v); }

    // A nested stream: int32 byte count, then the bytes of what other has
    // written. Reading leaves other in write mode holding those bytes; read
    // them back through a third DataSync with SetReaderFromSync.
    void SyncSync(DataSync& other);

    // A shared object: int32 -2 for null; the id of an object already in the
    // stream; or -1 followed by the object's Sync (an object is entered in
    // its table before its contents, so references back to it resolve).
    // T needs a default constructor and Sync(DataSync&).
    template<class T>
    void SyncRefCount(RefPtr<T>& p);
    // The polymorphic form: after -1 one byte of T::GetClassType(), and the
    // reader builds the object with factory(code), which returns a new
    // object (of T or a subclass) or null for an unknown code.
    template<class T, class Factory>
    void SyncRefCount(RefPtr<T>& p, Factory factory);

    // A reference to an object that only this place holds, as in a tree:
    // the same form, but reading accepts only -2 or -1 and refuses the id of
    // an earlier object, so a stream cannot make a node its own ancestor.
    template<class T>
    void SyncRefCountUnshared(RefPtr<T>& p);

    // The tables behind SyncRefCount, for families that write their own
    // reference form. Ids are 0, 1, 2... in order of first appearance.
    void AddRefCountForRead(RefCount* object);
    // The id of a known object, or -1 after entering a new one.
    int GetRefCountIdForWrite(RefCount* object);
    // The object read under id; throws "DataSync: GetRefCountForRead id not
    // found - <id>" outside the table.
    RefCount* GetRefCountForRead(int id);
    // The same, checked to be a T; any other class throws.
    template<class T>
    T* GetRefCountForReadAs(int id);

private:
    template<class Wire, class SignedWire, class T>
    void SyncInteger(T& v);
    void WriteWire(uint32_t bits, int bytes);
    uint32_t ReadWire(int bytes);
    // Reads the count and tag of a vector; throws unless count elements of at
    // least minBits bits each can follow.
    uint32_t ReadVectorCount(int64_t minBits);
    void WriteVectorCount(size_t count);
    template<bool kTyped, bool kShared, class T, class Make>
    void SyncRefCountWith(RefPtr<T>& p, Make make);
    void EnterNested();
    void LeaveNested() { --mReadNesting; }
    [[noreturn]] void ThrowWrongClass(int id);

    DataReader* mReader;
    std::vector<RefPtr<RefCount>> mReadTable;  // index = id
    bool mClearOnReset;   // Reset clears a reader/writer it does not own
    bool mOwnsStream;     // Reset deletes the reader/writer it made
    std::map<const RefCount*, int> mWriteTable;
    std::vector<RefPtr<RefCount>> mWriteRefs;  // keeps written objects alive
    int mContext;
    int mVersion;
    DataWriter* mWriter;
    int mReadNesting;
};

// The form of one vector element: records sync themselves; the system's
// plain element types have their fixed forms.
template<class T>
void SyncElement(DataSync& sync, T& v) { v.Sync(sync); }
inline void SyncElement(DataSync& sync, int& v) { sync.SyncLong(v); }
inline void SyncElement(DataSync& sync, uint32_t& v) { sync.SyncLong(v); }
inline void SyncElement(DataSync& sync, float& v) { sync.SyncFloat(v); }
inline void SyncElement(DataSync& sync, std::string& v) { sync.SyncString(v); }
inline void SyncElement(DataSync& sync, std::pair<float, float>& v)
{
    sync.SyncFloat(v.first);
    sync.SyncFloat(v.second);
}

// The fewest bits one element takes in a stream, used to refuse counts that
// the remaining bytes cannot hold before anything is allocated. A record
// takes at least one bit; specialise for records known to be larger.
template<class T>
struct SyncElementMinBits { static constexpr int64_t value = 1; };
template<>
struct SyncElementMinBits<int> { static constexpr int64_t value = 32; };
template<>
struct SyncElementMinBits<uint32_t> { static constexpr int64_t value = 32; };
template<>
struct SyncElementMinBits<float> { static constexpr int64_t value = 32; };
template<>
struct SyncElementMinBits<std::string> { static constexpr int64_t value = 16; };
template<>
struct SyncElementMinBits<std::pair<float, float>> { static constexpr int64_t value = 64; };

template<class Wire, class SignedWire, class T>
void DataSync::SyncInteger(T& v)
{
    static_assert(std::is_integral<T>::value && sizeof(T) <= 4, "an integer of 8 to 32 bits");
    if (mWriter != nullptr)
    {
        WriteWire(static_cast<Wire>(v), sizeof(Wire));
        return;
    }
    Wire wire = static_cast<Wire>(ReadWire(sizeof(Wire)));
    if (std::is_signed<T>::value)
        v = static_cast<T>(static_cast<SignedWire>(wire));
    else
        v = static_cast<T>(wire);
}

template<class T>
void DataSync::SyncVector(std::vector<T>& v)
{
    if (mWriter != nullptr)
    {
        WriteVectorCount(v.size());
        for (T& element : v)
            SyncElement(*this, element);
        return;
    }
    v.clear();
    uint32_t count = ReadVectorCount(SyncElementMinBits<T>::value);
    if (count <= 50)
        v.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        v.emplace_back();
        SyncElement(*this, v.back());
    }
}

template<class T>
T* DataSync::GetRefCountForReadAs(int id)
{
    RefCount* object = GetRefCountForRead(id);
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr)
        ThrowWrongClass(id);
    return typed;
}

template<bool kTyped, bool kShared, class T, class Make>
void DataSync::SyncRefCountWith(RefPtr<T>& p, Make make)
{
    if (mWriter != nullptr)
    {
        if (!p)
        {
            mWriter->WriteLong(static_cast<uint32_t>(-2));
            return;
        }
        int id = GetRefCountIdForWrite(p.Get());
        assert((kShared || id == -1) && "DataSync: an unshared object written twice");
        mWriter->WriteLong(static_cast<uint32_t>(id));
        if (id != -1)
            return;
        if constexpr (kTyped)
            mWriter->WriteByte(static_cast<uint8_t>(p->GetClassType()));
        p->Sync(*this);
        return;
    }
    assert(mReader != nullptr && "DataSync: no stream set up");
    int id = static_cast<int32_t>(mReader->ReadLong());
    if (id == -2)
    {
        p = nullptr;
        return;
    }
    if (id != -1)
    {
        if (!kShared)
            ThrowOakException("DataSync: shared object id %d where none may be shared", id);
        p = GetRefCountForReadAs<T>(id);
        return;
    }
    EnterNested();
    try
    {
        p = make();
        AddRefCountForRead(p.Get());
        p->Sync(*this);
    }
    catch (...)
    {
        LeaveNested();
        throw;
    }
    LeaveNested();
}

template<class T>
void DataSync::SyncRefCount(RefPtr<T>& p)
{
    SyncRefCountWith<false, true>(p, [] { return RefPtr<T>(new T()); });
}

template<class T>
void DataSync::SyncRefCountUnshared(RefPtr<T>& p)
{
    SyncRefCountWith<false, false>(p, [] { return RefPtr<T>(new T()); });
}

template<class T, class Factory>
void DataSync::SyncRefCount(RefPtr<T>& p, Factory factory)
{
    SyncRefCountWith<true, true>(p, [this, &factory] {
        int code = mReader->ReadByte();
        // Held counted at once, so an object of the wrong class is freed.
        RefPtr<RefCount> made(factory(code));
        if (!made)
            ThrowOakException("DataSync: Unknown factory type");
        T* typed = dynamic_cast<T*>(made.Get());
        if (typed == nullptr)
            ThrowOakException("DataSync: factory type %d made an object of another class", code);
        return RefPtr<T>(typed);
    });
}

}
