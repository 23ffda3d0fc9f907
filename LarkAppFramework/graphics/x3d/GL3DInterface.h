#pragma once

#include "core/RefPtr.h"
#include "graphics/x3d/X3DInterfaceImpl.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lark
{

class GL3DTextureDataPiece;
struct GLFramebufferApi;

// The OpenGL device of the accelerated layer: the fixed-function pipeline
// with vertex arrays, texture objects, blending and framebuffer objects
// (to render into images and, on a scaled display, to draw each frame
// off-screen at the real size before showing it in the present rectangle).
// The OpenGL context must be current on this thread from InitDevice until
// the interface is gone. OpenGL enums and names are kept as uint32_t /
// int32_t (GLenum, GLuint, GLint) so that this header needs no OpenGL.
class GL3DInterface : public X3DInterfaceImpl
{
public:
    bool mValid = true;           // false after a device failure
    int32_t mClearFramesLeft = 0; // frames that begin with a clear to opaque black
    bool mSkipDeviceHook = false; // true: the probe does not call DeviceInitHook
    uint32_t mReadFormat;         // pixel formats of read-back, storage and upload
    uint32_t mInternalFormat;
    uint32_t mUploadFormat;
    uint32_t mTargetFramebuffer = 0; // for rendering into images
    int32_t mTargetNesting = 0;
    int32_t mSavedFramebuffer = 0; // bound before the outermost use
    uint32_t mAttachedTexture = 0;
    bool mEdgeClampSupported = false;
    bool mFramebufferSupported = false;
    int32_t mTargetPieceIndex = -1;              // next piece of the render target; -1 none
    std::unique_ptr<Image> mRenderTargetImage;   // made once, reused
    MemoryImage* mRenderTargetSource = nullptr;  // the image being rendered into; not owned
    bool mClearTargetPieces = false;             // the target's pieces are new: clear each before drawing
    RefPtr<GL3DTextureDataPiece> mScreenTexture; // the off-screen frame, when the display is scaled
    uint32_t mScreenFramebuffer = 0;
    int32_t mSavedScreenFramebuffer = 0;
    float mScreenTexScaleX = 1.0f; // used fraction of the off-screen texture
    float mScreenTexScaleY = 1.0f;
    float mSavedViewport[4] = {};
    float mSavedTargetViewport[4] = {};

    explicit GL3DInterface(X3DHost* host);
    ~GL3DInterface() override;

    void ApplyTransform() override;
    bool IsValid() override;
    bool Present() override;
    void SetupRenderState() override;
    void SetViewportSize(int width, int height) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    Image* BeginRenderToImage(MemoryImage* image, bool flag) override;
    bool NextRenderTargetPiece() override;
    void EndRenderToImage(Image* target) override;

    void ReleaseDeviceObjects() override;
    void BeginPalettizedUpload(MemoryImage* image) override;
    void EndPalettizedUpload(MemoryImage* image) override;
    X3DTextureDataPiece* CreateTexturePiece() override;
    bool InitDevice() override;
    bool BeginFrame() override;
    void EndFrame() override;
    void DrawPrimitives(int type, const X3DVertex* vertices, int count) override;
    void SetBlendMode(int mode) override;
    void ApplyLinearFilter(bool linear) override;
    void SetTexture(X3DTextureDataPiece* piece) override;
    void ReservedDeviceHook(int a, int b) override;

    // Called once by the device probe unless mSkipDeviceHook is set.
    virtual void DeviceInitHook();

    // name occurs in the extension list as a whole word.
    static bool HasExtension(const char* extensions, const char* name);
    // The probe's choice of read, storage and upload formats.
    static void ChooseFormats(const char* extensions, uint32_t* readFormat, uint32_t* internalFormat,
                              uint32_t* uploadFormat);

    // An image is uploading with a palette lent in the upload order.
    bool IsPaletteLent() const { return mSavedPalette != nullptr; }

protected:
    // The image handed out as the render target of BeginRenderToImage.
    virtual Image* CreateRenderTargetImage(int width, int height);

private:
    bool ProbeDevice();
    bool CreateScreenTarget();
    void SetupProjection();
    void DrawScreenTarget();
    bool EnterTargetFramebuffer();
    void LeaveTargetFramebuffer();
    bool AttachTargetTexture(uint32_t texture);
    bool FramebufferComplete(const char* where);

    std::unique_ptr<GLFramebufferApi> mFbo;
    std::unique_ptr<uint32_t[]> mSavedPalette; // the image's own palette while a converted one is lent
    std::vector<X3DVertex> mColourScratch;     // vertices with colours in OpenGL's byte order
    bool mFrameUsesScreenTarget = false;       // the current frame draws into the off-screen frame
};

}
