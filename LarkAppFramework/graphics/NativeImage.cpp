/*
 * Moves an image's picture between 32-bit pixels (or a palette) and a native surface in the
 * display's format. EnsureSurface converts pixels into a new surface and GetBits converts them
 * back. After a native draw, DropBitsAfterDraw leaves the surface as the only copy.
 * MoveSurfaceToBits and ForgetDisplay return the picture to pixels before the surface goes. The
 * surface lock is counted, so nested Lock/Unlock pairs lock the platform surface only once. Every
 * memory operation checks for a surface first, because the base class's pixel buffers may be empty
 * while the surface holds the picture.
 */
#include "graphics/NativeImage.h"

#include "graphics/GraphicsHost.h"
#include "graphics/NativeDisplay.h"
#include "graphics/RasterBlt.h"

#include <cstring>

namespace Lark
{

NativeImage::NativeImage(NativeDisplay* display) : MemoryImage(), mDisplay(display) {}

// The subclass frees its surface in its own destructor.
NativeImage::~NativeImage() = default;

bool NativeImage::DisplayIs3D() const
{
    // With no display there is no software surface to use, so the image is treated as in 3D.
    // PurgeBits and ReapplyMemoryOptions then skip the surface branch.
    return mDisplay == nullptr || mDisplay->mIs3D;
}

bool NativeImage::CanDrawNatively() const
{
    if (mDisplay == nullptr || mHasTransparentPixels || mHasTranslucentPixels)
        return false;
    return !(mDisplay->mIs3D && !HasSurface());
}

bool NativeImage::PrepareNative(bool needs32Bits)
{
    // Without a surface while 3D is on the answer is known: no alpha scan.
    if (mDisplay == nullptr || (mDisplay->mIs3D && !HasSurface()))
        return false;
    // The alpha flags must be fresh before CanDrawNatively reads them. With a surface present,
    // UpdateAlphaFlags keeps the flags from when the surface was made.
    UpdateAlphaFlags();
    return CanDrawNatively() && (!needs32Bits || mDisplay->mBitsPerPixel == 32);
}

uint32_t* NativeImage::Pixel32(int x, int y) const
{
    // mPitch is in bytes, so the row offset is added to a byte pointer before switching to 32-bit
    // units. The 64-bit product keeps pitch times row within range.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mLockedPixels) + int64_t(mPitch) * y) + x;
}

uint16_t* NativeImage::Pixel16(int x, int y) const
{
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(mLockedPixels) + int64_t(mPitch) * y) + x;
}

bool NativeImage::Lock()
{
    // Only the outer lock reaches the platform. A failed platform lock leaves the count unchanged.
    if (mLockCount == 0 && !LockSurface())
        return false;
    ++mLockCount;
    return true;
}

bool NativeImage::Unlock()
{
    // An Unlock with no matching Lock answers false and changes nothing.
    if (mLockCount <= 0)
        return false;
    if (--mLockCount == 0)
        UnlockSurface();
    return true;
}

bool NativeImage::BeginNative()
{
    // The flag is cleared first, so a failure here leaves DropBitsAfterDraw with nothing to drop.
    // On success the caller must Unlock.
    mWroteSurface = false;
    if (!EnsureSurface() || !Lock())
        return false;
    mWroteSurface = true;
    return true;
}

void NativeImage::ConvertBitsToSurface(const uint32_t* bits, const Rect& area, int32_t stride)
{
    const NativeDisplay& d = *mDisplay;
    for (int32_t y = area.mY; y < area.mY + area.mHeight; ++y)
    {
        // The row is offset by -area.mX so that row[x] reads the area's own column. Area column mX
        // maps to bits[0].
        const uint32_t* row = bits + int64_t(y - area.mY) * stride - area.mX;
        for (int32_t x = area.mX; x < area.mX + area.mWidth; ++x)
        {
            const uint32_t p = row[x];
            // Each channel's top bits are shifted into its field. Bits left over from the higher
            // channels and alpha are cut off by the mask. For 565 and p = 0xFFFF8040: red (p >>
            // 19) << 11 & 0xF800 = 0xF800, and green (p >> 10) << 5 & 0x07E0 = 0x0400.
            const uint32_t native = ((p >> (24 - d.mRedBits)) << d.mRedShift & d.mRedMask) |
                                    ((p >> (16 - d.mGreenBits)) << d.mGreenShift & d.mGreenMask) |
                                    ((p >> (8 - d.mBlueBits)) << d.mBlueShift & d.mBlueMask);
            if (d.mBitsPerPixel == 32)
                *Pixel32(x, y) = native;
            else if (d.mBitsPerPixel == 16)
                *Pixel16(x, y) = uint16_t(native);
        }
    }
}

void NativeImage::ConvertSurfaceToBits(uint32_t* bits, const Rect& area, int32_t stride) const
{
    const NativeDisplay& d = *mDisplay;
    for (int32_t y = area.mY; y < area.mY + area.mHeight; ++y)
    {
        uint32_t* row = bits + int64_t(y - area.mY) * stride - area.mX;
        for (int32_t x = area.mX; x < area.mX + area.mWidth; ++x)
        {
            const uint32_t p = d.mBitsPerPixel == 16 ? *Pixel16(x, y) : *Pixel32(x, y);
            // The field's bits go back to the top of the byte with zeros below, e.g. 5-bit red 31
            // becomes 248. Alpha is always 0xFF.
            const uint32_t r = (((p & d.mRedMask) >> d.mRedShift) << (8 - d.mRedBits)) & 0xFF;
            const uint32_t g = (((p & d.mGreenMask) >> d.mGreenShift) << (8 - d.mGreenBits)) & 0xFF;
            const uint32_t b = (((p & d.mBlueMask) >> d.mBlueShift) << (8 - d.mBlueBits)) & 0xFF;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

bool NativeImage::EnsureSurface()
{
    if (HasSurface())
        return true;
    // Only 32-bit and 16-bit displays get surfaces, and only opaque images do.
    if (mDisplay == nullptr || (mDisplay->mBitsPerPixel != 32 && mDisplay->mBitsPerPixel != 16))
        return false;
    UpdateAlphaFlags();
    if (mHasTransparentPixels || mHasTranslucentPixels)
        return false;
    // The image is marked as keeping a surface before it is made, so ReapplyMemoryOptions and
    // PurgeBits recreate one later.
    mSurfaceKept = true;
    // A palettized image first gets its 32-bit pixels so that there is something to convert.
    if (mPalette)
        MemoryImage::GetBits();
    CreateSurface();
    // The result of CreateSurface is not checked; if no surface came, this lock fails instead.
    if (!Lock())
        return false;
    if (mBits)
        ConvertBitsToSurface(mBits.get(), PixelArea(), GetPixelWidth());
    Unlock();
    return true;
}

uint32_t* NativeImage::GetBits()
{
    if (mBits)
        return mBits.get();
    if (!HasSurface() || mDisplay == nullptr)
        return MemoryImage::GetBits();
    if (!Lock())
        return nullptr;
    const int64_t n = GetPixelCount();
    // One extra word holds kGuardWord after the last pixel.
    std::unique_ptr<uint32_t[]> bits(new uint32_t[size_t(n) + 1]);
    bits[size_t(n)] = kGuardWord;
    ConvertSurfaceToBits(bits.get(), PixelArea(), GetPixelWidth());
    Unlock();
    // This copy stays alongside the surface until the next native draw, which drops it.
    mBits = std::move(bits);
    return mBits.get();
}

void NativeImage::MoveSurfaceToBits()
{
    if (!HasSurface())
        return;
    // Pixels are built from the surface only when nothing else (palette, pixels or texture data)
    // still holds the picture.
    if (!mPalette && !mBits && !mTextureData)
        GetBits();
    DeleteSurface();
}

void NativeImage::ForgetDisplay()
{
    // The picture is saved into pixels before the surface goes; afterwards mDisplay is null and
    // CanDrawNatively is always false.
    if (HasSurface() && !mBits)
        GetBits();
    DeleteSurface();
    mDisplay = nullptr;
}

void NativeImage::DropBitsAfterDraw()
{
    // Only a surface that was really written holds the picture now.
    if (!mWroteSurface || !HasSurface())
        return;
    mWroteSurface = false;
    mBits.reset();
    mNativeAlphaData.reset();
    mNativeAlphaCount = 0;
    mRunLengthAlphaData.reset();
    mRunLengthAdditiveData.reset();
    mAdditiveAddendData.reset();
    mPalette.reset();
    mColorIndices.reset();
    mOwnsIndices = true;
}

void NativeImage::SetSurfaceMark(bool mark)
{
    if (mark == mSurfaceMark)
        return;
    mSurfaceMark = mark;
    // The picture must be in pixels before MoveSurfaceToBits deletes the surface.
    GetBits();
    MoveSurfaceToBits();
}

void NativeImage::PurgeBits()
{
    if (mSurfaceBorrowed || !mPurgeAllowed)
        return;
    mPurgeAfterLoad = true;
    UpdateAlphaFlags();
    if (!DisplayIs3D())
    {
        // In software, a kept surface holds the picture, so the pixels and palette can go without
        // the base purge.
        if (mSurfaceKept && EnsureSurface())
        {
            mBits.reset();
            mPalette.reset();
            mColorIndices.reset();
            mOwnsIndices = true;
            return;
        }
    }
    else if (HasSurface())
    {
        // In 3D, the picture moves out of the surface before the base purge decides what to keep.
        GetBits();
        MoveSurfaceToBits();
    }
    MemoryImage::PurgeBits();
}

void NativeImage::DeleteExtraBuffers()
{
    if (mSurfaceBorrowed)
        return;
    MemoryImage::DeleteExtraBuffers();
    MoveSurfaceToBits();
}

void NativeImage::DeleteNativeData()
{
    if (mSurfaceBorrowed)
        return;
    MemoryImage::DeleteNativeData();
    MoveSurfaceToBits();
}

void NativeImage::ReapplyMemoryOptions()
{
    MemoryImage::ReapplyMemoryOptions();
    if (mSurfaceKept && !DisplayIs3D())
        EnsureSurface();
}

int32_t NativeImage::GetMemSize()
{
    int64_t size = MemoryImage::GetMemSize();
    if (HasSurface() && mDisplay != nullptr)
        size += GetPixelCount() * (mDisplay->mBitsPerPixel / 8);
    return int32_t(std::min<int64_t>(size, INT32_MAX));
}

void NativeImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    // The pixels were changed directly, so the surface is stale and goes.
    DeleteSurface();
}

void NativeImage::UpdateAlphaFlags()
{
    // With a surface present, the 32-bit pixels may be missing, so the flags from when it was made
    // are kept.
    if (HasSurface())
        return;
    MemoryImage::UpdateAlphaFlags();
}

void NativeImage::Create(int width, int height)
{
    // Old pixels are dropped so the base class allocates pixels of the new size.
    mBits.reset();
    MemoryImage::Create(width, height);
}

bool NativeImage::Palettize()
{
    if (!MemoryImage::Palettize())
        return false;
    MoveSurfaceToBits();
    return true;
}

int32_t NativeImage::GetRasterFormat() const
{
    if (mDisplay == nullptr || mDisplay->mBitsPerPixel == 32)
        return 0x888;
    // Only these two exact 16-bit mask sets have their own formats; any other 16-bit layout is
    // reported as 0x888.
    if (mDisplay->mRedMask == 0x7C00 && mDisplay->mGreenMask == 0x03E0 && mDisplay->mBlueMask == 0x001F)
        return 0x555;
    if (mDisplay->mRedMask == 0xF800 && mDisplay->mGreenMask == 0x07E0 && mDisplay->mBlueMask == 0x001F)
        return 0x565;
    return 0x888;
}

PixelFormat NativeImage::GetNativeFormat() const
{
    PixelFormat f;
    // Without a display, a default PixelFormat is returned.
    if (mDisplay == nullptr)
        return f;
    f.mBitsPerPixel = mDisplay->mBitsPerPixel;
    f.mRedMask = mDisplay->mRedMask;
    f.mGreenMask = mDisplay->mGreenMask;
    f.mBlueMask = mDisplay->mBlueMask;
    f.mRedBits = mDisplay->mRedBits;
    f.mGreenBits = mDisplay->mGreenBits;
    f.mBlueBits = mDisplay->mBlueBits;
    f.mRedShift = mDisplay->mRedShift;
    f.mGreenShift = mDisplay->mGreenShift;
    f.mBlueShift = mDisplay->mBlueShift;
    return f;
}

RasterDest NativeImage::GetLockedRasterDest() const
{
    RasterDest dest;
    // These values are valid only while the surface is locked; mLockedPixels and mPitch are
    // published by LockSurface.
    dest.mBits = mLockedPixels;
    dest.mPitch = mPitch;
    dest.mFormat = uint32_t(GetRasterFormat());
    dest.mWidth = GetPixelWidth();
    dest.mHeight = GetPixelHeight();
    return dest;
}

}
