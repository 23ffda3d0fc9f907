/*
 * Text conversions: UTF-8 to a LarkString through a local decoder, form URL encoding, and %name%
 * substitution from a map. The decoder checks one sequence at a time, and the string converter
 * stops at the first invalid one.
 */
#include "TextForms.h"

#include "LarkString.h"

#include <cstdint>
#include <cstring>

namespace Lark
{

namespace
{

constexpr uint32_t kByteOrderMark = 0xFEFF;
// Stands for a character that a LarkString (16-bit characters) cannot hold.
constexpr uint32_t kReplacementChar = 0xFFFD;

// Decodes one UTF-8 sequence from the `available` bytes at p into ch.
// Returns the number of bytes used, or 0 for an invalid or cut-off sequence.
// Five-byte leads (0xF8..0xFB) are still accepted as a sequence; their
// values, like every value above 0xFFFF, come back as they are.
size_t DecodeUTF8Sequence(const unsigned char* p, size_t available, uint32_t& ch)
{
    if (available == 0)
        return 0;
    unsigned char lead = p[0];
    if (lead < 0x80)
    {
        ch = lead;
        return 1;
    }
    size_t length;
    uint32_t value;
    unsigned char minSecond = 0x80; // below it the sequence is overlong
    // Rejects continuation bytes used as a lead, 0xFC and above, and 0xC0/0xC1, which could only
    // encode values below 0x80.
    if (lead < 0xC0 || lead >= 0xFC || lead == 0xC0 || lead == 0xC1)
        return 0;
    if (lead < 0xE0)
    {
        length = 2;
        value = lead & 0x1F;
    }
    else if (lead < 0xF0)
    {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            minSecond = 0xA0;
    }
    else if (lead < 0xF8)
    {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            minSecond = 0x90;
    }
    else
    {
        length = 5;
        value = lead & 0x03;
        if (lead == 0xF8)
            minSecond = 0x88;
    }
    // Checked before the loop, so a sequence cut off by the end of input never reads past
    // available.
    if (available < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Only now is p[1] known to exist. For example, E0 80 80 encodes 0 in three bytes, and 0x80 <
    // 0xA0 rejects it.
    if (p[1] < minSecond)
        return 0;
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return 0;
    ch = value;
    return length;
}

}

LarkString UTF8ToLarkString(const char* text)
{
    LarkString result;
    if (text == nullptr)
        return result;
    size_t length = std::strlen(text);
    // The byte count bounds the character count, since each character takes at least one byte.
    result.Reserve(static_cast<int>(length));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t pos = 0;
    while (pos < length)
    {
        uint32_t ch = 0;
        size_t used = DecodeUTF8Sequence(p + pos, length - pos, ch);
        // An invalid or cut-off sequence ends the conversion; the bytes after it are dropped, not
        // replaced.
        if (used == 0)
            break;
        // A byte order mark is skipped only as the first character; elsewhere it is kept.
        if (!(pos == 0 && ch == kByteOrderMark))
            result.AppendChar(ch > 0xFFFF ? kReplacementChar : ch);
        pos += used;
    }
    return result;
}

std::string UrlEncodeForm(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text)
    {
        // Space becomes '+', and the listed characters become %XX in uppercase hex, so '&' gives
        // %26. Every other byte, non-ASCII included, is copied.
        switch (c)
        {
        case ' ':
            result += '+';
            break;
        case '\t':
        case '\n':
        case '\r':
        case '%':
        case '&':
        case '+':
        case '?':
        {
            unsigned char byte = static_cast<unsigned char>(c);
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0xF];
            break;
        }
        default:
            result += c;
        }
    }
    return result;
}

std::string SubstituteVariables(const std::string& text, const std::map<std::string, std::string>& values)
{
    std::string result;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t open = text.find('%', pos);
        size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        // Without a closing %, the rest of the text, lone % included, is copied unchanged after
        // the loop.
        if (close == std::string::npos)
            break;
        result.append(text, pos, open - pos);
        auto found = values.find(text.substr(open + 1, close - open - 1));
        // A name not in the map is removed along with its % signs. With x=1, "a %x% b" gives "a 1
        // b"; with no x it gives "a  b".
        if (found != values.end())
            result += found->second;
        pos = close + 1;
    }
    if (pos < text.size())
        result.append(text, pos, std::string::npos);
    return result;
}

}
