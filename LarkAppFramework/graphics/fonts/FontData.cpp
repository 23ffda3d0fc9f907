#include "graphics/fonts/FontData.h"

#include "parse/DataElement.h"
#include "text/LarkString.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"
#include "debug/Trace.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontHost.h"
#include "graphics/fonts/FontLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Lark
{

namespace
{

// Reads an integer as fscanf's "%d" would (white space, a sign, digits),
// but without overflow: the value saturates at 64 bits, so the caller's
// range check sees any number too large. False when no digit comes.
bool ReadWidthsInt(FILE* file, int64_t& value)
{
    int c = std::fgetc(file);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
        c = std::fgetc(file);
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::fgetc(file);
    if (c < '0' || c > '9')
    {
        if (c != EOF)
            std::ungetc(c, file);
        return false;
    }
    const int64_t kLimit = int64_t(1) << 40; // far beyond any metric
    value = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(file))
        value = std::min(value * 10 + (c - '0'), kLimit);
    if (c != EOF)
        std::ungetc(c, file);
    if (negative)
        value = -value;
    return true;
}

}

FontData::FontData()
{
    ResetCharMap();
}

FontData::~FontData()
{
    for (auto& define : mDefineMap)
        delete define.second;
    mDefineMap.clear();
}

// The identity, except that a non-breaking space draws as a space and the
// code the XML reader gives the en-dash draws as '-'.
void FontData::ResetCharMap()
{
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<uint8_t>(i);
    mCharMap[0xA0] = 0x20;
    mCharMap[0x01] = 0x2D;
}

void FontData::AddRef()
{
    mRefCount.fetch_add(1);
}

void FontData::Release()
{
    if (mRefCount.fetch_sub(1) == 1)
        delete this;
}

bool FontData::Error(const LarkString& message)
{
    LarkString text = LarkString(mErrorHeader) + message;
    if (!mCurrentStatement.IsEmpty())
    {
        text += " on Line ";
        text += FormatString("%d:\r\n\r\n", mCurrentLine);
        text += mCurrentStatement;
    }
    // Kept for callers and tests, as the parser keeps its own messages.
    mError = text;
    if (mHost != nullptr)
        mHost->ShowError(text);
    return false;
}

bool FontData::Load(FontHost* host, const std::string& file)
{
    if (mInitialized)
        return false;
    mHost = host;
    mCurrentStatement.Clear();
    mErrorHeader = "Font Descriptor Error in " + file + "\r\n";
    mSourceFile = file;
    mInitialized = LoadDescriptor(file);
    return true;
}

FontLayer* FontData::AddLayer(const std::string& name)
{
    std::string upper = StringToUpper(name);
    mLayers.emplace_back(new FontLayer(this));
    FontLayer* layer = mLayers.back().get();
    layer->mName = upper;
    if (mLayerMap.count(upper) != 0)
        return nullptr;
    mLayerMap[upper] = layer;
    return layer;
}

FontLayer* FontData::FindLayer(const std::string& name) const
{
    auto found = mLayerMap.find(name);
    return found == mLayerMap.end() ? nullptr : found->second;
}

void FontData::SetCharMapEntry(uint32_t code, uint32_t value)
{
    if (code <= 255 && value <= 255)
        mCharMap[code] = static_cast<uint8_t>(value);
}

void FontData::RebuildLayerIndex()
{
    mLayerMap.clear();
    for (auto& layer : mLayers)
        mLayerMap[layer->mName] = layer.get();
}

void FontData::ClearLayers()
{
    mLayerMap.clear();
    mLayers.clear();
}

FontData* FontData::Duplicate() const
{
    FontData* copy = new FontData();
    copy->mRefCount = 1;
    copy->mInitialized = mInitialized;
    copy->mHost = mHost;
    copy->mSourceFile = mSourceFile;
    copy->mErrorHeader = mErrorHeader;
    copy->mDefaultPointSize = mDefaultPointSize;
    for (int i = 0; i < 256; ++i)
        copy->mCharMap[i] = mCharMap[i];
    for (const auto& layer : mLayers)
    {
        copy->mLayers.emplace_back(new FontLayer(*layer, copy));
        copy->mLayers.back()->mImageFileName.clear();
    }
    copy->RebuildLayerIndex();
    return copy;
}

bool FontData::LoadFromWidthsFile(MemoryImage* image, const std::string& widthsFile)
{
    if (mInitialized)
        return false;
    FontLayer* layer = AddLayer("");
    if (layer == nullptr || image == nullptr)
        return false;
    AssignWrappedImage(layer->mImage, image, false);
    layer->mAscent = image->GetHeight();
    layer->mComputedHeight = image->GetHeight();

    FILE* file = std::fopen(widthsFile.c_str(), "r");
    if (file == nullptr)
        return false;
    mSourceFile = widthsFile;
    int64_t spaceWidth = 0;
    int64_t ascent = 0;
    if (ReadWidthsInt(file, spaceWidth) && ReadWidthsInt(file, ascent))
    {
        // A space advance beyond 16 bits or an ascent beyond any metric is
        // damage: the file is refused rather than scaled into overflow.
        if (spaceWidth < INT16_MIN || spaceWidth > INT16_MAX || !FontLayer::IsSaneMetric(ascent))
        {
            std::fclose(file);
            return false;
        }
        layer->GetOrCreateCharData(' ').mWidth = static_cast<int16_t>(spaceWidth);
        layer->mAscent = static_cast<int32_t>(ascent);
    }
    int x = 0;
    char text[2] = {0, 0};
    int64_t width = 0;
    // Bytes above 127 are taken as Latin-1 codes 128..255.
    while (std::fscanf(file, "%1s", text) == 1)
    {
        if (!ReadWidthsInt(file, width))
            width = 0;
        // Glyphs lie side by side in the image: a width below 0 or past the
        // image's reach is damage, and the rest of the file is not read.
        if (width < 0 || x + width > 65535)
            break;
        CharData& record = layer->GetOrCreateCharData(static_cast<unsigned char>(text[0]));
        record.mImageRect = Rect(x, 0, static_cast<int>(width), image->GetHeight());
        record.mWidth = static_cast<int16_t>(width);
        x += static_cast<int>(width);
    }
    std::fclose(file);
    for (int upper = 'A'; upper <= 'Z'; ++upper)
    {
        int lower = upper - 'A' + 'a';
        if (layer->FindCharData(upper).mWidth == 0 && layer->FindCharData(lower).mWidth != 0)
            mCharMap[upper] = static_cast<uint8_t>(lower);
    }
    for (int lower = 'a'; lower <= 'z'; ++lower)
    {
        int upper = lower - 'a' + 'A';
        if (layer->FindCharData(lower).mWidth == 0 && layer->FindCharData(upper).mWidth != 0)
            mCharMap[lower] = static_cast<uint8_t>(upper);
    }
    mInitialized = true;
    return true;
}

bool FontData::EnsureSubPixelBounds()
{
    bool computed = false;
    for (auto& layer : mLayers)
        computed = layer->EnsureSubPixelBounds() || computed;
    if (computed)
        LogPrintf("*** ImageFont Missing SubPixelCharBounds: %s\n", mSourceFile.c_str());
    return computed;
}

}
