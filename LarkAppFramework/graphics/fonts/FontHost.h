#pragma once

#include "core/RefCountWrap.h"
#include "core/RefPtr.h"

#include <map>
#include <string>

namespace Lark
{

class LarkString;
class MemoryImage;

// A counted holder of a layer image; images shared between fonts and the
// rest of the program go through it.
using FontImageRef = RefPtr<RefCountWrap<MemoryImage>>;

// What the bitmap fonts need of the application: their glyph images, shared
// with everyone who asks for the same file, and a way to show descriptor
// errors to the developer. The application installs an adapter over its own
// image table and error popup; this base loads pictures through the image
// codecs and writes errors to the trace file. A font built with no host
// loads no images and shows no errors.
class FontHost
{
public:
    FontHost();
    virtual ~FontHost();
    FontHost(const FontHost&) = delete;
    FontHost& operator=(const FontHost&) = delete;

    // The picture at path (null when it cannot be loaded). newlyLoaded tells
    // whether this call loaded it, rather than handing out a shared one.
    virtual FontImageRef GetSharedImage(const std::string& path, bool& newlyLoaded);
    // Shows one error report (the header, the message and the statement).
    virtual void ShowError(const LarkString& text);
    // True when fonts may load through this host on several threads at
    // once (this base's table has no lock).
    virtual bool LoadsOnAnyThread() const { return false; }

protected:
    // Decodes the file into a new image owned by the caller; null on failure.
    virtual MemoryImage* LoadImageFile(const std::string& path);

private:
    std::map<std::string, FontImageRef> mImages; // by path, alive as long as the host
};

// The host the system fonts and fonts made without an explicit host use;
// null until the application installs one. Not owned.
extern FontHost* gFontHost;

}
