#include "app/AppFontHost.h"

#include "app/LarkAppBase.h"
#include "app/MainThreadJobQueue.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "imagecodecs/ImageLoadParams.h"

#include "text/LarkString.h"
#include "debug/Trace.h"

namespace Lark
{

namespace
{
// What showing an error on the main thread answers.
constexpr int kErrorShown = 0;
constexpr int kErrorNotShown = -1;

// A font's counted handle on a shared image: it keeps the table entry
// referenced until the font lets go, and never deletes the image, which
// the table owns.
class SharedFontImage : public RefCountWrap<MemoryImage>
{
public:
    SharedFontImage(MemoryImage* image, const SharedImageRef& entry)
        : RefCountWrap<MemoryImage>(image, false), mEntry(entry)
    {
    }

private:
    SharedImageRef mEntry;
};
}

AppFontHost::AppFontHost(LarkAppBase* app) : mApp(app) {}

FontImageRef AppFontHost::GetSharedImage(const std::string& path, bool& newlyLoaded)
{
    newlyLoaded = false;
    // Palettized before it is shared: a font on another thread that finds
    // the same picture never sees it change under it.
    ImageLoadParams request(path);
    request.mPalettize = true;
    bool isNew = false;
    SharedImageRef entry = mApp->GetSharedImage(request, std::string(), &isNew);
    MemoryImage* image = entry.GetMemoryImage();
    if (image == nullptr)
        return FontImageRef();
    newlyLoaded = isNew;
    return FontImageRef(new SharedFontImage(image, entry));
}

void AppFontHost::ShowError(const LarkString& text)
{
    // Boxes are the main thread's: a font loading on another thread waits
    // until the main loop has shown it.
    LarkAppBase* app = mApp;
    int answer = app->GetMainThreadJobs().Call(
        [app, &text]()
        {
            app->PopupError(text, false);
            return kErrorShown;
        },
        kErrorNotShown);
    // The application is closing and shows no more boxes.
    if (answer == kErrorNotShown)
        TracePrintf("%s\n", text.ToUTF8().c_str());
}

}
