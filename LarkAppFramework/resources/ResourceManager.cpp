// The resource manifest: its records and how the manifest is read into
// them. Loading is in ResourceManagerLoad.cpp, unloading and reloading in
// ResourceManagerUnload.cpp.
#include "resources/ResourceManager.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/fonts/FontHost.h"
#include "resources/ResourcePrefetch.h"
#include "imagecodecs/ImageLibImage.h"
#include "sound/SoundManager.h"

#include "core/OakException.h"
#include "files/PathUtil.h"
#include "text/StringUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Lark
{

bool gResourceDefaultPalettize = false;
bool gResourceFontsUseCache = false;

namespace
{
// Each item read with atoi from its position up to the next comma.
std::vector<int32_t> ParseIntList(const std::string& text)
{
    // Each item is read by atoi from just after the previous comma. For example, "3,5,,7" gives 3,
    // 5, 0, 7, because the empty item reads as 0. A trailing comma adds one more 0: "1,2," gives
    // 1, 2, 0.
    std::vector<int32_t> values;
    size_t pos = 0;
    for (;;)
    {
        values.push_back(int32_t(std::atoi(text.c_str() + pos)));
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            return values;
        pos = comma + 1;
    }
}

std::string ElementName(const ParserElement& element)
{
    return element.mName.ToStdString();
}
}

void ResourceManager::ImageRes::DeleteResource()
{
    // Only the image reference is released; the record and its parsed settings stay for a later
    // load.
    mImage.Release();
}

void ResourceManager::ImageRes::ResetToDefaults()
{
    // These values match the member initializers of ImageRes, so a redefined record reads its
    // attributes from the same starting point as a fresh one.
    mFlags = 0;
    mAutoFindAlpha = true;
    mPalettize = false;
    mDDSurface = false;
    mPurgeBits = false;
    mRows = 1;
    mCols = 1;
    mMinAlpha16 = 0;
    mAlphaColor = 0xFFFFFF;
    mAnimInfo.mAnimType = AnimationInfo::ANIM_NONE;
}

ResourceManager::SoundRes::~SoundRes()
{
    // When the last RefPtr to the record goes, its sound id is released too, under the same
    // conditions as an explicit unload.
    SoundRes::DeleteResource();
}

void ResourceManager::SoundRes::DeleteResource()
{
    // Negative ids (kSoundNotLoaded, kSoundEmpty) hold no sound, and an id loaded through "!ref:"
    // belongs to the referenced record. Without an app or sound manager nothing is released, yet
    // the fields below are still reset.
    if (mSoundId >= 0 && !mSharesSoundId && mApp != nullptr && mApp->mSoundManager != nullptr)
        mApp->mSoundManager->ReleaseSound(mSoundId);
    mSoundId = kSoundNotLoaded;
    mSharesSoundId = false;
}

ResourceManager::FontRes::~FontRes()
{
    FontRes::DeleteResource();
}

void ResourceManager::FontRes::DeleteResource()
{
    // Both objects are owned by the record. The pointers are nulled so that the destructor's call
    // after an earlier unload deletes nothing twice.
    delete mFont;
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

ResourceManager::ResourceManager(LarkAppBase* app) : mApp(app)
{
    // No group is current yet; the iterator is given an end iterator so that it is never left
    // singular.
    mCurResGroupItr = mAllResources.end();
}

ResourceManager::~ResourceManager()
{
    // Any prefetch workers are stopped before the records and maps they work from are destroyed
    // with the manager's members.
    StopPrefetch();
}

bool ResourceManager::ParseResourcesFile(const std::string& fileName)
{
    // Remembered so that ReparseResourcesFile can read the same manifest again when it is given an
    // empty name.
    mResourceFile = fileName;
    return Parse(fileName, false);
}

bool ResourceManager::ReparseResourcesFile(const std::string& fileName)
{
    // Redefinition is allowed only for this parse, so ids that are already defined update their
    // records instead of failing. The caller's setting comes back once Parse returns.
    const bool wasAllowed = mAllowRedefinition;
    mAllowRedefinition = true;
    bool parsed = Parse(fileName.empty() ? mResourceFile : fileName, true);
    mAllowRedefinition = wasAllowed;
    return parsed;
}

void ResourceManager::SetParamSubValue(const std::string& name, const std::string& value)
{
    mParamSubs.Set(name, value);
}

void ResourceManager::RemoveParamSub(const std::string& name)
{
    mParamSubs.EraseKey(name);
}

void ResourceManager::ClearParamSubs()
{
    mParamSubs.Clear();
}

const AttributeMap& ResourceManager::GetImageAttributes(const std::string& id) const
{
    // A function-local static, so the returned reference stays valid after the call even for
    // undefined ids.
    static const AttributeMap kEmpty;
    const BaseRes* record = FindRecord(mImageMap, id);
    return record != nullptr ? record->mXMLAttributes : kEmpty;
}

ResourceManager::BaseRes* ResourceManager::FindRecord(const ResMap& map, const std::string& id) const
{
    auto found = map.find(id);
    // The maps use std::map's default ordering, so ids compare with case: "Ok" and "ok" are two
    // records.
    return found != map.end() ? found->second.Get() : nullptr;
}

bool ResourceManager::Parse(const std::string& path, bool showErrors)
{
    bool parsed = OakParser::Parse(path, showErrors);
    // The parser's state becomes the manager's: a clean parse clears an
    // earlier load error, as every parse starts afresh.
    mHadError = HasFailed();
    mErrorMessage = OakParser::GetErrorText();
    // The parse made its last group current; no load of it is under way.
    if (mCurResGroupList != nullptr)
        mCurResGroupItr = mCurResGroupList->end();
    return parsed;
}

void ResourceManager::SetResourceError(const std::string& message)
{
    mHadError = true;
    if (GetCurrentReader() != nullptr)
    {
        SetError(LarkString(message));
        // The text is read back from the parser rather than copied, so the manager holds the
        // parser's decorated form of the message.
        mErrorMessage = OakParser::GetErrorText();
    }
    else
    {
        mErrorMessage = LarkString(message);
    }
}

void ResourceManager::ClearResourceError()
{
    mHadError = false;
    mErrorMessage.Clear();
}

FontHost* ResourceManager::GetFontHost()
{
    // The manager's own host is made on first need and kept until the manager dies. Once gFontHost
    // is set it is returned, even if an own host already exists.
    if (gFontHost != nullptr)
        return gFontHost;
    if (!mOwnFontHost)
        mOwnFontHost.reset(new FontHost());
    return mOwnFontHost.get();
}

void ResourceManager::HandleDocument()
{
    // Every parse starts from the same defaults, so a SetDefaults from an earlier manifest does
    // not carry over. mParamSubs is not reset, so substitutions set by the program or by an
    // earlier parse stay in force.
    mDefaultPath.clear();
    mIdPrefix.clear();
    mDefaultReload = false;
    mDefaultDelay = false;
    mDefaultPurgeBits = false;
    mSaveAttributes = false;
    mDefaultTex = 0;
    mDefaultPalettize = gResourceDefaultPalettize;

    // The first element must be the start of ResourceManifest; anything else throws.
    ExpectElement(ParserElement::kStart, true);
    if (!mElement.mName.EqualsCString("ResourceManifest"))
        ThrowOakException("Expecting ResourceManifest tag");

    // Each top-level start element is one section. The first element of another kind, normally the
    // root's end, is pushed back so ExpectEndElement can consume it.
    while (NextElement(true))
    {
        if (mElement.mKind != ParserElement::kStart)
        {
            PushBackElement();
            break;
        }
        if (mElement.mName.EqualsCString("Resources"))
        {
            // Group names compare without case, so a second Resources section named "init" adds
            // its records to the list of an earlier "Init".
            mCurResGroup = mElement.GetAttributeRequired("id");
            mCurResGroupList = &mResGroups[mCurResGroup];
            if (mCurResGroup.empty())
                ThrowOakException("No id specified.");
            ParseResources();
        }
        else if (mElement.mName.EqualsCString("SetDefaults"))
        {
            ParseSetDefaults();
        }
        else if (mElement.mName.EqualsCString("SetParamSub"))
        {
            ParseSetParamSub();
        }
        else
        {
            // Recorded rather than thrown: the parse ends here, and the
            // root's end element is not looked for.
            SetResourceError("Invalid Section '" + ElementName(mElement) + "'");
            return;
        }
    }
    ExpectEndElement(true);
}

void ResourceManager::ParseResources()
{
    // Each child handler consumes its own end element, so the next end element seen here is the
    // Resources end. Running out of elements first throws.
    for (;;)
    {
        if (!NextElement(true))
            ThrowOakException("Never got Resources end tag.");
        switch (mElement.mKind)
        {
        case ParserElement::kStart:
            if (mElement.mName.EqualsCString("Image"))
                ParseImageResource();
            else if (mElement.mName.EqualsCString("Sound"))
                ParseSoundResource();
            else if (mElement.mName.EqualsCString("Font"))
                ParseFontResource();
            else if (mElement.mName.EqualsCString("SetDefaults"))
                ParseSetDefaults();
            else if (mElement.mName.EqualsCString("SetParamSub"))
                ParseSetParamSub();
            else
                ThrowParseError("Invalid Section '" + ElementName(mElement) + "'");
            break;
        case ParserElement::kEnd:
            return;
        case ParserElement::kText:
            // Text between resources is an error. The throw also keeps this case from falling into
            // the default case.
            ThrowOakException("Element Not Expected '%s'", ElementName(mElement).c_str());
        default:
            break; // instructions and comments
        }
    }
}

void ResourceManager::ThrowParseError(const std::string& message)
{
    // The message is passed as an argument to a fixed "%s" format, so a '%' in an element name is
    // not read as a directive.
    ThrowOakException("%s", message.c_str());
}

// Fills the fields that every kind shares and registers the record. On a redefinition it points
// record at the existing one, so callers must re-read *record after the call.
void ResourceManager::ParseCommonResTag(RefPtr<BaseRes>& record, ResMap& map)
{
    const ParserElement& element = mElement;
    std::string path = element.GetAttributeRequired("path");
    BaseRes& parsed = *record;
    if (mSaveAttributes)
        parsed.mXMLAttributes = element.mAttributes;
    parsed.mReload = element.GetAttributeBool("reload", mDefaultReload);
    parsed.mDelay = element.GetAttributeBool("delay", mDefaultDelay);
    parsed.mFromProgram = false;
    parsed.mEmpty = false;
    // "!program" sets mFromProgram and "!empty" sets mEmpty, while "!ref:x" and "!sys:Sans" set
    // neither. Every '!' path is kept unresolved so its prefix can still be read later.
    if (!path.empty() && path[0] == '!')
    {
        parsed.mFromProgram = path == "!program";
        parsed.mEmpty = path == "!empty";
        parsed.mPath = path;
    }
    else
    {
        parsed.mPath = ResolveRelativePath(path, mDefaultPath);
    }
    parsed.mResGroup = mCurResGroup;
    // The prefix comes from SetDefaults idprefix with its trailing slash removed. For example,
    // idprefix "ui/" and id "ok" give "uiok".
    parsed.mId = mIdPrefix + element.GetAttributeRequired("id");
    parsed.mTexGroup = element.GetAttributeInt("tex", mDefaultTex);
    // Kept on the record so that a SoundRes can release its id without reaching the manager.
    parsed.mApp = mApp;

    // emplace inserts only a new id. Otherwise inserted.first points at the existing record, and
    // the fresh one dies when the caller's RefPtr is reassigned below.
    auto inserted = map.emplace(parsed.mId, record);
    if (inserted.second)
    {
        // A new record starts with no failed loads counted.
        parsed.mLoadAttempts = 0;
        // A parse that fails before the end keeps the records made so far.
        if (mCurResGroupList != nullptr)
            mCurResGroupList->push_back(record);
        mAllResources.push_back(record);
        return;
    }
    if (!mAllowRedefinition)
        ThrowOakException("Resource already defined.");
    // The first record stays where it was defined; it takes the new
    // definition's common part and the kind's handler reads the rest.
    BaseRes& existing = *inserted.first->second;
    existing.mType = parsed.mType;
    existing.mTexGroup = parsed.mTexGroup;
    existing.mId = parsed.mId;
    existing.mResGroup = parsed.mResGroup;
    existing.mPath = parsed.mPath;
    existing.mXMLAttributes = parsed.mXMLAttributes;
    existing.mFromProgram = parsed.mFromProgram;
    existing.mEmpty = parsed.mEmpty;
    existing.mReload = parsed.mReload;
    existing.mDelay = parsed.mDelay;
    // This runs after the copy and touches only the kind's own fields. The loaded object is not
    // released, so a loaded record keeps it.
    existing.ResetToDefaults();
    // The caller's RefPtr now holds the existing record, so the kind's handler fills in that one.
    record = inserted.first->second;
}

void ResourceManager::ParseImageResource()
{
    RefPtr<BaseRes> record(new ImageRes());
    ParseCommonResTag(record, mImageMap);
    ImageRes& image = static_cast<ImageRes&>(*record);
    const ParserElement& element = mElement;
    // The manager's defaults come first, and the element's attributes override them below.
    image.mPalettize = mDefaultPalettize;
    image.mPurgeBits = mDefaultPurgeBits;

    // Checked before they are stored: the record stays defined after the
    // error, and must never hold a grid that cells cannot be measured on.
    const int32_t rows = element.GetAttributeInt("rows", image.mRows);
    const int32_t cols = element.GetAttributeInt("cols", image.mCols);
    // A sheet of no cells would divide by zero wherever cells are measured.
    if (rows < 1 || cols < 1)
        ThrowOakException("rows and cols must be at least 1");
    // A cell is at least one pixel, so a grid that would be no sane image
    // at one pixel per cell is no sheet; the animation tables and the
    // reload placeholder are sized by these counts.
    if (!ImageLib::IsSaneImageSize(cols, rows))
        ThrowOakException("rows and cols give more cells than an image can hold");
    image.mRows = rows;
    image.mCols = cols;
    // Flags are OR-ed in, which starts from 0 both for a new record and for a redefined one after
    // ResetToDefaults.
    ParseImageFlags(image);
    image.mPalettize = element.GetAttributeBool("pal", image.mPalettize);
    image.mPurgeBits = element.GetAttributeBool("purgebits", image.mPurgeBits);

    image.mAlphaImage = element.GetAttribute("alphaimage");
    if (!image.mAlphaImage.empty())
        image.mAlphaImage = ResolveRelativePath(image.mAlphaImage, mDefaultPath);
    image.mAlphaGridImage = element.GetAttribute("alphagrid");
    if (!image.mAlphaGridImage.empty())
        image.mAlphaGridImage = ResolveRelativePath(image.mAlphaGridImage, mDefaultPath);
    image.mAlphaColor = element.GetAttributeInt("alphacolor", 0xFFFFFF);
    image.mMinAlpha16 = element.GetAttributeInt("minalpha16", 0);
    image.mVariant = element.GetAttribute("variant");
    ParseImageAnimation(image);
    ExpectEndElement(true);
}

void ResourceManager::ParseImageFlags(ImageRes& image)
{
    std::string flags;
    // Keywords are found as case-blind substrings anywhere in the text, with no separator needed.
    // For example, "GenMipmap|noalpha" sets kImageFlagGenMipmap and clears mAutoFindAlpha.
    if (!mElement.GetAttributeOpt("flags", flags))
        return;
    if (FindNoCase(flags, "a8r8g8b8") >= 0)
        image.mFlags |= kImageFlagA8R8G8B8;
    if (FindNoCase(flags, "minsubdivide") >= 0)
        image.mFlags |= kImageFlagMinSubdivide;
    if (FindNoCase(flags, "genmipmap") >= 0)
        image.mFlags |= kImageFlagGenMipmap;
    if (FindNoCase(flags, "screenalign") >= 0)
        image.mFlags |= kImageFlagScreenAlign;
    // When both "ddsurface" and "noalpha" appear, only mDDSurface is set and alpha is still looked
    // for.
    if (FindNoCase(flags, "ddsurface") >= 0)
        image.mDDSurface = true;
    else if (FindNoCase(flags, "noalpha") >= 0)
        image.mAutoFindAlpha = false;
}

void ResourceManager::ParseImageAnimation(ImageRes& image)
{
    const ParserElement& element = mElement;
    // The match ignores case, so "Loop" selects ANIM_LOOP. A missing attribute reads as empty and
    // means no animation.
    const std::string anim = StringToLower(element.GetAttribute("anim"));
    AnimationInfo& info = image.mAnimInfo;
    if (anim.empty() || anim == "none")
    {
        info.mAnimType = AnimationInfo::ANIM_NONE;
        return;
    }
    if (anim == "once")
        info.mAnimType = AnimationInfo::ANIM_ONCE;
    else if (anim == "pingpong")
        info.mAnimType = AnimationInfo::ANIM_PING_PONG;
    else if (anim == "loop")
        info.mAnimType = AnimationInfo::ANIM_LOOP;
    else
        ThrowOakException("Invalid animation type.");

    // When "framedelay" is absent, the delay already held by the AnimationInfo stays.
    info.mFrameDelay = element.GetAttributeInt("framedelay", info.mFrameDelay);
    const int beginDelay = element.GetAttributeInt("begindelay", 0);
    const int endDelay = element.GetAttributeInt("enddelay", 0);
    std::string list;
    if (element.GetAttributeOpt("perframedelay", list))
        info.mPerFrameDelay = ParseIntList(list);
    if (element.GetAttributeOpt("framemap", list))
        info.mFrameMap = ParseIntList(list);
    // Compute is given the larger of the grid's rows and cols: 8 for a 1x8 strip or an 8x1 strip,
    // and 3 for a 2x3 sheet rather than its 6 cells.
    info.Compute(std::max(image.mRows, image.mCols), beginDelay, endDelay);
}

void ResourceManager::ParseSoundResource()
{
    RefPtr<BaseRes> record(new SoundRes());
    ParseCommonResTag(record, mSoundMap);
    SoundRes& sound = static_cast<SoundRes&>(*record);
    // The float is widened to the record's double. When absent it is -1, which leaves the sound's
    // base volume.
    sound.mVolume = double(mElement.GetAttributeFloat("volume", -1.0f));
    sound.mPan = mElement.GetAttributeInt("pan", 0);
    ExpectEndElement(true);
}

void ResourceManager::ParseFontResource()
{
    RefPtr<BaseRes> record(new FontRes());
    // Set before ParseCommonResTag, which may swap record for an existing one; this is why font is
    // taken from record again after the call.
    FontRes& fresh = static_cast<FontRes&>(*record);
    fresh.mPurgeBits = mDefaultPurgeBits;
    ParseCommonResTag(record, mFontMap);
    FontRes& font = static_cast<FontRes&>(*record);
    const ParserElement& element = mElement;

    // The Opt getters write only when the attribute is present; otherwise the field keeps its
    // value.
    element.GetAttributeOpt("image", font.mImagePath);
    element.GetAttributeOpt("tags", font.mTags);
    // Metrics times the scale must stay inside an int; NaN fails the test
    // too. A refused scale is not kept by the record that stays.
    float scale = font.mScale;
    element.GetAttributeFloatOpt("scale", scale);
    if (!(scale > 0.0f && scale <= kMaxFontScale))
        ThrowOakException("scale must be above 0 and at most %d", int(kMaxFontScale));
    font.mScale = scale;
    font.mPurgeBits = element.GetAttributeBool("purgebits", mDefaultPurgeBits);

    static const std::string kSysPrefix = "!sys:";
    // For example, "!sys:Sans" becomes mPath "Sans" with mSysFont set. A path shorter than the
    // prefix simply compares unequal.
    if (font.mPath.compare(0, kSysPrefix.size(), kSysPrefix) == 0)
    {
        font.mSysFont = true;
        font.mPath = font.mPath.substr(kSysPrefix.size());
        // Size 0, which is also the result when the attribute is absent, throws here. Negative
        // sizes pass this test and are refused by the < 1 test in ParseSysFontAttributes.
        font.mPointSize = element.GetAttributeInt("size", 0);
        if (font.mPointSize == 0)
            ThrowOakException("SysFont needs point size");
    }
    if (font.mSysFont)
        ParseSysFontAttributes(font);
    ExpectEndElement(true);
}

void ResourceManager::ParseSysFontAttributes(FontRes& font)
{
    const ParserElement& element = mElement;
    if (font.mPointSize < 1)
        ThrowOakException("SysFont needs point size");
    // The mere presence counts: bold="false" is still bold.
    font.mBold = element.HasAttribute("bold");
    font.mItalic = element.HasAttribute("italic");
    font.mUnderline = element.HasAttribute("underline");
    font.mOutlineWidth = element.GetAttributeInt("outline", font.mOutlineWidth);
    font.mOutlineColor = element.GetAttributeInt("outlinecolor", font.mOutlineColor);
    font.mShadowColor = element.GetAttributeInt("shadowcolor", font.mShadowColor);
    // The shadow is written as "x,y". sscanf writes only the numbers it reads, so "3" sets x to 3
    // and keeps the record's y, and text that is not a number keeps both.
    const std::string& shadow = element.GetAttribute("shadow");
    if (!shadow.empty())
    {
        int x = font.mShadowX;
        int y = font.mShadowY;
        std::sscanf(shadow.c_str(), "%d,%d", &x, &y);
        font.mShadowX = x;
        font.mShadowY = y;
    }
}

void ResourceManager::ParseSetDefaults()
{
    // Substitution happens before any attribute is read, so a SetDefaults can use values set by
    // SetParamSub.
    mElement.SubstituteAllAttributes(mParamSubs);
    const ParserElement& element = mElement;
    const std::string& target = element.GetAttribute("target");
    // The target is compared without case, so target "PC" applies with the default platform "pc".
    // A mismatched element is skipped whole, and an element with no target applies everywhere.
    if (!target.empty() && StrCompareNoCase(target.c_str(), mPlatform.c_str()) != 0)
    {
        ExpectEndElement(true);
        return;
    }
    if (element.GetAttributeOpt("path", mDefaultPath))
        SetTrailingSeparator(mDefaultPath);
    if (element.GetAttributeOpt("idprefix", mIdPrefix))
        RemoveTrailingSlash(mIdPrefix);
    // Each Opt getter changes a default only when its attribute is present, so SetDefaults
    // elements stack: a later one overrides only what it names.
    element.GetAttributeIntOpt("tex", mDefaultTex);
    element.GetAttributeBoolOpt("reload", mDefaultReload);
    element.GetAttributeBoolOpt("delay", mDefaultDelay);
    element.GetAttributeBoolOpt("purgebits", mDefaultPurgeBits);
    element.GetAttributeBoolOpt("saveattr", mSaveAttributes);
    ExpectEndElement(true);
}

void ResourceManager::ParseSetParamSub()
{
    // "_force" is read and then removed, so it is not stored as a substitution itself.
    const bool force = mElement.GetAttributeBool("_force", false);
    mElement.RemoveAttribute("_force");
    for (const auto& attribute : mElement.mAttributes)
    {
        // With "_force", Set replaces any earlier value of the same name; without it, Add is used
        // instead.
        if (force)
            mParamSubs.Set(attribute.first, attribute.second);
        else
            mParamSubs.Add(attribute.first, attribute.second);
    }
    ExpectEndElement(true);
}

}
