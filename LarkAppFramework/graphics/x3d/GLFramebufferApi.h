#pragma once

#include <SDL_opengl.h>

namespace Lark
{

// The framebuffer-object functions of GL_EXT_framebuffer_object, looked up
// through SDL once a context is current. Null until Load finds them.
struct GLFramebufferApi
{
    PFNGLGENFRAMEBUFFERSEXTPROC mGen = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC mDelete = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC mBind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC mAttach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC mCheck = nullptr;

    void Load();
    bool IsComplete() const;
};

}
