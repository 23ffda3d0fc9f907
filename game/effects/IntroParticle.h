#pragma once
#include "SimpleParticle.h"
#include "text/LarkString.h"

#include <vector>

namespace Lark
{

// A typewriter text in the lower right of the screen: one character every
// 6 updates, a pause of 120 updates at each line end with a blinking
// cursor, and a fade over 200 updates after the last line. It holds still
// (unseen) while the power-up choice or the hint dialog is on top. Its life
// is unlimited: it ends by its own fade, and asking it to fade out early
// changes nothing.
class IntroParticle : public SimpleParticle
{
public:
    explicit IntroParticle(const LarkString& text);

    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;
    void StartFadeOut() override {}

    int GetTypedCount() const { return mTyped; }
    int GetWaitCounter() const { return mWait; }
    int GetFadeCounter() const { return mFade; }
    const std::vector<LarkString>& GetLines() const { return mLines; }

private:
    // The cumulative character count at the end of line i.
    int LineEnd(int i) const;
    void TypeOne();
    void DrawLines(Graphics* g, int alpha);

    int mWait = 0;     // 1..119 while pausing at a line end
    int mTyped = 0;    // characters shown, over all lines
    int mTypeCounter = 0;
    int mFade = 0;     // 1.. once the fade has started
    bool mLastLine = false;
    std::vector<LarkString> mLines;
};

}
