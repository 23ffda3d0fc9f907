/*
 * Turns a rendered font into files: each layer's coverage becomes a PNG of white pixels whose
 * alpha is the coverage, and a UTF-8 text descriptor declares the layers that place those
 * pictures. Write saves every layer's image first and the descriptor last, so a failed image stops
 * the call before any descriptor is written. DescriptorText builds Main from a layer not named
 * OUTLINE and adds an outline layer when one was rendered. It also adds shadow layers that reuse
 * the outline's picture when there is one, else Main's. QuoteChar and the kerning writer share the
 * quoting rules.
 */
#include "FontDescriptorWriter.h"

#include "text/LarkString.h"
#include "text/StringUtil.h"
#include "graphics/fonts/FreeTypeRenderer.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/PNGCodec.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Lark
{

namespace
{

// The outline layer's picture is named after the layer the descriptor
// gives it, so "Outline2" fonts keep "<name>_outline2.png".
std::string LayerFile(const std::string& name, const RenderedLayer& layer, const GeneratedFontStyle& style)
{
    const std::string layerName = layer.mName == "OUTLINE" ? style.mOutlineLayer : layer.mName;
    return name + "_" + StringToLower(layerName) + ".png";
}

// Chars: every rendered code; Glyphs: those with pixels.
void WriteCharLists(std::ostringstream& out, const std::string& prefix, const RenderedLayer& layer)
{
    out << "Define " << prefix << "Chars (";
    for (size_t i = 0; i < layer.mGlyphs.size(); ++i)
        out << (i ? " " : "") << FontDescriptorWriter::QuoteChar(layer.mGlyphs[i].mCode);
    out << ");\n";
    out << "Define " << prefix << "Glyphs (";
    bool first = true;
    for (const RenderedGlyph& g : layer.mGlyphs)
    {
        // The Glyphs list drops empty glyphs (zero width or height, such as a space) so its count
        // matches the rectangles and offsets WriteLayer emits under it, while Chars keeps every
        // glyph and stays paired with the advance widths.
        if (g.mWidth > 0 && g.mHeight > 0)
        {
            out << (first ? "" : " ") << FontDescriptorWriter::QuoteChar(g.mCode);
            first = false;
        }
    }
    out << ");\n";
}

void WriteLayer(std::ostringstream& out, const RenderedFont& font, const RenderedLayer& layer,
                const std::string& layerName, const std::string& fileName)
{
    WriteCharLists(out, layerName, layer);
    out << "CreateLayer " << layerName << ";\n";
    out << "LayerSetImage " << layerName << " '" << fileName << "';\n";
    out << "LayerSetAscent " << layerName << " " << font.mAscent << ";\n";
    // Height is ascent plus descent, e.g. ascent 12 and descent 4 give 16; the header comment in
    // DescriptorText prints the same sum.
    out << "LayerSetHeight " << layerName << " " << font.mAscent + font.mDescent << ";\n";
    out << "LayerSetLineSpacingOffset " << layerName << " " << font.mLineGap << ";\n";
    // Widths follow the Chars list one for one, empty glyphs included, since every rendered
    // character still has an advance.
    out << "LayerSetCharWidths " << layerName << " " << layerName << "Chars (";
    for (size_t i = 0; i < layer.mGlyphs.size(); ++i)
        out << (i ? " " : "") << layer.mGlyphs[i].mAdvance;
    out << ");\n";
    std::ostringstream rects;
    std::ostringstream offsets;
    bool first = true;
    for (const RenderedGlyph& g : layer.mGlyphs)
    {
        // Same test as the Glyphs list in WriteCharLists, so rectangles and offsets line up with
        // that list entry for entry.
        if (g.mWidth <= 0 || g.mHeight <= 0)
            continue;
        rects << (first ? "" : " ") << "(" << g.mX << " " << g.mY << " " << g.mWidth << " " << g.mHeight << ")";
        offsets << (first ? "" : " ") << "(" << g.mOffsetX << " " << g.mOffsetY << ")";
        first = false;
    }
    out << "LayerSetImageMap " << layerName << " " << layerName << "Glyphs (" << rects.str() << ");\n";
    out << "LayerSetCharOffsets " << layerName << " " << layerName << "Glyphs (" << offsets.str() << ");\n";
    // Kerning belongs to the font, not the layer, so every layer written repeats the same pairs.
    if (!font.mKerning.empty())
    {
        std::ostringstream pairs;
        std::ostringstream values;
        for (size_t i = 0; i < font.mKerning.size(); ++i)
        {
            // A pair holding a single quote goes in double quotes; the
            // quote that delimits is doubled inside, a backslash escaped.
            const uint32_t codes[2] = {font.mKerning[i].mFirst, font.mKerning[i].mSecond};
            const char quote = codes[0] == '\'' || codes[1] == '\'' ? '"' : '\'';
            std::string quoted(1, quote);
            for (uint32_t code : codes)
            {
                LarkString one;
                one.AssignChar(code);
                if (code == uint32_t(quote))
                    quoted += quote;
                else if (code == '\\')
                    quoted += '\\';
                quoted += one.ToUTF8();
            }
            // The closing delimiter is added here; e.g. A then V gives 'AV', and a single quote
            // then A gives "'A" in double quotes.
            pairs << (i ? " " : "") << quoted << quote;
            values << (i ? " " : "") << font.mKerning[i].mOffset;
        }
        out << "LayerSetKerningPairs " << layerName << " (" << pairs.str() << ") (" << values.str() << ");\n";
    }
}

std::string ColorList(const Color& c, int alpha)
{
    // Each channel is scaled to 0..1 with four decimals, e.g. alpha 128 gives 0.5020 and black
    // gives 0.0000 for red, green and blue.
    char text[96];
    std::snprintf(text, sizeof(text), "(%.4f %.4f %.4f %.4f)", c.mRed / 255.0, c.mGreen / 255.0, c.mBlue / 255.0,
                  alpha / 255.0);
    return text;
}

}

// A single quote is wrapped in double quotes and a backslash is escaped inside single quotes; any
// other code is converted to UTF-8 and put between single quotes.
std::string FontDescriptorWriter::QuoteChar(uint32_t code)
{
    if (code == '\'')
        return "\"'\"";
    if (code == '\\')
        return "'\\\\'";
    LarkString one;
    one.AssignChar(code);
    return "'" + one.ToUTF8() + "'";
}

std::string FontDescriptorWriter::DescriptorText(const RenderedFont& font, const GeneratedFontStyle& style,
                                                 const std::string& name)
{
    std::ostringstream out;
    out << "\xEF\xBB\xBF"; // UTF-8
    out << "# " << font.mFamily << " at " << font.mAscent + font.mDescent << " pixels, made by fontgen.\n";
    out << "SetDefaultPointSize " << style.mPointSize << ";\n";
    const RenderedLayer* main = nullptr;
    const RenderedLayer* outline = nullptr;
    // Each layer not named OUTLINE overwrites main, so with several such layers the last one
    // becomes Main; likewise the last OUTLINE layer wins.
    for (const RenderedLayer& layer : font.mLayers)
        (layer.mName == "OUTLINE" ? outline : main) = &layer;
    // With no main layer the descriptor holds only the byte order mark, the header comment and the
    // point size.
    if (main == nullptr)
        return out.str();
    WriteLayer(out, font, *main, "Main", LayerFile(name, *main, style));
    const std::string& outlineName = style.mOutlineLayer;
    if (outline != nullptr)
    {
        WriteLayer(out, font, *outline, outlineName, LayerFile(name, *outline, style));
        out << "LayerSetBaseOrder " << outlineName << " -1;\n";
        out << "LayerSetColorMult " << outlineName << " (0 0 0 1);\n";
        char add[32];
        // Only the low 24 bits of the outline colour are kept, printed as six hex digits.
        std::snprintf(add, sizeof(add), "0x%06X", style.mOutlineColor.ToInt() & 0xFFFFFF);
        out << "LayerSetColorAdd " << outlineName << " " << add << ";\n";
    }
    // Shadows copy the outline layer when it exists, else Main, and point at that same picture
    // file rather than one of their own.
    const std::string source = outline != nullptr ? outlineName : std::string("Main");
    const std::string sourceFile = LayerFile(name, outline != nullptr ? *outline : *main, style);
    auto shadowLayer = [&](const std::string& layer, int dx, int dy, int alpha) {
        out << "CreateLayerFrom " << layer << " " << source << ";\n";
        out << "LayerSetImage " << layer << " '" << sourceFile << "';\n";
        out << "LayerSetOffset " << layer << " (" << dx << " " << dy << ");\n";
        out << "LayerSetBaseOrder " << layer << " -2;\n";
        out << "LayerSetColorMult " << layer << " " << ColorList(Color(0, 0, 0, 255), alpha) << ";\n";
        out << "LayerSetColorAdd " << layer << " 0x000000;\n";
    };
    if (style.mShadow)
    {
        shadowLayer("Shadow", style.mShadowX, style.mShadowY, style.mShadowAlpha);
        // When a tag shadow is also asked for, the plain shadow excludes that tag while TagShadow
        // requires it, so at most one of the two applies at a time.
        if (!style.mTagShadow.empty())
            out << "LayerExcludeTags Shadow ('" << style.mTagShadow << "');\n";
    }
    if (!style.mTagShadow.empty())
    {
        shadowLayer("TagShadow", style.mTagShadowX, style.mTagShadowY, style.mTagShadowAlpha);
        out << "LayerRequireTags TagShadow ('" << style.mTagShadow << "');\n";
    }
    return out.str();
}

bool FontDescriptorWriter::Write(const RenderedFont& font, const GeneratedFontStyle& style,
                                 const std::string& folder, const std::string& name, std::string& error)
{
    for (const RenderedLayer& layer : font.mLayers)
    {
        const size_t count = size_t(layer.mWidth) * layer.mHeight;
        uint32_t* pixels = new uint32_t[count + 1];
        // Coverage 0 maps to fully transparent 0; any other coverage becomes the alpha over white,
        // e.g. coverage 0x80 gives 0x80FFFFFF.
        for (size_t i = 0; i < count; ++i)
            pixels[i] = layer.mCoverage[i] == 0 ? 0 : (uint32_t(layer.mCoverage[i]) << 24 | 0xFFFFFF);
        ImageLib::Image* image = ImageLib::Image::ImageFromBits(pixels, layer.mWidth, layer.mHeight, true);
        // The same LayerFile name the descriptor refers to, so the images and the descriptor
        // always agree.
        const std::string path = folder + "/" + LayerFile(name, layer, style);
        bool written = ImageLib::WritePNGImage(path, image);
        delete image;
        if (!written)
        {
            error = "cannot write " + path;
            return false;
        }
    }
    const std::string path = folder + "/" + name + ".txt";
    // Binary mode writes the newlines as bare \n on every platform; trunc replaces an older
    // descriptor.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << DescriptorText(font, style, name);
    out.close();
    // Checking after close also catches a stream that failed to open, since its failure state
    // persists through the later writes.
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}
