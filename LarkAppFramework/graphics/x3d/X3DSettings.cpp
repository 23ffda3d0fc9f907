/*
 * Holds the starting values of the layer's process-wide settings and texture limits. It also has
 * helpers that call the context hook, reset the limits and bound them.
 */
#include "graphics/x3d/X3DSettings.h"

namespace Lark
{

std::string gX3DLastErrorText;
bool gX3DScreenTransform = false;
float gX3DPixelOffset = 0.5f;
bool gX3DForceLinearFilter = false;
bool gX3DPerImageFilterException = true;
bool gX3DSharedTexturesWanted = true;
float gX3DScreenScaleX = 1.0f;
float gX3DScreenInvScaleX = 1.0f;
float gX3DScreenScaleY = 1.0f;
float gX3DScreenInvScaleY = 1.0f;

int32_t gTextureMinWidth = 64;
int32_t gTextureMinHeight = 64;
// The maxima start equal to the minima, 64, until a device sets them.
int32_t gTextureMaxWidth = 64;
int32_t gTextureMaxHeight = 64;
int32_t gTextureMaxAspect = 1;
bool gTexturesPowerOfTwo = true;
bool gTextureNonPow2Allowed = false;
uint32_t gTextureSupportedFormats = 0;

void (*gGLContextMadeHook)() = nullptr;

void NoteGLContextMade()
{
    if (gGLContextMadeHook)
        gGLContextMadeHook();
}

void ResetX3DTextureSettings()
{
    gTextureMinWidth = gTextureMinHeight = 64;
    gTextureMaxWidth = gTextureMaxHeight = 64;
    gTextureMaxAspect = 1;
    gTexturesPowerOfTwo = true;
    gTextureNonPow2Allowed = false;
    gTextureSupportedFormats = 0;
}

void ClampTextureSizeLimits()
{
    // The aspect limit and the power-of-two flags are left as the device set them.
    if (gTextureMaxWidth > 1024)
        gTextureMaxWidth = 1024;
    if (gTextureMaxHeight > 1024)
        gTextureMaxHeight = 1024;
    if (gTextureMinWidth < 1)
        gTextureMinWidth = 1;
    if (gTextureMinHeight < 1)
        gTextureMinHeight = 1;
}

}
