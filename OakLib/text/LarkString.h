#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace Lark
{

// The framework's text type. Each string keeps its characters either narrow
// (one byte per character, values 0..255) or wide (two bytes per character,
// low byte first: UTF-16 code units in little-endian order, values 0..65535).
// A string widens when a character above 255 enters it and stays wide until
// it is cleared, emptied from the start, made narrow, or assigned narrow text.
//
// Positions and counts are in characters; -1 means "none" in search results
// and "to the end" as a count. Characters are unsigned: a plain `char` is
// taken as its byte value (0..255), never sign-extended, and a code above
// 0xFFFF keeps its low 16 bits.
class LarkString
{
public:
    LarkString();
    LarkString(const LarkString& other);
    LarkString(LarkString&& other) noexcept;
    // 8-bit text: a narrow string holding those bytes as characters.
    LarkString(const char* text);
    LarkString(const std::string& text);
    // Exactly these bytes with the given width flag, e.g. to rebuild a wide
    // string from its stored UTF-16 bytes. An odd trailing byte of a wide
    // string is dropped, since wide strings always hold whole characters.
    LarkString(const std::string& bytes, int pos, int count, bool wide);
    LarkString(const char* bytes, int count, bool wide);
    ~LarkString();

    static LarkString LarkStringFromStdString(const std::string& text);
    static LarkString LarkStringFromCString(const char* text);
    // One character per 32-bit code, up to the zero terminator; wide when any
    // code is above 255.
    static LarkString LarkStringFromWideCString(const wchar_t* codes);
    static LarkString LarkStringFromWideCString(const char32_t* codes);
    // count copies of ch; wide when ch is above 255.
    static LarkString LarkStringRepeat(int count, uint32_t ch);
    static LarkString LarkStringRepeat(int count, int ch) { return LarkStringRepeat(count, static_cast<uint32_t>(ch)); }
    static LarkString LarkStringRepeat(int count, char ch) { return LarkStringRepeat(count, static_cast<uint32_t>(static_cast<unsigned char>(ch))); }

    LarkString& operator=(const LarkString& other);
    LarkString& operator=(LarkString&& other) noexcept;
    LarkString& operator=(const char* text);
    LarkString& operator=(const std::string& text);
    LarkString& Assign(const LarkString& other);
    LarkString& AssignStdString(const std::string& text);
    LarkString& AssignCString(const char* text);
    // The string becomes this one character: wide when above 255, else narrow.
    LarkString& AssignChar(uint32_t ch);
    LarkString& AssignChar(int ch) { return AssignChar(static_cast<uint32_t>(ch)); }
    LarkString& AssignChar(char ch) { return AssignChar(static_cast<uint32_t>(static_cast<unsigned char>(ch))); }

    // Access and editing.
    int Length() const { return mWide ? ByteCount() / 2 : ByteCount(); }
    bool IsEmpty() const { return Length() == 0; }
    bool IsWide() const { return mWide; }
    // The character at pos; 0 at or past the end (and for a negative pos).
    uint32_t CharAt(int pos) const
    {
        if (pos < 0 || pos >= Length())
            return 0;
        return mWide ? WideAt(pos) : static_cast<unsigned char>(mBytes[static_cast<size_t>(pos)]);
    }
    // pos must lie within the string; widens first when ch is above 255.
    void SetChar(int pos, uint32_t ch);
    void SetChar(int pos, int ch) { SetChar(pos, static_cast<uint32_t>(ch)); }
    void SetChar(int pos, char ch) { SetChar(pos, static_cast<uint32_t>(static_cast<unsigned char>(ch))); }
    void AppendChar(uint32_t ch)
    {
        // A narrow string's terminating pad byte becomes the character and a
        // new one follows: an amortised push, kept inline for the readers
        // that build texts a character at a time.
        if ((ch & 0xFFFF) <= 255 && !mWide)
        {
            mBytes.back() = static_cast<char>(ch);
            mBytes.push_back('\0');
        }
        else
            AppendWideChar(ch & 0xFFFF);
    }
    void AppendChar(int ch) { AppendChar(static_cast<uint32_t>(ch)); }
    void AppendChar(char ch) { AppendChar(static_cast<uint32_t>(static_cast<unsigned char>(ch))); }
    // Appends the characters of other; a narrow target widens first when
    // other is wide.
    void Append(const LarkString& other);
    // Each byte becomes one character 0..255.
    void AppendStdString(const std::string& text);
    void AppendCString(const char* text);
    // count bytes, each one character 0..255 (the readers' runs of text).
    void AppendByteChars(const uint8_t* bytes, int count)
    {
        AppendBytesAsChars(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    }
    void AppendWideCString(const wchar_t* codes);
    void AppendWideCString(const char32_t* codes);
    // New characters are 0; length 0 also makes the string narrow.
    void Resize(int length);
    // Room for count characters (twice the bytes when wide).
    void Reserve(int count);
    // Removes count characters from pos (-1 = to the end). Erasing from 0 to
    // the end with -1 also makes the string narrow; an explicit count keeps
    // the width. pos must lie within the string.
    void Erase(int pos, int count = -1);
    void Clear()
    {
        mBytes.clear();
        mBytes.push_back('\0');
        mWide = false;
    }
    // Converts narrow to wide in place, with room for `extra` more characters.
    void MakeWide(int extra = 0);
    // Converts wide to narrow in place; characters above 255 become '?'.
    void MakeNarrow();
    void Reverse();
    // ASCII letters change case; every other character is unchanged.
    void ToLowerInPlace();
    void ToUpperInPlace();
    // At most count characters from pos (-1 = to the end); "" at or past the
    // end. A narrow source gives a narrow result; a wide source gives a wide
    // result only when a copied character is above 255.
    LarkString Substr(int pos, int count = -1) const;

    // Search; results are positions, -1 when not found.
    // The whole 8-bit pattern at or after start. An empty pattern is found at
    // start when start lies inside the string.
    int Find(const char* pattern, int start = 0) const;
    int FindChar(uint32_t ch, int start = 0) const;
    int FindChar(int ch, int start = 0) const { return FindChar(static_cast<uint32_t>(ch), start); }
    int FindChar(char ch, int start = 0) const { return FindChar(static_cast<uint32_t>(static_cast<unsigned char>(ch)), start); }
    // Last occurrence at or before start; a start past the end, or a negative
    // start, means from the last character.
    int RFindChar(uint32_t ch, int start = -1) const;
    int RFindChar(int ch, int start = -1) const { return RFindChar(static_cast<uint32_t>(ch), start); }
    int RFindChar(char ch, int start = -1) const { return RFindChar(static_cast<uint32_t>(static_cast<unsigned char>(ch)), start); }

    // Comparison of unsigned character values; only the sign is meaningful.
    // A narrow and a wide string with the same characters compare equal.
    // 8-bit text is taken as characters 0..255; a null text is "".
    int Compare(const LarkString& other) const;
    int CompareStdString(const std::string& text) const;
    int CompareCString(const char* text) const;
    // Case-blind for ASCII letters (as ToLowerInPlace folds them).
    int CompareNoCase(const LarkString& other) const;
    int CompareNoCaseStdString(const std::string& text) const;
    int CompareNoCaseCString(const char* text) const;
    // Compares up to n characters from start (0 past the end) with text:
    // the first difference, or 0 after n equal characters or when both reach
    // the text's terminator together.
    int CompareCStringN(int start, int n, const char* text) const;

    bool Equals(const LarkString& other) const { return Compare(other) == 0; }
    bool EqualsStdString(const std::string& text) const { return CompareStdString(text) == 0; }
    bool EqualsCString(const char* text) const { return CompareCString(text) == 0; }
    bool NotEquals(const LarkString& other) const { return Compare(other) != 0; }
    bool NotEqualsStdString(const std::string& text) const { return CompareStdString(text) != 0; }
    bool NotEqualsCString(const char* text) const { return CompareCString(text) != 0; }
    // The ordering of LarkString keys in ordered maps (by character value,
    // so "B" sorts before "a").
    bool Less(const LarkString& other) const { return Compare(other) < 0; }
    bool LessStdString(const std::string& text) const { return CompareStdString(text) < 0; }
    bool LessCString(const char* text) const { return CompareCString(text) < 0; }

    // Conversions.
    // The stored bytes; for a narrow string its zero-terminated 8-bit text.
    // Valid until the string changes.
    const char* GetRawData() const;
    // Byte count of the stored characters (Length() or 2 x Length()).
    int GetRawSize() const;
    // Narrow bytes; a wide string is narrowed in a copy ('?' above 255).
    std::string ToStdString() const;
    // Makes this string narrow in place and returns its bytes.
    std::string NarrowToStdString();
    // Makes this string wide in place and returns its bytes: UTF-16 in
    // little-endian order followed by two zero bytes (2 x Length() + 2 bytes).
    const char* GetUTF16Data();
    // UTF-8: a surrogate pair becomes one 4-byte sequence; every other
    // character, a lone surrogate half included, is encoded on its own.
    std::string ToUTF8() const;
    // Percent-escapes the UTF-8 form from byte position startByte: every byte
    // but 0-9, A-Z, a-z, '-', '.', '_' and '~' becomes %XX (upper-case hex).
    LarkString UrlEscape(int startByte = 0) const;
    // True when the string is wide or holds a character of 128 or more.
    bool HasNonAscii() const;

    LarkString& operator+=(const LarkString& other) { Append(other); return *this; }
    LarkString& operator+=(const char* text) { AppendCString(text); return *this; }
    LarkString& operator+=(const std::string& text) { AppendStdString(text); return *this; }

private:
    int ByteCount() const { return static_cast<int>(mBytes.size()) - 1; }
    char* Bytes() { return &mBytes[0]; }
    const char* Bytes() const { return mBytes.data(); }
    uint32_t WideAt(int pos) const;
    void AppendWideChar(uint32_t ch);
    void SetWideAt(int pos, uint32_t ch);
    void SetBytes(const char* bytes, size_t count);
    void SetByteCount(int count);
    template<typename Code>
    void AppendCodes(const Code* codes);
    void AppendBytesAsChars(const char* bytes, size_t count);

    // The stored bytes followed by one zero pad byte; together with the
    // terminator std::string keeps, every string ends in two zero bytes, so
    // the narrow text and the UTF-16 form are both zero-terminated.
    std::string mBytes;
    bool mWide;
};

inline bool operator==(const LarkString& a, const LarkString& b) { return a.Equals(b); }
inline bool operator==(const LarkString& a, const char* b) { return a.EqualsCString(b); }
inline bool operator==(const LarkString& a, const std::string& b) { return a.EqualsStdString(b); }
inline bool operator!=(const LarkString& a, const LarkString& b) { return a.NotEquals(b); }
inline bool operator!=(const LarkString& a, const char* b) { return a.NotEqualsCString(b); }
inline bool operator!=(const LarkString& a, const std::string& b) { return a.NotEqualsStdString(b); }
inline bool operator<(const LarkString& a, const LarkString& b) { return a.Less(b); }

LarkString operator+(const LarkString& a, const LarkString& b);
LarkString operator+(const LarkString& a, const char* b);

// Writes the UTF-8 form (for diagnostics and test output).
std::ostream& operator<<(std::ostream& out, const LarkString& text);

}
