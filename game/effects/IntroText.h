#pragma once
#include "core/RefPtr.h"
#include "effects/ParticleMgr.h"
#include "effects/TextParticle.h"

namespace Lark
{

class GameLogic;

// A mission's title line, shown when a mission has slid into view. It holds
// still, unseen and unaged, while the level re-spawns its blocks with no
// dialog open, or while the power-up choice or the hint dialog is on top;
// a shot's start fades it out.
class IntroText : public TextParticle
{
public:
    static constexpr int kId = kParticleIdIntroText;

    explicit IntroText(GameLogic* logic);
    ~IntroText() override;

    bool UpdateParticle() override;

private:
    bool IsHeld() const;

    RefPtr<GameLogic> mLogic;
};

}
