#pragma once

namespace Lark
{

class LarkString;

// The character entities of the game's XML files.
//
// Decoding, in place: "&lt;" '<', "&gt;" '>', "&amp;" '&', "&quot;" '"',
// "&apos;" '\'', "&sp;" ' ', "&cr;" and "&crlf;" a line feed, "&nbsp;"
// character 160, and "&ndash;" character 1 (the fonts draw the dash there).
// Character references, "&#38;" or "&#x1F600;", give their character, one
// above U+FFFF as a surrogate pair. Any other well-formed name, a reference
// to no character ("&#0;", "&#xD800;", past U+10FFFF) included, leaves a
// lone '&'. A '&' that
// does not start an entity (no ';' follows, or what lies before the ';' is
// not a name, as in "Tom & Jerry; Ann") is kept as it is, with the text after
// it.
void XmlDecodeEntities(LarkString& text);

// The reverse for writing: line feed "&cr;", '"' "&quot;", '&' "&amp;", '\''
// "&apos;", '<' "&lt;", '>' "&gt;", and every space that follows a space
// "&nbsp;" (so runs of spaces survive the reader's white-space handling).
LarkString XmlEncodeEntities(const LarkString& text);

}
