#pragma once
#include <string>

namespace Lark
{

class LarkString;

// Case and white space. Only ASCII letters change case and only ASCII white
// space (space, TAB, LF, VT, FF, CR) is trimmed, whatever the locale;
// characters of 128 and above, and every character of a wide LarkString
// above 255, are left as they are.

std::string StringToUpper(const std::string& text);
std::string StringToLower(const std::string& text);
LarkString LarkStringToUpper(const LarkString& text);
LarkString LarkStringToLower(const LarkString& text);

// A copy without leading and trailing white space.
std::string TrimString(const std::string& text);
LarkString TrimLarkString(const LarkString& text);

// Index of the first occurrence of pattern in text, ignoring ASCII case, or
// -1. An empty pattern is found at 0 in a non-empty text (and not in "").
int FindNoCase(const std::string& text, const std::string& pattern);

// Whether text starts with the first n characters of prefix, ignoring ASCII
// case; with the default n the whole prefix. True for n below 1; false when
// the text ends before the compared part of the prefix does.
constexpr int kWholePrefix = 10000000;
bool StartsWithNoCase(const std::string& text, const std::string& prefix, int n = kWholePrefix);

}
