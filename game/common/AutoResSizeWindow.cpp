/*
 * Takes the application's screen transform off a Graphics when activated and puts it back in the
 * destructor, so the pop and the push each happen at most once per object.
 */
#include "common/AutoResSizeWindow.h"

#include "common/AutoResSizeImage.h"

#include "app/LarkAppBase.h"

namespace Lark
{

AutoResSizeWindow::AutoResSizeWindow(Graphics* g, bool active) : mGraphics(g)
{
    if (active)
        Activate();
}

AutoResSizeWindow::AutoResSizeWindow(Graphics* g, const AutoResSizeImage& image)
    : AutoResSizeWindow(g, image.mRealWidth != 0)
{
}

AutoResSizeWindow::~AutoResSizeWindow()
{
    if (!mActive)
        return;
    mActive = false;
    if (gLarkApp != nullptr)
        gLarkApp->PushScreenTransform(mGraphics);
}

void AutoResSizeWindow::Activate()
{
    if (mActive)
        return;
    mActive = true;
    if (gLarkApp != nullptr)
        gLarkApp->PopScreenTransform(mGraphics);
}

}
