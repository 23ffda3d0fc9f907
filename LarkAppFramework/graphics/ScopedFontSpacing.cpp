/*
 * Changes a font's spacing for a scope and, on destruction, puts back the spacing read at
 * construction, but only if a new spacing was applied.
 */
#include "graphics/ScopedFontSpacing.h"

#include "graphics/Font.h"

#include <cassert>

namespace Lark
{

ScopedFontSpacing::ScopedFontSpacing(Font* font, int32_t spacing, bool skipWhenZero, bool applyNow)
    : mFont(font), mNewSpacing(spacing)
{
    assert(font != nullptr && "ScopedFontSpacing needs a font");
    // Saved even when skipping, so that a later Set has something to go
    // back to.
    mSavedSpacing = mFont->GetSpacing();
    if (spacing == 0 && skipWhenZero)
        return;
    if (applyNow)
        Apply();
}

ScopedFontSpacing::~ScopedFontSpacing()
{
    // Does nothing when no spacing was applied or it was already restored.
    Restore();
}

void ScopedFontSpacing::Set(int32_t spacing)
{
    mNewSpacing = spacing;
    Apply();
}

void ScopedFontSpacing::Apply()
{
    mFont->SetSpacing(mNewSpacing);
    mActive = true;
}

void ScopedFontSpacing::Restore()
{
    // Restores once per Apply; a later Set or Apply makes it active again.
    if (!mActive)
        return;
    mFont->SetSpacing(mSavedSpacing);
    mActive = false;
}

}
