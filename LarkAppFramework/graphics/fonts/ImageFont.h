#pragma once

#include "graphics/Font.h"
#include "graphics/fonts/ActiveFontLayer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class FontData;
class FontHost;
class Image;
class MemoryImage;

// When set, new ImageFonts draw scaled layers from pre-scaled copies of their
// images; on at start-up. The game turns it off before it loads fonts.
extern bool gImageFontPreScaledImages;

// The layered bitmap font. It shares one FontData with its copies, chooses
// which of its layers take part (by tags, layer switches and fallback
// fonts), scales them and derives the font metrics from them. The chosen
// layers (the active layers) are rebuilt after every change by Prepare, on
// the thread that next measures or draws.
//
// Drawing holds the one lock of all bitmap fonts (their render commands are
// shared); the other operations take no lock, so a font is changed by one
// thread at a time.
class ImageFont : public Font
{
public:
    FontData* mFontData;                 // shared with copies, counted
    FontData* mAltFontData = nullptr;    // same-named layers replace our glyph images; counted
    std::vector<std::unique_ptr<Font>> mFallbackFonts; // ImageFont copies; their layers come after ours
    std::vector<std::string> mTags;      // upper case
    std::map<std::string, bool> mLayerSwitches; // a named layer on or off whatever its tags say
    bool mActiveLayersValid = false;
    std::vector<ActiveFontLayer> mActiveLayers;
    int32_t mLowestOrder = 10000;        // range of the active layers' glyph orders
    int32_t mHighestOrder = -10000;
    float mScale = 1.0f;
    bool mPreScaledImages;
    bool mPurgeLayerBits = false;

    // A font from a descriptor (".txt") or cache file (".bin"); with no
    // extension the cache is preferred when it exists. With useCache a
    // descriptor's font data is cached in the cache folder and read from
    // there while the descriptor is unchanged. A font whose data could not
    // be read is still made: check IsLoaded.
    ImageFont(FontHost* host, const std::string& file, bool useCache);
    // The older form: one layer over image (not owned) and a widths file.
    ImageFont(MemoryImage* image, const std::string& widthsFile);
    // One unnamed layer over image, without characters.
    ImageFont(MemoryImage* image, bool owns);
    // A font over font data built in memory (initialized); its count is raised.
    explicit ImageFont(FontData* data);
    ImageFont(const ImageFont& other);
    ~ImageFont() override;

    bool IsLoaded() const;

    int GetLineSpacingOffset() override;
    int GetLineSpacing() override;
    int GetSpacing() override;
    int StringWidth(const LarkString& text) override;
    int CharWidth(uint32_t c) override;
    int CharWidthKern(uint32_t c, uint32_t previous) override;
    void DrawString(Graphics* g, int x, int y, const LarkString& text, const Color& color,
                    const Rect& clip) override;
    void SetLayerColor(const std::string& layerName, const Color& color) override;
    void SetLayerColorInt(const std::string& layerName, uint32_t color) override;
    void SetLayerColorMult(const std::string& layerName, const Color& color) override;
    void SetSharedTextureGroup(int group) override;
    void SetScale(float scale) override;
    void SetSpacing(int spacing) override;
    void PrepareForDrawing(bool createTextures) override;
    void ReleaseBuffers() override;
    bool HasGlyphsFor(const LarkString& text) override;
    void ReplaceMissingChars(LarkString& text, uint32_t replacement) override;
    Font* Duplicate() override;
    bool IsSameFont(Font* other) override;

    virtual void GenerateActiveLayers();
    // Tags are upper-cased; true when the set changed.
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    // The text form of a define of the descriptor, "" when there is none.
    virtual LarkString GetDefine(const LarkString& name);
    // Rebuilds the active layers when a change made them invalid.
    virtual void Prepare();

    // A copy with its own deep copy of the font data.
    ImageFont* DuplicateWithOwnData();
    void SetLayerEnabled(const std::string& layerName, bool on);
    // A copy of font (an ImageFont) at the scale supplies the glyphs this
    // font lacks.
    void AddFallbackFont(Font* font, float scale, bool clearFirst);
    // Mode 2 removes from font's data the glyphs this font has, mode 1 the
    // reverse; then font becomes a fallback scaled by pointSize over its
    // default point size.
    void MergeFont(Font* font, int pointSize, int mode, bool clearFirst);
    void SetAltFontData(FontData* data);
    // font (an ImageFont) takes other's font data as its alternate data
    // (none when other is null).
    static void SetAltFontData(Font* font, Font* other);
    void MoveLayerOffsets(int dx, int dy);
    void EnablePurgeBits();
    void DisablePurgeBits();
    // Appends every layer image of the font data.
    void CollectLayerImages(std::vector<MemoryImage*>& images);

protected:
    // Glyphs for text drawn under a transform that scales by scale (real
    // pixels per logical pixel): font data with the same layer names as this
    // font's data, rendered at the scaled size. Such glyphs are drawn 1:1 on
    // real pixels, with the transform set aside; null (the base) draws this
    // font's glyphs through the transform. Called while drawing, under the
    // drawing lock; the font keeps the data.
    virtual FontData* GlyphDataAtScale(float scale);

private:
    void LoadFromFile(FontHost* host, const std::string& file, bool useCache);
    void AddLayersOf(ImageFont* source, float scale);
    bool IsLayerOn(const FontLayer& layer, ImageFont* source);
    void MakeAltPlacement(ActiveFontLayer& active, FontLayer* alt);
    void MakePreScaledImage(ActiveFontLayer& active);
    void AddLayerMetrics(const FontLayer& layer, float scale);
    bool IsGlyphPresent(uint32_t code);
    void DropGlyphsDrawnBy(ImageFont& owner, ImageFont& drawer);
};

}
