/*
 * Drives the accelerated layer through fixed-function OpenGL on the current SDL context.
 * InitDevice resets the pixel offset and scales, then probes the device. The probe reads the
 * extension string to choose pixel formats, edge clamping, framebuffer support and texture size
 * limits, and creates an off-screen frame texture when the host wants one. Each frame then either
 * draws straight into the bound framebuffer or, between BeginFrame and EndFrame, into the
 * off-screen frame. DrawScreenTarget then stretches that frame onto the present rectangle.
 * Framebuffer calls go through GLFramebufferApi pointers loaded at probe time. Palettes are
 * converted to upload order between BeginPalettizedUpload and EndPalettizedUpload.
 */
#include "graphics/x3d/GL3DInterface.h"

#include "text/AsciiChar.h"
#include "debug/Trace.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/GL3DTextureDataPiece.h"
#include "graphics/x3d/GLFramebufferApi.h"
#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DPixels.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureSize.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

namespace Lark
{

// The header stores GL names in uint32_t fields and passes their addresses, as in mDelete(1,
// &mScreenFramebuffer), so the sizes must match exactly.
static_assert(sizeof(GLuint) == sizeof(uint32_t) && sizeof(GLenum) == sizeof(uint32_t) &&
                  sizeof(GLint) == sizeof(int32_t),
              "OpenGL names and enums are kept in 32-bit fields");

void GLFramebufferApi::Load()
{
    // Each pointer stays null when the entry point is not found, which IsComplete detects.
    mGen = reinterpret_cast<PFNGLGENFRAMEBUFFERSEXTPROC>(SDL_GL_GetProcAddress("glGenFramebuffersEXT"));
    mDelete =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSEXTPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffersEXT"));
    mBind = reinterpret_cast<PFNGLBINDFRAMEBUFFEREXTPROC>(SDL_GL_GetProcAddress("glBindFramebufferEXT"));
    mAttach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(
        SDL_GL_GetProcAddress("glFramebufferTexture2DEXT"));
    mCheck = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(
        SDL_GL_GetProcAddress("glCheckFramebufferStatusEXT"));
}

bool GLFramebufferApi::IsComplete() const
{
    // All five entry points are needed. The probe requires this together with the extension, and
    // ReleaseDeviceObjects deletes framebuffers only when this holds.
    return mGen && mDelete && mBind && mAttach && mCheck;
}

// All three formats start as GL_RGBA until ChooseFormats runs during the probe.
GL3DInterface::GL3DInterface(X3DHost* host)
    : X3DInterfaceImpl(host), mReadFormat(GL_RGBA), mInternalFormat(GL_RGBA), mUploadFormat(GL_RGBA),
      mFbo(new GLFramebufferApi())
{
    mName = "GL";
    mPreventLag = false;
    mCheckVertexColours = true;
    mDeviceTransformSupport = true;
}

GL3DInterface::~GL3DInterface()
{
    Cleanup();
    mScreenTexture = nullptr;
}

void GL3DInterface::ApplyTransform()
{
    // Vertices already batched are drawn first, under the matrix they were queued with.
    FlushBatch();
    glMatrixMode(GL_MODELVIEW);
    if (mDeviceTransformStack.empty())
    {
        glLoadIdentity();
        return;
    }
    // Maps the 3x3 2D matrix into the GL 4x4: m02 and m12 become the translation and the third row
    // becomes w. A shift by (5, 7) has column 3 = (5, 7, 0, 1).
    const TransformMatrix& m = mDeviceTransformStack.back();
    // Column-major 4 x 4 with z left alone.
    const GLfloat matrix[16] = {m.m00, m.m10, 0, m.m20, m.m01, m.m11, 0, m.m21,
                                0,     0,     1, 0,     m.m02, m.m12, 0, m.m22};
    glLoadMatrixf(matrix);
}

bool GL3DInterface::IsValid()
{
    return mValid;
}

bool GL3DInterface::Present()
{
    // Only reports the error state; no buffer swap happens here.
    return mErrorCode == 0;
}

void GL3DInterface::SetupProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The off-screen case uses the texture's full, possibly padded, size. The window case has y
    // pointing down, with 0 at the top.
    if (mScreenTexture)
        // y up: the frame lands upside down in the texture, and the final
        // pass turns it back.
        glOrtho(0, mScreenTexture->mWidth, 0, mScreenTexture->mHeight, -1, 1);
    else
        glOrtho(0, mRealWidth, mRealHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

void GL3DInterface::SetupRenderState()
{
    SetupProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    // Alignment 1 lets rows of any width upload without padding bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void GL3DInterface::SetViewportSize(int width, int height)
{
    glViewport(0, 0, width, height);
}

void GL3DInterface::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // No antialiasing: the line is drawn as a plain line.
    DrawLine(x1, y1, x2, y2, color, drawMode);
}

// Looks for name at every position and accepts only hits bounded by spaces or the string ends. In
// "GL_EXT_bgra_ext GL_EXT_bgra" the first hit ends at '_' and is skipped, while the second ends at
// '\0' and matches. A null or empty name gives false.
bool GL3DInterface::HasExtension(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name))
    {
        const bool startsWord = p == extensions || IsAsciiSpace(p[-1]);
        const bool endsWord = p[length] == '\0' || IsAsciiSpace(p[length]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// The storage format always stays RGBA. With only GL_IMG_texture_format_BGRA8888 present, uploads
// use BGRA but read-back stays RGBA.
void GL3DInterface::ChooseFormats(const char* extensions, uint32_t* readFormat, uint32_t* internalFormat,
                                  uint32_t* uploadFormat)
{
    *readFormat = *internalFormat = *uploadFormat = GL_RGBA;
    if (HasExtension(extensions, "GL_EXT_bgra"))
        *uploadFormat = *readFormat = GL_BGRA;
    else if (HasExtension(extensions, "GL_APPLE_texture_format_BGRA8888") ||
             HasExtension(extensions, "GL_IMG_texture_format_BGRA8888"))
    {
        *uploadFormat = GL_BGRA;
        if (HasExtension(extensions, "GL_EXT_read_format_bgra"))
            *readFormat = GL_BGRA;
    }
}

bool GL3DInterface::InitDevice()
{
    gX3DPixelOffset = 0.0f;
    mScreenTexScaleX = mScreenTexScaleY = 1.0f;
    return ProbeDevice();
}

bool GL3DInterface::ProbeDevice()
{
    // Null when no context is current on this thread, which would leave every OpenGL call without
    // effect.
    if (!SDL_GL_GetCurrentContext())
    {
        // Without a context every OpenGL call would do nothing in silence.
        gX3DLastErrorText = std::string("no current OpenGL context: ") + SDL_GetError();
        mValid = false;
        return false;
    }
    // Reset here; it may be set to 10 at the end of the probe.
    mClearFramesLeft = 0;
    SetupRenderState();
    // Runs after the base render state is set, so the hook can change it.
    if (!mSkipDeviceHook)
        DeviceInitHook();

    // A null list fails the probe before any extension is tested.
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext)
    {
        gX3DLastErrorText = "OpenGL gives no extension list";
        mValid = false;
        return false;
    }
    ChooseFormats(ext, &mReadFormat, &mInternalFormat, &mUploadFormat);
    mEdgeClampSupported =
        HasExtension(ext, "GL_EXT_texture_edge_clamp") || HasExtension(ext, "GL_SGIS_texture_edge_clamp");
    mFbo->Load();
    mFramebufferSupported = HasExtension(ext, "GL_EXT_framebuffer_object") && mFbo->IsComplete();
    // Power-of-two sizes are required unless one of the two non-power-of-two extensions is
    // present.
    gTexturesPowerOfTwo = !(HasExtension(ext, "GL_ARB_texture_non_power_of_two") ||
                            HasExtension(ext, "GL_APPLE_texture_2D_limited_npot"));

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A driver reporting 4096 gives limits of 1 to 4096 and an aspect limit of 65536. A zero or
    // negative answer falls back to 64 x 64 with square textures only.
    if (maxSize <= 0)
    {
        gTextureMinWidth = gTextureMinHeight = gTextureMaxWidth = gTextureMaxHeight = 64;
        gTextureMaxAspect = 1;
    }
    else
    {
        gTextureMinWidth = gTextureMinHeight = 1;
        gTextureMaxWidth = gTextureMaxHeight = maxSize;
        gTextureMaxAspect = 65536;
    }
    ClampTextureSizeLimits();
    gTextureSupportedFormats = X3DFORMAT_ARGB8888;
    mHost->RequestFullRedraw();

    // If an off-screen frame is wanted but cannot be made, the probe fails with error code 8.
    // Otherwise, when the present rectangle differs from the whole display, the next ten
    // non-target frames clear the entire buffer first.
    if (mHost->WantsOffscreenFrame())
    {
        if (!CreateScreenTarget())
        {
            mValid = false;
            mErrorCode = 8;
            return false;
        }
    }
    else if (mHost->GetPresentRect() != Rect(0, 0, mHost->GetDisplayWidth(), mHost->GetDisplayHeight()))
        mClearFramesLeft = 10;
    return true;
}

// With power-of-two textures an 800 x 600 frame gets a 1024 x 1024 texture, and the scales become
// 0.78125 and 0.5859375, the used share that DrawScreenTarget samples.
bool GL3DInterface::CreateScreenTarget()
{
    if (!mFramebufferSupported || mRealWidth < 1 || mRealHeight < 1)
        return false;
    int32_t W = mRealWidth;
    int32_t H = mRealHeight;
    if (gTexturesPowerOfTwo)
    {
        W = NextPowerOfTwo(mRealWidth);
        H = NextPowerOfTwo(mRealHeight);
        mScreenTexScaleX = float(mRealWidth) / float(W);
        mScreenTexScaleY = float(mRealHeight) / float(H);
    }
    RefPtr<GL3DTextureDataPiece> texture(new GL3DTextureDataPiece());
    texture->mWidth = W;
    texture->mHeight = H;
    // Storage only, with no pixels. CreateTexture bound the texture, so the binding is cleared
    // straight after.
    const bool made = texture->CreateTexture(this, W, H, X3DFORMAT_ARGB8888, nullptr, false);
    SetTextureState(nullptr);
    if (!made)
        return false;
    mScreenTexture = texture;
    // Stale errors are drained so that the check after mGen sees only its own error.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint framebuffer = 0;
    mFbo->mGen(1, &framebuffer);
    mScreenFramebuffer = framebuffer;
    if (glGetError() != GL_NO_ERROR)
        return false;
    // A new texture's pixels are undefined (some drivers hand out whatever
    // memory they got): start the frame black, as a window starts.
    GLint saved = 0;
    // The current binding is saved and restored once the new frame has been cleared.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &saved);
    mFbo->mBind(GL_FRAMEBUFFER_EXT, mScreenFramebuffer);
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, mScreenTexture->mTextureName, 0);
    if (FramebufferComplete("screen"))
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The texture is detached so the framebuffer holds nothing between frames; BeginFrame attaches
    // it again.
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    mFbo->mBind(GL_FRAMEBUFFER_EXT, GLuint(saved));
    // Recomputed now that mScreenTexture is set, switching to the texture-sized y-up projection.
    SetupProjection();
    return true;
}

bool GL3DInterface::FramebufferComplete(const char*)
{
    // The where argument is unused; only the numeric status is logged.
    const GLenum status = mFbo->mCheck(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    LogPrintf("glCheckFramebufferStatus - %d", int(status));
    return false;
}

bool GL3DInterface::BeginFrame()
{
    // Once an error code is set, no frame begins again.
    if (mErrorCode != 0)
        return false;
    glEnable(GL_BLEND);
    // Texture colours are multiplied by the vertex colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_CULL_FACE);
    // A frame that begins while an image is the target draws into that
    // image, not into the off-screen frame or the window.
    const bool inTarget = mTargetNesting > 0;
    // Counts down only on frames that go to the window or to the off-screen frame.
    if (mClearFramesLeft > 0 && !inTarget)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        --mClearFramesLeft;
    }
    // The off-screen frame is used only when it exists and no image target is active.
    mFrameUsesScreenTarget = mScreenTexture && !inTarget;
    if (!mFrameUsesScreenTarget)
        return true;
    GLint saved = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &saved);
    // Both the binding and the viewport are restored by DrawScreenTarget at the end of the frame.
    mSavedScreenFramebuffer = saved;
    mFbo->mBind(GL_FRAMEBUFFER_EXT, mScreenFramebuffer);
    glGetFloatv(GL_VIEWPORT, mSavedViewport);
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, mScreenTexture->mTextureName,
                  0);
    if (FramebufferComplete("frame"))
    {
        // Matches the ortho that SetupProjection sets up for the off-screen frame.
        glViewport(0, 0, mScreenTexture->mWidth, mScreenTexture->mHeight);
        return true;
    }
    // Rolls the binding back and marks the device failed, so every later BeginFrame returns false
    // at the first check.
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    mFbo->mBind(GL_FRAMEBUFFER_EXT, GLuint(mSavedScreenFramebuffer));
    mFrameUsesScreenTarget = false;
    mValid = false;
    mErrorCode = 8;
    return false;
}

void GL3DInterface::DrawScreenTarget()
{
    // The window's viewport and binding come back before the quad is drawn into them.
    glViewport(GLint(mSavedViewport[0]), GLint(mSavedViewport[1]), GLsizei(mSavedViewport[2]),
               GLsizei(mSavedViewport[3]));
    mFbo->mAttach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    mFbo->mBind(GL_FRAMEBUFFER_EXT, GLuint(mSavedScreenFramebuffer));

    // Both matrices are pushed so the frame's own transforms survive; they are popped at the end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, mHost->GetDisplayWidth(), mHost->GetDisplayHeight(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const Rect r = mHost->GetPresentRect();
    const float x = float(r.mX), y = float(r.mY), w = float(r.mWidth), h = float(r.mHeight);
    // Strip order is top-left, bottom-left, top-right, bottom-right. The frame was drawn y-up, so
    // texture v 0 goes at the top and turns it right way up. Only up to the scale is sampled: v
    // runs to 0.5859 for 600 of 1024 rows.
    const X3DVertex quad[4] = {{x, y, 0, 0xFFFFFFFFu, 0, 0},
                               {x, y + h, 0, 0xFFFFFFFFu, 0, mScreenTexScaleY},
                               {x + w, y, 0, 0xFFFFFFFFu, mScreenTexScaleX, 0},
                               {x + w, y + h, 0, 0xFFFFFFFFu, mScreenTexScaleX, mScreenTexScaleY}};
    // Batching is off so DrawBatch draws at once; the caller's setting is restored afterwards.
    const bool batching = mBatching;
    mBatching = false;
    SetLinearBlendState(true);
    // Copies the frame over the window, alpha included, with no blending. SetBlendMode then
    // restores the current mode.
    glBlendFunc(GL_ONE, GL_ZERO);
    DrawBatch(X3DPRIM_TRIANGLESTRIP, mScreenTexture.Get(), quad, 4, false);
    mBatching = batching;
    SetBlendMode(mDrawMode);
    SetTextureState(nullptr);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GL3DInterface::EndFrame()
{
    if (mFrameUsesScreenTarget)
        DrawScreenTarget();
    mFrameUsesScreenTarget = false;
    // Blocks until OpenGL has finished the frame.
    if (mPreventLag)
        glFinish();
}

void GL3DInterface::DrawPrimitives(int type, const X3DVertex* vertices, int count)
{
    // Zero or a negative count draws nothing.
    if (count < 1)
        return;
    GL3DTextureDataPiece* piece = dynamic_cast<GL3DTextureDataPiece*>(mCurrentTexture.Get());
    // ApplyFilter sets parameters on the bound texture, so this relies on mCurrentTexture being
    // bound. Recording the filter on the piece skips repeat calls.
    if (piece && piece->mLinearFilter != mLinearFilter)
        piece->ApplyFilter(mLinearFilter);

    static const GLenum kModes[7] = {GL_TRIANGLES, GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                     GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    // Type 0 and any out-of-range type draw triangles. Type 5 draws a triangle strip.
    const GLenum mode = type >= 1 && type <= 6 ? kModes[type] : GL_TRIANGLES;

    const X3DVertex* source = vertices;
    if (mVertexColoursVary)
    {
        // OpenGL reads colour bytes as R, G, B, A: swapped in a copy, so the
        // caller's vertices stay as they were.
        mColourScratch.assign(vertices, vertices + count);
        for (X3DVertex& v : mColourScratch)
            v.mColor = SwapRedBlue(v.mColor);
        source = mColourScratch.data();
    }
    // X3DVertex layout: x and y at offset 0, z at 8, the packed colour at 12, u and v at 16.
    const char* base = reinterpret_cast<const char*>(source);
    if (mCurrentTexture)
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(X3DVertex), base + 16);
    }
    else
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (mVertexColoursVary)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(X3DVertex), base + 12);
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        // Without varying colours, the first vertex's colour applies to all. It is packed as ARGB,
        // so 0x80FF0000 becomes red 255 with alpha 128.
        const uint32_t c = source[0].mColor;
        glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24));
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(X3DVertex), base);
    glDrawArrays(mode, 0, count);
}

void GL3DInterface::SetBlendMode(int mode)
{
    // Other modes leave the current blend function unchanged.
    if (mode == X3DBLEND_NORMAL)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else if (mode == X3DBLEND_ADDITIVE)
        glBlendFunc(GL_ONE, GL_ONE);
}

// Filtering is applied per texture in DrawPrimitives instead.
void GL3DInterface::ApplyLinearFilter(bool) {}

// A null piece, or one that is not a GL piece, turns texturing off.
void GL3DInterface::SetTexture(X3DTextureDataPiece* piece)
{
    GL3DTextureDataPiece* glPiece = dynamic_cast<GL3DTextureDataPiece*>(piece);
    if (glPiece)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, glPiece->mTextureName);
    }
    else
    {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void GL3DInterface::ReservedDeviceHook(int, int) {}

void GL3DInterface::DeviceInitHook() {}

X3DTextureDataPiece* GL3DInterface::CreateTexturePiece()
{
    return new GL3DTextureDataPiece();
}

// Swaps in a 256-entry palette already in upload order and keeps the image's own palette in
// mSavedPalette. UnlockWrite sees IsPaletteLent and skips its swap. Does nothing without a palette
// or while one is already lent.
void GL3DInterface::BeginPalettizedUpload(MemoryImage* image)
{
    if (!image->mPalette || mSavedPalette)
        return;
    std::unique_ptr<uint32_t[]> lent(new uint32_t[256]);
    for (int i = 0; i < 256; ++i)
        lent[i] = mUploadFormat == GL_BGRA ? image->mPalette[i] : SwapRedBlue(image->mPalette[i]);
    mSavedPalette = std::move(image->mPalette);
    image->mPalette = std::move(lent);
}

// Gives the image its own palette back. An image that was never lent one is left untouched.
void GL3DInterface::EndPalettizedUpload(MemoryImage* image)
{
    if (mSavedPalette)
        image->mPalette = std::move(mSavedPalette);
}

void GL3DInterface::ReleaseDeviceObjects()
{
    mScreenTexture = nullptr;
    // Framebuffers are deleted only when the entry points loaded, but both names are zeroed either
    // way.
    if (mFbo->IsComplete())
    {
        if (mScreenFramebuffer != 0)
            mFbo->mDelete(1, &mScreenFramebuffer);
        if (mTargetFramebuffer != 0)
            mFbo->mDelete(1, &mTargetFramebuffer);
    }
    mScreenFramebuffer = mTargetFramebuffer = 0;
    // The render target image is destroyed and recreated on the next BeginRenderToImage.
    mRenderTargetImage.reset();
}

}
