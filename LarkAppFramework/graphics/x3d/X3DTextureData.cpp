/*
 * Turns a MemoryImage into a grid of device texture pieces and maps drawing and read-back requests
 * onto that grid. Upload, or UploadIfChanged when something changed, picks a texel format in
 * ChooseFormat, rebuilds the grid through the virtual CreateTextures only when size, format or the
 * low 16 flag bits change, and fills the pieces in UploadPieces. GetTexture and MapVerticesToPiece
 * then find the piece for an image position or grid cell, and ReadBack converts the pieces back
 * into 32-bit pixels. mPixelFormat of X3DFORMAT_NONE marks a grid that is not drawn from.
 */
#include "graphics/x3d/X3DTextureData.h"

#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DInterfaceImpl.h"
#include "graphics/x3d/X3DPixels.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureSize.h"
#include "graphics/x3d/X3DTypes.h"

#include <algorithm>
#include <cstring>

namespace Lark
{

X3DTextureData::~X3DTextureData()
{
    // In a destructor the virtual call reaches this class's version only, so derived classes
    // release their own state in their own destructors.
    ReleaseTextures();
}

void X3DTextureData::ReleaseTextures()
{
    mPieces.clear();
    mColumns = mRows = 0;
    mTextureMemory = 0;
    mPalette = nullptr;
}

uint32_t X3DTextureData::GetSupportedFormats()
{
    return gTextureSupportedFormats;
}

void X3DTextureData::CreateTextures(X3DInterfaceImpl* device, MemoryImage* image)
{
    const int32_t W = image->GetPixelWidth();
    const int32_t H = image->GetPixelHeight();
    const uint32_t flags = image->mTextureFlags;
    const bool powerOfTwo = gTexturesPowerOfTwo || !gTextureNonPow2Allowed || (flags & X3DTEX_FORCE_POW2);
    int32_t pw = W;
    int32_t ph = H;
    // pw and ph go in as the full pixel size and come back as the size of a full piece.
    ComputeTexturePieceSize(&pw, &ph, false, powerOfTwo, flags);

    int32_t colW = pw, colH = ph;
    // A ragged last column is fitted from the leftover width: if pw is 256 for W = 300, the last
    // column starts from 44 wide.
    if (W % pw > 0)
    {
        colW = W % pw;
        ComputeTexturePieceSize(&colW, &colH, true, powerOfTwo, flags);
    }
    int32_t rowW = pw, rowH = ph;
    if (H % ph > 0)
    {
        rowH = H % ph;
        ComputeTexturePieceSize(&rowW, &rowH, true, powerOfTwo, flags);
    }
    // The bottom-right piece combines the last column's width with the last row's height and is
    // fitted once more.
    int32_t lastW = colW, lastH = rowH;
    ComputeTexturePieceSize(&lastW, &lastH, true, powerOfTwo, flags);

    mPieceWidth = pw;
    mPieceHeight = ph;
    mColumns = (W + pw - 1) / pw;
    mRows = (H + ph - 1) / ph;
    mPieces.clear();
    mTextureMemory = 0;
    for (int32_t row = 0; row < mRows; ++row)
        for (int32_t col = 0; col < mColumns; ++col)
        {
            RefPtr<X3DTextureDataPiece> piece(device->CreateTexturePiece());
            const bool lastCol = col == mColumns - 1;
            const bool lastRow = row == mRows - 1;
            piece->mX = col * pw;
            piece->mY = row * ph;
            piece->mWidth = lastCol && lastRow ? lastW : lastCol ? colW : lastRow ? rowW : pw;
            piece->mHeight = lastCol && lastRow ? lastH : lastCol ? colH : lastRow ? rowH : ph;
            // Counted in texels here; Upload turns it into bytes.
            mTextureMemory += piece->mWidth * piece->mHeight;
            mPieces.push_back(piece);
        }
    mMaxU = float(W) / float(pw);
    mMaxV = float(H) / float(ph);
}

int X3DTextureData::ChooseFormat(MemoryImage* image, X3DInterfaceImpl* device, RefPtr<RefCount>& palette)
{
    const uint32_t supported = GetSupportedFormats();
    const uint32_t flags = image->mTextureFlags;
    int format = X3DFORMAT_ARGB8888;
    if (!(flags & X3DTEX_NO_PIXELS))
    {
        image->DeleteSWBuffers();
        image->UpdateAlphaFlags();
        const bool opaque = !image->mHasTransparentPixels && !image->mHasTranslucentPixels;
        // RGB565 has no alpha, so only images with neither transparent nor translucent pixels take
        // it, and X3DTEX_NO_565 rules it out.
        if (opaque && (supported & X3DFORMAT_RGB565) && !(flags & X3DTEX_NO_565))
            format = X3DFORMAT_RGB565;
    }
    // A palette wins over RGB565 when the image has color indices, and is tried even with
    // X3DTEX_NO_PIXELS.
    if ((supported & X3DFORMAT_PALETTE8) && image->mColorIndices)
    {
        palette = device->CreateImagePalette(image);
        if (palette)
            format = X3DFORMAT_PALETTE8;
        else
            gTextureSupportedFormats &= ~uint32_t(X3DFORMAT_PALETTE8); // for good: the device has none
    }
    // ARGB4444 replaces ARGB8888 only when asked for and supported, or when the device lacks
    // ARGB8888.
    if (format == X3DFORMAT_ARGB8888 && (flags & X3DTEX_PREFER_4444) && (supported & X3DFORMAT_ARGB4444))
        format = X3DFORMAT_ARGB4444;
    if (format == X3DFORMAT_ARGB8888 && !(supported & X3DFORMAT_ARGB8888))
        format = X3DFORMAT_ARGB4444;
    return format;
}

void X3DTextureData::Upload(MemoryImage* image, X3DInterfaceImpl* device)
{
    if (device->mCurrentTexture)
        device->SetTextureState(nullptr); // flushes what was drawn with it first

    RefPtr<RefCount> palette;
    const int format = ChooseFormat(image, device, palette);
    const int32_t W = image->GetPixelWidth();
    const int32_t H = image->GetPixelHeight();
    const uint32_t flags = image->mTextureFlags;
    if (W < 1 || H < 1)
    {
        // Nothing to draw: no texture, and the image draws as nothing.
        ReleaseTextures();
        mPixelFormat = X3DFORMAT_NONE;
        return;
    }

    bool newPieces = false;
    // Flag bits above the low 16 never change the grid, so when only they differ the pieces are
    // kept and just refilled.
    if (W == mWidth && H == mHeight && format == mPixelFormat && (flags & 0xFFFF) == (mTextureFlags & 0xFFFF))
        mTextureFlags = flags;
    else
    {
        ReleaseTextures();
        mPixelFormat = format;
        mTextureFlags = flags;
        CreateTextures(device, image);
        // Texels to bytes, e.g. 256 x 256 texels in ARGB8888 are 262144 bytes.
        mTextureMemory *= BytesPerTexel(format);
        newPieces = true;
    }
    mPalette = palette;
    // On failure mWidth, mHeight and mChangeCount keep their old values and mPixelFormat is
    // already X3DFORMAT_NONE, so the next UploadIfChanged uploads again.
    if (!UploadPieces(image, device, newPieces))
        return;
    mWidth = W;
    mHeight = H;
    mChangeCount = image->mChangeCount;
    mPixelFormat = format;
    mScaled = W != image->mWidth || H != image->mHeight;
    // Example: a pixel width of 200 for a logical width of 100 gives mScaleX = 2.
    if (mScaled && image->mWidth > 0 && image->mHeight > 0)
    {
        mScaleX = float(W) / float(image->mWidth);
        mScaleY = float(H) / float(image->mHeight);
    }
}

bool X3DTextureData::UploadPieces(MemoryImage* image, X3DInterfaceImpl* device, bool newPieces)
{
    const int32_t W = image->GetPixelWidth();
    const int32_t H = image->GetPixelHeight();
    const bool noPixels = (mTextureFlags & X3DTEX_NO_PIXELS) != 0;
    device->BeginPalettizedUpload(image);
    size_t index = 0;
    // Walks the image in piece steps, row by row, the order in which mPieces was filled, so index
    // follows the grid; the index bound stops the walk when the grid has fewer pieces.
    for (int32_t y = 0; y < H; y += mPieceHeight)
        for (int32_t x = 0; x < W && index < mPieces.size(); x += mPieceWidth, ++index)
        {
            X3DTextureDataPiece* piece = mPieces[index].Get();
            if (newPieces)
            {
                piece->mX = x;
                piece->mY = y;
                if (!piece->CreateTexture(device, piece->mWidth, piece->mHeight, mPixelFormat, mPalette.Get(),
                                          (mTextureFlags & X3DTEX_MIPMAPS) != 0))
                {
                    // One failed piece marks the whole grid unusable; pieces already made stay in
                    // mPieces until the next release.
                    mPixelFormat = X3DFORMAT_NONE;
                    device->EndPalettizedUpload(image);
                    return false;
                }
            }
            // With X3DTEX_NO_PIXELS the textures are made but left unfilled.
            if (!noPixels)
                piece->Upload(device, image, x, y, piece->mWidth, piece->mHeight, mPixelFormat);
        }
    device->EndPalettizedUpload(image);
    return true;
}

void X3DTextureData::UploadIfChanged(MemoryImage* image, X3DInterfaceImpl* device)
{
    // Same picture and size: an exact flag match needs nothing, and a change only above the low 16
    // bits, say 0x10000, is recorded without uploading.
    if (mPixelFormat != X3DFORMAT_NONE && image->GetPixelWidth() == mWidth &&
        image->GetPixelHeight() == mHeight && image->mChangeCount == mChangeCount)
    {
        if (image->mTextureFlags == mTextureFlags)
            return;
        if (((image->mTextureFlags ^ mTextureFlags) & 0xFFFF) == 0)
        {
            mTextureFlags = image->mTextureFlags;
            return;
        }
    }
    Upload(image, device);
}

X3DTextureDataPiece* X3DTextureData::GetTexture(int x, int y, int* w, int* h, float* uL, float* vT, float* uR,
                                                float* vB)
{
    // After a failed upload the grid may be new while the size is the
    // old one: a texture of no format is never indexed.
    if (mPieces.empty() || mPixelFormat == X3DFORMAT_NONE || x < 0 || y < 0 || x >= mWidth || y >= mHeight)
    {
        *w = *h = 0;
        return nullptr;
    }
    // lx counts from the grid step mPieceWidth, while the coordinates divide by the piece's own
    // width: with pw = 256, x = 300 lies in column 1 at lx = 44, and a 64-wide last piece gives uL
    // = 44 / 64.
    X3DTextureDataPiece* piece = mPieces[size_t((y / mPieceHeight) * mColumns + x / mPieceWidth)].Get();
    const int lx = x % mPieceWidth;
    const int ly = y % mPieceHeight;
    // The part may end at the piece's edge or at the image's, whichever
    // comes first: texels past the image hold only the repeated edge.
    const int right = std::min({piece->mWidth, lx + *w, lx + (mWidth - x)});
    const int bottom = std::min({piece->mHeight, ly + *h, ly + (mHeight - y)});
    *w = right - lx;
    *h = bottom - ly;
    *uL = float(lx) / float(piece->mWidth);
    *vT = float(ly) / float(piece->mHeight);
    *uR = float(right) / float(piece->mWidth);
    *vB = float(bottom) / float(piece->mHeight);
    return piece;
}

X3DTextureDataPiece* X3DTextureData::MapVerticesToPiece(int col, int row, X3DVertex* vertices, int count,
                                                        float* minU, float* minV, float* maxU, float* maxV)
{
    if (col < 0 || row < 0 || col >= mColumns || row >= mRows)
        return nullptr;
    X3DTextureDataPiece* piece = mPieces[size_t(col + row * mColumns)].Get();
    *minU = *minV = 0.0f;
    *maxU = *maxV = 1.0f;
    // A piece smaller than the grid step stretches piece units to its own size: pw = 256 over a
    // 64-wide piece gives fu = 4, so u = 1.1 in column 1 becomes 0.4, texel 25.6 either way.
    const bool resize = piece->mWidth != mPieceWidth || piece->mHeight != mPieceHeight;
    const float fu = float(mPieceWidth) / float(piece->mWidth);
    const float fv = float(mPieceHeight) / float(piece->mHeight);
    for (int i = 0; i < count; ++i)
    {
        vertices[i].u -= float(col);
        vertices[i].v -= float(row);
        if (resize)
        {
            vertices[i].u *= fu;
            vertices[i].v *= fv;
        }
    }
    return piece;
}

Rect X3DTextureData::ClipToImage(const Rect& source) const
{
    const int32_t left = std::max(source.mX, 0);
    const int32_t top = std::max(source.mY, 0);
    // 64-bit so a position plus a size near the int32 limit cannot overflow. Example: source (-10,
    // 5, 50, 20) on an image 30 wide gives left 0 and right min(40, 30) = 30.
    const int64_t right = std::min<int64_t>(int64_t(source.mX) + source.mWidth, mWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(source.mY) + source.mHeight, mHeight);
    if (right <= left || bottom <= top)
        return Rect(left, top, 0, 0);
    return Rect(left, top, int32_t(right - left), int32_t(bottom - top));
}

namespace
{

uint32_t ReadTexel(const uint8_t* texel, int format, const uint32_t* palette)
{
    // Texels are copied with memcpy since a row offset need not be aligned for 16- or 32-bit
    // reads; 32-bit and palette values pass through UnpremultiplyWord.
    switch (format)
    {
    case X3DFORMAT_ARGB4444:
    {
        uint16_t value;
        std::memcpy(&value, texel, 2);
        return From4444(value);
    }
    case X3DFORMAT_RGB565:
    {
        uint16_t value;
        std::memcpy(&value, texel, 2);
        return From565(value);
    }
    case X3DFORMAT_PALETTE8:
        return UnpremultiplyWord(palette[*texel]);
    default:
    {
        uint32_t value;
        std::memcpy(&value, texel, 4);
        return UnpremultiplyWord(value);
    }
    }
}

}

bool X3DTextureData::ReadPieceBack(X3DInterfaceImpl* device, X3DTextureDataPiece* piece, int x, int y,
                                   const uint32_t* palette, uint32_t* bits, int32_t rowLength, int32_t height)
{
    int pitch = 0;
    // pitch is the locked row length in bytes; the base LockForRead gives null, so such a piece
    // reads back false.
    const uint8_t* texels = piece->LockForRead(device, &pitch);
    if (!texels)
        return false;
    // Clips to the destination, so a piece reaching past rowLength or height writes only its part
    // inside.
    const int w = std::min(piece->mWidth, rowLength - x);
    const int h = std::min(piece->mHeight, height - y);
    const int bytes = BytesPerTexel(mPixelFormat);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            bits[size_t(y + row) * rowLength + x + col] =
                ReadTexel(texels + size_t(row) * pitch + size_t(col) * bytes, mPixelFormat, palette);
    piece->UnlockRead(device);
    return true;
}

bool X3DTextureData::ReadBack(X3DInterfaceImpl* device, uint32_t* bits, int32_t rowLength, int32_t height)
{
    if (mPieces.empty() || mPixelFormat == X3DFORMAT_NONE)
        return false;
    std::unique_ptr<uint32_t[]> palette;
    if (mPixelFormat == X3DFORMAT_PALETTE8)
    {
        // All pieces share mPalette, so its entries are read once, through the first piece.
        palette = mPieces[0]->ReadPalette(mPalette.Get());
        if (!palette)
            return false;
    }
    for (int32_t row = 0; row < mRows; ++row)
        for (int32_t col = 0; col < mColumns; ++col)
        {
            X3DTextureDataPiece* piece = mPieces[size_t(row * mColumns + col)].Get();
            // Stops at the first piece that fails, leaving the earlier pieces' pixels already
            // written.
            if (!ReadPieceBack(device, piece, col * mPieceWidth, row * mPieceHeight, palette.get(), bits,
                               rowLength, height))
                return false;
        }
    return true;
}

}
