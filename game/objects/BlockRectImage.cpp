// The composed pictures of blocks: each row of the material's source strip
// cut into a left, a middle and a right piece and laid out to the block's
// length, with rivets or leaves on steel and vines; force-field beams tiled
// with random phases; an empty placeholder for border posts.
#include "objects/BlockRect.h"

#include "common/AutoResSizeImage.h"
#include "common/ImageMgr.h"
#include "common/AutoResImageSwap.h"
#include "common/ResourceIds.h"
#include "common/TiledDrawing.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "math/MersenneTwister.h"
#include "objects/BlockPictureLayout.h"
#include "objects/GameObj.h"
#include "objects/ImageAttributes.h"
#include "parse/AttributeMap.h"
#include "objects/Material.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Lark
{

namespace
{

// The placeholder picture is 16 by 16 pixels; it stands in for border posts and for sources that
// have not loaded.
constexpr int kPlaceholderSize = 16;
constexpr float kScale = 1.28f;
constexpr int kSetIdStride = 19;
constexpr uint32_t kBeamSeed = 42;

// Scaled art sets keep their ids in blocks of kSetIdStride, so set 3 adds 0, set 4 adds 19 and set
// 5 adds 38 to every id from the first scaled set; sets below 3 add nothing.
int SetOffset()
{
    return gMaterialSet >= 3 ? kSetIdStride * (gMaterialSet - 3) : 0;
}

bool IsLoaded(const Image* source)
{
    // A source of 1 by 1 pixels or smaller counts as not loaded, the same as a null one.
    return source != nullptr && (source->mWidth > 1 || source->mHeight > 1);
}

// A new picture with the value 1 in the two fields the graphics layer
// reads for composed pictures.
MemoryImage* NewPicture(int width, int height)
{
    MemoryImage* picture = new MemoryImage();
    picture->Create(width, height);
    picture->SetSharedTextureGroup(1);
    picture->mRecordMode = 1;
    return picture;
}

MemoryImage* NewPlaceholder(const Image* source)
{
    // Its attributes are copied from the source when one is given, so the placeholder carries the
    // same attributes as the picture it replaces.
    MemoryImage* picture = new MemoryImage();
    picture->Create(kPlaceholderSize, kPlaceholderSize);
    if (source != nullptr)
        picture->CopyAttributes(*source);
    return picture;
}

int DefaultSourceId(int kind, int health, bool boost)
{
    // Any kind not listed, wood included, falls back to the wood strip.
    switch (kind)
    {
    case kMaterialStone:
        return IMAGE_BLOCK_STONE_ID;
    case kMaterialSteel:
        return IMAGE_BLOCK_STEEL_ID;
    case kMaterialVine:
        return IMAGE_BLOCK_VINE_ID;
    case kMaterialThickVine:
        return IMAGE_BLOCK_VINETHICK_ID;
    case kMaterialLava:
        return IMAGE_BLOCK_LAVA_ID;
    case kMaterialForceField:
        // Force fields change colour only with Boost: health 2 gives yellow, health below 2 gives
        // red, and any other health gives the plain field.
        if (boost && health == 2)
            return IMAGE_BLOCK_FORCEFIELD_YELLOW_ID;
        if (boost && health < 2)
            return IMAGE_BLOCK_FORCEFIELD_RED_ID;
        return IMAGE_BLOCK_FORCEFIELD_ID;
    case kMaterialPermanent:
        return IMAGE_BLOCK_PERM_ID;
    default:
        return IMAGE_BLOCK_WOOD_ID;
    }
}

// The decoration of a kind for the art set, or -1.
int DecorationId(int kind, bool scaledSet)
{
    // The rivet, leaves and thick leaves ids must follow each other in both art sets, as vine and
    // thick vine are reached by adding 1 and 2.
    int first = scaledSet ? IMAGE_PC_BLOCK_STEEL_RIVET_ID + SetOffset() : IMAGE_VELD_BLOCK_STEEL_RIVET_ID;
    switch (kind)
    {
    // Wood, stone, lava and the other kinds have no decoration and return -1, so DrawDecorations
    // draws nothing for them.
    case kMaterialSteel:
        return first;
    case kMaterialVine:
        return first + 1;
    case kMaterialThickVine:
        return first + 2;
    default:
        return -1;
    }
}

// The thumbnail decoration of a kind for a size class 1..3, or -1.
int ThumbnailDecorationId(int kind, int sizeClass)
{
    int first;
    switch (sizeClass)
    {
    case 1:
        first = IMAGE_THUMBNAIL_BLOCK_STEEL_RIVET_ID;
        break;
    case 2:
        first = IMAGE_THUMBNAIL_BIG_BLOCK_STEEL_RIVET_ID;
        break;
    case 3:
        first = IMAGE_THUMBNAIL_SMALL_BLOCK_STEEL_RIVET_ID;
        break;
    default:
        return -1;
    }
    // Steel rivet, vine leaves and thick vine leaves follow each other.
    return kind == kMaterialSteel ? first : kind == kMaterialVine ? first + 1 : first + 2;
}

// A source's pixel scale: real pixels per design unit (1 without a
// separate logical size).
void SourceScale(Image* image, float& sx, float& sy)
{
    sx = 1.0f;
    sy = 1.0f;
    // Only a MemoryImage with its own pixel size can scale; for example a pixel width of 256 over
    // a design width of 128 gives sx 2.
    MemoryImage* memory = dynamic_cast<MemoryImage*>(image);
    if (memory != nullptr && memory->HasPixelSize() && memory->mWidth > 0 && memory->mHeight > 0)
    {
        sx = static_cast<float>(memory->mPixelWidth) / static_cast<float>(memory->mWidth);
        sy = static_cast<float>(memory->mPixelHeight) / static_cast<float>(memory->mHeight);
    }
}

}

std::string BlockRect::GetImageKey() const
{
    // Every border post shares one key whatever its material or length, so one placeholder serves
    // them all.
    if (IsBorderEmitter(this))
        return "BR_FFEmitter";
    char key[64];
    int third = gThumbnailSizeClass;
    if (mBorder)
    {
        // A full-strength beam with Boost shares the picture of a plain beam.
        third = GetHealth();
        // Border blocks put health in the key instead of the size class, because the picture
        // follows health; with Boost, health 1 gives 3 and health 3 gives 1, while 2 stays 2.
        if (mGameObj->HasBoost() && (third == 1 || third == 3))
            third = 4 - third;
    }
    // The key joins material, length and the third value, for example "BR1_120_2"; blocks that
    // agree on all three share one cached picture.
    std::snprintf(key, sizeof key, "BR%d_%d_%d", GetMaterialType(), mLength, third);
    return key;
}

Image* BlockRect::GetImage()
{
    // The picture is built lazily on first use; the result is null only if no picture is held even
    // after building.
    if (!mPicture)
        BuildImage();
    return mPicture ? mPicture->Get() : nullptr;
}

void BlockRect::DropImage()
{
    mPicture = nullptr;
}

bool BlockRect::FindCachedImage()
{
    ImageMgr* cache = mGameObj->GetBoardImageCache();
    if (cache == nullptr)
        return false;
    // A hit takes a shared reference to the cached picture, so several blocks with the same key
    // draw one picture.
    WrappedImageRef found = cache->FindImage(GetImageKey());
    if (!found)
        return false;
    mPicture = found;
    return true;
}

void BlockRect::StoreImage(MemoryImage* picture)
{
    ImageMgr* cache = mGameObj->GetBoardImageCache();
    // With a cache the block holds what the cache returns for the key; without one the picture is
    // wrapped for this block alone.
    if (cache != nullptr)
        mPicture = cache->AddImage(GetImageKey(), picture);
    else
        mPicture = new RefCountWrap<MemoryImage>(picture, true);
}

void BlockRect::RebuildImage()
{
    // Order matters: BuildImage returns at once while a picture is held, so the picture must be
    // dropped before building again.
    mMaterial->ClearImageCache();
    DropImage();
    BuildImage();
    PrecacheImages();
}

void BlockRect::ForgetThumbnailImages()
{
    int kind = GetMaterialType();
    // Only wood through lava can have per-size-class pictures to forget.
    if (kind < kMaterialWood || kind > kMaterialLava)
        return;
    DropImage();
    ImageMgr* cache = mGameObj->GetBoardImageCache();
    if (cache == nullptr)
        return;
    int saved = gThumbnailSizeClass;
    // GetImageKey reads the global size class, so it is set to each class 1..3 in turn to remove
    // each key, then restored so later keys use the current class.
    for (int sizeClass = 1; sizeClass <= 3; ++sizeClass)
    {
        gThumbnailSizeClass = sizeClass;
        cache->RemoveImage(GetImageKey());
    }
    gThumbnailSizeClass = saved;
}

void BlockRect::BuildImage()
{
    // Building is skipped while a picture is held, and a cached picture under the same key is
    // reused before anything is composed.
    if (mPicture)
        return;
    DropImage();
    if (FindCachedImage())
        return;
    if (IsBorderEmitter(this))
    {
        StoreImage(NewPlaceholder(nullptr));
        return;
    }
    // Set 1 reports failure only for kinds outside wood..lava; the scaled sets also fail when
    // their source is not loaded. Both fall back to the default strip, and set 2 always uses it.
    if (gMaterialSet == 1 && BuildFirstSetImage())
        return;
    if (gMaterialSet >= 3 && BuildScaledSetImage())
        return;
    BuildDefaultImage();
}

MemoryImage* BlockRect::ComposeImage(Image* source, int cut1, int cut2, int hpad)
{
    // The cut also sets the cap widths kept in the members, so composing a picture changes the cap
    // widths the block reports.
    BlockPieceCut cut = CutBlockSource(source->mWidth, cut1, cut2);
    mLeftCapWidth = cut.mLeft;
    mRightCapWidth = cut.mRight;
    int width = ComposedBlockWidth(hpad, cut, mLength);
    int height = source->mHeight;
    MemoryImage* picture = NewPicture(width, height);
    Graphics g(picture);
    // The left cap goes in at the padding, the middle piece is tiled from the end of the left cap
    // to the start of the right cap, and the right cap is copied from the cut's centre to the
    // right edge.
    g.DrawImageSrc(source, hpad, 0, Rect(0, 0, cut.mLeft, height));
    Rect middle(cut.mLeft, 0, cut.MiddleWidth(), height);
    DrawTiledRow(&g, source, cut.mLeft, width - cut.mRight, 0, &middle);
    g.DrawImageSrc(source, width - cut.mRight, 0, Rect(cut.mCentre, 0, cut.mRight, height));
    picture->CopyAttributes(*source);
    return picture;
}

void BlockRect::BuildDefaultImage()
{
    int id = DefaultSourceId(GetMaterialType(), GetHealth(), mGameObj->HasBoost());
    Image* source = GetImageById(id);
    if (!IsLoaded(source))
    {
        StoreImage(NewPlaceholder(source));
        return;
    }
    const AttributeMap* attributes = GetImageAttributesById(id);
    // Missing attributes give cut1 -1, cut2 0 and hpad 0.
    int cut1 = GetImageAttributeInt(attributes, "cut1", -1);
    int cut2 = GetImageAttributeInt(attributes, "cut2", 0);
    int hpad = GetImageAttributeInt(attributes, "hpad", 0);
    StoreImage(ComposeImage(source, cut1, cut2, hpad));
}

bool BlockRect::BuildFirstSetImage()
{
    int kind = GetMaterialType();
    if (kind < kMaterialWood || kind > kMaterialLava)
        return false;
    // Set 1 ids for wood through lava must follow the material order, as the id is the wood id
    // plus the kind's distance from wood.
    int id = IMAGE_VELD_BLOCK_WOOD_ID + (kind - kMaterialWood);
    Image* source = GetImageById(id);
    if (!IsLoaded(source))
    {
        // A set 1 source that is not loaded still counts as built: the placeholder is stored, and
        // the default strip is not tried.
        StoreImage(NewPlaceholder(source));
        return true;
    }
    const AttributeMap* attributes = GetImageAttributesById(id);
    int cut1 = GetImageAttributeInt(attributes, "cut1", -1);
    int cut2 = GetImageAttributeInt(attributes, "cut2", 0);
    int hpad = GetImageAttributeInt(attributes, "hpad", 0);
    MemoryImage* picture = ComposeImage(source, cut1, cut2, hpad);
    DrawDecorations(picture, hpad, hpad, false);
    StoreImage(picture);
    return true;
}

bool BlockRect::BuildScaledSetImage()
{
    int kind = GetMaterialType();
    if (kind == kMaterialForceField)
        return BuildBeamImage();
    if (kind < kMaterialWood || kind > kMaterialLava)
        return false;
    int id = IMAGE_PC_BLOCK_WOOD_ID + (kind - kMaterialWood) + SetOffset();
    Image* source = GetImageById(id);
    if (!IsLoaded(source))
        return false;
    const AttributeMap* attributes = GetImageAttributesById(id);
    int cut1 = GetImageAttributeInt(attributes, "cut1", -1);
    int cut2 = GetImageAttributeInt(attributes, "cut2", 0);
    int hpad = GetImageAttributeInt(attributes, "hpad", 0);
    // lpad and rpad default to hpad when absent, so one padding can serve both ends.
    int lpad = GetImageAttributeInt(attributes, "lpad", hpad);
    int rpad = GetImageAttributeInt(attributes, "rpad", hpad);
    int spacing = GetImageAttributeInt(attributes, "spacing", 0);

    // Design units first, then the source's real pixels.
    BlockPieceCut cut = CutBlockSource(source->mWidth, cut1, cut2);
    mLeftCapWidth = cut.mLeft;
    mRightCapWidth = cut.mRight;
    int designWidth = ScaledSetBlockWidth(mLength, lpad, rpad, spacing);
    int designHeight = source->mHeight;
    float sx;
    float sy;
    SourceScale(source, sx, sy);
    MemoryImage* memory = dynamic_cast<MemoryImage*>(source);
    int realWidth = memory != nullptr ? memory->GetPixelWidth() : source->mWidth;
    int realHeight = memory != nullptr ? memory->GetPixelHeight() : source->mHeight;
    // Design sizes are multiplied by the source's scale to get real pixels; with sx 2, a design
    // width of 100 gives 200 pixels.
    int width = static_cast<int>(sx * static_cast<float>(designWidth));
    int height = static_cast<int>(sy * static_cast<float>(designHeight));
    int left = static_cast<int>(sx * static_cast<float>(cut.mLeft));
    int centre = static_cast<int>(sx * static_cast<float>(cut.mCentre));
    // The right cap runs from the scaled centre to the source's real right edge, so it takes in
    // whatever rounding left over.
    int right = realWidth - centre;
    int leftPad = static_cast<int>(sx * static_cast<float>(lpad));
    int rightPad = static_cast<int>(sx * static_cast<float>(rpad));

    // Sizes are kept at least 1 so a very short block whose width rounds to 0 still gets a
    // picture.
    MemoryImage* picture = NewPicture(std::max(width, 1), std::max(height, 1));
    {
        // The real-size scope ends before the attributes are copied, so only the three piece draws
        // use the source's real pixels.
        AutoResSizeImage real(memory, false);
        Graphics g(picture);
        g.DrawImageSrc(source, leftPad, 0, Rect(0, 0, left, realHeight));
        Rect middle(left, 0, centre - left, realHeight);
        DrawTiledRow(&g, source, left, width - right, 0, &middle);
        g.DrawImageSrc(source, width - right, 0, Rect(centre, 0, right, realHeight));
    }
    picture->CopyAttributes(*source);
    DrawDecorations(picture, leftPad, rightPad, true);
    // Decorations are drawn before the logical size is set, while the picture's width is still in
    // real pixels; the logical size then makes it measure in design units like the source.
    picture->SetLogicalSize(designWidth, designHeight);
    StoreImage(picture);
    return true;
}

bool BlockRect::BuildBeamImage()
{
    mLeftCapWidth = 0;
    mRightCapWidth = 0;
    int id = IMAGE_PC_FORCEFIELD_BEAM_ID;
    // As with the plain field, Boost picks yellow at health 2 and red below 2.
    if (mGameObj->HasBoost() && GetHealth() == 2)
        id = IMAGE_PC_FORCEFIELD_BEAM_YELLOW_ID;
    else if (mGameObj->HasBoost() && GetHealth() < 2)
        id = IMAGE_PC_FORCEFIELD_BEAM_RED_ID;
    Image* source = GetImageById(id + SetOffset());
    if (!IsLoaded(source))
        return false;
    // The beam's width is its length times kScale; a length of 100 gives 128 pixels.
    int width = static_cast<int>(static_cast<float>(mLength) * kScale);
    // The row count is kept at least 1, so the modulo below never divides by zero.
    int rows = std::max(source->mRows, 1);
    int cellHeight = source->GetCellHeight();
    MemoryImage* picture = NewPicture(std::max(width, 1), source->mHeight);
    {
        Graphics g(picture);
        // The same seed for every beam: equal lengths give equal pictures
        // whichever block builds them.
        MersenneTwister random(kBeamSeed);
        // Tiles are laid across the width one source width at a time, and the last tile is cut to
        // the width that remains.
        for (int x = 0; x < width; x += source->mWidth)
        {
            // Each column starts at a random row and draws every row in turn; with 4 rows and a
            // start of 2, cells 2, 3, 0, 1 go from top to bottom.
            int row = static_cast<int>(static_cast<uint32_t>(random.NextInt()) % static_cast<uint32_t>(rows));
            int tileWidth = std::min(source->mWidth, width - x);
            for (int i = 0; i < rows; ++i)
            {
                g.DrawImageSrc(source, x, i * cellHeight, Rect(0, row * cellHeight, tileWidth, cellHeight));
                row = (row + 1) % rows;
            }
        }
    }
    picture->CopyAttributes(*source);
    StoreImage(picture);
    return true;
}

void BlockRect::DrawDecorations(MemoryImage* picture, int leftPad, int rightPad, bool scaledSet)
{
    int kind = GetMaterialType();
    int id = DecorationId(kind, scaledSet);
    if (id < 0)
        return;
    Image* decoration = GetImageById(id);
    if (!IsLoaded(decoration))
        return;
    const AttributeMap* attributes = GetImageAttributesById(id);
    // Missing attributes give endspace 0, yoff 0 and spacing 0, or 10 in scaled sets.
    int endspace = GetImageAttributeInt(attributes, "endspace", 0);
    int spacing = GetImageAttributeInt(attributes, "spacing", scaledSet ? 10 : 0);
    int yoff = GetImageAttributeInt(attributes, "yoff", 0);
    if (scaledSet)
    {
        int thumbnailId = ThumbnailDecorationId(kind, gThumbnailSizeClass);
        const AttributeMap* thumbnail = thumbnailId >= 0 ? GetImageAttributesById(thumbnailId) : nullptr;
        // In scaled sets, non-empty thumbnail attributes for the current size class override each
        // value; any value they lack keeps the one from the full-size decoration.
        if (thumbnail != nullptr && !thumbnail->Empty())
        {
            endspace = GetImageAttributeInt(thumbnail, "endspace", endspace);
            spacing = GetImageAttributeInt(thumbnail, "spacing", spacing);
            yoff = GetImageAttributeInt(thumbnail, "yoff", yoff);
        }
        float sx;
        float sy;
        SourceScale(decoration, sx, sy);
        // The values are given in design units and are multiplied by the decoration's own scale,
        // horizontal values by sx and yoff by sy.
        endspace = static_cast<int>(sx * static_cast<float>(endspace));
        spacing = static_cast<int>(sx * static_cast<float>(spacing));
        yoff = static_cast<int>(sy * static_cast<float>(yoff));
    }
    // Scaled sets draw in the decoration's real pixels, as the picture is
    // still at its real size.
    std::unique_ptr<AutoResSizeImage> real;
    if (scaledSet)
        real = std::make_unique<AutoResSizeImage>(dynamic_cast<MemoryImage*>(decoration), false);
    std::vector<int> xs = SpreadDecorations(picture->mWidth, leftPad, rightPad, endspace, spacing,
                                            decoration->mWidth);
    int cellHeight = picture->GetCellHeight();
    int decorationCells = decoration->GetStripCellCount();
    Graphics g(picture);
    for (int x : xs)
    {
        // The decoration is placed on each row of the picture. A single-row decoration is drawn
        // whole on every row, while a strip decoration draws its cell j on row j and skips rows
        // beyond its cell count.
        for (int j = 0; j < std::max(picture->mRows, 1); ++j)
        {
            int y = yoff + j * cellHeight;
            if (decoration->mRows < 2)
                g.DrawImage(decoration, x, y);
            else if (j < decorationCells)
                g.DrawImageCell(decoration, x, y, j);
        }
    }
}

}
