#include "core/Inflate.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Lark
{

namespace
{

// A decoding table entry, 32 bits:
//   bits 0-4   bits the symbol takes: its code and the extra bits after it
//              (for a link: the root bits)
//   bits 5-8   bits of the code alone (for a link: the subtable's bits)
//   bits 9-11  kind
//   bits 16-31 literal byte, base length, base distance or subtable start
// The entries of the symbols hold their extra bits in bits 0-4; a table
// entry adds its code length to both fields (WithCode).
enum EntryKind : uint32_t
{
    kLiteral = 0,
    kLengthOrDistance = 1,
    kEndOfBlock = 2,
    kLink = 3,
    kInvalid = 4
};

constexpr uint32_t MakeEntry(uint32_t kind, uint32_t value, uint32_t extraBits)
{
    return (value << 16) | (kind << 9) | extraBits;
}

constexpr uint32_t WithCode(uint32_t entry, uint32_t codeBits)
{
    return entry + codeBits + (codeBits << 5);
}

inline uint32_t TotalBits(uint32_t entry) { return entry & 31; }
inline uint32_t CodeBits(uint32_t entry) { return (entry >> 5) & 15; }
inline uint32_t Kind(uint32_t entry) { return (entry >> 9) & 7; }
inline uint32_t Value(uint32_t entry) { return entry >> 16; }

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

const int kMaxCodeBits = 15;
const int kLitLenRootBits = 10;
const int kDistanceRootBits = 8;
const int kCodeLengthRootBits = 7;
// Each subtable holds 2^(longest code - root) entries and there is at most
// one per symbol with a longer code than the root.
const int kLitLenTableSize = (1 << kLitLenRootBits) + 288 * (1 << (kMaxCodeBits - kLitLenRootBits));
const int kDistanceTableSize = (1 << kDistanceRootBits) + 32 * (1 << (kMaxCodeBits - kDistanceRootBits));

// The entries of the symbols before their code bits: literals, the end of a
// block and lengths (286 and 287 have codes in the fixed code but stand for
// nothing), and distances (30 and 31 likewise).
struct SymbolEntries
{
    uint32_t mLitLen[288];
    uint32_t mDistance[32];
    uint32_t mCodeLength[19];

    constexpr SymbolEntries() : mLitLen(), mDistance(), mCodeLength()
    {
        for (uint32_t s = 0; s < 256; ++s)
            mLitLen[s] = MakeEntry(kLiteral, s, 0);
        mLitLen[256] = MakeEntry(kEndOfBlock, 0, 0);
        for (uint32_t s = 257; s < 286; ++s)
            mLitLen[s] = MakeEntry(kLengthOrDistance, kLengthBase[s - 257], kLengthExtra[s - 257]);
        mLitLen[286] = mLitLen[287] = MakeEntry(kInvalid, 0, 0);
        for (uint32_t s = 0; s < 30; ++s)
            mDistance[s] = MakeEntry(kLengthOrDistance, kDistanceBase[s], kDistanceExtra[s]);
        mDistance[30] = mDistance[31] = MakeEntry(kInvalid, 0, 0);
        for (uint32_t s = 0; s < 19; ++s)
            mCodeLength[s] = MakeEntry(kLiteral, s, 0);
    }
};

constexpr SymbolEntries kSymbols;

bool FillCompleteTable(const int* counts, int longest, const uint16_t* sorted, const uint32_t* symbolEntries,
                       int rootBits, uint32_t* table, int capacity);

// Builds the table of the canonical code given by lengths (0: no code).
// Refuses what zlib refuses: an over-subscribed set, and an incomplete one
// unless allowed (literal/length and distance codes) and it is a single code
// of one bit. With no codes at all (allowed with the incomplete ones) every
// look-up gives an invalid entry; the code of the code lengths may not be
// empty, as zlib's reading of it could then only fail.
bool BuildTable(const uint8_t* lengths, int count, const uint32_t* symbolEntries, int rootBits, uint32_t* table,
                int capacity, bool allowIncomplete)
{
    // Four sets of counts, so that runs of equal lengths do not wait on
    // one another's increments.
    int partial[4][kMaxCodeBits + 1] = {};
    int s = 0;
    for (; s + 4 <= count; s += 4)
    {
        ++partial[0][lengths[s]];
        ++partial[1][lengths[s + 1]];
        ++partial[2][lengths[s + 2]];
        ++partial[3][lengths[s + 3]];
    }
    for (; s < count; ++s)
        ++partial[0][lengths[s]];
    int counts[kMaxCodeBits + 1];
    for (int len = 0; len <= kMaxCodeBits; ++len)
        counts[len] = partial[0][len] + partial[1][len] + partial[2][len] + partial[3][len];
    counts[0] = 0;
    int longest = kMaxCodeBits;
    while (longest > 0 && counts[longest] == 0)
        --longest;
    const int rootSize = 1 << rootBits;
    const uint32_t invalid = WithCode(MakeEntry(kInvalid, 0, 0), 1);
    if (longest == 0)
    {
        if (!allowIncomplete)
            return false;
        for (int i = 0; i < rootSize; ++i)
            table[i] = invalid;
        return true;
    }
    int left = 1;
    for (int len = 1; len <= kMaxCodeBits; ++len)
    {
        left = (left << 1) - counts[len];
        if (left < 0)
            return false;
    }
    if (left > 0)
    {
        if (!allowIncomplete || longest != 1)
            return false;
        for (int i = 0; i < rootSize; ++i)
            table[i] = invalid;
    }

    int offsets[kMaxCodeBits + 2] = {};
    for (int len = 1; len <= kMaxCodeBits; ++len)
        offsets[len + 1] = offsets[len] + counts[len];
    uint16_t sorted[288];
    for (int symbol = 0; symbol < count; ++symbol)
    {
        if (lengths[symbol] != 0)
            sorted[offsets[lengths[symbol]]++] = uint16_t(symbol);
    }

    if (left == 0 && FillCompleteTable(counts, longest, sorted, symbolEntries, rootBits, table, capacity))
        return true;
    if (left == 0)
        return false;
    // The single code of one bit: its entry and the invalid half.
    table[0] = WithCode(symbolEntries[sorted[0]], 1);
    for (int i = 2; i < rootSize; i += 2)
        table[i] = table[0];
    return true;
}

// The table of a complete code. Codes go in canonical order as bit-reversed
// words; the root table starts as large as the shortest code needs and
// doubles by copying itself as the lengths grow, so that each code of the
// root is stored once. Longer codes get subtables just large enough for the
// codes under their prefix.
bool FillCompleteTable(const int* counts, int longest, const uint16_t* sorted, const uint32_t* symbolEntries,
                       int rootBits, uint32_t* table, int capacity)
{
    int len = 1;
    while (counts[len] == 0)
        ++len;
    if (len > rootBits)
        return false;
    int remaining = counts[len];
    uint32_t codeword = 0;
    uint32_t tableEnd = 1u << len;
    int index = 0;
    while (len <= rootBits)
    {
        for (; remaining > 0; --remaining)
        {
            table[codeword] = WithCode(symbolEntries[sorted[index++]], uint32_t(len));
            if (codeword == tableEnd - 1)
            {
                // The last code: the table doubles up to the root's size.
                for (; len < rootBits; ++len)
                {
                    std::memcpy(table + tableEnd, table, tableEnd * sizeof(uint32_t));
                    tableEnd <<= 1;
                }
                return true;
            }
            const uint32_t bit = 1u << (31 - __builtin_clz(codeword ^ (tableEnd - 1)));
            codeword = (codeword & (bit - 1)) | bit;
        }
        do
        {
            if (++len > longest)
                return false;
            if (len <= rootBits)
            {
                std::memcpy(table + tableEnd, table, tableEnd * sizeof(uint32_t));
                tableEnd <<= 1;
            }
            remaining = counts[len];
        } while (remaining == 0);
    }
    const uint32_t rootSize = 1u << rootBits;
    uint32_t end = rootSize;
    uint32_t prefix = rootSize; // none yet
    uint32_t subStart = 0;
    for (;;)
    {
        if ((codeword & (rootSize - 1)) != prefix)
        {
            prefix = codeword & (rootSize - 1);
            subStart = end;
            int subBits = len - rootBits;
            int used = remaining;
            while (used < (1 << subBits))
            {
                if (rootBits + subBits >= kMaxCodeBits)
                    return false;
                ++subBits;
                used = (used << 1) + counts[rootBits + subBits];
            }
            end = subStart + (1u << subBits);
            if (end > uint32_t(capacity))
                return false;
            table[prefix] = MakeEntry(kLink, subStart, uint32_t(rootBits)) + (uint32_t(subBits) << 5);
        }
        const uint32_t entry = WithCode(symbolEntries[sorted[index++]], uint32_t(len - rootBits));
        const uint32_t stride = 1u << (len - rootBits);
        for (uint32_t i = subStart + (codeword >> rootBits); i < end; i += stride)
            table[i] = entry;
        const uint32_t all = (1u << len) - 1;
        if (codeword == all)
            return true;
        const uint32_t bit = 1u << (31 - __builtin_clz(codeword ^ all));
        codeword = (codeword & (bit - 1)) | bit;
        for (--remaining; remaining == 0; remaining = counts[len])
        {
            if (++len > longest)
                return false;
        }
    }
}

// The input as a little-endian bit stream, 56 or more bits at hand after
// each refill. Past the end it supplies zero bytes and counts them, so that
// a stream that reads beyond its input is found out where it is checked.
struct BitStream
{
    const uint8_t* mIn;
    const uint8_t* mEnd;
    uint64_t mBits;
    uint32_t mCount;
    uint32_t mOverrun;

    // Refill with eight bytes or more left.
    void RefillWord()
    {
        uint64_t word;
        std::memcpy(&word, mIn, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        mBits |= word << mCount;
        mIn += (63 - mCount) >> 3;
        mCount |= 56;
    }

    // RefillWord, and the root entry of the next symbol. When the bits at
    // hand already cover a root code, the look-up does not wait for the
    // refill (which only adds bits above them).
    uint32_t RefillAndLookUp(const uint32_t* table, uint32_t mask)
    {
        if (mCount >= uint32_t(kLitLenRootBits))
        {
            const uint32_t entry = table[mBits & mask];
            RefillWord();
            return entry;
        }
        RefillWord();
        return table[mBits & mask];
    }

    void Refill()
    {
        if (mEnd - mIn >= 8)
        {
            uint64_t word;
            std::memcpy(&word, mIn, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            word = __builtin_bswap64(word);
#endif
            // Bits above the new count hold the start of the next byte, which
            // the next refill ORs in again unchanged.
            mBits |= word << mCount;
            mIn += (63 - mCount) >> 3;
            mCount |= 56;
            return;
        }
        while (mCount <= 56)
        {
            uint64_t byte = 0;
            if (mIn < mEnd)
                byte = *mIn++;
            else
                ++mOverrun;
            mBits |= byte << mCount;
            mCount += 8;
        }
    }
    uint32_t Peek(uint32_t bits) const { return uint32_t(mBits & ((uint64_t(1) << bits) - 1)); }
    void Drop(uint32_t bits)
    {
        mBits >>= bits;
        mCount -= bits;
    }
    uint32_t Take(uint32_t bits)
    {
        const uint32_t value = Peek(bits);
        Drop(bits);
        return value;
    }
    // Drops the bits up to the next byte and returns the place of the first
    // byte not yet taken; null when zero bytes past the end were taken.
    const uint8_t* AlignToByte()
    {
        Drop(mCount & 7);
        const uint32_t held = mCount >> 3;
        if (mOverrun > held)
            return nullptr;
        return mIn - (held - mOverrun);
    }
    void Restart(const uint8_t* at)
    {
        mIn = at;
        mBits = 0;
        mCount = 0;
        mOverrun = 0;
    }
};

struct Decoder
{
    BitStream mStream;
    uint8_t* mOutStart;
    uint8_t* mOut;
    uint8_t* mOutEnd;
    uint32_t mLitLen[kLitLenTableSize];
    uint32_t mDistance[kDistanceTableSize];

    // The entry of the next symbol, a link followed; nothing is consumed but
    // the root bits of a link.
    static uint32_t Resolve(BitStream& stream, const uint32_t* table, uint32_t entry)
    {
        if (Kind(entry) == kLink)
        {
            stream.Drop(TotalBits(entry));
            entry = table[Value(entry) + stream.Peek(CodeBits(entry))];
        }
        return entry;
    }

    // Consumes the entry's code and extra bits; its value plus the extra.
    static uint32_t Consume(BitStream& stream, uint32_t entry)
    {
        const uint64_t bits = stream.mBits;
        const uint32_t total = TotalBits(entry);
        stream.Drop(total);
        return Value(entry) + uint32_t((bits & ((uint64_t(1) << total) - 1)) >> CodeBits(entry));
    }

    // One symbol of a table with a root of rootBits; the stream holds enough
    // bits. Its entry, consumed with its extra bits; value is the value plus
    // the extra.
    static uint32_t Decode(BitStream& stream, const uint32_t* table, int rootBits, uint32_t& value)
    {
        const uint32_t entry = Resolve(stream, table, table[stream.Peek(uint32_t(rootBits))]);
        value = Consume(stream, entry);
        return entry;
    }

    bool StoredBlock()
    {
        const uint8_t* at = mStream.AlignToByte();
        if (at == nullptr || mStream.mEnd - at < 4)
            return false;
        const uint32_t length = uint32_t(at[0]) | (uint32_t(at[1]) << 8);
        const uint32_t check = uint32_t(at[2]) | (uint32_t(at[3]) << 8);
        at += 4;
        if ((length ^ 0xFFFF) != check)
            return false;
        if (size_t(mStream.mEnd - at) < length || size_t(mOutEnd - mOut) < length)
            return false;
        std::memcpy(mOut, at, length);
        mOut += length;
        mStream.Restart(at + length);
        return true;
    }

    bool FixedTables()
    {
        uint8_t lengths[288 + 32];
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::memset(lengths + 288, 5, 32);
        return BuildTable(lengths, 288, kSymbols.mLitLen, kLitLenRootBits, mLitLen, kLitLenTableSize, true) &&
               BuildTable(lengths + 288, 32, kSymbols.mDistance, kDistanceRootBits, mDistance, kDistanceTableSize,
                          true);
    }

    bool DynamicTables()
    {
        mStream.Refill();
        const uint32_t litLenCount = mStream.Take(5) + 257;
        const uint32_t distanceCount = mStream.Take(5) + 1;
        const uint32_t codeLengthCount = mStream.Take(4) + 4;
        if (litLenCount > 286 || distanceCount > 30)
            return false;
        uint8_t codeLengths[19] = {};
        for (uint32_t i = 0; i < codeLengthCount; ++i)
        {
            mStream.Refill();
            codeLengths[kCodeLengthOrder[i]] = uint8_t(mStream.Take(3));
        }
        uint32_t codeLengthTable[1 << kCodeLengthRootBits];
        if (!BuildTable(codeLengths, 19, kSymbols.mCodeLength, kCodeLengthRootBits, codeLengthTable,
                        1 << kCodeLengthRootBits, false))
            return false;

        // The code of the code lengths is complete and no longer than its
        // table's root: every look-up is one symbol of at most 7 bits, with
        // at most 7 repeat bits after it.
        uint8_t lengths[286 + 30] = {};
        const uint32_t total = litLenCount + distanceCount;
        uint32_t have = 0;
        BitStream stream = mStream;
        while (have < total)
        {
            if (stream.mCount < 14)
            {
                stream.Refill();
                if (stream.mOverrun > 8)
                    return false;
            }
            const uint32_t entry = codeLengthTable[stream.Peek(kCodeLengthRootBits)];
            stream.Drop(TotalBits(entry));
            const uint32_t symbol = Value(entry);
            if (symbol < 16)
            {
                lengths[have++] = uint8_t(symbol);
                continue;
            }
            uint8_t repeated = 0;
            uint32_t times;
            if (symbol == 16)
            {
                if (have == 0)
                    return false;
                repeated = lengths[have - 1];
                times = 3 + stream.Take(2);
            }
            else if (symbol == 17)
                times = 3 + stream.Take(3);
            else
                times = 11 + stream.Take(7);
            if (have + times > total)
                return false;
            std::memset(lengths + have, repeated, times);
            have += times;
        }
        mStream = stream;
        if (lengths[256] == 0)
            return false;
        return BuildTable(lengths, int(litLenCount), kSymbols.mLitLen, kLitLenRootBits, mLitLen, kLitLenTableSize,
                          true) &&
               BuildTable(lengths + litLenCount, int(distanceCount), kSymbols.mDistance, kDistanceRootBits, mDistance,
                          kDistanceTableSize, true);
    }

    // Copies length bytes from distance back to out, and returns the end of
    // the copy; the caller has checked both against the output.
    static uint8_t* CopyMatch(uint8_t* out, uint8_t* outEnd, uint32_t length, uint32_t distance)
    {
        const uint8_t* from = out - distance;
        uint8_t* to = out;
        uint8_t* const end = out + length;
        if (size_t(outEnd - to) >= length + 32)
        {
            // Sixteen or eight bytes at a time may write up to 31 bytes past
            // the match, inside the buffer; they are written again later. The
            // first 32 bytes go without a test, as most matches are shorter.
            if (distance >= 16)
            {
                std::memcpy(to, from, 16);
                std::memcpy(to + 16, from + 16, 16);
                if (length > 32)
                {
                    to += 32;
                    from += 32;
                    do
                    {
                        std::memcpy(to, from, 16);
                        to += 16;
                        from += 16;
                    } while (to < end);
                }
                return end;
            }
            if (distance >= 8)
            {
                for (int i = 0; i < 4; ++i)
                    std::memcpy(to + 8 * i, from + 8 * i, 8);
                if (length > 32)
                {
                    to += 32;
                    from += 32;
                    do
                    {
                        std::memcpy(to, from, 8);
                        to += 8;
                        from += 8;
                    } while (to < end);
                }
                return end;
            }
            if (distance == 1)
            {
                std::memset(to, *from, length);
                return end;
            }
        }
        while (to < end)
            *to++ = *from++;
        return end;
    }

    // The symbols of a block up to its end. The stream and the output
    // pointer are copied to locals for the loop, so that the compiler keeps
    // them in registers across the byte stores, and put back after it.
    bool CompressedBlock()
    {
        const uint32_t litLenMask = (1u << kLitLenRootBits) - 1;
        const uint32_t* const litLen = mLitLen;
        uint8_t* const outStart = mOutStart;
        uint8_t* const outEnd = mOutEnd;
        BitStream stream = mStream;
        uint8_t* out = mOut;
        bool ended = false;
        // While eight input bytes and a longest match with its overrun are
        // left, refills take a whole word, no symbol can overrun the output,
        // and up to three literals come from one refill. The entry of the
        // next symbol is looked up right after each refill, before the
        // current match is copied, so that the two overlap.
        const size_t kFastRoom = 258 + 32 + 8;
        if (stream.mEnd - stream.mIn >= 8 && size_t(outEnd - out) >= kFastRoom)
        {
            stream.RefillWord();
            uint32_t entry = litLen[stream.mBits & litLenMask];
            for (;;)
            {
                entry = Resolve(stream, litLen, entry);
                const uint32_t kind = Kind(entry);
                if (kind == kLiteral)
                {
                    // 56 bits less 15 leave room for two root codes of 10.
                    stream.Drop(TotalBits(entry));
                    *out++ = uint8_t(Value(entry));
                    entry = litLen[stream.mBits & litLenMask];
                    if (Kind(entry) == kLiteral)
                    {
                        stream.Drop(TotalBits(entry));
                        *out++ = uint8_t(Value(entry));
                        entry = litLen[stream.mBits & litLenMask];
                        if (Kind(entry) == kLiteral)
                        {
                            stream.Drop(TotalBits(entry));
                            *out++ = uint8_t(Value(entry));
                        }
                    }
                    if (stream.mEnd - stream.mIn < 8 || size_t(outEnd - out) < kFastRoom)
                        break;
                    entry = stream.RefillAndLookUp(litLen, litLenMask);
                    continue;
                }
                if (kind != kLengthOrDistance)
                {
                    stream.Drop(TotalBits(entry));
                    mStream = stream;
                    mOut = out;
                    return kind == kEndOfBlock;
                }
                const uint32_t length = Consume(stream, entry);
                uint32_t distance = 0;
                entry = Decode(stream, mDistance, kDistanceRootBits, distance);
                if (Kind(entry) != kLengthOrDistance || distance > size_t(out - outStart))
                {
                    mStream = stream;
                    mOut = out;
                    return false;
                }
                uint8_t* const from = out;
                out += length;
                const bool fast = stream.mEnd - stream.mIn >= 8 && size_t(outEnd - out) >= kFastRoom;
                if (fast)
                    entry = stream.RefillAndLookUp(litLen, litLenMask);
                CopyMatch(from, outEnd, length, distance);
                if (!fast)
                    break;
            }
        }
        // Near either end: every refill and every byte checked.
        for (;;)
        {
            stream.Refill();
            if (stream.mOverrun > 8)
                break;
            uint32_t entry = Resolve(stream, litLen, litLen[stream.mBits & litLenMask]);
            const uint32_t kind = Kind(entry);
            if (kind == kLiteral)
            {
                stream.Drop(TotalBits(entry));
                if (out == outEnd)
                    break;
                *out++ = uint8_t(Value(entry));
                continue;
            }
            if (kind == kEndOfBlock)
            {
                stream.Drop(TotalBits(entry));
                ended = true;
                break;
            }
            if (kind != kLengthOrDistance)
                break;
            const uint32_t length = Consume(stream, entry);
            uint32_t distance = 0;
            entry = Decode(stream, mDistance, kDistanceRootBits, distance);
            if (Kind(entry) != kLengthOrDistance)
                break;
            if (distance > size_t(out - outStart) || length > size_t(outEnd - out))
                break;
            out = CopyMatch(out, outEnd, length, distance);
        }
        mStream = stream;
        mOut = out;
        return ended;
    }

    // The deflate blocks up to the last one; the place of the byte after
    // them, or null.
    const uint8_t* Blocks()
    {
        for (;;)
        {
            mStream.Refill();
            if (mStream.mOverrun > 8)
                return nullptr;
            const uint32_t last = mStream.Take(1);
            const uint32_t type = mStream.Take(2);
            bool ok = false;
            if (type == 0)
                ok = StoredBlock();
            else if (type == 1)
                ok = FixedTables() && CompressedBlock();
            else if (type == 2)
                ok = DynamicTables() && CompressedBlock();
            if (!ok)
                return nullptr;
            if (last != 0)
                return mStream.AlignToByte();
        }
    }
};

const uint32_t kAdlerBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulo.
const size_t kAdlerBlock = 5552;

void Adler32Plain(uint32_t& s1, uint32_t& s2, const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        s1 += bytes[i];
        s2 += s1;
    }
}

#if defined(__SSE2__)
// Sixteen bytes at a time: s1 gains their sum and s2 gains 16 x s1 before
// them plus their sum weighted 16 down to 1. count is a multiple of 16 and
// at most kAdlerBlock.
void Adler32Sse2(uint32_t& s1, uint32_t& s2, const uint8_t* bytes, size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i sums = zero;     // byte sums so far
    __m128i prefixes = zero; // the sums before each chunk, added up
    __m128i weighted = zero;
    for (size_t i = 0; i < count; i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        prefixes = _mm_add_epi32(prefixes, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
    }
    uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), sums);
    const uint64_t byteSum = uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), prefixes);
    const uint64_t prefixSum = uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), weighted);
    const uint64_t weightedSum = uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
    const uint64_t newS2 = uint64_t(s2) + uint64_t(s1) * count + 16 * prefixSum + weightedSum;
    s1 = uint32_t((s1 + byteSum) % kAdlerBase);
    s2 = uint32_t(newS2 % kAdlerBase);
}
#endif

}

uint32_t UpdateAdler32(uint32_t adler, const uint8_t* bytes, size_t length)
{
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    while (length > 0)
    {
        size_t block = length < kAdlerBlock ? length : kAdlerBlock;
#if defined(__SSE2__)
        const size_t wide = block & ~size_t(15);
        if (wide > 0)
            Adler32Sse2(s1, s2, bytes, wide);
        Adler32Plain(s1, s2, bytes + wide, block - wide);
#else
        Adler32Plain(s1, s2, bytes, block);
#endif
        s1 %= kAdlerBase;
        s2 %= kAdlerBase;
        bytes += block;
        length -= block;
    }
    return (s2 << 16) | s1;
}

bool InflateZlib(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength)
{
    if (inLength < 2)
        return false;
    const uint32_t method = in[0];
    const uint32_t flags = in[1];
    // Deflate with a window of at most 32 KB, the header check, no preset
    // dictionary.
    if ((method & 15) != 8 || (method >> 4) > 7 || ((method << 8) | flags) % 31 != 0 || (flags & 0x20) != 0)
        return false;
    // The tables (about 60 KB) are too large for the stack of every thread;
    // each thread keeps its own.
    static thread_local std::unique_ptr<Decoder> decoder(new Decoder());
    Decoder& d = *decoder;
    d.mStream.mEnd = in + inLength;
    d.mStream.Restart(in + 2);
    d.mOutStart = out;
    d.mOut = out;
    d.mOutEnd = out + outLength;
    const uint8_t* trailer = d.Blocks();
    if (trailer == nullptr || d.mOut != d.mOutEnd || d.mStream.mEnd - trailer < 4)
        return false;
    const uint32_t expected =
        (uint32_t(trailer[0]) << 24) | (uint32_t(trailer[1]) << 16) | (uint32_t(trailer[2]) << 8) | trailer[3];
    return UpdateAdler32(1, out, outLength) == expected;
}

}
