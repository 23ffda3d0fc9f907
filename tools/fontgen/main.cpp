// fontgen: renders a bitmap font for the data set from a TrueType (or other
// scalable) face through FreeType: one PNG of glyphs per layer and the font
// descriptor that places them.
//
//   fontgen (--file FACE.ttf | --family NAME) --size PIXELS --name NAME --out FOLDER
//           [--bold] [--italic] [--outline PIXELS] [--outline-color 0xRRGGBB]
//           [--shadow DX,DY] [--points N] [--chars UTF8-TEXT] [--check]
//           [--outline-layer NAME] [--tag-shadow TAG,DX,DY]
//
// --outline-layer names the outline layer (default "Outline"); --tag-shadow
// adds a drop shadow that shows only while the font carries TAG (and hides
// the plain --shadow then).
// --check loads the written descriptor back as a font and fails unless it
// measures text. Exit status 0 on success, 1 on any failure.

#include "FontDescriptorWriter.h"

#include "text/LarkString.h"
#include "text/NumberParse.h"
#include "text/TextForms.h"
#include "graphics/fonts/FontHost.h"
#include "graphics/fonts/FreeTypeRenderer.h"
#include "graphics/fonts/ImageFont.h"
#include "imagecodecs/ImageLoader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

struct Options
{
    std::string mFile;
    std::string mFamily;
    std::string mName;
    std::string mOut;
    std::string mChars;
    int mSize = 0;
    int mPoints = 0;
    int mOutline = 0;
    int mOutlineColor = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mShadow = false;
    int mShadowX = 1;
    int mShadowY = 1;
    bool mCheck = false;
    std::string mOutlineLayer = "Outline";
    std::string mTagShadow;
    int mTagShadowX = 0;
    int mTagShadowY = 2;
};

int Usage(const char* why)
{
    std::fprintf(stderr, "fontgen: %s\n"
                         "usage: fontgen (--file FACE | --family NAME) --size PIXELS --name NAME --out FOLDER\n"
                         "       [--bold] [--italic] [--outline PIXELS] [--outline-color 0xRRGGBB]\n"
                         "       [--shadow DX,DY] [--points N] [--chars TEXT] [--check]\n"
                         "       [--outline-layer NAME] [--tag-shadow TAG,DX,DY]\n",
                 why);
    return 1;
}

bool ParseInt(const char* text, int& out)
{
    return StringToIntChecked(text, out);
}

// A name becomes part of file names: letters, digits, '_' and '-' only.
bool IsSafeName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    }
    return true;
}

bool ParseArgs(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (arg == "--file")
            ok = value(o.mFile);
        else if (arg == "--family")
            ok = value(o.mFamily);
        else if (arg == "--name")
            ok = value(o.mName);
        else if (arg == "--out")
            ok = value(o.mOut);
        else if (arg == "--chars")
            ok = value(o.mChars);
        else if (arg == "--size")
            ok = value(v) && ParseInt(v.c_str(), o.mSize);
        else if (arg == "--points")
            ok = value(v) && ParseInt(v.c_str(), o.mPoints);
        else if (arg == "--outline")
            ok = value(v) && ParseInt(v.c_str(), o.mOutline);
        else if (arg == "--outline-color")
            ok = value(v) && ParseInt(v.c_str(), o.mOutlineColor);
        else if (arg == "--shadow")
        {
            ok = value(v) && std::sscanf(v.c_str(), "%d,%d", &o.mShadowX, &o.mShadowY) == 2;
            o.mShadow = true;
        }
        else if (arg == "--outline-layer")
            ok = value(o.mOutlineLayer) && IsSafeName(o.mOutlineLayer);
        else if (arg == "--tag-shadow")
        {
            char tag[33] = {};
            ok = value(v) && std::sscanf(v.c_str(), "%32[A-Za-z0-9_],%d,%d", tag, &o.mTagShadowX, &o.mTagShadowY) == 3;
            o.mTagShadow = tag;
        }
        else if (arg == "--bold")
            o.mBold = true;
        else if (arg == "--italic")
            o.mItalic = true;
        else if (arg == "--check")
            o.mCheck = true;
        else
        {
            error = "unknown option " + arg;
            return false;
        }
        if (!ok)
        {
            error = "bad value for " + arg;
            return false;
        }
    }
    if (o.mFile.empty() == o.mFamily.empty())
        error = "give one of --file and --family";
    else if (o.mSize < 1 || o.mSize > 512)
        error = "--size must be 1 to 512";
    else if (!IsSafeName(o.mName))
        error = "--name must be letters, digits, '_' or '-'";
    else if (o.mOut.empty())
        error = "--out is missing";
    return error.empty();
}

// The characters of a UTF-8 text, each once, in order.
std::vector<uint32_t> CharsOf(const std::string& text)
{
    LarkString chars = UTF8ToLarkString(text.c_str());
    std::vector<uint32_t> codes;
    for (int i = 0; i < chars.Length(); ++i)
    {
        uint32_t c = chars.CharAt(i);
        bool seen = false;
        for (uint32_t s : codes)
            seen = seen || s == c;
        if (!seen)
            codes.push_back(c);
    }
    return codes;
}

// sample: text of characters the font holds (its --chars when given).
bool Check(const std::string& descriptor, const std::string& sample)
{
    ImageLib::InstallDefaultReaders();
    FontHost host;
    ImageFont font(&host, descriptor, false);
    if (!font.IsLoaded())
        return false;
    return font.StringWidth(UTF8ToLarkString(sample.c_str())) > 0 && font.GetHeight() > 0;
}

}

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!ParseArgs(argc, argv, o, error))
        return Usage(error.c_str());

    FontRenderRequest request;
    request.mFile = o.mFile;
    if (request.mFile.empty() &&
        !FreeTypeRenderer::FindFontFile(o.mFamily, o.mBold, o.mItalic, request.mFile, request.mFaceIndex))
    {
        std::fprintf(stderr, "fontgen: no face found for %s\n", o.mFamily.c_str());
        return 1;
    }
    request.mPixelSize = o.mSize;
    request.mBold = o.mBold;
    request.mItalic = o.mItalic;
    request.mOutline = o.mOutline;
    if (!o.mChars.empty())
        request.mCodes = CharsOf(o.mChars);

    RenderedFont font;
    if (!FreeTypeRenderer::Render(request, font, error))
    {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    GeneratedFontStyle style;
    style.mPointSize = o.mPoints > 0 ? o.mPoints : o.mSize;
    style.mOutlineColor = Color::ColorFromIntAlpha(uint32_t(o.mOutlineColor), 255);
    style.mShadow = o.mShadow;
    style.mShadowX = o.mShadowX;
    style.mShadowY = o.mShadowY;
    style.mOutlineLayer = o.mOutlineLayer;
    style.mTagShadow = o.mTagShadow;
    style.mTagShadowX = o.mTagShadowX;
    style.mTagShadowY = o.mTagShadowY;
    if (!FontDescriptorWriter::Write(font, style, o.mOut, o.mName, error))
    {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    if (o.mCheck && !Check(o.mOut + "/" + o.mName + ".txt", o.mChars.empty() ? "Hello" : o.mChars))
    {
        std::fprintf(stderr, "fontgen: the written font does not load back\n");
        return 1;
    }
    return 0;
}
