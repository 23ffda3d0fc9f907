/*
 * Reads a background definition file into the manager's list of BackgroundElement layers.
 * HandleDocument walks the elements of a document and dispatches each tag. Transform blocks
 * re-enter HandleDocument, with mParseDepth telling the outermost call (depth 1) from nested ones,
 * and mPlacement carries the combined transform down into PlaceElement. Each Image layers the
 * defaults, an optional ImageDef and its own attributes, is placed, and grows mBoundingRect, which
 * Transform blocks use to find a level-up origin. Only when the outermost document ends are the
 * level-up delays accumulated, the contrast applied and the optimisation cache loaded.
 */
#include "scenery/BackgroundMgr.h"

#include "common/ImageMgr.h"
#include "core/OakException.h"
#include "files/PathUtil.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "ParticleSystem.h"
#include "text/StringUtil.h"
#include "parse/XMLParser.h"
#include "play/GameLogic.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

float gBackgroundContrast = 0.25f;
BackgroundMgr::AppHooks BackgroundMgr::sHooks;

namespace
{

constexpr float kPi = 3.1415927f;

// Restores a value when the scope ends, also while an exception passes.
template <class T>
class RestoreOnExit
{
public:
    // The value is copied at construction and written back in the destructor, so a throw out of
    // the parser still restores it.
    explicit RestoreOnExit(T& value) : mRef(value), mSaved(value) {}
    ~RestoreOnExit() { mRef = mSaved; }

private:
    T& mRef;
    T mSaved;
};

bool IsEmptyRect(const Rect& r)
{
    return r.mWidth == 0 && r.mHeight == 0;
}

// Smallest box holding both; for example (0,0,10,10) and (5,5,10,10) give (0,0,15,15).
Rect UnionRect(const Rect& a, const Rect& b)
{
    const int left = std::min(a.mX, b.mX);
    const int top = std::min(a.mY, b.mY);
    const int right = std::max(a.mX + a.mWidth, b.mX + b.mWidth);
    const int bottom = std::max(a.mY + a.mHeight, b.mY + b.mHeight);
    return Rect(left, top, right - left, bottom - top);
}

}

BackgroundMgr::BackgroundMgr(GameLogic* logic)
    : mLogic(logic), mBackSystem(new ParticleSystem()), mFrontSystem(new ParticleSystem()),
      mFileImages(new ImageMgr()), mProcessedImages(new ImageMgr())
{
    mDefaultValues.mStrict = false;
    Clear();
}

BackgroundMgr::~BackgroundMgr() = default;

void BackgroundMgr::Clear()
{
    mPaletteList.clear();
    mAppliedBrightness = 0.0f;
    mAppliedContrast = 0.0f;
    mDefaultValues = ParserElement(false);
    mImageDefs.clear();
    mParseDepth = 0;
    mNormalMask.clear();
    mLevelUpMask.clear();
    mThumbBGElement = nullptr;
    mElements.clear();
    mFileImages->Clear();
    mProcessedImages->Clear();
    mRelax = false;
    mRelaxFrame = 0;
    mCacheImage = nullptr;
    mPendingRender = 0;
    mFireworkLayer = 4;
    mFireworkStartX1 = 512;
    mFireworkStartX2 = 0;
    mFireworkStartY = 500;
    mFireworkX1 = 128;
    mFireworkX2 = 896;
    mFireworkY1 = 50;
    mFireworkY2 = 200;
    mSkyBand = false;
    mOpenTransform = false;
    mThumbBGRaw = 0x8000;
    mThumbBGAdjusted = 0x8000;
    mThumbnailSidewalkDY = 230;
    ResetPlacement();
    // LoadFile turns this off while it parses, so loading a new file keeps the scroll, the
    // celebration and the fireworks running.
    if (mClearStopsCelebration)
    {
        SetScrollY(0.0f);
        StopCelebration();
        ClearFireworks();
    }
    mLevelUpScroll = 768;
    if (mLogic != nullptr)
    {
        // The level-up scroll spans all rounds but two, in screen heights of 768; for example 5
        // rounds give 768 x 3 = 2304. A file's BackgroundDef can still override it.
        const int rounds = mLogic->GetMissionRoundCount();
        if (rounds > 0)
            mLevelUpScroll = 768 * (rounds - 2);
    }
}

void BackgroundMgr::ResetPlacement()
{
    mPlacement = TransformMatrix();
    mTransformIncludeDepth = -1;
    mBoundingRect = Rect(0, 0, 0, 0);
}

BackgroundElement* BackgroundMgr::GetElement(int index) const
{
    // Out-of-range indices, negative ones included, give null rather than failing.
    if (index < 0 || index >= GetElementCount())
        return nullptr;
    return mElements[index].Get();
}

void BackgroundMgr::GetFireworkRange(int& x1, int& x2, int& y1, int& y2) const
{
    x1 = mFireworkX1;
    x2 = mFireworkX2;
    y1 = mFireworkY1;
    y2 = mFireworkY2;
}

void BackgroundMgr::GetFireworkStart(int& x1, int& x2, int& y) const
{
    x1 = mFireworkStartX1;
    x2 = mFireworkStartX2;
    y = mFireworkStartY;
}

bool BackgroundMgr::Parse(const std::string& path, bool showErrors)
{
    mParseDepth = 0;
    return OakParser::Parse(path, showErrors);
}

bool BackgroundMgr::LoadFile(const std::string& name)
{
    bool ok;
    {
        // Even if parsing throws, the flag gets back its earlier value. Clear, called from
        // HandleDocument, sees it as false for the whole parse.
        RestoreOnExit<bool> restore(mClearStopsCelebration);
        mClearStopsCelebration = false;
        ok = name.empty() ? Reparse(true) : Parse(name, true);
    }
    if (!ok)
        return false;
    // The pre-rendered screen image is rebuilt at once only while no celebration is running.
    if (mCelebrationFrame == 0)
        RenderCache(true);
    return true;
}

bool BackgroundMgr::PopFile()
{
    if (!OakParser::PopFile())
        return false;
    // A path Transform records the include depth just before its include. When the pop returns to
    // that depth, the included file is done and false is reported; in every other case the base
    // result is passed on.
    return GetIncludeDepth() != mTransformIncludeDepth;
}

void BackgroundMgr::HandleDocument()
{
    // Only the outermost document resets the manager. Nested documents (Transform blocks) add to
    // what is already loaded.
    if (mParseDepth == 0)
        Clear();
    // Each document, nested ones too, measures its own box from empty. ParseTransform merges it
    // back with the box saved before the block.
    mBoundingRect = Rect(0, 0, 0, 0);
    // mParseDepth drops back to its earlier value on every exit, including the early return at
    // </Transform> and thrown errors.
    RestoreOnExit<int> depth(mParseDepth);
    ++mParseDepth;
    while (NextElement(true))
    {
        // The closing tag of an inline Transform ends the nested call. This return also skips the
        // open-transform check below.
        if (mElement.mKind == ParserElement::kEnd && mElement.mName.EqualsCString("Transform") && mParseDepth > 1)
            return;
        if (mElement.mKind != ParserElement::kStart)
            ThrowUnexpectedElementError(ParserElement::kStart);
        const LarkString& name = mElement.mName;
        if (name.EqualsCString("DefVals"))
            ParseDefVals();
        else if (name.EqualsCString("Image"))
            ParseImage();
        else if (name.EqualsCString("ImageDef"))
            ParseImageDef();
        else if (name.EqualsCString("IncludeFile"))
            HandleConfinedInclude();
        else if (name.EqualsCString("BackgroundDef"))
            ParseBackgroundDef();
        else if (name.EqualsCString("Transform"))
            ParseTransform();
        else if (name.EqualsCString("IfDef"))
            HandleIfDef();
        else if (name.Length() > 0 && name.CharAt(0) == 'x')
            ExpectEndElement(true);
        else
            ThrowOakException("Unexpected element: %s", name.ToUTF8().c_str());
    }
    // From here on, only the end of the outermost document runs. The ImageDefs and the loaded file
    // images last for that one parse only.
    if (mParseDepth == 1)
    {
        mImageDefs.clear();
        mFileImages->Clear();
        AccumulateLevelUpDelays();
        ApplyContrast();
        LoadOptimizeCache();
        return;
    }
    // A nested document that ran out of elements without reaching </Transform> is an inline
    // transform left open.
    if (mOpenTransform)
        ThrowOakException("You forgot to close a transform </Transform>");
}

void BackgroundMgr::HandleConfinedInclude()
{
    // An included file stays inside the folder of the file being parsed.
    const std::string& path = mElement.GetAttributeRequired("path");
    // The allowed root is the folder of the top-level file. The path itself is resolved against
    // the folder of the file currently being read, so nested includes are resolved relative to
    // each other.
    const std::string top = GetPathDir(GetFileName(), true);
    const std::string resolved = ResolveRelativePath(path, GetPathDir(mCurrentReader->GetFileName(), true));
    const bool absolute = !path.empty() && (IsPathSeparator(path[0]) || path.find(':') != std::string::npos);
    // Rejects a leading separator, any drive colon, a result outside the root folder, and any ".."
    // left in the resolved path.
    if (absolute || resolved.compare(0, top.size(), top) != 0 || resolved.find("..") != std::string::npos)
        ThrowOakException("Included file leaves its folder: %s", path.c_str());
    HandleIncludeFile();
}

void BackgroundMgr::ParseDefVals()
{
    mDefaultValues.MergeAttributesFrom(mElement, true);
    ExpectEndElement(true);
}

const ParserElement* BackgroundMgr::FindImageDef(const std::string& id) const
{
    auto entry = mImageDefs.find(id);
    return entry == mImageDefs.end() ? nullptr : &entry->second;
}

void BackgroundMgr::ParseImageDef()
{
    const std::string id = mElement.GetAttributeRequired("id");
    ParserElement copy(false);
    copy.CopyFrom(mElement);
    copy.mStrict = false;
    // Ids are compared without regard to case, so "Tree" and "tree" count as duplicates.
    if (FindImageDef(id) != nullptr)
        ThrowOakException("Def Element Already Defined: %s", id.c_str());
    copy.MergeAttributesFrom(mDefaultValues, false);
    // Without a path, the id is the path of the image.
    if (!copy.HasAttribute("path"))
        copy.SetAttribute("path", id);
    const std::string copyOf = mElement.GetAttribute("copy");
    if (!copyOf.empty())
    {
        // A copy source must be defined earlier in the file.
        const ParserElement* found = FindImageDef(copyOf);
        if (found == nullptr)
            ThrowOakException("Copy not found: %s", copyOf.c_str());
        copy.RemoveAttribute("copy");
        // The copied def is merged after the defaults and after the tag's own attributes.
        copy.MergeAttributesFrom(*found, false);
    }
    // The id is dropped so that it is not merged into the Image elements that use this def.
    copy.RemoveAttribute("id");
    mImageDefs.emplace(id, copy);
    ExpectEndElement(true);
}

void BackgroundMgr::ParseImage()
{
    RefPtr<BackgroundElement> element = new BackgroundElement();
    const ParserElement source = mElement;
    InitElement(*element, source);
    mElements.push_back(element);
    ExpectEndElement(true);
}

void BackgroundMgr::InitElement(BackgroundElement& element, const ParserElement& source)
{
    ParserElement& a = element.mAttributes;
    // Attributes are layered in three steps: the DefVals defaults, then the named ImageDef, then
    // the Image tag's own attributes.
    a.CopyFrom(mDefaultValues);
    a.mKind = ParserElement::kStart;
    a.mStrict = false;
    const std::string def = source.GetAttribute("def");
    if (!def.empty())
    {
        const ParserElement* found = FindImageDef(def);
        if (found == nullptr)
            ThrowOakException("ImageDef not found: %s", def.c_str());
        a.MergeAttributesFrom(*found, true);
    }
    a.MergeAttributesFrom(source, true);
    a.mName = source.mName;
    // The scroll is set here already, because an element without a path returns before
    // PlaceElement. It is still added to the list.
    element.mScroll = a.GetAttributeFloat("scroll", 0.0f);

    LoadElementImages(element);
    if (!a.HasAttribute("path"))
        return;
    bool crossfade = false;
    if (a.GetAttributeBoolOpt("crossfade", crossfade))
        element.mCrossfade = crossfade;

    const bool building = a.GetAttributeBool("building", false);
    BackgroundElement* previous = mElements.empty() ? nullptr : mElements.back().Get();
    // A building is stacked on the element before it. It takes that element's scale, rotation,
    // scroll and level-up offsets, and its own x and y become offsets. For example, a previous y
    // of 500 with a 100-pixel-high image at scaleY 1 and y 0 gives 500 - 100 + 0 = 400.
    if (building && previous != nullptr)
    {
        element.mLevelUpScale = previous->mLevelUpScale;
        element.mRotation = previous->mRotation;
        element.mScaleX = previous->mScaleX;
        element.mScaleY = previous->mScaleY;
        element.mScroll = previous->mScroll;
        element.mLevelUpDX = previous->mLevelUpDX;
        element.mLevelUpDY = previous->mLevelUpDY;
        element.mX = static_cast<float>(a.GetAttributeInt("x", 0));
        element.mY = static_cast<float>(a.GetAttributeInt("y", 0));
        if (previous->GetDarkImage() != nullptr)
        {
            const float h = element.GetDarkImage() != nullptr ? element.GetDarkImage()->GetHeight() : 0.0f;
            element.mX = previous->mX + element.mX;
            element.mY = previous->mY - h * element.mScaleY + element.mY;
        }
    }
    else
        PlaceElement(element);

    // Only elements with a level-up scale of at most 1 get a delay of their own; a missing or
    // negative lu_delay means 5. AccumulateLevelUpDelays later turns these into start offsets.
    if (element.mLevelUpScale <= 1.0f)
    {
        element.mLevelUpDelay = a.GetAttributeInt("lu_delay", -1);
        if (element.mLevelUpDelay < 0)
            element.mLevelUpDelay = 5;
    }
    int thumbBG = 0;
    if (a.GetAttributeIntOpt("ThumbBG", thumbBG))
    {
        // If several elements set ThumbBG, the last one wins.
        mThumbBGRaw = mThumbBGAdjusted = thumbBG;
        mThumbBGElement = &element;
    }
    MemoryImage* dark = element.GetDarkImage();
    if (a.GetAttributeBool("bounding", true) && dark != nullptr)
    {
        // Both corners are computed and then ordered, so flips still give a positive box. For
        // example x 100, width 50 and scaleX -1 give left 50 and right 100.
        const float x2 = element.mX + dark->GetWidth() * element.mScaleX;
        const float y2 = element.mY + dark->GetHeight() * element.mScaleY;
        const int left = static_cast<int>(std::min(element.mX, x2));
        const int top = static_cast<int>(std::min(element.mY, y2));
        const int right = static_cast<int>(std::max(element.mX, x2));
        const int bottom = static_cast<int>(std::max(element.mY, y2));
        UniteBounds(Rect(left, top, right - left, bottom - top));
    }
    // In thumbnail mode 4, sidewalk layers get a scroll of 0.3. Other full-scroll layers that are
    // not buildings are pushed 100 pixels away from the screen centre at 512.
    if (gThumbnailMode == 4)
    {
        if (FindNoCase(def, "sidewalk") >= 0)
            element.mScroll = 0.3f;
        else if (element.mScroll >= 1.0f && !building)
            element.mX += element.mX < 512.0f ? -100.0f : 100.0f;
    }
}

void BackgroundMgr::PlaceElement(BackgroundElement& element)
{
    const ParserElement& a = element.mAttributes;
    const float scale = a.GetAttributeFloat("scale", 1.0f);
    // scalex and scaley override the shared scale on their own axis only.
    element.mScaleX = a.GetAttributeFloat("scalex", scale);
    element.mScaleY = a.GetAttributeFloat("scaley", scale);
    element.mRotation = a.GetAttributeFloat("rot", 0.0f);
    if (element.mRotation != 0.0f)
        element.mRotation = element.mRotation * kPi / 180.0f;
    if (a.GetAttributeBool("hflip", false))
        element.mScaleX = -element.mScaleX;
    if (a.GetAttributeBool("vflip", false))
        element.mScaleY = -element.mScaleY;
    element.mScroll = a.GetAttributeFloat("scroll", 0.0f);
    element.mLevelUpDX = a.GetAttributeInt("lu_dx", 0);
    element.mLevelUpDY = a.GetAttributeInt("lu_dy", 0);
    // Without lu_scale, the level-up scale follows the scroll factor.
    element.mLevelUpScale = a.GetAttributeFloat("lu_scale", element.mScroll);
    element.mLevelUpWarp = a.GetAttributeFloat("lu_warp", 1.0f);
    // Anchor -1 (the default) leaves the point at the image's edge, 0 centres the image and 1 puts
    // the point at the far edge. A flip on an axis negates its anchor. For example, hflip with
    // width 100, scale 1, x 200 and the default anchor becomes anchor 1, giving 200 - 100 x -1 =
    // 300.
    int yAnchor = a.GetAttributeInt("yanchor", -1);
    if (element.mScaleY < 0.0f)
        yAnchor = -yAnchor;
    int xAnchor = a.GetAttributeInt("xanchor", -1);
    if (element.mScaleX < 0.0f)
        xAnchor = -xAnchor;
    // The enclosing Transform's scale is folded into the element's scale. The anchor shift below
    // then uses the combined scale.
    element.mScaleX *= mPlacement.m00;
    element.mScaleY *= mPlacement.m11;
    float x = static_cast<float>(a.GetAttributeInt("x", 0));
    float y = static_cast<float>(a.GetAttributeInt("y", 0));
    if (mPlacement.m00 != 1.0f || mPlacement.m11 != 1.0f || mPlacement.m02 != 0.0f || mPlacement.m12 != 0.0f)
    {
        float tx, ty;
        mPlacement.TransformPoint(x, y, tx, ty);
        x = tx;
        y = ty;
    }
    MemoryImage* dark = element.GetDarkImage();
    const float w = dark != nullptr ? static_cast<float>(dark->GetWidth()) : 0.0f;
    const float h = dark != nullptr ? static_cast<float>(dark->GetHeight()) : 0.0f;
    if (xAnchor == 1)
        x -= w * element.mScaleX;
    else if (xAnchor == 0)
        x -= w * element.mScaleX * 0.5f;
    if (yAnchor == 1)
        y -= h * element.mScaleY;
    else if (yAnchor == 0)
        y -= h * element.mScaleY * 0.5f;
    element.mX = x;
    element.mY = y;
}

void BackgroundMgr::UniteBounds(const Rect& box)
{
    // A box with zero width and zero height counts as "no bounds yet", so the first element starts
    // the box rather than being merged with (0,0,0,0).
    mBoundingRect = IsEmptyRect(mBoundingRect) ? box : UnionRect(mBoundingRect, box);
}

void BackgroundMgr::ParseBackgroundDef()
{
    const ParserElement& e = mElement;
    int layer = 0;
    if (e.GetAttributeIntOpt("FireworkLayer", layer))
        mFireworkLayer = layer + GetElementCount();
    e.GetAttributeIntOpt("FireworkX1", mFireworkX1);
    e.GetAttributeIntOpt("FireworkY1", mFireworkY1);
    e.GetAttributeIntOpt("FireworkX2", mFireworkX2);
    e.GetAttributeIntOpt("FireworkY2", mFireworkY2);
    e.GetAttributeIntOpt("FireworkStartY", mFireworkStartY);
    float scroll = 0.0f;
    if (e.GetAttributeFloatOpt("LevelUpScroll", scroll))
        mLevelUpScroll = static_cast<int>(scroll * 768.0f);
    // When FireworkStartX is present, FireworkStartX1 is not read. The second start x defaults to
    // the first, which makes a single point. With neither attribute, the range is 412 to 612.
    if (e.GetAttributeIntOpt("FireworkStartX", mFireworkStartX1) ||
        e.GetAttributeIntOpt("FireworkStartX1", mFireworkStartX1))
        mFireworkStartX2 = e.GetAttributeInt("FireworkStartX2", mFireworkStartX1);
    else
    {
        mFireworkStartX1 = 412;
        mFireworkStartX2 = 612;
    }
    e.GetAttributeIntOpt("ThumbnailSidewalkDY", mThumbnailSidewalkDY);
    ExpectEndElement(true);
}

void BackgroundMgr::ParseTransform()
{
    const ParserElement e = mElement;
    std::string path;
    const bool hasPath = e.GetAttributeOpt("path", path);
    const int dx = e.GetAttributeInt("dx", 0);
    const int dy = e.GetAttributeInt("dy", 0);
    const int origX = e.GetAttributeInt("origx", 0);
    const int origY = e.GetAttributeInt("origy", 0);
    const float scale = e.GetAttributeFloat("scale", 1.0f);
    float scaleX = e.GetAttributeFloat("scalex", scale);
    float scaleY = e.GetAttributeFloat("scaley", scale);
    if (e.GetAttributeBool("hflip", false))
        scaleX = -scaleX;
    if (e.GetAttributeBool("vflip", false))
        scaleY = -scaleY;
    const bool useOrig = e.GetAttributeBool("UseLevelUpScaleOrig", false);
    const bool useWarp = e.GetAttributeBool("UseLevelUpScaleOrigWarp", false);
    const bool useX = e.GetAttributeBool("UseLevelUpScaleOrigX", useOrig || useWarp);
    const bool useY = e.GetAttributeBool("UseLevelUpScaleOrigY", useOrig || useWarp);
    float luDX = 0, luDY = 0, scroll = 0, luScale = 0, luDelay = 0, luWarp = 0;
    const bool hasDX = e.GetAttributeFloatOpt("lu_dx", luDX);
    const bool hasDY = e.GetAttributeFloatOpt("lu_dy", luDY);
    const bool hasScroll = e.GetAttributeFloatOpt("scroll", scroll);
    bool hasScale = e.GetAttributeFloatOpt("lu_scale", luScale);
    const bool hasDelay = e.GetAttributeFloatOpt("lu_delay", luDelay);
    const bool hasWarp = e.GetAttributeFloatOpt("lu_warp", luWarp);
    if (!hasScale && hasScroll)
    {
        luScale = scroll;
        hasScale = true;
    }

    TransformMatrix local;
    if (scaleX != 1.0f || scaleY != 1.0f)
    {
        // Scaling happens around (origx, origy) by moving that point to 0, scaling and moving it
        // back. The dx and dy shift is applied after the scale.
        const bool aboutOrigin = origX != 0 || origY != 0;
        if (aboutOrigin)
            local.Translate(static_cast<float>(-origX), static_cast<float>(-origY));
        local.Scale(scaleX, scaleY);
        if (aboutOrigin)
            local.Translate(static_cast<float>(origX), static_cast<float>(origY));
    }
    if (dx != 0 || dy != 0)
        local.Translate(static_cast<float>(dx), static_cast<float>(dy));

    // Placement, include depth and the open flag all return to their outer values when the block
    // ends or throws, so the transform covers only the elements inside it.
    RestoreOnExit<TransformMatrix> restorePlacement(mPlacement);
    RestoreOnExit<int> restoreDepth(mTransformIncludeDepth);
    RestoreOnExit<bool> restoreOpen(mOpenTransform);
    const Rect savedBounds = mBoundingRect;
    // Elements added from here on are the block's own. They include those of nested transforms,
    // which have already been adjusted by the time this loop runs.
    const size_t firstNew = mElements.size();

    TransformMatrix combined;
    // The new transform is composed with the enclosing placement, so nested Transforms combine.
    combined.CopyFrom(mPlacement.Multiply(local));
    mPlacement = combined;
    if (hasPath)
    {
        mTransformIncludeDepth = GetIncludeDepth();
        HandleConfinedInclude();
    }
    // A Transform without a path is inline and must be closed by </Transform> in the same file.
    mOpenTransform = !hasPath;
    HandleDocument();

    if (hasDX || hasDY || hasScroll || hasScale || hasDelay || hasWarp || useX || useY)
    {
        for (size_t i = firstNew; i < mElements.size(); ++i)
        {
            BackgroundElement& element = *mElements[i];
            if ((useX || useY) && mBoundingRect.mWidth > 0 && mBoundingRect.mHeight > 0)
            {
                // The level-up origin is the centre of the block's own box; for example, box
                // (100,200,400,300) gives (300,350). The keep flags are the inverse of the use
                // flags.
                element.SetLevelUpOrigin(mBoundingRect.mX + mBoundingRect.mWidth / 2,
                                         mBoundingRect.mY + mBoundingRect.mHeight / 2);
                element.mKeepX = !useX;
                element.mKeepY = !useY;
                element.mWarpOrigin = useWarp;
            }
            // lu_dx and lu_dy add up across nested Transforms. Delay, scale, warp and scroll
            // replace inner values, so the outermost block's values win.
            if (hasDX)
                element.mLevelUpDX = static_cast<int>(element.mLevelUpDX + luDX);
            if (hasDY)
                element.mLevelUpDY = static_cast<int>(element.mLevelUpDY + luDY);
            if (hasDelay)
                element.mLevelUpDelay = static_cast<int>(luDelay);
            if (hasScale)
                element.mLevelUpScale = luScale;
            if (hasWarp)
                element.mLevelUpWarp = luWarp;
            if (hasScroll)
                element.mScroll = scroll;
        }
    }
    // An empty block keeps the outer box unchanged. Otherwise the block's box is merged into the
    // outer box.
    if (IsEmptyRect(mBoundingRect))
        mBoundingRect = savedBounds;
    else if (!IsEmptyRect(savedBounds))
        mBoundingRect = UnionRect(savedBounds, mBoundingRect);
}

void BackgroundMgr::AccumulateLevelUpDelays()
{
    int sum = 0;
    // Walking from the last element, each element's delay becomes the sum of the delays of the
    // elements after it. For example, [5,3,2] becomes [5,2,0], so the last element starts first.
    for (auto it = mElements.rbegin(); it != mElements.rend(); ++it)
    {
        const int own = (*it)->mLevelUpDelay;
        (*it)->mLevelUpDelay = sum;
        sum += own;
    }
}

}
