/*
 * Implements LarkString, which keeps its characters in the std::string mBytes: one byte per
 * character while narrow, and two bytes per 16-bit code unit, low byte first, once mWide is set.
 * The store keeps one zero byte past the characters, so Bytes() reads as zero-terminated text. An
 * operation that stores a character above 255 calls MakeWide first, which widens the store in
 * place, while MakeNarrow and ToStdString go the other way and turn such characters into '?'.
 * Comparisons and searches take a byte-wise path when every side is narrow and compare character
 * by character otherwise.
 */
#include "text/LarkString.h"

#include "text/AsciiChar.h"
#include "text/UTF8.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string_view>

namespace Lark
{

namespace
{

// Case folding touches ASCII letters only, whatever the process locale.
uint32_t FoldCase(uint32_t ch)
{
    return AsciiToLower(ch);
}

uint32_t UnfoldCase(uint32_t ch)
{
    // Maps only a to z onto A to Z; ToUpperInPlace uses it.
    return AsciiToUpper(ch);
}

uint32_t ByteChar(char b)
{
    // Reads a char as 0 to 255, so bytes above 0x7F compare above ASCII instead of as negative
    // values.
    return static_cast<unsigned char>(b);
}

int Sign(int value)
{
    // Gives -1, 0 or 1; for example, a memcmp result of 37 becomes 1.
    return (value > 0) - (value < 0);
}

template<typename Code>
size_t CodeCount(const Code* codes)
{
    // Counts code units up to the terminating zero, and a null pointer counts as empty.
    size_t n = 0;
    if (codes != nullptr)
        while (codes[n] != 0)
            ++n;
    return n;
}

// Character-by-character comparison of a with a counted run of characters
// that getB yields: the difference of the first differing characters (after
// case folding when asked), else the difference of the lengths.
template<typename GetB>
int CompareChars(const LarkString& a, int lengthB, GetB getB, bool fold)
{
    int lengthA = a.Length();
    int common = std::min(lengthA, lengthB);
    for (int i = 0; i < common; ++i)
    {
        uint32_t ca = a.CharAt(i);
        uint32_t cb = getB(i);
        if (fold)
        {
            ca = FoldCase(ca);
            cb = FoldCase(cb);
        }
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    // The shorter string sorts first when equal up to its length: "ab" against "abc" gives -1.
    return lengthA - lengthB;
}

// Byte comparison of two narrow runs, case-blind when asked: the first
// difference, else the shorter run is less.
int CompareBytes(const char* a, int lengthA, const char* b, int lengthB, bool fold)
{
    int common = std::min(lengthA, lengthB);
    // Without folding memcmp does the work, and a common length of 0 skips the call entirely.
    if (!fold)
    {
        int r = common > 0 ? std::memcmp(a, b, static_cast<size_t>(common)) : 0;
        if (r != 0)
            return Sign(r);
    }
    else
    {
        for (int i = 0; i < common; ++i)
        {
            uint32_t ca = FoldCase(ByteChar(a[i]));
            uint32_t cb = FoldCase(ByteChar(b[i]));
            if (ca != cb)
                return static_cast<int>(ca) - static_cast<int>(cb);
        }
    }
    return Sign(lengthA - lengthB);
}

// Compares the characters of s, up to its length, with zero-terminated
// 8-bit text: the first difference; positive when the text ends first,
// negative when the string ends first, 0 when both end together.
int CompareWithText(const LarkString& s, const char* text, bool fold)
{
    int length = s.Length();
    for (int i = 0; i < length; ++i)
    {
        uint32_t cb = ByteChar(text[i]);
        // The text ended after i matching characters, so the string is longer, and the result is
        // the positive count of its remaining characters.
        if (cb == 0)
            return length - i;
        uint32_t ca = s.CharAt(i);
        if (fold)
        {
            ca = FoldCase(ca);
            cb = FoldCase(cb);
        }
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    // Every character of the string matched, so the two are equal only if the text ends here too.
    return text[length] == 0 ? 0 : -1;
}

bool IsUrlSafe(unsigned char b)
{
    // Letters, digits and '-', '.', '_', '~' pass through UrlEscape unchanged, and every other
    // byte is percent-encoded.
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '-' ||
           b == '.' || b == '_' || b == '~';
}

}

// An empty string still holds the zero pad byte, so Bytes() always points at a terminated buffer.
LarkString::LarkString()
    : mBytes(1, '\0'), mWide(false)
{
}

LarkString::LarkString(const LarkString& other) = default;

LarkString::LarkString(LarkString&& other) noexcept
    : mBytes(std::move(other.mBytes)), mWide(other.mWide)
{
    // The moved-from string is reset to a valid empty narrow string with its pad byte, not left
    // with an empty mBytes.
    other.mBytes.assign(1, '\0');
    other.mWide = false;
}

LarkString::LarkString(const char* text)
    : mWide(false)
{
    // A null pointer gives an empty string.
    SetBytes(text, text != nullptr ? std::strlen(text) : 0);
}

LarkString::LarkString(const std::string& text)
    : mWide(false)
{
    SetBytes(text.data(), text.size());
}

LarkString::LarkString(const std::string& bytes, int pos, int count, bool wide)
    : mWide(wide)
{
    size_t size = bytes.size();
    // pos is clamped into 0 to size, and count, when not negative, caps the run: for a 10-byte
    // source, pos 8 and count 5 give 2 bytes.
    size_t from = pos < 0 ? 0 : std::min(static_cast<size_t>(pos), size);
    size_t n = size - from;
    if (count >= 0)
        n = std::min(n, static_cast<size_t>(count));
    // A wide run keeps only whole two-byte characters, so an odd count drops its last byte: 5
    // bytes give 2 characters.
    if (wide)
        n &= ~static_cast<size_t>(1);
    SetBytes(bytes.data() + from, n);
}

LarkString::LarkString(const char* bytes, int count, bool wide)
    : mWide(wide)
{
    // A null pointer or a count of 0 or less gives an empty string.
    size_t n = (bytes != nullptr && count > 0) ? static_cast<size_t>(count) : 0;
    if (wide)
        n &= ~static_cast<size_t>(1);
    SetBytes(bytes, n);
}

LarkString::~LarkString() = default;

LarkString LarkString::LarkStringFromStdString(const std::string& text)
{
    return LarkString(text);
}

LarkString LarkString::LarkStringFromCString(const char* text)
{
    return LarkString(text);
}

LarkString LarkString::LarkStringFromWideCString(const wchar_t* codes)
{
    LarkString result;
    result.AppendWideCString(codes);
    return result;
}

LarkString LarkString::LarkStringFromWideCString(const char32_t* codes)
{
    LarkString result;
    result.AppendWideCString(codes);
    return result;
}

LarkString LarkString::LarkStringRepeat(int count, uint32_t ch)
{
    // Characters are 16-bit code units, so higher bits are dropped. A value under 256 fills a
    // narrow string, and anything larger makes the result wide.
    ch &= 0xFFFF;
    LarkString result;
    if (count <= 0)
        return result;
    if (ch < 256)
    {
        result.mBytes.assign(static_cast<size_t>(count), static_cast<char>(ch));
        result.mBytes.push_back('\0');
        return result;
    }
    result.mWide = true;
    // Sizes the store to two bytes per character plus the pad, then writes each character's two
    // bytes.
    result.SetByteCount(2 * count);
    for (int i = 0; i < count; ++i)
        result.SetWideAt(i, ch);
    return result;
}

LarkString& LarkString::operator=(const LarkString& other) = default;

LarkString& LarkString::operator=(LarkString&& other) noexcept
{
    // Self-move is a no-op; without this check, the reset below would empty the string.
    if (this != &other)
    {
        mBytes = std::move(other.mBytes);
        mWide = other.mWide;
        other.mBytes.assign(1, '\0');
        other.mWide = false;
    }
    return *this;
}

LarkString& LarkString::operator=(const char* text)
{
    return AssignCString(text);
}

LarkString& LarkString::operator=(const std::string& text)
{
    return AssignStdString(text);
}

LarkString& LarkString::Assign(const LarkString& other)
{
    return *this = other;
}

LarkString& LarkString::AssignStdString(const std::string& text)
{
    mWide = false;
    SetBytes(text.data(), text.size());
    return *this;
}

LarkString& LarkString::AssignCString(const char* text)
{
    if (text == nullptr)
    {
        Clear();
        return *this;
    }
    // The text may point into this string's own bytes.
    std::string copy(text);
    return AssignStdString(copy);
}

LarkString& LarkString::AssignChar(uint32_t ch)
{
    ch &= 0xFFFF;
    // 'A' leaves the string narrow with one byte, while 0x263A makes it wide with the bytes 0x3A
    // and 0x26.
    if (ch < 256)
    {
        char b = static_cast<char>(ch);
        mWide = false;
        SetBytes(&b, 1);
    }
    else
    {
        char b[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
        mWide = true;
        SetBytes(b, 2);
    }
    return *this;
}

void LarkString::SetChar(int pos, uint32_t ch)
{
    // A position outside the string trips the assert in debug builds and is ignored otherwise.
    bool inside = pos >= 0 && pos < Length();
    assert(inside && "LarkString::SetChar: position outside the string");
    if (!inside)
        return;
    ch &= 0xFFFF;
    // A character above 255 widens the whole string before it is written. A small character
    // written into a narrow string leaves the string narrow.
    if (ch > 255)
        MakeWide(0);
    if (mWide)
        SetWideAt(pos, ch);
    else
        Bytes()[pos] = static_cast<char>(ch);
}

void LarkString::AppendWideChar(uint32_t ch)
{
    // Widens first, reserving room for one more character, then grows the store by one two-byte
    // slot and writes the character into it.
    MakeWide(1);
    int n = Length();
    SetByteCount(2 * (n + 1));
    SetWideAt(n, ch);
}

void LarkString::Append(const LarkString& other)
{
    if (other.IsEmpty())
        return;
    // Appending a string to itself goes through a copy, so the bytes being read are not the ones
    // being grown.
    if (&other == this)
    {
        LarkString copy(other);
        Append(copy);
        return;
    }
    // A wide source widens this string first, reserving room for the source's length. A narrow
    // source joining a wide string is widened byte by byte, and strings of the same width join by
    // inserting raw bytes before the pad.
    if (other.mWide && !mWide)
        MakeWide(other.Length());
    if (mWide && !other.mWide)
        AppendBytesAsChars(other.Bytes(), static_cast<size_t>(other.ByteCount()));
    else
        mBytes.insert(mBytes.size() - 1, other.Bytes(), static_cast<size_t>(other.ByteCount()));
}

void LarkString::AppendStdString(const std::string& text)
{
    AppendBytesAsChars(text.data(), text.size());
}

void LarkString::AppendCString(const char* text)
{
    if (text != nullptr)
        AppendBytesAsChars(text, std::strlen(text));
}

template<typename Code>
void LarkString::AppendCodes(const Code* codes)
{
    size_t count = CodeCount(codes);
    if (count == 0)
        return;
    bool needsWide = mWide;
    // Stops scanning at the first code unit that needs two bytes, or at once if this string is
    // already wide.
    for (size_t i = 0; i < count && !needsWide; ++i)
        needsWide = (static_cast<uint32_t>(codes[i]) & 0xFFFF) > 255;
    if (!needsWide)
    {
        mBytes.reserve(mBytes.size() + count);
        // Each byte is inserted before the pad, which keeps the terminator last.
        for (size_t i = 0; i < count; ++i)
            mBytes.insert(mBytes.size() - 1, 1, static_cast<char>(static_cast<uint32_t>(codes[i])));
        return;
    }
    MakeWide(static_cast<int>(count));
    int n = Length();
    SetByteCount(2 * (n + static_cast<int>(count)));
    for (size_t i = 0; i < count; ++i)
        SetWideAt(n + static_cast<int>(i), static_cast<uint32_t>(codes[i]) & 0xFFFF);
}

void LarkString::AppendWideCString(const wchar_t* codes)
{
    AppendCodes(codes);
}

void LarkString::AppendWideCString(const char32_t* codes)
{
    AppendCodes(codes);
}

void LarkString::Resize(int length)
{
    assert(length >= 0 && "LarkString::Resize: negative length");
    // A length of 0 or less empties the string. A longer length pads with zero characters, and a
    // shorter one cuts the end off.
    if (length <= 0)
    {
        Clear();
        return;
    }
    SetByteCount(mWide ? 2 * length : length);
}

void LarkString::Reserve(int count)
{
    // Reserves room for count characters at the current width plus the pad. It does not change the
    // length.
    if (count > 0)
        mBytes.reserve(static_cast<size_t>(count) * (mWide ? 2 : 1) + 1);
}

void LarkString::Erase(int pos, int count)
{
    int n = Length();
    bool inside = pos >= 0 && pos <= n;
    assert(inside && "LarkString::Erase: position outside the string");
    if (!inside)
        return;
    // Erasing from 0 with count -1 is passed to Clear instead of erasing bytes.
    if (pos == 0 && count == -1)
    {
        Clear();
        return;
    }
    // A negative or too large count runs to the end: with length 5, pos 2 and count 10, 3
    // characters are erased, scaled by the byte width.
    if (count < 0 || count > n - pos)
        count = n - pos;
    size_t width = mWide ? 2 : 1;
    mBytes.erase(static_cast<size_t>(pos) * width, static_cast<size_t>(count) * width);
}

void LarkString::MakeWide(int extra)
{
    if (mWide)
        return;
    int length = ByteCount();
    mWide = true;
    // Reserves room for the widened text, the extra characters and the pad, so a following append
    // need not reallocate.
    mBytes.reserve(2 * static_cast<size_t>(length + std::max(extra, 0)) + 1);
    if (length == 0)
        return;
    SetByteCount(2 * length);
    // From the end down, so each byte is read before its slot is written.
    char* b = Bytes();
    for (int i = length - 1; i >= 0; --i)
    {
        b[2 * i] = b[i];
        b[2 * i + 1] = 0;
    }
}

void LarkString::MakeNarrow()
{
    if (!mWide)
        return;
    int length = Length();
    // Byte i never lies past character i's two bytes, so this runs in place.
    char* b = Bytes();
    for (int i = 0; i < length; ++i)
    {
        uint32_t ch = WideAt(i);
        // Characters above 255 cannot be kept in a narrow string and become '?'.
        b[i] = static_cast<char>(ch < 256 ? ch : '?');
    }
    mWide = false;
    // Trims the store to one byte per character and rewrites the pad.
    SetByteCount(length);
}

void LarkString::Reverse()
{
    int length = Length();
    if (!mWide)
    {
        std::reverse(Bytes(), Bytes() + length);
        return;
    }
    // Swaps two-byte characters from both ends toward the middle; reversing the raw bytes would
    // also swap each character's low and high byte.
    for (int i = 0, j = length - 1; i < j; ++i, --j)
    {
        uint32_t a = WideAt(i);
        SetWideAt(i, WideAt(j));
        SetWideAt(j, a);
    }
}

void LarkString::ToLowerInPlace()
{
    int length = Length();
    for (int i = 0; i < length; ++i)
    {
        // Checks the width for each character and folds only ASCII letters, whatever the width.
        if (mWide)
            SetWideAt(i, FoldCase(WideAt(i)));
        else
            Bytes()[i] = static_cast<char>(FoldCase(ByteChar(Bytes()[i])));
    }
}

void LarkString::ToUpperInPlace()
{
    int length = Length();
    for (int i = 0; i < length; ++i)
    {
        if (mWide)
            SetWideAt(i, UnfoldCase(WideAt(i)));
        else
            Bytes()[i] = static_cast<char>(UnfoldCase(ByteChar(Bytes()[i])));
    }
}

LarkString LarkString::Substr(int pos, int count) const
{
    int length = Length();
    if (pos < 0)
        pos = 0;
    // A start at or past the end gives an empty string. A negative start counts from 0, and a
    // count of -1 or a count that is too large runs to the end.
    if (pos >= length)
        return LarkString();
    int end = (count < 0 || count > length - pos) ? length : pos + count;
    if (pos >= end)
        return LarkString();
    // A narrow source copies its bytes directly, while a wide one appends each character with
    // AppendChar.
    if (!mWide)
        return LarkString(Bytes() + pos, end - pos, false);
    LarkString result;
    result.Reserve(end - pos);
    for (int i = pos; i < end; ++i)
        result.AppendChar(WideAt(i));
    return result;
}

int LarkString::Find(const char* pattern, int start) const
{
    int length = Length();
    if (start < 0)
        start = 0;
    if (pattern == nullptr)
        pattern = "";
    int patternLength = static_cast<int>(std::strlen(pattern));
    // An empty pattern matches at start, or nowhere when start is at or past the end.
    if (patternLength == 0)
        return start < length ? start : -1;
    if (!mWide)
    {
        size_t at = std::string_view(Bytes(), static_cast<size_t>(length)).find(pattern, static_cast<size_t>(start));
        return at == std::string_view::npos ? -1 : static_cast<int>(at);
    }
    // In a wide string each pattern byte is compared as a character from 0 to 255, so a narrow
    // pattern can match small characters held wide.
    for (int i = start; i + patternLength <= length; ++i)
    {
        int k = 0;
        while (k < patternLength && WideAt(i + k) == ByteChar(pattern[k]))
            ++k;
        if (k == patternLength)
            return i;
    }
    return -1;
}

int LarkString::FindChar(uint32_t ch, int start) const
{
    ch &= 0xFFFF;
    int length = Length();
    if (start < 0)
        start = 0;
    if (start >= length)
        return -1;
    if (!mWide)
    {
        // A narrow string holds no character above 255, so the search fails without scanning.
        if (ch > 255)
            return -1;
        const void* at = std::memchr(Bytes() + start, static_cast<int>(ch), static_cast<size_t>(length - start));
        return at == nullptr ? -1 : static_cast<int>(static_cast<const char*>(at) - Bytes());
    }
    for (int i = start; i < length; ++i)
        if (WideAt(i) == ch)
            return i;
    return -1;
}

int LarkString::RFindChar(uint32_t ch, int start) const
{
    ch &= 0xFFFF;
    int length = Length();
    if (length == 0 || (!mWide && ch > 255))
        return -1;
    // A start outside the string searches from the last character.
    if (start < 0 || start >= length)
        start = length - 1;
    for (int i = start; i >= 0; --i)
        if (CharAt(i) == ch)
            return i;
    return -1;
}

int LarkString::Compare(const LarkString& other) const
{
    // When both are narrow the result is -1, 0 or 1. Otherwise it is the raw difference of the
    // first differing characters, or of the lengths.
    if (!mWide && !other.mWide)
        return CompareBytes(Bytes(), ByteCount(), other.Bytes(), other.ByteCount(), false);
    return CompareChars(*this, other.Length(), [&](int i) { return other.CharAt(i); }, false);
}

int LarkString::CompareStdString(const std::string& text) const
{
    int length = static_cast<int>(text.size());
    if (!mWide)
        return CompareBytes(Bytes(), ByteCount(), text.data(), length, false);
    return CompareChars(*this, length, [&](int i) { return ByteChar(text[i]); }, false);
}

int LarkString::CompareCString(const char* text) const
{
    if (text == nullptr)
        text = "";
    // string_view::compare stops at the text's zero, and its result is reduced to its sign.
    if (!mWide)
        return Sign(std::string_view(Bytes(), static_cast<size_t>(ByteCount())).compare(text));
    return CompareWithText(*this, text, false);
}

int LarkString::CompareNoCase(const LarkString& other) const
{
    if (!mWide && !other.mWide)
        return CompareBytes(Bytes(), ByteCount(), other.Bytes(), other.ByteCount(), true);
    return CompareChars(*this, other.Length(), [&](int i) { return other.CharAt(i); }, true);
}

int LarkString::CompareNoCaseStdString(const std::string& text) const
{
    int length = static_cast<int>(text.size());
    if (!mWide)
        return CompareBytes(Bytes(), ByteCount(), text.data(), length, true);
    return CompareChars(*this, length, [&](int i) { return ByteChar(text[i]); }, true);
}

int LarkString::CompareNoCaseCString(const char* text) const
{
    if (text == nullptr)
        text = "";
    if (!mWide)
    {
        // Byte by byte after case folding, as a comparison of two texts that
        // end at their first zero byte.
        const char* bytes = Bytes();
        for (int i = 0;; ++i)
        {
            uint32_t ca = FoldCase(ByteChar(bytes[i]));
            uint32_t cb = FoldCase(ByteChar(text[i]));
            if (ca != cb)
                return static_cast<int>(ca) - static_cast<int>(cb);
            // Both reached a zero together. On this side the pad byte supplies the zero at the
            // end.
            if (ca == 0)
                return 0;
        }
    }
    return CompareWithText(*this, text, true);
}

int LarkString::CompareCStringN(int start, int n, const char* text) const
{
    if (text == nullptr)
        text = "";
    // Compares at most n characters from start against the text, and stops as equal once both give
    // 0 at the same place. An n of 0 or less gives 0.
    for (int i = 0; i < n; ++i)
    {
        uint32_t ca = start + i < 0 ? 0 : CharAt(start + i);
        uint32_t cb = ByteChar(text[i]);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
        if (cb == 0)
            return 0;
    }
    return 0;
}

const char* LarkString::GetRawData() const
{
    return Bytes();
}

int LarkString::GetRawSize() const
{
    return ByteCount();
}

std::string LarkString::ToStdString() const
{
    if (!mWide)
        return std::string(Bytes(), static_cast<size_t>(ByteCount()));
    int length = Length();
    std::string result(static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i)
    {
        uint32_t ch = WideAt(i);
        result[i] = static_cast<char>(ch < 256 ? ch : '?');
    }
    return result;
}

std::string LarkString::NarrowToStdString()
{
    // Unlike ToStdString, this narrows the string itself, so later reads see the '?' replacements
    // too.
    MakeNarrow();
    return std::string(Bytes(), static_cast<size_t>(ByteCount()));
}

const char* LarkString::GetUTF16Data()
{
    // Widens this string in place, so it stays wide after the call.
    MakeWide(0);
    // The pad byte and std::string's own terminator make the two zero bytes.
    return Bytes();
}

std::string LarkString::ToUTF8() const
{
    return EncodeUTF8(*this, false);
}

LarkString LarkString::UrlEscape(int startByte) const
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string utf8 = ToUTF8();
    std::string out;
    // startByte counts UTF-8 bytes, not characters, and the bytes before it are left out of the
    // result. A negative start counts as 0.
    size_t from = startByte < 0 ? 0 : static_cast<size_t>(startByte);
    for (size_t i = from; i < utf8.size(); ++i)
    {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (IsUrlSafe(b))
        {
            out.push_back(static_cast<char>(b));
        }
        else
        {
            out.push_back('%');
            // Each byte outside the safe set becomes '%' and two uppercase hex digits: a space,
            // 0x20, gives %20.
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return LarkString(out);
}

bool LarkString::HasNonAscii() const
{
    // A wide string counts as non-ASCII even if each of its characters is below 0x80.
    if (mWide)
        return true;
    const char* b = Bytes();
    int length = ByteCount();
    for (int i = 0; i < length; ++i)
        if (ByteChar(b[i]) >= 0x80)
            return true;
    return false;
}

uint32_t LarkString::WideAt(int pos) const
{
    const char* b = Bytes() + 2 * pos;
    // Low byte first: the bytes 0x3A and 0x26 give 0x263A.
    return ByteChar(b[0]) | (ByteChar(b[1]) << 8);
}

void LarkString::SetWideAt(int pos, uint32_t ch)
{
    char* b = Bytes() + 2 * pos;
    b[0] = static_cast<char>(ch & 0xFF);
    b[1] = static_cast<char>((ch >> 8) & 0xFF);
}

void LarkString::SetBytes(const char* bytes, size_t count)
{
    // An empty assignment still leaves the pad byte, and a non-empty one appends it after the
    // copied bytes.
    if (count == 0)
        mBytes.assign(1, '\0');
    else
    {
        mBytes.assign(bytes, count);
        mBytes.push_back('\0');
    }
}

void LarkString::SetByteCount(int count)
{
    // Growing fills the new bytes with zero, and the byte at count becomes the pad.
    mBytes.resize(static_cast<size_t>(count) + 1);
    mBytes[static_cast<size_t>(count)] = '\0';
}

void LarkString::AppendBytesAsChars(const char* bytes, size_t count)
{
    if (count == 0)
        return;
    if (!mWide)
    {
        // The first byte takes the pad byte's place and a new pad follows
        // the rest; bytes inside this string's own store lie before the pad,
        // and append copes with them.
        mBytes.back() = bytes[0];
        mBytes.append(bytes + 1, count - 1);
        mBytes.push_back('\0');
        return;
    }
    // The bytes may lie in this string's own store, which may move.
    std::string copy(bytes, count);
    int n = Length();
    SetByteCount(2 * (n + static_cast<int>(count)));
    // Each byte becomes one character of the same value.
    for (size_t i = 0; i < count; ++i)
        SetWideAt(n + static_cast<int>(i), ByteChar(copy[i]));
}

LarkString operator+(const LarkString& a, const LarkString& b)
{
    LarkString result(a);
    result.Append(b);
    return result;
}

LarkString operator+(const LarkString& a, const char* b)
{
    LarkString result(a);
    result.AppendCString(b);
    return result;
}

std::ostream& operator<<(std::ostream& out, const LarkString& text)
{
    // Streams UTF-8 whatever the internal width.
    return out << text.ToUTF8();
}

}
