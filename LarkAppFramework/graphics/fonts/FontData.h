#pragma once

#include "parse/DescParser.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class Color;
class DataElement;
class DataSync;
class FontHost;
class FontLayer;
class MemoryImage;

// The shared data of one bitmap font: its layers with their glyph records,
// the character map and the defines of its descriptor. Filled once, from a
// descriptor (Load, through the description language), from the cache file
// (LoadCache) or from an image with a widths file (LoadFromWidthsFile), and
// afterwards only read by the ImageFonts that share it.
//
// Descriptor commands and their errors are those of the font descriptor
// format; every error goes through Error, which shows it through the host
// (none without a host) and stops the descriptor.
//
// Sharing: AddRef and Release count the fonts that use it; the count is
// atomic since fonts are built on the loading thread and released on the
// main thread. Filling is done by one thread; reading needs no lock.
class FontData : public DescParser
{
public:
    // Version of the cache stream written; 8 widened the glyph offsets to
    // 32 bits.
    static constexpr int kCacheVersion = 8;

    bool mInitialized = false;
    std::atomic<int32_t> mRefCount{0};
    FontHost* mHost = nullptr;          // loads layer images and shows errors; may be null; not owned
    int32_t mDefaultPointSize = 0;
    uint8_t mCharMap[256];              // code 0..255 -> the code looked up in the layers
    std::vector<std::unique_ptr<FontLayer>> mLayers; // drawing and metric order
    std::map<std::string, FontLayer*> mLayerMap;     // by upper-case name
    std::string mSourceFile;            // the descriptor or cache read last
    std::string mErrorHeader;

    FontData();
    ~FontData() override;

    bool Error(const LarkString& message) override;
    bool HandleCommand(ListDataElement& params) override;

    void AddRef();
    // Deletes the font data when the last user releases it.
    void Release();

    // Reads a descriptor. False without reading when already initialized;
    // otherwise true, with mInitialized telling whether the descriptor ran.
    bool Load(FontHost* host, const std::string& file);
    // The older form: one unnamed layer over image (not owned) whose glyphs
    // lie side by side, with their widths in a text file.
    bool LoadFromWidthsFile(MemoryImage* image, const std::string& widthsFile);

    // Appends a layer named name (upper-cased) and enters it in the index
    // unless the name is taken; null when taken.
    FontLayer* AddLayer(const std::string& name);
    FontLayer* FindLayer(const std::string& name) const;
    uint32_t MapChar(uint32_t code) const { return code <= 255 ? mCharMap[code] : code; }
    void SetCharMapEntry(uint32_t code, uint32_t value);
    // A deep copy with a count of 1; the layer images are shared.
    FontData* Duplicate() const;
    // Computes the sub-pixel bounds of every layer lacking them; true (and
    // logged) when any were missing.
    bool EnsureSubPixelBounds();

    // Descriptor argument readers.
    bool GetLayerArg(const DataElement* element, FontLayer*& layer);
    bool GetColorArg(const DataElement* element, Color& color, bool add);

    // The cache stream (version kCacheVersion written; 2 and above read).
    void Sync(DataSync& sync);
    // Reads a cache file and its layer images (from imageFolder, else the
    // cache file's folder). False on any damage; never throws.
    bool LoadCache(FontHost* host, const std::string& cacheFile, const std::string& imageFolder);
    // Writes the cache file (making its folders); false when not initialized
    // or the file cannot be written.
    bool SaveCache(const std::string& file);
    bool LoadLayerImages(const std::string& folder);

private:
    using Handler = bool (FontData::*)(ListDataElement& params);
    struct Command
    {
        const char* mName;
        int mCount;
        Handler mHandler;
    };
    static const Command kCommands[];

    void ResetCharMap();
    void RebuildLayerIndex();
    void ClearLayers();
    void SyncLayers(DataSync& sync);
    bool WrongForm();
    bool SetDefine(const std::string& name, DataElement* value);

    bool DoDefine(ListDataElement& params);
    bool DoCreateHorzSpanRectList(ListDataElement& params);
    bool DoSetDefaultPointSize(ListDataElement& params);
    bool DoSetCharMap(ListDataElement& params);
    bool DoSetCharMap2(ListDataElement& params);
    bool DoCreateLayer(ListDataElement& params);
    bool DoCreateLayerFrom(ListDataElement& params);
    bool DoLayerRequireTags(ListDataElement& params);
    bool DoLayerExcludeTags(ListDataElement& params);
    bool DoLayerPointRange(ListDataElement& params);
    bool DoLayerSetPointSize(ListDataElement& params);
    bool DoLayerSetHeight(ListDataElement& params);
    bool DoLayerSetImage(ListDataElement& params);
    bool DoLayerSetDrawMode(ListDataElement& params);
    bool DoLayerSetColorMult(ListDataElement& params);
    bool DoLayerSetColorAdd(ListDataElement& params);
    bool DoLayerSetAscent(ListDataElement& params);
    bool DoLayerSetAscentPadding(ListDataElement& params);
    bool DoLayerSetLineSpacingOffset(ListDataElement& params);
    bool DoLayerSetOffset(ListDataElement& params);
    bool DoLayerAddOffset(ListDataElement& params);
    bool DoLayerSetCharWidths(ListDataElement& params);
    bool DoLayerSetSpacing(ListDataElement& params);
    bool DoLayerSetSpacingMult(ListDataElement& params);
    bool DoLayerSetSpacingAdd(ListDataElement& params);
    bool DoLayerSetImageMap(ListDataElement& params);
    bool DoLayerSetCharOffsets(ListDataElement& params);
    bool DoLayerSetKerningPairs(ListDataElement& params);
    bool DoLayerSetKerningPairs2(ListDataElement& params);
    bool DoLayerSetBaseOrder(ListDataElement& params);
    bool DoLayerSetCharOrders(ListDataElement& params);

    // Shared forms of the layer commands.
    bool SetLayerInt(ListDataElement& params, int32_t FontLayer::*field);
    bool SetLayerTags(ListDataElement& params, std::vector<std::string> FontLayer::*tags);
    bool SetLayerOffset(ListDataElement& params, bool add);
    bool SetLayerColor(ListDataElement& params, bool add);
    // Stores one entry of a "layer (texts) (numbers)" command; false when
    // the text is not of the command's form.
    using TextValueSetter = bool (*)(FontLayer& layer, const LarkString& text, int value);
    bool SetLayerTextValues(ListDataElement& params, TextValueSetter set);
};

}
