#include "app/AppGraphicsHost.h"

#include "app/LarkAppBase.h"

namespace Lark
{

AppGraphicsHost::AppGraphicsHost(LarkAppBase* app) : X3DGraphicsHost(nullptr), mApp(app) {}

void AppGraphicsHost::AddMemoryImage(MemoryImage* image)
{
    mApp->AddMemoryImage(image);
}

void AppGraphicsHost::RemoveMemoryImage(MemoryImage* image)
{
    X3DGraphicsHost::RemoveImageTexture(image);
    mApp->RemoveMemoryImage(image);
}

void AppGraphicsHost::ClearUpdateBacklog(bool suppress)
{
    mApp->ClearUpdateBacklog(suppress);
}

}
