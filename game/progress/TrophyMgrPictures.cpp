// Trophy pictures: part images and their silver and bronze copies, the
// composition of a picture from its parts, and the caption.

#include "progress/TrophyMgr.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageHSL.h"
#include "graphics/ImgFilterBrightnessContrast.h"
#include "graphics/MemoryImage.h"
#include "progress/TrophyParts.h"

namespace Lark
{

namespace
{

// Flair bits (the "flair" attribute).
constexpr uint32_t kBowl = 0x1;
// kDrum switches the beer glass, goblet and wine glass to their drum lid, drum and drum handle
// parts. The kDrumHandle bits are read only while kDrum is set.
constexpr uint32_t kDrum = 0x2;
constexpr uint32_t kDrumHandle2 = 0x8;
constexpr uint32_t kDrumHandle3 = 0x10;
constexpr uint32_t kDrumHandle4 = 0x20;
constexpr uint32_t kDrumHandle5 = 0x40;
constexpr uint32_t kDrumHandle6 = 0x80;
constexpr uint32_t kHandle1 = 0x100;
constexpr uint32_t kHandle2 = 0x200;
constexpr uint32_t kHandle3 = 0x400;
constexpr uint32_t kHandle4 = 0x800;
constexpr uint32_t kHandle5 = 0x1000;
constexpr uint32_t kHandle6 = 0x2000;
constexpr uint32_t kLid = 0x4000;
constexpr uint32_t kStar = 0x8000;
constexpr uint32_t kWheat = 0x10000;
constexpr uint32_t kWheatV = 0x20000;
constexpr uint32_t kBase1 = 0x40000;
constexpr uint32_t kBase2 = 0x80000;
constexpr uint32_t kBase3 = 0x100000;
constexpr uint32_t kBaseBadge = 0x200000;
constexpr uint32_t kMid1 = 0x400000;
constexpr uint32_t kMid2 = 0x800000;
constexpr uint32_t kMid3 = 0x1000000;
constexpr uint32_t kMid4 = 0x2000000;

constexpr int kAsItIs = 3; // a part colour: the image untinted

// Per trophy type: the body part, which DrawStand centres the stand under, and the part whose
// offset anchors every medal part.
struct TypeParts
{
    int mBody;
    int mMedalAnchor;
};
// By trophy type 1..7.
constexpr TypeParts kTypeParts[] = {{10, 28}, {29, 34}, {37, 49}, {50, 66}, {88, 88}, {89, 94}, {96, 122}};

struct Tint
{
    int mHue, mSaturation, mLightness; // 0..255 scales
    float mBrightness, mContrast;
};
// Entry colour - 1 serves colours 1 and 2. Each entry is an HSL shift of the part image, followed
// by a brightness and contrast filter on that copy.
constexpr Tint kTints[2] = {{-23, -239, -2, -0.05f, 0.52f}, {-19, -96, 0, -0.2f, 0.6f}};

// A flair bit and the left and right parts it adds.
struct FlairPair
{
    uint32_t mBit;
    int mLeft, mRight;
};

// Medal bits and the parts each adds, in drawing order (-1 ends a list).
struct MedalParts
{
    uint32_t mBit;
    int mParts[5];
};
// The parts of a set bit are drawn in list order at the type's medal anchor. The 0x4 list fills
// all five slots, so its loop ends at the array's end rather than at -1.
constexpr MedalParts kMedalParts[] = {
    {0x1, {88, -1}},  {0x2, {67, -1}},  {0x4, {79, 80, 81, 82, 83}}, {0x8, {68, -1}},
    {0x10, {84, 85, -1}}, {0x20, {69, -1}}, {0x40, {77, -1}}, {0x80, {78, -1}},
    {0x100, {70, 71, 72, -1}}, {0x200, {73, 74, 75, 76, -1}}, {0x400, {86, 87, -1}}};

// Types outside 1..7 fall back to the first entry, so such a trophy is laid out around body part
// 10.
const TypeParts& PartsOfType(int type)
{
    if (type < 1 || type > 7)
        return kTypeParts[0];
    return kTypeParts[type - 1];
}

}

// The image comes from mPartImageSource when that is set, else from the resource manager. A
// missing image is replaced by one shared 10x10 MemoryImage made on first need. Colours 1 and 2
// get a tinted copy, cached per colour and image id and owned by mTintCache. Any other colour,
// kAsItIs included, returns the image as loaded.
Image* TrophyMgr::GetPartImage(int part, int colour)
{
    const int32_t id = GetTrophyPartImageId(part);
    Image* image = nullptr;
    if (mPartImageSource)
        image = mPartImageSource(id);
    else if (mApp != nullptr && mApp->mResourceManager != nullptr)
        image = LoadImageById(*mApp->mResourceManager, id);
    if (image == nullptr)
    {
        if (!mBlankPart)
        {
            mBlankPart = std::make_unique<MemoryImage>();
            mBlankPart->Create(10, 10);
        }
        return mBlankPart.get();
    }
    if (colour != 1 && colour != 2)
        return image;
    // operator[] makes an empty slot on first use. Keying by image id lets parts that share an
    // image share one tinted copy.
    std::unique_ptr<MemoryImage>& tinted = mTintCache[colour - 1][id];
    if (!tinted)
    {
        MemoryImage* source = dynamic_cast<MemoryImage*>(image);
        // Only a MemoryImage can be tinted. Any other image is returned untinted and its slot
        // stays empty, so the cast is retried on every call.
        if (source == nullptr)
            return image;
        const Tint& tint = kTints[colour - 1];
        tinted.reset(CopyImageShiftedHSL(source, tint.mHue, tint.mSaturation, tint.mLightness));
        ImgFilterBrightnessContrast filter;
        filter.mBrightness = tint.mBrightness;
        filter.mContrast = tint.mContrast;
        filter.ApplyToImage(tinted.get());
    }
    return tinted.get();
}

// The part lands at (dx, dy) plus its kit offset, in the trophy's colour; the shape drawers pass
// (0, 0).
void TrophyMgr::DrawPart(Graphics* g, const TrophyInfo& trophy, int part, int dx, int dy)
{
    const Point offset = GetTrophyPartOffset(part);
    g->DrawImage(GetPartImage(part, trophy.mColour), dx + offset.mX, dy + offset.mY);
}

namespace
{

// The first pair whose flair bit is set, left part first; nothing when none.
void DrawFirstPair(TrophyMgr& mgr, Graphics* g, const TrophyInfo& t, std::initializer_list<FlairPair> pairs)
{
    for (const FlairPair& pair : pairs)
        if ((t.mFlairBits & pair.mBit) != 0)
        {
            mgr.DrawPart(g, t, pair.mLeft, 0, 0);
            mgr.DrawPart(g, t, pair.mRight, 0, 0);
            return;
        }
}

void DrawIf(TrophyMgr& mgr, Graphics* g, const TrophyInfo& t, uint32_t bit, int part)
{
    if ((t.mFlairBits & bit) != 0)
        mgr.DrawPart(g, t, part, 0, 0);
}

void DrawPairIf(TrophyMgr& mgr, Graphics* g, const TrophyInfo& t, uint32_t bit, int left, int right)
{
    DrawFirstPair(mgr, g, t, {{bit, left, right}});
}

// Later draws cover earlier ones, so lid, wheat and handles lie behind body part 10, which is
// drawn last. With kDrum the lid is 13 instead of 12, and the drum 11 is also drawn before the
// body.
void DrawBeerGlass(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    if ((t.mFlairBits & kDrum) != 0)
    {
        DrawIf(m, g, t, kLid, 13);
        DrawPairIf(m, g, t, kDrumHandle6, 16, 17);
        m.DrawPart(g, t, 11, 0, 0);
    }
    else
        DrawIf(m, g, t, kLid, 12);
    DrawPairIf(m, g, t, kWheat, 14, 15);
    // Only the first set handle bit in this list is drawn; for example, kHandle2 | kHandle5 draws
    // parts 20 and 21.
    DrawFirstPair(m, g, t,
                  {{kHandle1, 18, 19}, {kHandle2, 20, 21}, {kHandle4, 22, 23}, {kHandle5, 24, 25}, {kHandle6, 26, 27}});
    m.DrawPart(g, t, 10, 0, 0);
}

// Both wheat pairs lie behind body 29; star and bowl are drawn after it and cover it.
void DrawBigTower(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    DrawPairIf(m, g, t, kWheatV, 30, 31);
    DrawPairIf(m, g, t, kWheat, 32, 33);
    m.DrawPart(g, t, 29, 0, 0);
    DrawIf(m, g, t, kStar, 35);
    DrawIf(m, g, t, kBowl, 36);
}

void DrawBowl(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    DrawIf(m, g, t, kLid, 38);
    DrawPairIf(m, g, t, kWheat, 39, 40);
    DrawFirstPair(m, g, t, {{kHandle1, 41, 42}, {kHandle2, 43, 44}, {kHandle4, 45, 46}, {kHandle5, 47, 48}});
    m.DrawPart(g, t, 37, 0, 0);
}

void DrawGoblet(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    if ((t.mFlairBits & kDrum) != 0)
    {
        DrawIf(m, g, t, kLid, 52);
        DrawFirstPair(m, g, t, {{kDrumHandle4, 56, 57}, {kDrumHandle5, 58, 59}, {kDrumHandle6, 60, 61}});
        m.DrawPart(g, t, 55, 0, 0);
    }
    else
        DrawIf(m, g, t, kLid, 51);
    DrawPairIf(m, g, t, kWheat, 53, 54);
    DrawFirstPair(m, g, t, {{kHandle1, 62, 63}, {kHandle5, 64, 65}});
    m.DrawPart(g, t, 50, 0, 0);
}

void DrawSmallTower(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    DrawPairIf(m, g, t, kWheat, 92, 93);
    DrawPairIf(m, g, t, kWheatV, 90, 91);
    m.DrawPart(g, t, 89, 0, 0);
    DrawIf(m, g, t, kBowl, 95);
}

void DrawWineGlass(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    if ((t.mFlairBits & kDrum) != 0)
    {
        DrawIf(m, g, t, kLid, 99);
        DrawFirstPair(m, g, t,
                      {{kDrumHandle2, 120, 121}, {kDrumHandle3, 102, 103}, {kDrumHandle4, 104, 105},
                       {kDrumHandle5, 106, 107}, {kDrumHandle6, 108, 109}});
        m.DrawPart(g, t, 97, 0, 0);
    }
    else
        DrawIf(m, g, t, kLid, 98);
    DrawPairIf(m, g, t, kWheat, 100, 101);
    DrawFirstPair(m, g, t,
                  {{kHandle2, 110, 111}, {kHandle3, 112, 113}, {kHandle4, 114, 115}, {kHandle5, 116, 117},
                   {kHandle6, 118, 119}});
    m.DrawPart(g, t, 96, 0, 0);
}

// The base part (-1: none) and its badge part (-1: none).
int ChooseBase(uint32_t flair, int& badge)
{
    // Precedence is kBase1, kBase2, kBase3, giving parts 0, 2 and 4. The badge is the next part:
    // kBase2 | kBaseBadge gives base 2 and badge 3, while kBaseBadge without a base gives -1.
    int base = -1;
    if ((flair & kBase1) != 0)
        base = 0;
    else if ((flair & kBase2) != 0)
        base = 2;
    else if ((flair & kBase3) != 0)
        base = 4;
    badge = base >= 0 && (flair & kBaseBadge) != 0 ? base + 1 : -1;
    return base;
}

int ChooseMid(uint32_t flair)
{
    if ((flair & kMid1) != 0)
        return 6;
    if ((flair & kMid2) != 0)
        return 7;
    if ((flair & kMid3) != 0)
        return 8;
    if ((flair & kMid4) != 0)
        return 9;
    return -1;
}

}

// Step 1: the mid piece and base stand centred under the body's place; the
// base is never tinted.
static void DrawStand(TrophyMgr& m, Graphics* g, const TrophyInfo& t)
{
    int badge = -1;
    const int base = ChooseBase(t.mFlairBits, badge);
    const int mid = ChooseMid(t.mFlairBits);
    if (base < 0 && mid < 0)
        return;
    // The body image is fetched untinted, only for its size and place.
    const int bodyPart = PartsOfType(t.mType).mBody;
    Image* body = m.GetPartImage(bodyPart, kAsItIs);
    const Point bodyAt = GetTrophyPartOffset(bodyPart);
    // The stand stacks downward from the body's bottom edge, each piece centred on the body. For
    // example, a body at offset (4, 5) sized 80x100 with a 40x20 mid piece puts the mid piece at
    // (24, 105) and starts the base at y 125.
    int y = bodyAt.mY + body->mHeight;
    if (mid >= 0)
    {
        Image* image = m.GetPartImage(mid, t.mColour);
        g->DrawImage(image, (body->mWidth - image->mWidth) / 2 + bodyAt.mX, y);
        y += image->mHeight;
    }
    if (base >= 0)
    {
        Image* image = m.GetPartImage(base, kAsItIs);
        const int x = (body->mWidth - image->mWidth) / 2 + bodyAt.mX;
        g->DrawImage(image, x, y);
        // The badge is drawn at the base's spot plus its own offset, and unlike the base it takes
        // the trophy colour.
        if (badge >= 0)
            m.DrawPart(g, t, badge, x, y);
    }
}

static void DrawCaption(Graphics* g, TrophyInfo& t)
{
    int centre = 0;
    int top = 0;
    // When the destination is a CalcBoundsImage, the bounds of everything drawn so far set
    // mPictureHeight before the caption is drawn, so that height leaves the caption out. Any other
    // destination places the caption from the stored height and the image centre, undoing the
    // translation. With no destination both values stay 0.
    if (CalcBoundsImage* bounds = dynamic_cast<CalcBoundsImage*>(g->mDestImage))
    {
        const Rect r = bounds->GetBoundsRect();
        t.mPictureHeight = r.mHeight;
        centre = r.mX + r.mWidth / 2;
        top = r.mY + r.mHeight;
    }
    else if (g->mDestImage != nullptr)
    {
        centre = g->mDestImage->mWidth / 2 - static_cast<int>(g->mTransX);
        top = t.mPictureHeight - static_cast<int>(g->mTransY);
    }
    Font* font = UseAltTextLayout() ? FONT_LABEL : FONT_LABEL_OUTLINE;
    // mPictureHeight is already recorded when an empty name or a missing font ends the call here.
    if (font == nullptr || t.mName.IsEmpty())
        return;
    if (!UseAltTextLayout())
        font->SetLayerColorInt("outline", 0x42CAFD);
    g->SetFont(font);
    g->SetColor(Color::ColorFromInt(UseAltTextLayout() ? 0x42CAFD : 0x063131));
    // The 2000-pixel-wide rect is centred on the picture, with its top 7 pixels below it.
    g->WriteWordWrapped(Rect(centre - 1000, top + 7, 2000, 0), t.mName, -1, 0);
}

// The stand goes first so the body covers it, then the type's parts, then medal parts over them.
// The caption comes last because it reads the bounds of what was drawn before it.
void TrophyMgr::ComposeTrophy(Graphics* g, TrophyInfo& trophy)
{
    DrawStand(*this, g, trophy);
    switch (trophy.mType)
    {
    case TrophyInfo::kBeerGlass: DrawBeerGlass(*this, g, trophy); break;
    case TrophyInfo::kBigTower: DrawBigTower(*this, g, trophy); break;
    case TrophyInfo::kBowl: DrawBowl(*this, g, trophy); break;
    case TrophyInfo::kGoblet: DrawGoblet(*this, g, trophy); break;
    case TrophyInfo::kSmallTower: DrawSmallTower(*this, g, trophy); break;
    case TrophyInfo::kWineGlass: DrawWineGlass(*this, g, trophy); break;
    default: break; // a medal is its medal bit
    }
    if (trophy.mMedalBits != 0)
    {
        const Point anchor = GetTrophyPartOffset(PartsOfType(trophy.mType).mMedalAnchor);
        // Medal parts follow kMedalParts order, not the order of bits in mMedalBits, so several
        // medals always stack the same way.
        for (const MedalParts& medal : kMedalParts)
            if ((trophy.mMedalBits & medal.mBit) != 0)
                for (int part : medal.mParts)
                {
                    if (part < 0)
                        break;
                    DrawPart(g, trophy, part, anchor.mX, anchor.mY);
                }
    }
    DrawCaption(g, trophy);
}

// Frees the tint caches and the blank part, so any pointer GetPartImage returned to a tinted copy
// or the blank image dangles afterwards; the next call rebuilds them. Null entries in mNewTrophies
// are skipped.
void TrophyMgr::ReleaseImages()
{
    for (const RefPtr<TrophyInfo>& trophy : mTrophies)
        trophy->DropImage();
    for (const RefPtr<TrophyInfo>& trophy : mNewTrophies)
        if (trophy)
            trophy->DropImage();
    mTintCache[0].clear();
    mTintCache[1].clear();
    mBlankPart.reset();
}

}
