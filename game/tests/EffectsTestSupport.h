#pragma once
// Helpers for the effects' tests: resource images bound for one test, a
// dialog on top of the application, a log of what a draw did.

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/CallLogImage.h"
#include "widgets/Dialog.h"

#include <memory>

// Binds a resource image global to a blank picture for the scope.
class BoundImage
{
public:
    BoundImage(Lark::Image*& global, int width, int height, int cols = 1)
        : mGlobal(global), mOld(global), mImage(new Lark::MemoryImage())
    {
        mImage->Create(width, height);
        mImage->mCols = cols;
        mGlobal = mImage.get();
    }
    ~BoundImage() { mGlobal = mOld; }
    Lark::MemoryImage* Get() const { return mImage.get(); }

private:
    Lark::Image*& mGlobal;
    Lark::Image* mOld;
    std::unique_ptr<Lark::MemoryImage> mImage;
};

// A dialog of the id on top of the application's dialogs for the scope.
class TopDialog
{
public:
    TopDialog(Lark::LarkAppBase& app, int id)
        : mApp(app), mDialog(new Lark::Dialog(nullptr, nullptr, id, false, "", "", "", 0))
    {
        mApp.mDialogList.push_back(mDialog.get());
    }
    ~TopDialog() { mApp.mDialogList.remove(mDialog.get()); }

private:
    Lark::LarkAppBase& mApp;
    std::unique_ptr<Lark::Dialog> mDialog;
};

// The number of image operations a draw of the particle called.
template <class P> size_t DrawCalls(P& particle)
{
    CallLog::CallLogImage log(1024, 768);
    Lark::Graphics g(&log);
    particle.Draw(&g);
    return log.mCalls.size();
}
