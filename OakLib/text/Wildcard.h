#pragma once

#include <string>
#include <vector>

namespace Lark
{

// Matches text against a pattern in which '*' stands for any run of
// characters, also an empty one; there is no other wildcard and no escape.
// When not case-sensitive, ASCII letters match either case. With a capture
// list, the list is cleared and, on success, entry n holds the text the n-th
// '*' of the pattern took (counted from 0); where several splits fit, each
// '*' takes as little as it can, from the first one on.
bool WildcardMatch(const std::string& text, const std::string& pattern, bool caseSensitive,
                   std::vector<std::string>* captures = nullptr);

// Copies the template; a backslash followed by a digit 1..9 that names an
// existing capture (1 = the first) inserts that capture, and a backslash
// followed by any other character inserts that character.
std::string SubstituteCaptures(const std::string& tmpl, const std::vector<std::string>& captures);

// The template with the captures substituted when the text matches the
// pattern, else "". For example "aXbYc", "a*b*c", "\2-\1" gives "Y-X".
std::string WildcardReplace(const std::string& text, const std::string& pattern, const std::string& tmpl,
                            bool caseSensitive);

}
