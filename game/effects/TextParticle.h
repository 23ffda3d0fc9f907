#pragma once
#include "SimpleParticle.h"

#include <string>

namespace Lark
{

// A floating text (points of a pop or a break), in screen units of the
// 1024 x 768 design space. Its drawing comes with the game's effects; until
// then it moves and ages like any simple particle.
class TextParticle : public SimpleParticle
{
public:
    TextParticle() = default;

    // Keeps the text's point at least 10 units inside the rectangle.
    void ClampToScreen(float left, float top, float right, float bottom)
    {
        const float margin = 10.0f;
        if (mX < left + margin)
            mX = left + margin;
        if (mX > right - margin)
            mX = right - margin;
        if (mY < top + margin)
            mY = top + margin;
        if (mY > bottom - margin)
            mY = bottom - margin;
    }

    std::string mText;
    int mFontSize = 12;
    uint32_t mShadowColor = 0;  // 0xRRGGBB; 0: no shadow
};

}
