/*
 * Wraps one OpenGL texture name that the piece owns and deletes on destruction. CreateTexture
 * allocates storage without pixels, bound with the device's filter and wrap settings. Read and
 * write locks share one staging buffer, so only one lock can be open at a time. The staging pixels
 * are held in BGRA byte order: reads swap into it, and writes swap back unless the device uploads
 * BGRA or has lent a palette.
 */
#include "graphics/x3d/GL3DTextureDataPiece.h"

#include "graphics/Rect.h"
#include "graphics/x3d/GL3DInterface.h"
#include "graphics/x3d/X3DPixels.h"

#include <SDL_opengl.h>

namespace Lark
{

GL3DTextureDataPiece::~GL3DTextureDataPiece()
{
    // Name 0 is never generated, so a piece without a texture deletes nothing.
    if (mTextureName != 0)
    {
        GLuint name = mTextureName;
        glDeleteTextures(1, &name);
    }
}

void GL3DTextureDataPiece::ApplyFilter(bool linear)
{
    // Acts on the bound texture, so callers bind it first; CreateTexture does so through
    // SetTextureState.
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    mLinearFilter = linear;
}

bool GL3DTextureDataPiece::CreateTexture(X3DInterfaceImpl* device, int width, int height, int, RefCount*,
                                         bool)
{
    GL3DInterface* gl = dynamic_cast<GL3DInterface*>(device);
    // The format, data and final flag are not used.
    if (!gl || width < 1 || height < 1)
        return false;
    // Stale errors are drained so the final check reflects only this texture's allocation.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return false;
    mTextureName = name;
    gl->SetTextureState(this);
    ApplyFilter(mLinearFilter);
    // GL_CLAMP is the fallback when edge clamping is missing.
    const GLint wrap = gl->mEdgeClampSupported ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // With null data, storage is reserved but its contents are undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl->mInternalFormat), width, height, 0, gl->mUploadFormat,
                 GL_UNSIGNED_BYTE, nullptr);
    // Too large, or out of memory: the image then draws as nothing.
    return glGetError() == GL_NO_ERROR;
}

uint8_t* GL3DTextureDataPiece::LockForRead(X3DInterfaceImpl* device, int* pitch)
{
    GL3DInterface* gl = dynamic_cast<GL3DInterface*>(device);
    // A buffer that is still held means a lock is already open, so a second lock gets null.
    if (!gl || mStagingPixels || mTextureName == 0 || mWidth < 1 || mHeight < 1)
        return nullptr;
    gl->SetTextureState(this);
    // A 256 x 128 piece stages 32768 pixels with a pitch of 1024 bytes.
    mStagingCount = mWidth * mHeight;
    mStagingPixels.reset(new uint32_t[size_t(mStagingCount)]());
    // Each pixel takes 4 bytes, so rows come back tightly packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, gl->mReadFormat, GL_UNSIGNED_BYTE, mStagingPixels.get());
    if (gl->mReadFormat != GL_BGRA)
        for (int32_t i = 0; i < mStagingCount; ++i)
            mStagingPixels[size_t(i)] = SwapRedBlue(mStagingPixels[size_t(i)]);
    *pitch = mWidth * 4;
    return reinterpret_cast<uint8_t*>(mStagingPixels.get());
}

void GL3DTextureDataPiece::UnlockRead(X3DInterfaceImpl*)
{
    mStagingPixels.reset();
    mStagingCount = 0;
}

// The buffer covers only the area and is zero-filled; nothing is read from the texture.
uint8_t* GL3DTextureDataPiece::LockForWrite(X3DInterfaceImpl*, int* pitch, const Rect& area, int)
{
    if (mStagingPixels || area.mWidth < 1 || area.mHeight < 1)
        return nullptr;
    mStagingCount = area.mWidth * area.mHeight;
    mStagingPixels.reset(new uint32_t[size_t(mStagingCount)]());
    *pitch = area.mWidth * 4;
    return reinterpret_cast<uint8_t*>(mStagingPixels.get());
}

// The buffer was sized from LockForWrite's area, so this area must be the same rectangle.
void GL3DTextureDataPiece::UnlockWrite(X3DInterfaceImpl* device, const Rect& area, int)
{
    GL3DInterface* gl = dynamic_cast<GL3DInterface*>(device);
    if (!mStagingPixels)
        return;
    if (gl && mTextureName != 0)
    {
        gl->SetTextureState(this);
        // A lent palette is already in the upload order.
        if (gl->mUploadFormat != GL_BGRA && !gl->IsPaletteLent())
            for (int32_t i = 0; i < mStagingCount; ++i)
                mStagingPixels[size_t(i)] = SwapRedBlue(mStagingPixels[size_t(i)]);
        // Rows are area.mWidth pixels wide, and the unpack alignment of 1 from SetupRenderState
        // applies.
        glTexSubImage2D(GL_TEXTURE_2D, 0, area.mX, area.mY, area.mWidth, area.mHeight, gl->mUploadFormat,
                        GL_UNSIGNED_BYTE, mStagingPixels.get());
    }
    // The buffer is released even when there was no device or texture to upload to.
    mStagingPixels.reset();
    mStagingCount = 0;
}

}
