// The commands of the font descriptor format.
#include "graphics/fonts/FontData.h"

#include "files/FileUtil.h"
#include "parse/ListDataElement.h"
#include "text/NumberParse.h"
#include "files/PathUtil.h"
#include "parse/SingleDataElement.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontHost.h"
#include "graphics/fonts/FontLayer.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// trunc (value) kept to 16 bits as advances are; a value beyond the range
// of int is held at its end first, so that no conversion overflows.
int16_t TruncToAdvance(double value)
{
    // Clamps to the int range before any conversion, because converting a double beyond int's
    // range is undefined; for example 1e12 becomes 2147483647 before the int is narrowed to
    // int16_t.
    value = std::max(-2147483648.0, std::min(2147483647.0, value));
    return static_cast<int16_t>(static_cast<int>(value));
}

const SingleDataElement* AsSingle(const DataElement* element)
{
    // Yields null for a null element and for a list, so every literal reader below fails for both
    // cases instead of casting a list.
    return element != nullptr && !element->IsList() ? static_cast<const SingleDataElement*>(element) : nullptr;
}

// A single token taken literally, upper-cased.
bool GetNameArg(const DataElement* element, std::string& out)
{
    const SingleDataElement* single = AsSingle(element);
    if (single == nullptr)
        return false;
    // Upper-casing here makes layer names, define names and index lookups compare without regard
    // to case; "main" and "MAIN" name the same layer.
    out = StringToUpper(single->mString.ToStdString());
    return true;
}

bool GetLiteralInt(const DataElement* element, int& out)
{
    const SingleDataElement* single = AsSingle(element);
    // Only a literal token is read; unlike GetIntListArg this does not go through the parser's
    // list readers.
    return single != nullptr && LarkStringToInt(single->mString, out);
}

bool GetLiteralDouble(const DataElement* element, double& out)
{
    const SingleDataElement* single = AsSingle(element);
    return single != nullptr && LarkStringToDouble(single->mString, out);
}

bool IsOneChar(const LarkString& text)
{
    return text.Length() == 1;
}

// An integer list of exactly count values.
bool GetIntTuple(FontData& data, const DataElement* element, std::vector<int>& out, size_t count)
{
    // Fails both when the element is not an integer list and when its length differs, so callers
    // can index out[0] to out[count-1] safely after a true result.
    return data.GetIntListArg(element, out) && out.size() == count;
}

}

// mCount counts the command word itself, so "LayerSetHeight MAIN 12" has three elements; a command
// is matched by name without regard to case, and the first matching entry is used.
const FontData::Command FontData::kCommands[] = {
    {"Define", 3, &FontData::DoDefine},
    {"CreateHorzSpanRectList", 4, &FontData::DoCreateHorzSpanRectList},
    {"SetDefaultPointSize", 2, &FontData::DoSetDefaultPointSize},
    {"SetCharMap", 3, &FontData::DoSetCharMap},
    {"SetCharMap2", 2, &FontData::DoSetCharMap2},
    {"CreateLayer", 2, &FontData::DoCreateLayer},
    {"CreateLayerFrom", 3, &FontData::DoCreateLayerFrom},
    {"LayerRequireTags", 3, &FontData::DoLayerRequireTags},
    {"LayerExcludeTags", 3, &FontData::DoLayerExcludeTags},
    {"LayerPointRange", 4, &FontData::DoLayerPointRange},
    {"LayerSetPointSize", 3, &FontData::DoLayerSetPointSize},
    {"LayerSetHeight", 3, &FontData::DoLayerSetHeight},
    {"LayerSetImage", 3, &FontData::DoLayerSetImage},
    {"LayerSetDrawMode", 3, &FontData::DoLayerSetDrawMode},
    {"LayerSetColorMult", 3, &FontData::DoLayerSetColorMult},
    {"LayerSetColorAdd", 3, &FontData::DoLayerSetColorAdd},
    {"LayerSetAscent", 3, &FontData::DoLayerSetAscent},
    {"LayerSetAscentPadding", 3, &FontData::DoLayerSetAscentPadding},
    {"LayerSetLineSpacingOffset", 3, &FontData::DoLayerSetLineSpacingOffset},
    {"LayerSetOffset", 3, &FontData::DoLayerSetOffset},
    {"LayerAddOffset", 3, &FontData::DoLayerAddOffset},
    {"LayerSetCharWidths", 4, &FontData::DoLayerSetCharWidths},
    {"LayerSetSpacing", 3, &FontData::DoLayerSetSpacing},
    {"LayerSetSpacingMult", 3, &FontData::DoLayerSetSpacingMult},
    {"LayerSetSpacingAdd", 3, &FontData::DoLayerSetSpacingAdd},
    {"LayerSetImageMap", 4, &FontData::DoLayerSetImageMap},
    {"LayerSetCharOffsets", 4, &FontData::DoLayerSetCharOffsets},
    {"LayerSetKerningPairs", 4, &FontData::DoLayerSetKerningPairs},
    {"LayerSetKerningPairs2", 3, &FontData::DoLayerSetKerningPairs2},
    {"LayerSetBaseOrder", 3, &FontData::DoLayerSetBaseOrder},
    {"LayerSetCharOrders", 4, &FontData::DoLayerSetCharOrders},
};

bool FontData::HandleCommand(ListDataElement& params)
{
    // An empty list or one whose first element is itself a list has no command word, and both
    // report "Missing Command".
    const SingleDataElement* word = AsSingle(params.IsEmpty() ? nullptr : params.At(0));
    if (word == nullptr)
        return Error("Missing Command");
    std::string name = word->mString.ToStdString();
    for (const Command& command : kCommands)
    {
        if (StrCompareNoCase(name.c_str(), command.mName) != 0)
            continue;
        // The element count is checked before the handler runs, so each handler may call params.At
        // for every index up to mCount-1 without checking the size.
        if (params.Size() != command.mCount)
            return Error("Invalid Number of Parameters");
        return (this->*command.mHandler)(params);
    }
    return Error("Unknown Command");
}

bool FontData::WrongForm()
{
    // Shared report for an argument of the wrong kind or out of range; its result is what the
    // handlers return.
    return Error("Invalid Paramater Type");
}

bool FontData::GetLayerArg(const DataElement* element, FontLayer*& layer)
{
    // The out value is cleared first so that a caller never sees a layer from an earlier lookup
    // after a failure.
    layer = nullptr;
    std::string name;
    if (!GetNameArg(element, name))
        return false;
    layer = FindLayer(name);
    // An unknown name is reported through Error here, and its result becomes this method's result.
    if (layer == nullptr)
        return Error("Undefined Layer");
    return true;
}

bool FontData::GetColorArg(const DataElement* element, Color& color, bool add)
{
    // A single token is a packed integer colour; a list must hold four fractions.
    if (!element->IsList())
    {
        int value = 0;
        if (!GetLiteralInt(element, value))
            return false;
        uint32_t word = static_cast<uint32_t>(value);
        // A value of at most 0xFFFFFF is plain RGB and gets alpha 255 for a multiplying colour or
        // 0 for an added one; anything larger, including a negative number read as its unsigned
        // bits, is taken with the alpha it carries.
        if (word <= 0xFFFFFF)
            color = Color::ColorFromIntAlpha(word, add ? 0 : 255);
        else
            color = Color::ColorFromIntRaw(word);
        return true;
    }
    std::vector<double> values;
    if (!GetDoubleListArg(element, values) || values.size() != 4)
        return false;
    // Each fraction is scaled by 255 and truncated, so 0.5 gives 127 and 1.0 gives 255.
    color = Color(int(values[0] * 255), int(values[1] * 255), int(values[2] * 255), int(values[3] * 255));
    return true;
}

bool FontData::SetDefine(const std::string& name, DataElement* value)
{
    // Keys are stored upper-cased so that lookups made through GetDefine match however the name
    // was written.
    LarkString key(StringToUpper(name));
    auto old = mDefineMap.find(key);
    if (old != mDefineMap.end())
    {
        // The map owns its values: an older value under the same key is deleted before it is
        // replaced, so redefining a name neither leaks nor leaves two entries.
        delete old->second;
        mDefineMap.erase(old);
    }
    mDefineMap[key] = value;
    return true;
}

bool FontData::DoDefine(ListDataElement& params)
{
    std::string name;
    // A numeric name is refused so that a define can never stand in for a number token in later
    // commands.
    if (!GetNameArg(params.At(1), name) || IsNumericToken(LarkString(name)))
        return WrongForm();
    const DataElement* source = params.At(2);
    DataElement* value = nullptr;
    if (source->IsList())
    {
        ListDataElement* list = new ListDataElement();
        // A list value is stored with its defines already replaced, so later redefinition of a
        // name does not change this value; on failure the half-built list is freed here and
        // DereferenceList's result is returned.
        if (!DereferenceList(*static_cast<const ListDataElement*>(source), *list))
        {
            delete list;
            return false;
        }
        value = list;
    }
    else
    {
        // A token naming a define copies that define's current value; any other token is stored as
        // a copy of itself, and either copy is owned by the define map.
        DataElement* named = GetDefine(static_cast<const SingleDataElement*>(source)->mString);
        value = named != nullptr ? named->Duplicate() : source->Duplicate();
    }
    return SetDefine(name, value);
}

bool FontData::DoCreateHorzSpanRectList(ListDataElement& params)
{
    std::string name;
    std::vector<int> rect;
    std::vector<int> widths;
    // rect is x, y, w, h; each width gives one rectangle to the right of the previous one.
    if (!GetNameArg(params.At(1), name) || !GetIntTuple(*this, params.At(2), rect, 4) ||
        !GetIntListArg(params.At(3), widths))
        return WrongForm();
    ListDataElement* list = new ListDataElement();
    // The running x is kept in 64 bits so that a long list of widths cannot overflow while it is
    // summed; for rect (10 20 0 16) and widths (5 7) the entries are (10 20 5 16) and (15 20 7
    // 16).
    int64_t x = rect[0];
    for (int width : widths)
    {
        ListDataElement* entry = new ListDataElement();
        entry->Append(new SingleDataElement(LarkString(FormatString("%d", static_cast<int>(x)))));
        entry->Append(new SingleDataElement(LarkString(FormatString("%d", rect[1]))));
        entry->Append(new SingleDataElement(LarkString(FormatString("%d", width))));
        entry->Append(new SingleDataElement(LarkString(FormatString("%d", rect[3]))));
        list->Append(entry);
        x += width;
    }
    return SetDefine(name, list);
}

bool FontData::DoSetDefaultPointSize(ListDataElement& params)
{
    if (!GetLiteralInt(params.At(1), mDefaultPointSize))
        return WrongForm();
    return true;
}

bool FontData::DoSetCharMap(ListDataElement& params)
{
    std::vector<LarkString> from;
    std::vector<LarkString> to;
    // Both arguments are lists of strings of equal length, and entry i of the first maps to entry
    // i of the second.
    if (!GetStringListArg(params.At(1), from) || !GetStringListArg(params.At(2), to))
        return WrongForm();
    if (from.size() != to.size())
        return Error("List Size Mismatch");
    bool wrong = false;
    for (size_t i = 0; i < from.size(); ++i)
    {
        // Entries that are not single characters are skipped while the rest are still stored, and
        // the command is reported once at the end.
        if (!IsOneChar(from[i]) || !IsOneChar(to[i]))
        {
            wrong = true;
            continue;
        }
        SetCharMapEntry(from[i].CharAt(0), to[i].CharAt(0));
    }
    return wrong ? WrongForm() : true;
}

bool FontData::DoSetCharMap2(ListDataElement& params)
{
    std::vector<LarkString> pairs;
    if (!GetStringListArg(params.At(1), pairs))
        return WrongForm();
    bool wrong = false;
    for (const LarkString& pair : pairs)
    {
        // Each entry is a two-character string: the first character maps to the second, so "ab"
        // sends a to b.
        if (pair.Length() != 2)
        {
            wrong = true;
            continue;
        }
        SetCharMapEntry(pair.CharAt(0), pair.CharAt(1));
    }
    return wrong ? WrongForm() : true;
}

bool FontData::DoCreateLayer(ListDataElement& params)
{
    std::string name;
    if (!GetNameArg(params.At(1), name))
        return WrongForm();
    // The error is reported, but the command still returns true, so the descriptor's result is
    // whatever Error decided.
    if (AddLayer(name) == nullptr)
        Error("Layer Already Exists");
    return true;
}

bool FontData::DoCreateLayerFrom(ListDataElement& params)
{
    std::string name;
    FontLayer* source = nullptr;
    if (!GetNameArg(params.At(1), name) || !GetLayerArg(params.At(2), source))
        return WrongForm();
    // The copy is appended to mLayers in every case; only its entry in the name index depends on
    // the name being free, so a taken name leaves the earlier layer as the one FindLayer returns.
    mLayers.emplace_back(new FontLayer(*source, this));
    FontLayer* layer = mLayers.back().get();
    layer->mName = name;
    if (mLayerMap.count(name) != 0)
        Error("Layer Already Exists");
    else
        mLayerMap[name] = layer;
    return true;
}

bool FontData::SetLayerTags(ListDataElement& params, std::vector<std::string> FontLayer::*tags)
{
    FontLayer* layer = nullptr;
    std::vector<LarkString> names;
    if (!GetLayerArg(params.At(1), layer) || !GetStringListArg(params.At(2), names))
        return WrongForm();
    for (const LarkString& tag : names)
        (layer->*tags).push_back(StringToUpper(tag.ToStdString()));
    return true;
}

bool FontData::DoLayerRequireTags(ListDataElement& params)
{
    return SetLayerTags(params, &FontLayer::mRequiredTags);
}

bool FontData::DoLayerExcludeTags(ListDataElement& params)
{
    return SetLayerTags(params, &FontLayer::mExcludedTags);
}

bool FontData::DoLayerPointRange(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    int low = 0;
    int high = 0;
    if (!GetLayerArg(params.At(1), layer) || !GetLiteralInt(params.At(2), low) ||
        !GetLiteralInt(params.At(3), high))
        return WrongForm();
    return true;
}

bool FontData::DoLayerSetPointSize(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    int size = 0;
    if (!GetLayerArg(params.At(1), layer) || !GetLiteralInt(params.At(2), size))
        return WrongForm();
    return true;
}

bool FontData::SetLayerInt(ListDataElement& params, int32_t FontLayer::*field)
{
    FontLayer* layer = nullptr;
    int value = 0;
    // IsSaneMetric bounds every value stored through this path, so a metric read from a descriptor
    // stays within the range the layer accepts.
    if (!GetLayerArg(params.At(1), layer) || !GetLiteralInt(params.At(2), value) || !FontLayer::IsSaneMetric(value))
        return WrongForm();
    layer->*field = value;
    return true;
}

bool FontData::DoLayerSetHeight(ListDataElement& params)
{
    return SetLayerInt(params, &FontLayer::mHeight);
}

bool FontData::DoLayerSetAscent(ListDataElement& params)
{
    return SetLayerInt(params, &FontLayer::mAscent);
}

bool FontData::DoLayerSetAscentPadding(ListDataElement& params)
{
    return SetLayerInt(params, &FontLayer::mAscentPadding);
}

bool FontData::DoLayerSetLineSpacingOffset(ListDataElement& params)
{
    return SetLayerInt(params, &FontLayer::mLineSpacingOffset);
}

bool FontData::DoLayerSetSpacing(ListDataElement& params)
{
    return SetLayerInt(params, &FontLayer::mSpacing);
}

bool FontData::DoLayerSetBaseOrder(ListDataElement& params)
{
    return SetLayerInt(params, &FontLayer::mBaseOrder);
}

bool FontData::DoLayerSetImage(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    std::string file;
    if (!GetLayerArg(params.At(1), layer) || !GetStdStringArg(params.At(2), file))
        return WrongForm();
    // The file name is kept even without a host, so a cache written later still records which
    // picture the layer uses.
    layer->mImageFileName = file;
    if (mHost == nullptr)
        return true;
    // The picture lies inside the data folder: it may be named through ".."
    // from the descriptor's folder, but an absolute name or one that climbs
    // out of the data folder is refused.
    std::string path;
    if (!FontLayer::ResolveImagePath(GetPathDir(mSourceFile), file, path))
        return Error("Failed to Load Image");
    bool newlyLoaded = false;
    FontImageRef image = mHost->GetSharedImage(path, newlyLoaded);
    if (!image || image->Get() == nullptr)
        return Error("Failed to Load Image");
    // Only an image loaded for the first time is palettized, so a picture shared by several layers
    // or fonts is converted once.
    if (newlyLoaded)
        image->Get()->Palettize();
    layer->mImage = image;
    return true;
}

bool FontData::DoLayerSetDrawMode(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    int mode = 0;
    // Only modes 0 and 1 are accepted; any other number is reported as the wrong form.
    if (!GetLayerArg(params.At(1), layer) || !GetLiteralInt(params.At(2), mode) || (mode != 0 && mode != 1))
        return WrongForm();
    layer->mDrawMode = mode;
    return true;
}

bool FontData::SetLayerColor(ListDataElement& params, bool add)
{
    FontLayer* layer = nullptr;
    Color color;
    if (!GetLayerArg(params.At(1), layer) || !GetColorArg(params.At(2), color, add))
        return WrongForm();
    (add ? layer->mColorAdd : layer->mColorMult) = color;
    return true;
}

bool FontData::DoLayerSetColorMult(ListDataElement& params)
{
    return SetLayerColor(params, false);
}

bool FontData::DoLayerSetColorAdd(ListDataElement& params)
{
    return SetLayerColor(params, true);
}

bool FontData::SetLayerOffset(ListDataElement& params, bool add)
{
    FontLayer* layer = nullptr;
    std::vector<int> offset;
    if (!GetLayerArg(params.At(1), layer) || !GetIntTuple(*this, params.At(2), offset, 2))
        return WrongForm();
    // In add mode the new offset is the current one plus the argument; the sum is taken in 64 bits
    // so that IsSaneMetric sees the true value rather than a wrapped one.
    const int64_t x = (add ? int64_t(layer->mOffsetX) : 0) + offset[0];
    const int64_t y = (add ? int64_t(layer->mOffsetY) : 0) + offset[1];
    if (!FontLayer::IsSaneMetric(x) || !FontLayer::IsSaneMetric(y))
        return WrongForm();
    layer->mOffsetX = int32_t(x);
    layer->mOffsetY = int32_t(y);
    return true;
}

bool FontData::DoLayerSetOffset(ListDataElement& params)
{
    return SetLayerOffset(params, false);
}

bool FontData::DoLayerAddOffset(ListDataElement& params)
{
    return SetLayerOffset(params, true);
}

// The lists must be as long as each other. An entry of the wrong form is
// skipped and the command reported once the others are stored.
bool FontData::SetLayerTextValues(ListDataElement& params, TextValueSetter set)
{
    FontLayer* layer = nullptr;
    std::vector<LarkString> texts;
    std::vector<int> values;
    if (!GetLayerArg(params.At(1), layer) || !GetStringListArg(params.At(2), texts) ||
        !GetIntListArg(params.At(3), values))
        return WrongForm();
    // Entry i of the text list goes with entry i of the number list, so their lengths must match.
    if (texts.size() != values.size())
        return Error("List Size Mismatch");
    bool wrong = false;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Every entry is tried even after a bad one, so all well-formed entries are stored before
        // the single report.
        if (!set(*layer, texts[i], values[i]))
            wrong = true;
    }
    return wrong ? WrongForm() : true;
}

bool FontData::DoLayerSetCharWidths(ListDataElement& params)
{
    return SetLayerTextValues(params, [](FontLayer& layer, const LarkString& text, int width) {
        if (!IsOneChar(text))
            return false;
        // GetOrCreateCharData makes a record for a character that has none yet, so widths may be
        // given before or after the image map; the width is stored as int16_t.
        layer.GetOrCreateCharData(text.CharAt(0)).mWidth = static_cast<int16_t>(width);
        return true;
    });
}

bool FontData::DoLayerSetCharOrders(ListDataElement& params)
{
    return SetLayerTextValues(params, [](FontLayer& layer, const LarkString& text, int order) {
        if (!IsOneChar(text))
            return false;
        // The order value is stored as int8_t.
        layer.GetOrCreateCharData(text.CharAt(0)).mOrder = static_cast<int8_t>(order);
        return true;
    });
}

bool FontData::DoLayerSetSpacingMult(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    double factor = 0;
    if (!GetLayerArg(params.At(1), layer) || !GetLiteralDouble(params.At(2), factor))
        return WrongForm();
    for (CharData& record : layer->mCharData)
        record.mWidth = TruncToAdvance(record.mWidth * factor + 0.5);
    return true;
}

bool FontData::DoLayerSetSpacingAdd(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    double amount = 0;
    if (!GetLayerArg(params.At(1), layer) || !GetLiteralDouble(params.At(2), amount))
        return WrongForm();
    for (CharData& record : layer->mCharData)
    {
        // Records with neither an advance nor an image width are left at zero, so placeholder
        // characters do not gain spacing; the sum is truncated, so 7 + 2.6 gives 9.
        if (record.mWidth != 0 || record.mImageRect.mWidth != 0)
            record.mWidth = TruncToAdvance(record.mWidth + amount);
    }
    return true;
}

bool FontData::DoLayerSetImageMap(ListDataElement& params)
{
    // Without a host no image is loaded, so the whole command is skipped without reading its
    // arguments.
    if (mHost == nullptr)
        return true;
    FontLayer* layer = nullptr;
    std::vector<LarkString> chars;
    ListDataElement rects;
    if (!GetLayerArg(params.At(1), layer) || !GetStringListArg(params.At(2), chars) ||
        !GetListArg(params.At(3), rects))
        return WrongForm();
    // Each character pairs with the rectangle at the same position in the second list.
    if (chars.size() != static_cast<size_t>(rects.Size()))
        return Error("List Size Mismatch");
    MemoryImage* image = layer->mImage ? layer->mImage->Get() : nullptr;
    if (image == nullptr)
        return Error("Layer image not set");
    const int64_t imageWidth = image->GetWidth();
    const int64_t imageHeight = image->GetHeight();
    bool wrong = false;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        std::vector<int> r;
        if (!IsOneChar(chars[i]) || !GetIntTuple(*this, rects.At(static_cast<int>(i)), r, 4))
        {
            wrong = true;
            continue;
        }
        // Sizes must not be negative, and the sums are taken in 64 bits so
        // that a huge value cannot wrap into the image.
        const int64_t x = r[0], y = r[1], w = r[2], h = r[3];
        // An out-of-bounds rectangle stops the command at once; rectangles of earlier entries stay
        // stored and later ones are not read.
        if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > imageWidth || y + h > imageHeight)
            return Error("Image rectangle out of bounds");
        layer->GetOrCreateCharData(chars[i].CharAt(0)).mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }
    int computed = 0;
    for (const CharData& record : layer->mCharData)
        computed = std::max(computed, record.mImageRect.mHeight + record.mOffsetY);
    layer->mComputedHeight = computed;
    return wrong ? WrongForm() : true;
}

bool FontData::DoLayerSetCharOffsets(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    std::vector<LarkString> chars;
    ListDataElement offsets;
    if (!GetLayerArg(params.At(1), layer) || !GetStringListArg(params.At(2), chars) ||
        !GetListArg(params.At(3), offsets))
        return WrongForm();
    if (chars.size() != static_cast<size_t>(offsets.Size()))
        return Error("List Size Mismatch");
    bool wrong = false;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        std::vector<int> offset;
        // Both offsets pass IsSaneMetric before anything is stored, so a bad pair leaves the
        // character's record untouched.
        if (!IsOneChar(chars[i]) || !GetIntTuple(*this, offsets.At(static_cast<int>(i)), offset, 2) ||
            !FontLayer::IsSaneMetric(offset[0]) || !FontLayer::IsSaneMetric(offset[1]))
        {
            wrong = true;
            continue;
        }
        CharData& record = layer->GetOrCreateCharData(chars[i].CharAt(0));
        record.mOffsetX = offset[0];
        record.mOffsetY = offset[1];
    }
    return wrong ? WrongForm() : true;
}

bool FontData::DoLayerSetKerningPairs(ListDataElement& params)
{
    return SetLayerTextValues(params, [](FontLayer& layer, const LarkString& pair, int offset) {
        if (pair.Length() != 2)
            return false;
        // The two characters are the left and right of the pair, and the adjustment is stored as
        // int8_t.
        layer.SetKerning(pair.CharAt(0), pair.CharAt(1), static_cast<int8_t>(offset));
        return true;
    });
}

bool FontData::DoLayerSetKerningPairs2(ListDataElement& params)
{
    FontLayer* layer = nullptr;
    std::vector<LarkString> entries;
    if (!GetLayerArg(params.At(1), layer) || !GetStringListArg(params.At(2), entries))
        return WrongForm();
    bool wrong = false;
    for (const LarkString& entry : entries)
    {
        // An entry needs at least two characters and one more for the number, as in "AV-2".
        if (entry.Length() < 3)
        {
            wrong = true;
            continue;
        }
        int pos = 2;
        // Spaces and tabs after the pair are skipped, so "AV -2" reads the number from position 3
        // and gives -2.
        while (pos < entry.Length() && (entry.CharAt(pos) == ' ' || entry.CharAt(pos) == '\t'))
            ++pos;
        int offset = 0;
        // Unlike a short entry, an unreadable number ends the command at once with the entry
        // quoted in the message.
        if (!LarkStringToInt(entry.Substr(pos), offset))
            return Error(LarkString("InvalidKern: ") + entry);
        layer->SetKerning(entry.CharAt(0), entry.CharAt(1), static_cast<int8_t>(offset));
    }
    return wrong ? WrongForm() : true;
}

}
