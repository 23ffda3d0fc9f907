#include "text/Wildcard.h"

#include "text/AsciiChar.h"

#include <cstring>

namespace Lark
{

namespace
{

bool CharsEqual(char a, char b, bool caseSensitive)
{
    return caseSensitive ? a == b : AsciiToLower(a) == AsciiToLower(b);
}

// Compares n characters (fewer when both strings end together).
bool EqualN(const char* a, const char* b, size_t n, bool caseSensitive)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (!CharsEqual(a[i], b[i], caseSensitive))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

// The general match with backtracking. A '*' tries the rest of the pattern
// at each text position from its own onwards, shortest capture first.
// Whether the rest matches from a given position does not depend on how the
// text before it was split, so failed (position, '*') pairs are remembered;
// that keeps patterns with many '*' from taking exponential time.
class WildcardMatcher
{
public:
    WildcardMatcher(const char* text, const char* pattern, bool caseSensitive, std::vector<std::string>* captures)
        : mText(text), mPattern(pattern), mCaseSensitive(caseSensitive), mCaptures(captures),
          mTextLength(std::strlen(text))
    {
        size_t stars = 0;
        for (const char* p = pattern; *p; ++p)
            stars += (*p == '*');
        mFailed.assign((mTextLength + 1) * stars, false);
    }

    bool Match(size_t ti, size_t pi, size_t star)
    {
        for (;;)
        {
            char pc = mPattern[pi];
            if (pc == '*')
                break;
            char tc = mText[ti];
            if (pc == 0)
                return tc == 0;
            if (tc == 0 || !CharsEqual(tc, pc, mCaseSensitive))
                return false;
            ++ti;
            ++pi;
        }
        if (mCaptures && mCaptures->size() < star + 1)
            mCaptures->resize(star + 1);
        if (mPattern[pi + 1] == 0)
        {
            SetCapture(star, ti, mTextLength);
            return true;
        }
        for (size_t pos = ti; pos <= mTextLength; ++pos)
        {
            size_t key = star * (mTextLength + 1) + pos;
            if (mFailed[key])
                continue;
            if (Match(pos, pi + 1, star + 1))
            {
                SetCapture(star, ti, pos);
                return true;
            }
            mFailed[key] = true;
        }
        return false;
    }

private:
    void SetCapture(size_t star, size_t from, size_t to)
    {
        if (mCaptures)
            (*mCaptures)[star].assign(mText + from, to - from);
    }

    const char* mText;
    const char* mPattern;
    bool mCaseSensitive;
    std::vector<std::string>* mCaptures;
    size_t mTextLength;
    std::vector<bool> mFailed;
};

// One '*' and nothing to capture: the part before it must start the text and
// the part after it end the text, without overlapping.
bool MatchOneStar(const char* text, const char* pattern, const char* star, bool caseSensitive)
{
    size_t textLength = std::strlen(text);
    size_t patternLength = std::strlen(pattern);
    if (textLength < patternLength - 1)
        return false;
    size_t prefix = size_t(star - pattern);
    size_t suffix = patternLength - prefix - 1;
    return EqualN(text, pattern, prefix, caseSensitive) &&
           EqualN(text + textLength - suffix, star + 1, suffix, caseSensitive);
}

}

bool WildcardMatch(const std::string& text, const std::string& pattern, bool caseSensitive,
                   std::vector<std::string>* captures)
{
    if (captures)
        captures->clear();
    const char* t = text.c_str();
    const char* p = pattern.c_str();
    const char* star = std::strchr(p, '*');
    if (!star)
        return EqualN(t, p, std::strlen(p) + 1, caseSensitive);
    if (!captures && !std::strchr(star + 1, '*'))
        return MatchOneStar(t, p, star, caseSensitive);
    WildcardMatcher matcher(t, p, caseSensitive, captures);
    return matcher.Match(0, 0, 0);
}

std::string SubstituteCaptures(const std::string& tmpl, const std::vector<std::string>& captures)
{
    std::string out;
    out.reserve(tmpl.size());
    for (size_t i = 0; i < tmpl.size(); ++i)
    {
        char c = tmpl[i];
        if (c != '\\')
        {
            out += c;
            continue;
        }
        if (++i == tmpl.size())
            break;
        char next = tmpl[i];
        size_t number = size_t(next - '0');
        if (next >= '1' && next <= '9' && number <= captures.size())
            out += captures[number - 1];
        else
            out += next;
    }
    return out;
}

std::string WildcardReplace(const std::string& text, const std::string& pattern, const std::string& tmpl,
                            bool caseSensitive)
{
    std::vector<std::string> captures;
    if (!WildcardMatch(text, pattern, caseSensitive, &captures))
        return "";
    return SubstituteCaptures(tmpl, captures);
}

}
