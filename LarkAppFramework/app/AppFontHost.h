#pragma once

#include "graphics/fonts/FontHost.h"

namespace Lark
{

class LarkAppBase;

// The application's side of the bitmap fonts: glyph images come from the
// application's shared-image table, so a font and a resource naming the
// same picture share one image, and descriptor errors are shown in the
// application's error box. The application installs one in gFontHost for
// its lifetime.
//
// Threads: fonts load on the loading thread too. The shared-image table
// guards itself (this host keeps no table of its own and takes no lock
// around the lookup, which must never run under the application's critical
// section); an error box is shown on the main thread, and a thread other
// than the main one waits for it.
class AppFontHost : public FontHost
{
public:
    explicit AppFontHost(LarkAppBase* app);

    // A reference that holds the table entry as long as the font holds
    // the image; null when the picture cannot be loaded.
    FontImageRef GetSharedImage(const std::string& path, bool& newlyLoaded) override;
    void ShowError(const LarkString& text) override;
    bool LoadsOnAnyThread() const override { return true; }

private:
    LarkAppBase* mApp; // not owned; outlives this host
};

}
