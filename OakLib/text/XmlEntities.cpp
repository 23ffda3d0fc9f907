#include "text/XmlEntities.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"
#include "text/UTF8.h"

#include <cstring>

namespace Lark
{

namespace
{

struct Entity
{
    const char* mName;
    uint32_t mChar;
};

const Entity kEntities[] = {
    {"lt", '<'},    {"amp", '&'}, {"gt", '>'},    {"quot", '"'},  {"apos", '\''},
    {"sp", ' '},    {"cr", '\n'}, {"crlf", '\n'}, {"nbsp", 160}, {"ndash", 1},
};

// Characters that can make up an entity name ('#' for number forms).
bool IsNameChar(uint32_t c)
{
    return IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '#' || c == '_' || c == '-' || c == '.' || c == ':';
}

// The end of the entity name that starts at begin: the place of the ';'
// that closes it, or -1 when the name is empty or a character other than a
// name character comes first. Only the name is scanned, so a long run of
// '&' is decoded in linear time.
int FindEntityEnd(const LarkString& text, int begin, int length)
{
    int i = begin;
    while (i < length && IsNameChar(text.CharAt(i)))
        ++i;
    return i > begin && i < length && text.CharAt(i) == ';' ? i : -1;
}

// The code point of a character reference, "#" and decimal digits or "#x"
// and hexadecimal digits, in text[begin, end); 0 when it is none or names no
// character a text can hold (0, a surrogate, U+FFFE, U+FFFF, past U+10FFFF).
uint32_t CharacterReference(const LarkString& text, int begin, int end)
{
    if (end - begin < 2 || text.CharAt(begin) != '#')
        return 0;
    int i = begin + 1;
    bool hex = text.CharAt(i) == 'x' || text.CharAt(i) == 'X';
    if (hex && ++i == end)
        return 0;
    uint32_t code = 0;
    for (; i < end; ++i)
    {
        uint32_t c = text.CharAt(i);
        int digit = hex ? AsciiHexValue(c) : (IsAsciiDigit(c) ? int(c - '0') : -1);
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + uint32_t(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
        return 0;
    return code;
}

// The code point that the name text[begin, end) stands for; '&' for a name
// that is not in the table and no character reference.
uint32_t LookUpEntity(const LarkString& text, int begin, int end)
{
    if (uint32_t code = CharacterReference(text, begin, end))
        return code;
    for (const Entity& entity : kEntities)
    {
        int length = static_cast<int>(std::strlen(entity.mName));
        if (length == end - begin && text.CompareCStringN(begin, length, entity.mName) == 0)
            return entity.mChar;
    }
    return '&';
}

}

void XmlDecodeEntities(LarkString& text)
{
    int first = text.FindChar('&');
    if (first < 0)
        return;

    LarkString result = text.Substr(0, first);
    if (text.IsWide())
        result.MakeWide(text.Length());
    int length = text.Length();
    int i = first;
    while (i < length)
    {
        uint32_t c = text.CharAt(i);
        int semicolon = c == '&' ? FindEntityEnd(text, i + 1, length) : -1;
        if (semicolon < 0)
        {
            result.AppendChar(c);
            ++i;
            continue;
        }
        AppendCodePoint(result, LookUpEntity(text, i + 1, semicolon));
        i = semicolon + 1;
    }
    text = result;
}

LarkString XmlEncodeEntities(const LarkString& text)
{
    LarkString result;
    if (text.IsWide())
        result.MakeWide(text.Length());
    else
        result.Reserve(text.Length());
    uint32_t previous = 0;
    int length = text.Length();
    for (int i = 0; i < length; ++i)
    {
        uint32_t c = text.CharAt(i);
        switch (c)
        {
        case '\n':
            result.AppendCString("&cr;");
            break;
        case '"':
            result.AppendCString("&quot;");
            break;
        case '&':
            result.AppendCString("&amp;");
            break;
        case '\'':
            result.AppendCString("&apos;");
            break;
        case '<':
            result.AppendCString("&lt;");
            break;
        case '>':
            result.AppendCString("&gt;");
            break;
        case ' ':
            if (previous == ' ')
                result.AppendCString("&nbsp;");
            else
                result.AppendChar(c);
            break;
        default:
            result.AppendChar(c);
        }
        previous = c;
    }
    return result;
}

}
