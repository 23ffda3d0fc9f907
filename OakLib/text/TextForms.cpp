/*
 * Converts between text forms: UTF-8 bytes become a LarkString through DecodeUTF8Into, byte
 * strings are form-encoded, and %name% markers are filled from a map.
 */
#include "text/TextForms.h"

#include "text/LarkString.h"
#include "text/UTF8.h"

#include <cstdint>
#include <cstring>

namespace Lark
{

LarkString UTF8ToLarkString(const char* text)
{
    LarkString result;
    if (text == nullptr)
        return result;
    size_t length = std::strlen(text);
    // A UTF-8 sequence never gives more 16-bit characters than it has bytes (four bytes give at
    // most a pair), so the byte count bounds both the reservation and maxChars.
    result.Reserve(static_cast<int>(length));
    DecodeUTF8Into(result, reinterpret_cast<const uint8_t*>(text), length, int(length), true);
    return result;
}

std::string UrlEncodeForm(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text)
    {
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
            // Going through unsigned char keeps both hex indexes within 0..15; '&' becomes "%26".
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
        // With fewer than two '%' left, the loop stops and the code after it copies the tail,
        // unpaired '%' included: "a%x%b%c" with x as "1" gives "a1b%c".
        if (close == std::string::npos)
            break;
        result.append(text, pos, open - pos);
        auto found = values.find(text.substr(open + 1, close - open - 1));
        if (found != values.end())
            result += found->second;
        pos = close + 1;
    }
    if (pos < text.size())
        result.append(text, pos, std::string::npos);
    return result;
}

}
