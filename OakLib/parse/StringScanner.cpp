/*
 * Moves an integer cursor over borrowed zero-terminated text. Every read starts at mPosition,
 * looks ahead with Peek, and advances only past what it consumes, stopping at the terminating
 * zero. The number reads share ReadDigits, which honours mBase and a "0x" prefix and restores the
 * position when no digit follows. The ...ThenSeparator forms pair a read with SkipSeparator, so a
 * comma list is walked one field per call.
 */
#include "parse/StringScanner.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"

#include <cstdlib>
#include <cstring>

namespace Lark
{

// The pointer from c_str stays valid only while the std::string lives unchanged.
StringScanner::StringScanner(const std::string& text, char separator)
    : mPosition(0), mText(text.c_str()), mBase(10), mSeparator(separator)
{
}

StringScanner::StringScanner(const char* text, char separator)
    : mPosition(0), mText(text != nullptr ? text : ""), mBase(10), mSeparator(separator)
{
}

StringScanner::StringScanner(const LarkString& text, char separator)
    : mPosition(0), mText(text.GetRawData()), mBase(10), mSeparator(separator)
{
}

void StringScanner::Reset()
{
    mPosition = 0;
    mBase = 10;
}

void StringScanner::SkipWhitespace()
{
    while (Peek() != 0 && IsAsciiSpace(Peek()))
        ++mPosition;
}

void StringScanner::SkipNonWhitespace()
{
    while (Peek() != 0 && !IsAsciiSpace(Peek()))
        ++mPosition;
}

void StringScanner::SkipLine()
{
    while (Peek() != 0)
    {
        // The post-increment consumes the '\n' itself, so the next read starts on the following
        // line.
        if (mText[mPosition++] == '\n')
            return;
    }
}

void StringScanner::SkipChars(const char* chars)
{
    // The Peek() != 0 test is needed because strchr also finds the terminator of chars, which
    // would step past the end.
    while (Peek() != 0 && std::strchr(chars, Peek()) != nullptr)
        ++mPosition;
}

void StringScanner::SkipSeparator()
{
    SkipWhitespace();
    // The zero test stops a separator of 0 from moving the cursor past the terminator.
    if (Peek() != 0 && Peek() == mSeparator)
        ++mPosition;
}

bool StringScanner::SkipToWord(const std::string& word)
{
    if (AtEnd())
        return false;
    const size_t n = word.size();
    for (;;)
    {
        SkipWhitespace();
        if (AtEnd())
            return false;
        // The comparison matches a prefix. Searching "end" in "endless end x" first matches inside
        // "endless", where 'l' follows and the word is skipped, then returns true just after the
        // second "end". A word at the very end of the text, with nothing after it, gives false.
        if (std::strncmp(mText + mPosition, word.c_str(), n) == 0)
        {
            mPosition += static_cast<int>(n);
            if (Peek() != 0 && IsAsciiSpace(Peek()))
                return true;
        }
        SkipNonWhitespace();
        if (AtEnd())
            return false;
    }
}

int StringScanner::HexDigitValue(char c)
{
    const int value = AsciiHexValue(AsciiCode(c));
    // A character that is not a digit counts as 0; callers test IsDigitInBase first.
    return value < 0 ? 0 : value;
}

bool StringScanner::IsDigitInBase(char c, int base)
{
    const int value = AsciiHexValue(AsciiCode(c));
    // Values 0 to 9 pass in any base, while values of 10 or more (letters) pass only in base 16.
    return value >= 0 && (value < 10 || base == 16);
}

// Shared by ReadInt and ReadInt64: accumulates in unsigned 64-bit
// arithmetic, so overlong numbers wrap instead of overflowing.
bool StringScanner::ReadDigits(uint64_t& value, int& start, bool& negative)
{
    SkipWhitespace();
    start = mPosition;
    negative = false;
    if (Peek() == '-')
    {
        negative = true;
        ++mPosition;
    }
    int base = mBase;
    // Only a lowercase 'x' counts, and it applies to this number alone; mBase stays. "0X1F" reads
    // 0 and stops at 'X'.
    if (Peek() == '0' && Peek(1) == 'x')
    {
        mPosition += 2;
        base = 16;
    }
    if (!IsDigitInBase(Peek(), base))
    {
        // White space already skipped stays skipped; only the '-' and the "0x" are given back.
        mPosition = start;
        return false;
    }
    value = 0;
    while (IsDigitInBase(Peek(), base))
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(HexDigitValue(mText[mPosition++]));
    if (negative)
        value = 0 - value;
    return true;
}

int StringScanner::ReadInt(int defaultValue)
{
    uint64_t value = 0;
    int start = 0;
    bool negative = false;
    if (!ReadDigits(value, start, negative))
        return defaultValue;
    // Only the low 32 bits are kept: "4294967297" gives 1, and "-1" gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int64_t StringScanner::ReadInt64(int64_t defaultValue)
{
    uint64_t value = 0;
    int start = 0;
    bool negative = false;
    if (!ReadDigits(value, start, negative))
        return defaultValue;
    return static_cast<int64_t>(value);
}

int StringScanner::ReadIntThenSeparator(int defaultValue)
{
    int value = ReadInt(defaultValue);
    SkipSeparator();
    return value;
}

float StringScanner::ReadFloat(float defaultValue)
{
    SkipWhitespace();
    const int start = mPosition;
    std::string buffer;
    bool digit = false;
    for (;;)
    {
        char c = Peek();
        // The loop collects digits, any number of '.', and a '-' only in first place. "-.5" gives
        // -0.5, while "1e5" stops at 'e' and gives 1.
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!(c == '.' || (c == '-' && mPosition == start)))
            break;
        buffer += c;
        ++mPosition;
    }
    if (!digit)
    {
        mPosition = start;
        return defaultValue;
    }
    // strtof reads what "%f" reads, and its overflow is defined.
    char* end = nullptr;
    float value = std::strtof(buffer.c_str(), &end);
    // strtof reads the longest number it can. "1.2.3" gives 1.2 with the cursor past ".3", and
    // "..5" has a digit but gives the default, with the cursor past the run.
    return end == buffer.c_str() ? defaultValue : value;
}

float StringScanner::ReadFloatThenSeparator(float defaultValue)
{
    float value = ReadFloat(defaultValue);
    SkipSeparator();
    return value;
}

std::string StringScanner::ReadToken(const char* delimiters, bool skipDelimiters)
{
    // With skipDelimiters false, a delimiter at the cursor ends the token at once, giving an empty
    // string.
    if (skipDelimiters)
        SkipChars(delimiters);
    else
        SkipWhitespace();
    const int start = mPosition;
    while (Peek() != 0 && std::strchr(delimiters, Peek()) == nullptr)
        ++mPosition;
    return std::string(mText + start, mText + mPosition);
}

std::string StringScanner::ReadUntilSeparator()
{
    SkipWhitespace();
    std::string result;
    while (Peek() != 0)
    {
        char c = mText[mPosition++];
        // The separator is consumed but not kept, and white space before it stays in the result,
        // so "a ,b" gives "a ".
        if (c == mSeparator)
            break;
        result += c;
    }
    return result;
}

}
