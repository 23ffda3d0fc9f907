#pragma once

#include "math/Matrix3.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class Font;
class Image;

// The drawing state of a Graphics: what PushState saves and PopState brings
// back. Copied by value, transform stack included.
class GraphicsState
{
public:
    Image* mDestImage = nullptr; // not owned
    float mOpacity = 1.0f;       // factor on the alpha of the drawing colour
    float mTransX = 0.0f;        // added to every coordinate, in pixels
    float mTransY = 0.0f;
    Rect mClipRect;              // in destination pixels
    Color mDrawColor;            // mColor with its alpha scaled by mOpacity
    Color mColor;                // as last set
    Font* mFont = nullptr;       // not owned
    int32_t mDrawMode = 0;       // 0 normal, 1 additive
    bool mColorizeImages = false;
    bool mFastStretch = false;
    bool mColorCodesEnabled = true;
    bool mLinearBlend = false;
    bool mIs3D = false;
    std::vector<Matrix3> mTransformStack; // the last entry is the current transform

    void CopyState(const GraphicsState& other) { *this = other; }
};

}
