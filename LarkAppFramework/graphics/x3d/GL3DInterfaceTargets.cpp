// Rendering into images through a framebuffer object, one texture piece of
// the image at a time.
#include "graphics/x3d/GL3DInterface.h"

#include "debug/Trace.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/GL3DTextureDataPiece.h"
#include "graphics/x3d/GLFramebufferApi.h"
#include "graphics/x3d/X3DImage.h"
#include "graphics/x3d/X3DTextureData.h"

#include <SDL_opengl.h>

namespace Lark
{

// Nested entries only count. The outermost one ends the scene, creates the target framebuffer on
// first use and saves the current binding. Two nested calls leave mTargetNesting at 2 with one
// bind.
bool GL3DInterface::EnterTargetFramebuffer()
{
    if (!mFramebufferSupported)
        return false;
    if (mTargetNesting == 0)
    {
        EndScene();
        if (mTargetFramebuffer == 0)
        {
            GLuint framebuffer = 0;
            mFbo->mGen(1, &framebuffer);
            mTargetFramebuffer = framebuffer;
        }
        GLint saved = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &saved);
        mSavedFramebuffer = saved;
        mFbo->mBind(GL_FRAMEBUFFER_EXT, mTargetFramebuffer);
    }
    ++mTargetNesting;
    return true;
}

// An unmatched call is ignored. Only the last matching call detaches, restores the saved binding
// and forgets the attached texture.
void GL3DInterface::LeaveTargetFramebuffer()
{
    if (mTargetNesting == 0)
        return;
    if (--mTargetNesting > 0)
        return;
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    mFbo->mBind(GL_FRAMEBUFFER_EXT, GLuint(mSavedFramebuffer));
    mAttachedTexture = 0;
}

// Switching to another texture flushes the batch first, so queued vertices land in the previous
// piece.
bool GL3DInterface::AttachTargetTexture(uint32_t texture)
{
    if (mAttachedTexture != 0 && mAttachedTexture != texture)
    {
        FlushBatch();
        mAttachedTexture = 0;
    }
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    if (!FramebufferComplete("target"))
        return false;
    mAttachedTexture = texture;
    return true;
}

Image* GL3DInterface::CreateRenderTargetImage(int width, int height)
{
    return new X3DImage(this, width, height);
}

// Returns the shared target image once its first piece is attached, or null. Drawing then proceeds
// piece by piece through NextRenderTargetPiece until it returns false, then EndRenderToImage.
Image* GL3DInterface::BeginRenderToImage(MemoryImage* image, bool flag)
{
    if (!image || !EnterTargetFramebuffer())
        return nullptr;
    if (!mRenderTargetImage)
        mRenderTargetImage.reset(CreateRenderTargetImage(image->mWidth, image->mHeight));
    // Pieces made now hold nothing defined yet: they are cleared before
    // drawing, also when a change of flags rebuilds an existing texture.
    RefPtr<X3DTextureDataPiece> firstPiece;
    if (image->mTextureData && !image->mTextureData->mPieces.empty())
        firstPiece = image->mTextureData->mPieces[0];
    image->mTextureFlags |= X3DTEX_NO_PIXELS;
    // Without flag the texture is also asked for plain power-of-two pieces.
    if (!flag)
        image->mTextureFlags |= X3DTEX_PLAIN_POW2;
    EnsureImageTexture(image);
    const X3DTextureData* data = image->mTextureData;
    // If the image had piece P before and EnsureImageTexture keeps P, nothing is cleared. A
    // rebuilt or new texture makes every piece clear first.
    mClearTargetPieces = !firstPiece || !data || data->mPieces.empty() || data->mPieces[0] != firstPiece;

    // The viewport and both matrices are saved here and restored by EndRenderToImage.
    glGetFloatv(GL_VIEWPORT, mSavedTargetViewport);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    mRenderTargetSource = image;
    mRenderTargetImage->mWidth = image->mWidth;
    mRenderTargetImage->mHeight = image->mHeight;
    mTargetPieceIndex = 0;
    // If the first piece cannot be attached, everything is undone at once.
    if (NextRenderTargetPiece())
        return mRenderTargetImage.get();
    EndRenderToImage(mRenderTargetImage.get());
    return nullptr;
}

bool GL3DInterface::NextRenderTargetPiece()
{
    if (mTargetPieceIndex < 0 || !mRenderTargetSource)
        return false;
    const X3DTextureData* data = mRenderTargetSource->mTextureData;
    if (!data || data->mPixelFormat == X3DFORMAT_NONE || size_t(mTargetPieceIndex) >= data->mPieces.size())
        return false;
    FlushBatch(); // what is pending belongs to the previous piece
    GL3DTextureDataPiece* piece =
        dynamic_cast<GL3DTextureDataPiece*>(data->mPieces[size_t(mTargetPieceIndex)].Get());
    // The index moves on before attaching, so a failed piece is not retried.
    ++mTargetPieceIndex;
    if (!piece || !AttachTargetTexture(piece->mTextureName))
        return false;
    glViewport(0, 0, piece->mWidth, piece->mHeight);
    // Pieces are placed in texture pixels. With scaling, a piece at x 256, 256 wide, at scale 0.5
    // covers image x 512 to 1024.
    double left = piece->mX, right = piece->mX + piece->mWidth;
    double bottom = piece->mY, top = piece->mY + piece->mHeight;
    if (data->mScaled)
    {
        left /= data->mScaleX;
        right /= data->mScaleX;
        bottom /= data->mScaleY;
        top /= data->mScaleY;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // y up: image row piece y lands in the texture's first row, where
    // uploads put it too.
    glOrtho(left, right, bottom, top, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    if (mClearTargetPieces)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

void GL3DInterface::EndRenderToImage(Image* target)
{
    // Only the image handed out by BeginRenderToImage ends the render; anything else is ignored.
    if (mTargetPieceIndex < 0 || !target || target != mRenderTargetImage.get())
        return;
    mTargetPieceIndex = -1;
    mRenderTargetSource = nullptr;
    EndScene();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(GLint(mSavedTargetViewport[0]), GLint(mSavedTargetViewport[1]),
               GLsizei(mSavedTargetViewport[2]), GLsizei(mSavedTargetViewport[3]));
    // The framebuffer binding is restored last, after the viewport and matrices.
    LeaveTargetFramebuffer();
}

}
