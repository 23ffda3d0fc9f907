#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

// Process-wide values of the accelerated drawing layer. Main thread only.

// A description of the last device failure, for the display's message.
// Cleared by X3DInterfaceImpl::Init and at the end of every scene.
extern std::string gX3DLastErrorText;

// Set by the application when it pushes its screen transform in 3D mode,
// never cleared. With a back end that supports device transforms, the
// transform stacks then work on the device stack.
extern bool gX3DScreenTransform;

// Subtracted from destination x and y by the drawing operations: 0.5 by
// default, 0 on the OpenGL back end (pixel centres at half pixels).
extern float gX3DPixelOffset;

// While true every filter request becomes linear filtering and the request
// itself is remembered (set while the screen transform is pushed).
extern bool gX3DForceLinearFilter;

// While true (the default), images without X3DTEX_SMOOTH_SCALED keep the
// remembered filter request on the scaled and stretch paths instead of the
// forced filter; a screen may turn it off while it draws and restore it.
extern bool gX3DPerImageFilterException;

// The application's choice whether images of a shared texture group may use
// shared texture pages.
extern bool gX3DSharedTexturesWanted;

// Scale between the logical screen and the real drawing size, written by the
// display whenever it is made; 1.0 before that. Images aligned to screen
// pixels snap their position with them.
extern float gX3DScreenScaleX;    // real width / logical width
extern float gX3DScreenInvScaleX; // logical width / real width
extern float gX3DScreenScaleY;    // real height / logical height
extern float gX3DScreenInvScaleY; // logical height / real height

// Texture size limits and formats, set by the device when it starts.
extern int32_t gTextureMinWidth;
extern int32_t gTextureMinHeight;
extern int32_t gTextureMaxWidth;
extern int32_t gTextureMaxHeight;
extern int32_t gTextureMaxAspect;         // longest side / shortest side of a piece
extern bool gTexturesPowerOfTwo;          // the device needs power-of-two sizes
extern bool gTextureNonPow2Allowed;       // developer switch: use other sizes where allowed
extern uint32_t gTextureSupportedFormats; // X3DTextureFormat bits

// Called right after each OpenGL context is made (the display's, a test
// window's); null unless installed. Sanitizer builds install one at
// start-up that keeps the driver's libraries loaded until exit, so that
// LeakSanitizer still sees their globals when it looks.
extern void (*gGLContextMadeHook)();

// Calls gGLContextMadeHook when one is installed.
void NoteGLContextMade();

// The limits before any device has started (64 x 64 pieces, aspect 1,
// powers of two, no formats); tests use it to start from a known state.
void ResetX3DTextureSettings();

// Caps both maxima at 1024 and raises the minima to at least 1; the device
// calls it after setting the limits.
void ClampTextureSizeLimits();

}
