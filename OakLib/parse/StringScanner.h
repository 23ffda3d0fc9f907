#pragma once
#include <cstdint>
#include <string>

namespace Lark
{

class LarkString;

// A cursor over zero-terminated 8-bit text that reads white-space separated
// numbers and tokens, for the comma lists of the data files. The scanner
// does not own the text: the string it was made from must outlive it and
// stay unchanged. White space is ASCII white space (space, TAB, LF, VT, FF,
// CR), whatever the locale. No operation moves past the end of the text.
class StringScanner
{
public:
    StringScanner(const std::string& text, char separator = ',');
    StringScanner(const char* text, char separator = ',');
    // Over a narrow LarkString's bytes.
    StringScanner(const LarkString& text, char separator = ',');

    // Position 0, base 10; text and separator stay.
    void Reset();
    void SkipWhitespace();
    void SkipNonWhitespace();
    // Past the next '\n', or to the end.
    void SkipLine();
    // While the current character is one of chars.
    void SkipChars(const char* chars);
    // White space, then the separator when it comes next.
    void SkipSeparator();
    // Finds word standing alone (white space after it) and moves past it;
    // false when the text ends first.
    bool SkipToWord(const std::string& word);

    // An optional '-', then digits of the base (hexadecimal after "0x");
    // the default, with the position unchanged, when no digit follows.
    // Values wrap at 32 (64) bits.
    int ReadInt(int defaultValue);
    int64_t ReadInt64(int64_t defaultValue);
    int ReadIntThenSeparator(int defaultValue);
    // Digits and '.', with a leading '-'; the default, with the position
    // unchanged, when there is no digit.
    float ReadFloat(float defaultValue);
    float ReadFloatThenSeparator(float defaultValue);
    // Skips leading delimiters (or, without skipDelimiters, white space),
    // then collects up to the next delimiter, which stays unread.
    std::string ReadToken(const char* delimiters, bool skipDelimiters);
    // Skips white space; the characters up to the separator, which is
    // consumed.
    std::string ReadUntilSeparator();

    static int HexDigitValue(char c);
    static bool IsDigitInBase(char c, int base);

    int GetPosition() const { return mPosition; }
    void SetPosition(int position) { mPosition = position; }
    bool AtEnd() const { return mText[mPosition] == 0; }
    // 10, or 16 to read hexadecimal without a prefix.
    void SetBase(int base) { mBase = base; }
    int GetBase() const { return mBase; }
    char GetSeparator() const { return mSeparator; }

private:
    char Peek(int offset = 0) const { return mText[mPosition + offset]; }
    bool ReadDigits(uint64_t& value, int& start, bool& negative);

    int mPosition;
    const char* mText; // not owned
    int mBase;
    char mSeparator;
};

}
