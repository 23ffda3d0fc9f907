#pragma once

#include <cstdint>

namespace Lark
{

class Font;

// Changes a font's spacing (extra pixels between characters) for the life
// of a block and puts the old spacing back at its end.
class ScopedFontSpacing
{
public:
    // With skipWhenZero a new spacing of 0 changes nothing until Set or
    // Apply; without applyNow the change waits for Apply.
    ScopedFontSpacing(Font* font, int32_t spacing, bool skipWhenZero = false, bool applyNow = true);
    ~ScopedFontSpacing();
    ScopedFontSpacing(const ScopedFontSpacing&) = delete;
    ScopedFontSpacing& operator=(const ScopedFontSpacing&) = delete;

    void Set(int32_t spacing);
    void Apply();
    // Back to the spacing the font had when this object was made.
    void Restore();

private:
    Font* mFont;              // not owned
    bool mActive = false;     // the new spacing is in force and must be undone
    int32_t mSavedSpacing = 0;
    int32_t mNewSpacing;
};

}
