#pragma once

namespace Lark
{

class MemoryImage;

// The banner of result text 16 ("Level Complete!", second false) or 17
// (second true) rendered from the string table in the outline title font:
// pink letters with a dark red outline at one and a half times the font's
// size, the second banner shifted towards gold. A new image owned by the
// caller; null without the font or the text.
MemoryImage* RenderResultBanner(bool second);

// The sound that goes with a result text: the fanfare for text 16, the
// hole-in-one sound for text 17.
int ResultBannerSound(bool second);

}
