#pragma once
#include <map>
#include <string>

namespace Lark
{

class LarkString;

// Text forms other than XML entities.

// Decodes zero-terminated UTF-8 into a LarkString: a leading U+FEFF is
// dropped and decoding stops at the first invalid sequence (overlong forms,
// surrogates, U+FFFE and U+FFFF are invalid), keeping what came before.
// Characters beyond U+FFFF, which a LarkString cannot hold, become U+FFFD.
// Null or "" gives an empty string.
LarkString UTF8ToLarkString(const char* text);

// Form encoding: ' ' becomes '+'; TAB, LF, CR, '%', '&', '+' and '?' become
// '%' and two upper-case hexadecimal digits; every other byte is copied.
std::string UrlEncodeForm(const std::string& text);

// Replaces every "%name%" by the value of name in the map, or by nothing when
// the map has no such name. Values are inserted as they are and never
// searched again, so they may contain '%'. A '%' without a partner is kept.
std::string SubstituteVariables(const std::string& text, const std::map<std::string, std::string>& values);

}
