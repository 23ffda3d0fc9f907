#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

// One glyph as rendered: its box in the layer's coverage image, where it is
// placed relative to the pen (x) and to the top of the line (y), and its
// advance. All in pixels.
struct RenderedGlyph
{
    uint32_t mCode = 0;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mAdvance = 0;
};

// The glyphs of one layer packed into one 8-bit coverage image (row by row,
// mWidth x mHeight bytes, 0 transparent .. 255 opaque).
struct RenderedLayer
{
    std::string mName;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mCoverage;
    std::vector<RenderedGlyph> mGlyphs;
};

struct KerningPair
{
    uint32_t mFirst;
    uint32_t mSecond;
    int mOffset; // pixels, -128..127
};

// What to render: a face file, a pixel size, the styles to synthesize when
// the face does not have them, an outline width and the characters.
struct FontRenderRequest
{
    std::string mFile;
    int mFaceIndex = 0;
    int mPixelSize = 16;
    bool mBold = false;
    bool mItalic = false;
    int mOutline = 0;               // pixels; above 0 adds an "OUTLINE" layer
    std::vector<uint32_t> mCodes;   // empty: DefaultCharacterSet()
};

// A face rendered at one size: line metrics, a "MAIN" layer (and an
// "OUTLINE" layer when asked) and the kerning pairs between codes up to 255.
struct RenderedFont
{
    std::string mFamily;
    int mAscent = 0;   // pixels above the baseline
    int mDescent = 0;  // pixels below it
    int mLineGap = 0;
    std::vector<RenderedLayer> mLayers;
    std::vector<KerningPair> mKerning;
};

// Renders TrueType and other scalable faces through FreeType, and finds the
// face file for a family name through fontconfig. Safe from any thread: each
// call uses its own FreeType library, and fontconfig is called under a lock.
class FreeTypeRenderer
{
public:
    // Printable ASCII, Latin-1 and the common typographic marks.
    static std::vector<uint32_t> DefaultCharacterSet();
    // The file of the installed face closest to family with the style (the
    // family is never parsed as a pattern), falling back to Debian's DejaVu
    // files; false when no face file exists at all.
    static bool FindFontFile(const std::string& family, bool bold, bool italic, std::string& file, int& index);
    // Replaces the search of FindFontFile (tests use it to stand for a system
    // without fonts); null restores fontconfig. Set before fonts are made.
    using FontFileFinder = bool (*)(const std::string& family, bool bold, bool italic, std::string& file,
                                    int& index);
    static void SetFontFileFinder(FontFileFinder finder);
    // False, with error set, when the face cannot be opened or sized.
    static bool Render(const FontRenderRequest& request, RenderedFont& out, std::string& error);
};

}
