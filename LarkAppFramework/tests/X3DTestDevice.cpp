/*
 * A device for tests that keeps texture pieces as byte vectors and logs every device call instead
 * of drawing. CreateTexture sizes a piece's vector and fills it with kUntouched. Write locks hand
 * out a pointer into that vector with a packed row pitch, and each unlock counts one upload, so
 * tests can read texels back with the Texel readers. Drawing, state and frame calls each append an
 * X3DDeviceCall to mCalls, which Texts and Draws then filter; tests clear mCalls between frames.
 */
#include "X3DTestDevice.h"

#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/x3d/X3DPixels.h"

#include <cstring>

namespace Lark
{

bool MemoryTexturePiece::CreateTexture(X3DInterfaceImpl* device, int width, int height, int format, RefCount*,
                                       bool)
{
    // The cast assumes the device is always an X3DRecordingDevice. mTexturesFail lets a test make
    // creation fail.
    if (static_cast<X3DRecordingDevice*>(device)->mTexturesFail)
        return false;
    mFormat = format;
    // The vector is sized width x height x bytes per texel. Texels never written keep kUntouched,
    // which lets tests spot areas the layer left alone.
    mTexels.assign(size_t(width) * height * BytesPerTexel(format), kUntouched);
    return true;
}

uint8_t* MemoryTexturePiece::LockForRead(X3DInterfaceImpl*, int* pitch)
{
    *pitch = mWidth * BytesPerTexel(mFormat);
    return mTexels.data();
}

std::unique_ptr<uint32_t[]> MemoryTexturePiece::ReadPalette(RefCount* palette)
{
    // Anything other than a MemoryPalette, including null, yields nullptr.
    MemoryPalette* entries = dynamic_cast<MemoryPalette*>(palette);
    if (!entries)
        return nullptr;
    std::unique_ptr<uint32_t[]> copy(new uint32_t[256]);
    // The caller gets its own copy of all 256 entries.
    std::memcpy(copy.get(), entries->mEntries, sizeof(entries->mEntries));
    return copy;
}

uint8_t* MemoryTexturePiece::LockForWrite(X3DInterfaceImpl*, int* pitch, const Rect& area, int)
{
    *pitch = mWidth * BytesPerTexel(mFormat);
    // Points at the area's first texel. For example, area (2, 3) on a 4-byte piece 16 wide starts
    // at byte (3 x 16 + 2) x 4 = 200.
    return mTexels.data() + (size_t(area.mY) * mWidth + area.mX) * BytesPerTexel(mFormat);
}

void MemoryTexturePiece::UnlockWrite(X3DInterfaceImpl*, const Rect&, int)
{
    // Tests check this count to tell a fresh upload from a reused piece.
    ++mUploads;
}

uint32_t MemoryTexturePiece::Texel32(int x, int y) const
{
    uint32_t value;
    // memcpy avoids an unaligned read. The index assumes the piece stores 4 bytes per texel;
    // Texel16 and Texel8 assume 2 and 1.
    std::memcpy(&value, &mTexels[(size_t(y) * mWidth + x) * 4], 4);
    return value;
}

uint16_t MemoryTexturePiece::Texel16(int x, int y) const
{
    uint16_t value;
    std::memcpy(&value, &mTexels[(size_t(y) * mWidth + x) * 2], 2);
    return value;
}

uint8_t MemoryTexturePiece::Texel8(int x, int y) const
{
    return mTexels[size_t(y) * mWidth + x];
}

void X3DRecordingDevice::ApplyTransform()
{
    // A pending batch is drawn before the transform changes, so its draw appears before "apply".
    FlushBatch();
    mCalls.push_back({"apply"});
}

RefPtr<RefCount> X3DRecordingDevice::CreateImagePalette(MemoryImage* image)
{
    // A palette is made only when palettes are switched on for the test and the image has one;
    // otherwise the result is null.
    if (!mHasPalettes || !image->mPalette)
        return nullptr;
    MemoryPalette* palette = new MemoryPalette();
    const bool alpha = image->mHasTransparentPixels || image->mHasTranslucentPixels;
    for (int i = 0; i < 256; ++i)
        palette->mEntries[i] = alpha ? PremultiplyWord(image->mPalette[i]) : image->mPalette[i];
    return RefPtr<RefCount>(palette);
}

bool X3DRecordingDevice::BeginFrame()
{
    mCalls.push_back({"begin"});
    // A test sets mFrameAllowed to false to make the frame fail to begin.
    return mFrameAllowed;
}

void X3DRecordingDevice::DrawPrimitives(int type, const X3DVertex* vertices, int count)
{
    // The vertices are copied, because the caller's pointer is not kept past this call. The
    // texture recorded is the one current at the time of the draw.
    mCalls.push_back(X3DDeviceCall("draw", type, std::vector<X3DVertex>(vertices, vertices + count),
                                   mCurrentTexture.Get(), mVertexColoursVary));
}

void X3DRecordingDevice::SetTexture(X3DTextureDataPiece* piece)
{
    mCalls.push_back(X3DDeviceCall("texture", 0, {}, piece));
}

std::vector<std::string> X3DRecordingDevice::Texts() const
{
    std::vector<std::string> texts;
    for (const X3DDeviceCall& call : mCalls)
        texts.push_back(call.mText == "draw" ? "draw " + std::to_string(call.mType) + " n" +
                                                   std::to_string(call.mVertices.size())
                                             : call.mText);
    return texts;
}

// The pointers point into mCalls and are valid only until mCalls next changes.
std::vector<const X3DDeviceCall*> X3DRecordingDevice::Draws() const
{
    std::vector<const X3DDeviceCall*> draws;
    for (const X3DDeviceCall& call : mCalls)
        if (call.mText == "draw")
            draws.push_back(&call);
    return draws;
}

}
