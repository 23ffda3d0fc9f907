/*
 * Turns a scalable face file into 8-bit coverage atlases and line metrics with FreeType, and picks
 * a face file for a family through fontconfig or a replaceable finder. Render checks the request,
 * opens its own FreeType library and face, sizes the face, then calls RenderLayer for the MAIN
 * layer and, when an outline is asked for, again for an OUTLINE layer. Each RenderLayer loads
 * every code through LoadOutline, which synthesizes bold and italic, rasterizes it in RenderSlot
 * and shelf-packs the results in PackLayer. Kerning between codes up to 255 is collected last.
 * State shared across calls is the finder hook and fontconfig's one-time start, the latter kept
 * under gFontConfigMutex.
 */
#include "graphics/fonts/FreeTypeRenderer.h"

#include "files/FileUtil.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace Lark
{

namespace
{

// Serializes every fontconfig call and the one-time FcInit in FindFontFile; FreeType needs no lock
// because each Render makes its own library.
Mutex gFontConfigMutex;
// When set, FindFontFile returns this hook's answer and skips both fontconfig and the fallback
// files. It is read without the lock.
FreeTypeRenderer::FontFileFinder gFontFileFinder = nullptr;

// Debian's DejaVu faces, tried when fontconfig finds nothing.
const char* const kFallbackFiles[4] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
};

// Largest glyph box and atlas side accepted; a face that asks for more is
// refused rather than allocating without bound.
const int kMaxGlyphSide = 1024;
const int kMaxAtlasHeight = 8192;

// Frees FreeType objects on every return path of Render. The face is released before the library
// because the face belongs to it.
struct LibraryHolder
{
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    ~LibraryHolder()
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }
};

// One rasterized glyph: its metrics, and its pixels packed tightly as mWidth x mHeight bytes with
// no row padding.
struct GlyphBitmap
{
    RenderedGlyph mGlyph;
    std::vector<uint8_t> mPixels;
};

// Renders the glyph in the slot (already loaded as an outline) into pixels,
// stroked by outline pixels when outline is above 0.
bool RenderSlot(FT_Library library, FT_Face face, int outline, GlyphBitmap& out)
{
    FT_Glyph glyph = nullptr;
    // Copies the slot's outline into a standalone glyph, so stroking and rasterizing can replace
    // it without touching the slot.
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return false;
    if (outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library, &stroker) == 0)
        {
            // The stroke radius is in 26.6 fixed point, so an outline of 2 pixels gives 128.
            FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // Strokes only the outer border (inside = 0) and destroys the unstroked glyph, so the
            // OUTLINE layer holds a glyph grown outward by the radius.
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // Rasterizes to 8-bit gray and, because destroy is 1, replaces the outline glyph with the
    // bitmap glyph, which the casts below rely on.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)
    {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    // A glyph larger than kMaxGlyphSide or not in 8-bit gray is refused; RenderLayer then leaves
    // that code out of the layer.
    bool ok = width <= kMaxGlyphSide && height <= kMaxGlyphSide && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    if (ok)
    {
        out.mGlyph.mWidth = width;
        out.mGlyph.mHeight = height;
        out.mGlyph.mOffsetX = bitmapGlyph->left;
        // top is the distance from the baseline up to the first row, so negating it puts the box
        // above the baseline. RenderLayer adds the ascent later: with top 12 and ascent 15 the
        // offset becomes 3 from the line top.
        out.mGlyph.mOffsetY = -bitmapGlyph->top; // relative to the baseline for now
        out.mPixels.assign(size_t(width) * height, 0);
        for (int row = 0; row < height; ++row)
        {
            // Rows are stepped by pitch rather than width, because FreeType may pad bitmap rows
            // beyond the glyph's width.
            const uint8_t* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            std::copy(source, source + width, out.mPixels.begin() + ptrdiff_t(row) * width);
        }
    }
    FT_Done_Glyph(glyph);
    return ok;
}

// Shelf packing: glyphs left to right with a one-pixel gap, a new row when
// the width is used up.
void PackLayer(std::vector<GlyphBitmap>& glyphs, RenderedLayer& layer, int atlasWidth)
{
    // Starting at (1, 1) leaves a one-pixel empty border, so neighbouring glyphs do not bleed into
    // each other when sampled.
    int x = 1;
    int y = 1;
    int rowHeight = 0;
    for (GlyphBitmap& g : glyphs)
    {
        // A glyph with no pixels, such as a space, gets no box. It is still added to the layer
        // below, so its advance is kept.
        if (g.mGlyph.mWidth == 0 || g.mGlyph.mHeight == 0)
            continue;
        // Wraps when the glyph plus its gap would pass the edge: at x 250 in a 256-wide atlas, a
        // 10-wide glyph needs 250 + 10 + 1 = 261, so it starts a new row.
        if (x + g.mGlyph.mWidth + 1 > atlasWidth)
        {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        g.mGlyph.mX = x;
        g.mGlyph.mY = y;
        x += g.mGlyph.mWidth + 1;
        rowHeight = std::max(rowHeight, g.mGlyph.mHeight);
    }
    layer.mWidth = atlasWidth;
    // The height is the last row's bottom plus the one-pixel border, so it is known only after
    // every glyph has been placed.
    layer.mHeight = std::max(1, y + rowHeight + 1);
    layer.mCoverage.assign(size_t(layer.mWidth) * layer.mHeight, 0);
    // Second pass: copies each glyph's pixels into its box and appends its record, including
    // records with empty boxes.
    for (GlyphBitmap& g : glyphs)
    {
        for (int row = 0; row < g.mGlyph.mHeight; ++row)
        {
            const uint8_t* source = g.mPixels.data() + ptrdiff_t(row) * g.mGlyph.mWidth;
            std::copy(source, source + g.mGlyph.mWidth,
                      layer.mCoverage.begin() + ptrdiff_t(g.mGlyph.mY + row) * layer.mWidth + g.mGlyph.mX);
        }
        layer.mGlyphs.push_back(g.mGlyph);
    }
}

// Loads the glyph for code as an outline into the face's slot, applying the synthetic styles;
// false drops the code from the layer.
bool LoadOutline(FT_Face face, uint32_t code, bool bold, bool italic)
{
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Apart from the space, a code the face maps to no glyph (index 0) is left out of the layer,
    // so the font reports it as missing.
    if (index == 0 && code != ' ')
        return false;
    // FT_LOAD_NO_BITMAP skips embedded bitmaps, so the slot holds an outline that can be
    // emboldened, slanted and stroked.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    // Styles the face lacks are synthesized from its outlines.
    if (bold && !(face->style_flags & FT_STYLE_FLAG_BOLD))
    {
        // The EM scaled to pixels, in 26.6 units, divided by 24: at 24 px the EM is 1536 units, so
        // the strength is 64, one pixel. The advance grows by the same amount, so wider stems do
        // not crowd the next glyph.
        FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
        FT_Outline_Embolden(&face->glyph->outline, strength);
        face->glyph->advance.x += strength;
    }
    if (italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC))
    {
        // A 16.16 matrix whose xy term moves each point right in proportion to its height, leaning
        // the outline over without changing its height.
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&face->glyph->outline, &shear);
    }
    return true;
}

// Picks the atlas width from the glyph size: 16 px with a 2 px outline asks for 20, which gives
// 256; 30 gives 512; anything above 48 gives 1024.
int AtlasWidthFor(int pixelSize)
{
    return pixelSize <= 20 ? 256 : (pixelSize <= 48 ? 512 : 1024);
}

// Renders one layer of codes with the given stroke (0 for MAIN) and packs it. Codes that fail to
// load or rasterize are skipped; false only when the packed atlas is taller than kMaxAtlasHeight.
bool RenderLayer(FT_Library library, FT_Face face, const FontRenderRequest& request,
                 const std::vector<uint32_t>& codes, int outline, int ascent, RenderedLayer& layer)
{
    std::vector<GlyphBitmap> glyphs;
    for (uint32_t code : codes)
    {
        if (!LoadOutline(face, code, request.mBold, request.mItalic))
            continue;
        GlyphBitmap g;
        g.mGlyph.mCode = code;
        // Rounds the 26.6 advance to the nearest pixel: 600 units (9.375 px) becomes (600 + 32) >>
        // 6 = 9.
        g.mGlyph.mAdvance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        if (!RenderSlot(library, face, outline, g))
            continue;
        // Moves the offset from the baseline to the top of the line, as RenderedGlyph records it.
        g.mGlyph.mOffsetY += ascent;
        glyphs.push_back(std::move(g));
    }
    // A glyph wider than the usual atlas (a wide face, a large outline)
    // widens it, so that every row holds it whole.
    int atlasWidth = AtlasWidthFor(request.mPixelSize + 2 * outline);
    for (const GlyphBitmap& g : glyphs)
        atlasWidth = std::max(atlasWidth, g.mGlyph.mWidth + 2);
    PackLayer(glyphs, layer, atlasWidth);
    return layer.mHeight <= kMaxAtlasHeight;
}

// Looks up every ordered pair among codes up to 255, so the default set gives 190 x 190 lookups.
// Only non-zero offsets are kept, rounded from 26.6 units and clamped to the signed-byte range:
// -70 units becomes -1.
void CollectKerning(FT_Face face, const std::vector<uint32_t>& codes, RenderedFont& out)
{
    if (!FT_HAS_KERNING(face))
        return;
    for (uint32_t first : codes)
    {
        if (first > 255)
            continue;
        FT_UInt left = FT_Get_Char_Index(face, first);
        for (uint32_t second : codes)
        {
            if (second > 255 || left == 0)
                continue;
            FT_UInt right = FT_Get_Char_Index(face, second);
            FT_Vector delta;
            if (right == 0 || FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0)
                continue;
            int offset = static_cast<int>(std::lround(delta.x / 64.0));
            if (offset != 0)
                out.mKerning.push_back({first, second, std::max(-128, std::min(127, offset))});
        }
    }
}

}

// 95 printable ASCII codes, 95 codes from 161 to 255 and 10 marks: 200 codes in all. Codes 127 to
// 160 are left out.
std::vector<uint32_t> FreeTypeRenderer::DefaultCharacterSet()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    for (uint32_t c = 161; c < 256; ++c)
        codes.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        codes.push_back(c);
    return codes;
}

bool FreeTypeRenderer::FindFontFile(const std::string& family, bool bold, bool italic, std::string& file,
                                    int& index)
{
    // The outputs are cleared first, so they are empty on a false return and a stale index never
    // follows a new file.
    file.clear();
    index = 0;
    if (gFontFileFinder != nullptr)
        return gFontFileFinder(family, bold, italic, file, index);
    {
        MutexLock lock(gFontConfigMutex);
        static bool started = false;
        // FcInit runs once per process. If it fails, started stays false, the next call tries
        // again, and this call goes straight to the fallback files.
        if (!started && FcInit())
        {
            started = true;
            // fontconfig's tables live until the process ends; freeing them
            // then keeps leak checkers quiet.
            std::atexit([] { FcFini(); });
        }
        if (started)
        {
            FcPattern* pattern = FcPatternCreate();
            // The family is added as a plain string value instead of being parsed as a fontconfig
            // name, so characters such as ':' or '-' in it are taken literally.
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Applies the configuration's and the default substitutions to the pattern before
            // matching, as FcFontMatch expects.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            if (match != nullptr)
            {
                FcChar8* found = nullptr;
                int foundIndex = 0;
                if (FcPatternGetString(match, FC_FILE, 0, &found) == FcResultMatch && found != nullptr)
                    file = reinterpret_cast<const char*>(found);
                if (FcPatternGetInteger(match, FC_INDEX, 0, &foundIndex) == FcResultMatch)
                    index = foundIndex;
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
    }
    // A match is trusted only when its file exists; otherwise the fallbacks are tried.
    if (!file.empty() && FileExists(file))
        return true;
    // The fallback files are opened at face index 0.
    index = 0;
    // Bold adds 1 and italic adds 2: bold italic picks index 3, the bold oblique face, and the
    // regular face is tried next when that file is missing.
    const char* preferred = kFallbackFiles[(bold ? 1 : 0) + (italic ? 2 : 0)];
    for (const char* candidate : {preferred, kFallbackFiles[0]})
    {
        if (FileExists(candidate))
        {
            file = candidate;
            return true;
        }
    }
    file.clear();
    return false;
}

void FreeTypeRenderer::SetFontFileFinder(FontFileFinder finder)
{
    gFontFileFinder = finder;
}

// out is reset first, so a failure leaves an empty font rather than one partly filled.
bool FreeTypeRenderer::Render(const FontRenderRequest& request, RenderedFont& out, std::string& error)
{
    out = RenderedFont();
    // Sizes outside 1..512 and outlines outside 0..64 are refused before anything is allocated.
    if (request.mPixelSize < 1 || request.mPixelSize > 512 || request.mOutline < 0 || request.mOutline > 64)
    {
        error = "font size out of range";
        return false;
    }
    LibraryHolder holder;
    if (FT_Init_FreeType(&holder.mLibrary) != 0)
    {
        error = "FreeType could not start";
        return false;
    }
    if (FT_New_Face(holder.mLibrary, request.mFile.c_str(), request.mFaceIndex, &holder.mFace) != 0)
    {
        error = "cannot open font file " + request.mFile;
        return false;
    }
    FT_Face face = holder.mFace;
    // A width of 0 makes FreeType use the height for both, giving square pixels.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.mPixelSize)) != 0)
    {
        error = "cannot size font " + request.mFile;
        return false;
    }
    out.mFamily = face->family_name != nullptr ? face->family_name : "";
    // The ascent and descent are rounded up from 26.6 units, so glyphs never pass the line box: an
    // ascender of 1000 units (15.6 px) gives 16. The descender is negative, hence the negation.
    out.mAscent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    out.mDescent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    // The rounded line height minus ascent and descent, clamped at 0 for faces whose height is
    // smaller than their extent.
    out.mLineGap = std::max(0, static_cast<int>((face->size->metrics.height + 32) >> 6) - out.mAscent - out.mDescent);
    const std::vector<uint32_t> codes = request.mCodes.empty() ? DefaultCharacterSet() : request.mCodes;

    out.mLayers.emplace_back();
    out.mLayers.back().mName = "MAIN";
    // Both layers get the same codes and ascent, so the MAIN and OUTLINE glyphs of one code line
    // up; the outline glyph is larger and has its own offsets.
    if (!RenderLayer(holder.mLibrary, face, request, codes, 0, out.mAscent, out.mLayers.back()))
    {
        error = "font atlas too large";
        return false;
    }
    if (request.mOutline > 0)
    {
        out.mLayers.emplace_back();
        out.mLayers.back().mName = "OUTLINE";
        if (!RenderLayer(holder.mLibrary, face, request, codes, request.mOutline, out.mAscent, out.mLayers.back()))
        {
            error = "font atlas too large";
            return false;
        }
    }
    CollectKerning(face, codes, out);
    return true;
}

}
