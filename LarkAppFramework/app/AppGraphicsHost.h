#pragma once

#include "graphics/GraphicsHost.h"

namespace Lark
{

class LarkAppBase;

// The application's side of the graphics host: images register with the
// application for their whole life, and long image operations clear the
// main loop's backlog. The application installs one in gGraphicsHost for its
// lifetime; display-related answers stay those of a program without a
// display until displays exist.
class AppGraphicsHost : public GraphicsHost
{
public:
    explicit AppGraphicsHost(LarkAppBase* app);

    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void ClearUpdateBacklog(bool suppress) override;

private:
    LarkAppBase* mApp; // not owned; outlives this host
};

}
