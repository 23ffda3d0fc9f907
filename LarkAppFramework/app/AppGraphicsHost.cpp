#include "app/AppGraphicsHost.h"

#include "app/LarkAppBase.h"

namespace Lark
{

AppGraphicsHost::AppGraphicsHost(LarkAppBase* app) : mApp(app) {}

void AppGraphicsHost::AddMemoryImage(MemoryImage* image)
{
    mApp->AddMemoryImage(image);
}

void AppGraphicsHost::RemoveMemoryImage(MemoryImage* image)
{
    mApp->RemoveMemoryImage(image);
}

void AppGraphicsHost::ClearUpdateBacklog(bool suppress)
{
    mApp->ClearUpdateBacklog(suppress);
}

}
