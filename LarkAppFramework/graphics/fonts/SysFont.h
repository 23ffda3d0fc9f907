#pragma once

#include "graphics/Color.h"
#include "graphics/Font.h"

#include <string>

namespace Lark
{

class FontHost;

// The font that stands for a face of the host system, asked for by name,
// point size and style. By itself it has fixed metrics (height 20, ascent
// 10), every width is 0 and it draws nothing; the platform asks
// MakeReplacementFont for a font that draws the face and hands that out
// instead when there is one.
class SysFont : public Font
{
public:
    int32_t mOutline = 0;                       // outline width of the font resource
    Color mOutlineColor = Color(0, 0, 0, 255);  // colour of the layer "Outline"
    int32_t mShadowOffsetX = 1;
    int32_t mShadowOffsetY = 1;
    Color mShadowColor = Color(0, 0, 0, 255);   // colour of the layer "Shadow"
    FontHost* mApp = nullptr;                   // not owned
    bool mShadowOn = false;                     // set when the resource gives a shadow offset
    // Largest shadow offset the height and the replacement font take, pixels.
    static constexpr int32_t kMaxShadow = 10000;
    // What was asked for; kept for the replacement font.
    std::string mFaceName;
    int32_t mPointSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;

    // The font of gFontHost.
    SysFont(const std::string& faceName, int pointSize, bool bold = false, bool italic = false,
            bool underline = false);
    SysFont(FontHost* app, const std::string& faceName, int pointSize, int script, bool bold, bool italic,
            bool underline);
    SysFont(const SysFont& other);

    int GetAscent() override;
    int GetDescent() override;
    // 20, plus the shadow's vertical offset while the shadow is on.
    int GetHeight() override;
    int StringWidth(const LarkString& text) override;
    void DrawString(Graphics* g, int x, int y, const LarkString& text, const Color& color,
                    const Rect& clip) override;
    // "Outline" and "Shadow" (any case) set those colours.
    void SetLayerColor(const std::string& layerName, const Color& color) override;
    Font* Duplicate() override;

    // A font that draws the face: rendered through FreeType from the face
    // that fontconfig finds for the name (DejaVu when none matches), at the
    // size, styles, outline and shadow of font. Null when no face file is
    // installed; the caller owns the result.
    static Font* MakeReplacementFont(SysFont* font);
    // The pixel size of a point size (96 pixels per inch).
    static int PointsToPixels(int pointSize);
};

}
