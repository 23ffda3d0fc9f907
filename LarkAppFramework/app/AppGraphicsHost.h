#pragma once

#include "graphics/x3d/X3DGraphicsHost.h"

namespace Lark
{

class LarkAppBase;

// The application's side of the graphics host: images register with the
// application for their whole life, and long image operations clear the
// main loop's backlog. The application installs one in gGraphicsHost for its
// lifetime. Texture services go to the accelerated interface that the
// display publishes while 3D is on (X3DGraphicsHost::SetInterface), so an
// image that goes takes its texture with it.
class AppGraphicsHost : public X3DGraphicsHost
{
public:
    explicit AppGraphicsHost(LarkAppBase* app);

    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void ClearUpdateBacklog(bool suppress) override;
    void GetScreenSizes(int32_t& logicalWidth, int32_t& logicalHeight, int32_t& realWidth,
                        int32_t& realHeight) override;

private:
    LarkAppBase* mApp; // not owned; outlives this host
};

}
