#pragma once
#include "ParticleBase.h"

#include <cstdint>

namespace Lark
{

// The base of the particles the game codes by hand: a position and a
// velocity in design-space pixels (per update), a life in updates (0 =
// unlimited), fade-in and fade-out lengths, and a start delay given as a
// negative age (the particle neither moves nor draws before its age reaches
// 0). Update and Draw do the ageing; subclasses override UpdateParticle and
// DrawParticle.
class SimpleParticle : public ParticleBase
{
public:
    SimpleParticle() = default;

    // DrawParticle once the age is 0 or more.
    void Draw(Graphics* g) override;
    // Ages the particle: false once a non-zero life is reached, else the
    // result of UpdateParticle (not called while the start is delayed).
    bool Update() override;

    virtual void DrawParticle(Graphics* g) { (void)g; }
    // Ends the particle after its fade-out: an unlimited one gets a life
    // fade-out updates from now, a running one jumps to the start of its
    // fade (one already fading keeps its age).
    virtual void StartFadeOut();
    // Moves by the velocity; false ends the particle early.
    virtual bool UpdateParticle();

    // The alpha for the current age (0 .. maxAlpha) from the fades.
    int GetFadeAlpha(int maxAlpha) const;
    // Puts the fade's alpha into g's colour (with colorizing on) unless it
    // is opaque; false when the particle is invisible and must not draw.
    // Subclasses set their colour first.
    bool ApplyFade(Graphics* g, int maxAlpha) const;

    uint32_t mColor = 0;  // 0xRRGGBB for the subclass's drawing (some keep a size here)
    int32_t mFadeIn = 0;  // updates
    int32_t mFadeOut = 0; // updates
    float mX = 0.0f;
    float mY = 0.0f;
    float mSize = 0.0f;   // a scale or size for the subclass
    float mVX = 0.0f;
    float mVY = 0.0f;
};

}
