/*
 * Connects the image and graphics services to the application: image registration and backlog
 * clearing go to LarkAppBase, and screen sizes are read from it.
 */
#include "app/AppGraphicsHost.h"

#include "app/LarkAppBase.h"

namespace Lark
{

// The base class is built with nullptr, so no accelerated interface is set until one is published
// later.
AppGraphicsHost::AppGraphicsHost(LarkAppBase* app) : X3DGraphicsHost(nullptr), mApp(app) {}

void AppGraphicsHost::AddMemoryImage(MemoryImage* image)
{
    mApp->AddMemoryImage(image);
}

void AppGraphicsHost::RemoveMemoryImage(MemoryImage* image)
{
    // The image's texture is released through the base class first, and only then does the
    // application unregister the image.
    X3DGraphicsHost::RemoveImageTexture(image);
    mApp->RemoveMemoryImage(image);
}

void AppGraphicsHost::ClearUpdateBacklog(bool suppress)
{
    mApp->ClearUpdateBacklog(suppress);
}

void AppGraphicsHost::GetScreenSizes(int32_t& logicalWidth, int32_t& logicalHeight, int32_t& realWidth,
                                     int32_t& realHeight)
{
    // The logical size comes from the application's mWidth and mHeight fields; the real size comes
    // from its getters.
    logicalWidth = mApp->mWidth;
    logicalHeight = mApp->mHeight;
    realWidth = mApp->GetRealWidth();
    realHeight = mApp->GetRealHeight();
}

}
