/*
 * Case mapping, trimming and case-blind search for std::string and LarkString, all limited to
 * ASCII through the AsciiChar helpers. Both LarkString case functions go through one template,
 * MapLarkString, given an upper or lower mapping, so both directions walk the characters the same
 * way.
 */
#include "text/StringUtil.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"

namespace Lark
{

std::string StringToUpper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = AsciiToUpper(c);
    return result;
}

std::string StringToLower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = AsciiToLower(c);
    return result;
}

namespace
{

// Copies the text, then calls SetChar only for characters the mapping actually changes.
template <uint32_t (*Map)(uint32_t)>
LarkString MapLarkString(const LarkString& text)
{
    LarkString result = text;
    int length = result.Length();
    for (int i = 0; i < length; ++i)
    {
        uint32_t c = result.CharAt(i);
        uint32_t mapped = Map(c);
        if (mapped != c)
            result.SetChar(i, mapped);
    }
    return result;
}

uint32_t MapUpper(uint32_t c) { return AsciiToUpper(c); }

uint32_t MapLower(uint32_t c) { return AsciiToLower(c); }

}

LarkString LarkStringToUpper(const LarkString& text) { return MapLarkString<MapUpper>(text); }

LarkString LarkStringToLower(const LarkString& text) { return MapLarkString<MapLower>(text); }

std::string TrimString(const std::string& text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsAsciiSpace(text[start]))
        ++start;
    while (end > start && IsAsciiSpace(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

LarkString TrimLarkString(const LarkString& text)
{
    int start = 0;
    int end = text.Length();
    while (start < end && IsAsciiSpace(text.CharAt(start)))
        ++start;
    while (end > start && IsAsciiSpace(text.CharAt(end - 1)))
        --end;
    // Nothing to trim, so the original is returned and no substring is built.
    if (start == 0 && end == text.Length())
        return text;
    return text.Substr(start, end - start);
}

int FindNoCase(const std::string& text, const std::string& pattern)
{
    if (text.empty() || pattern.size() > text.size())
        return -1;
    // The last start that still leaves room for the whole pattern: a text of 5 and a pattern of 2
    // try starts 0 to 3.
    size_t last = text.size() - pattern.size();
    for (size_t start = 0; start <= last; ++start)
    {
        size_t i = 0;
        while (i < pattern.size() && AsciiToLower(text[start + i]) == AsciiToLower(pattern[i]))
            ++i;
        if (i == pattern.size())
            return static_cast<int>(start);
    }
    return -1;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix, int n)
{
    // The cast keeps a negative n from being compared as a huge unsigned count, so n below 1 skips
    // the loop and gives true. With text "Help", prefix "HELLO" and n 3, the letters H, E and L
    // match and the result is true.
    for (size_t i = 0; static_cast<long long>(i) < n; ++i)
    {
        if (i == prefix.size())
            return true;
        if (i == text.size())
            return false;
        if (AsciiToLower(text[i]) != AsciiToLower(prefix[i]))
            return false;
    }
    return true;
}

}
