/*
 * Moves text between UTF-8 and the 16-bit LarkString. DecodeUTF8Char reads one sequence and
 * AppendCodePoint stores its value as one character or a surrogate pair; DecodeUTF8Into repeats
 * these two over a byte buffer. In the other direction, EncodeUTF8 joins surrogate pairs and
 * writes each value with AppendUTF8.
 */
#include "text/UTF8.h"

#include "text/LarkString.h"

#include <algorithm>
#include <string>

namespace Lark
{

namespace
{

// Each case compares against the smallest lead, or lead plus second byte, that gives a value
// needing that many bytes; lead 0xC1 with length 2 could only hold values below 0x80.
bool IsOverlong(int length, uint8_t lead, uint8_t second)
{
    switch (length)
    {
    case 2: return lead < 0xC2;
    case 3: return lead == 0xE0 && second < 0xA0;
    case 4: return lead == 0xF0 && second < 0x90;
    case 5: return lead == 0xF8 && second < 0x88;
    default: return false;
    }
}

}

int UTF8SequenceLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC0)
        return 0;  // a continuation byte
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 0;
}

int DecodeUTF8Char(int available, const uint8_t*& cursor, uint32_t& out)
{
    if (available < 1)
        return 0;
    const uint8_t* p = cursor;
    int length = UTF8SequenceLength(p[0]);
    if (length == 0 || length > available)
        return 0;
    if (length == 1)
    {
        out = p[0];
        cursor = p + 1;
        return 1;
    }
    // The lead byte carries 7 - length payload bits.
    uint32_t value = p[0] & (0x7Fu >> length);
    // Each continuation byte adds six bits: C3 A9 starts at 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    for (int i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Runs after the continuation check, so p[1] has already been confirmed as a continuation
    // byte.
    if (IsOverlong(length, p[0], p[1]))
        return 0;
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return 0;
    out = value;
    cursor = p + length;
    return length;
}

int AppendCodePoint(LarkString& text, uint32_t code)
{
    if (code <= 0xFFFF)
    {
        text.AppendChar(code);
        return 1;
    }
    if (code > 0x10FFFF)
    {
        text.AppendChar(uint32_t(0xFFFD));
        return 1;
    }
    // Worked example: 0x1F600 - 0x10000 = 0xF600. Its top ten bits, 0x3D, give 0xD83D and its low
    // ten bits, 0x200, give 0xDE00.
    code -= 0x10000;
    text.AppendChar(0xD800 + (code >> 10));
    text.AppendChar(0xDC00 + (code & 0x3FF));
    return 2;
}

void AppendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80)
    {
        out += char(code);
    }
    else if (code < 0x800)
    {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

namespace
{

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}

std::string EncodeUTF8(const LarkString& text, bool replaceUnstorable)
{
    std::string out;
    int length = text.Length();
    out.reserve(size_t(length));
    for (int i = 0; i < length; ++i)
    {
        uint32_t c = text.CharAt(i);
        // A high surrogate followed by a low one is joined back into one value, so 0xD83D 0xDE00
        // gives 0x1F600 and four bytes.
        if (IsHighSurrogate(c) && IsLowSurrogate(text.CharAt(i + 1)))
        {
            uint32_t low = text.CharAt(++i);
            AppendUTF8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
            continue;
        }
        if (replaceUnstorable && (IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF))
            c = 0xFFFD;
        AppendUTF8(out, c);
    }
    return out;
}

std::string ToStorableUTF8(const LarkString& text)
{
    return EncodeUTF8(text, true);
}

size_t DecodeUTF8Into(LarkString& text, const uint8_t* bytes, size_t count, int maxChars, bool dropByteOrderMark)
{
    const uint8_t* cursor = bytes;
    const uint8_t* end = bytes + count;
    int chars = 0;
    while (chars < maxChars)
    {
        // The count is capped at 8, above the five-byte maximum, so the conversion to int cannot
        // overflow on large buffers.
        int available = int(std::min<size_t>(size_t(end - cursor), 8));
        const uint8_t* before = cursor;
        uint32_t code = 0;
        if (DecodeUTF8Char(available, cursor, code) == 0)
            break;
        // Only a U+FEFF that starts at the very first byte is dropped, and it is not counted
        // against maxChars.
        if (dropByteOrderMark && before == bytes && code == 0xFEFF)
            continue;
        bool pair = code > 0xFFFF && code <= 0x10FFFF;
        // A pair that would pass maxChars is left undecoded and the cursor is rewound, so the
        // returned count stops before it and a later call can resume there.
        if (pair && chars + 2 > maxChars)
        {
            cursor = before;
            break;
        }
        chars += AppendCodePoint(text, code);
    }
    return size_t(cursor - bytes);
}

}
