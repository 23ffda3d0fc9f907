// The dialogs the application shows, by id: creating, laying out, showing
// (modal ones capture the input), killing, and deleting them at exit; and
// the errors of a failed resource load.
#include "app/LarkAppBase.h"

#include "platform/Platform.h"
#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include "threads/MutexLock.h"
#include "parse/ParseErrorBox.h"

#include <algorithm>
#include <cassert>

namespace Lark
{

Dialog* LarkAppBase::NewDialog(int id, bool modal, const LarkString& title, const LarkString& header,
                               const LarkString& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, modal, title, header, footer, buttonMode);
}

Dialog* LarkAppBase::DoDialog(int id, bool modal, const LarkString& title, const LarkString& header,
                              const LarkString& footer, int buttonMode)
{
    KillDialog(id);
    Dialog* dialog = NewDialog(id, modal, title, header, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

void LarkAppBase::AddDialog(int id, Dialog* dialog)
{
    assert(dialog != nullptr && "AddDialog needs a dialog");
    auto shown = mDialogs.find(id);
    // Showing the same dialog again must not queue it for deletion.
    if (shown != mDialogs.end() && shown->second == dialog)
        return;
    KillDialog(id);
    if (dialog->mWidth == 0)
    {
        // Half the logical width, centred, a fifth of the way down.
        int32_t w = mWidth / 2;
        int32_t x = (mWidth - w) / 2;
        int32_t y = mHeight / 5;
        dialog->Resize(x, y, w, dialog->GetPreferredHeight(w));
    }
    mDialogs[id] = dialog;
    mDialogList.push_back(dialog);
    bool modal = dialog->IsModal();
    if (modal)
        mWidgetManager->PushModalState(dialog);
    mWidgetManager->AddWidget(dialog);
    if (dialog->mDefaultFocusWidget != nullptr)
        mWidgetManager->SetFocus(dialog->mDefaultFocusWidget);
    if (modal)
    {
        mWidgetManager->SetModalStateDefault(dialog);
        if (dialog->mMouseThrough != nullptr)
            mWidgetManager->LetMouseThrough(dialog->mMouseThrough);
        ModalOpen();
    }
}

void LarkAppBase::AddDialogObject(Dialog* dialog)
{
    AddDialog(dialog->mId, dialog);
}

Dialog* LarkAppBase::GetDialog(int id)
{
    auto it = mDialogs.find(id);
    return it == mDialogs.end() ? nullptr : it->second;
}

int LarkAppBase::GetDialogCount()
{
    return int(mDialogs.size());
}

bool LarkAppBase::KillDialogEx(int id, bool removeWidget, bool deleteIt)
{
    auto it = mDialogs.find(id);
    if (it == mDialogs.end())
        return false;
    Dialog* dialog = it->second;
    // Killed without an answer: no button.
    if (dialog->mResult == -1)
        dialog->mResult = 0;
    auto listed = std::find(mDialogList.begin(), mDialogList.end(), dialog);
    if (listed != mDialogList.end())
        mDialogList.erase(listed);
    mDialogs.erase(it);
    if (removeWidget || deleteIt)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal())
    {
        ModalClose();
        mWidgetManager->PopModalState(dialog);
    }
    // The dialog may be on the call stack (a button of its own killed it).
    if (deleteIt)
        SafeDeleteWidget(dialog);
    return true;
}

bool LarkAppBase::KillDialog(int id)
{
    return KillDialogEx(id, true, true);
}

bool LarkAppBase::KillDialogObject(Dialog* dialog)
{
    return dialog != nullptr && KillDialog(dialog->mId);
}

void LarkAppBase::DeleteAllDialogs()
{
    for (Dialog* dialog : mDialogList)
    {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogList.clear();
    mDialogs.clear();
    // Killed dialogs still waiting for a safe point go now too.
    ProcessDeferredDeletions();
}

void LarkAppBase::InstallMessageBoxHooks()
{
    SetParseMainThread();
    SetParseErrorBoxHook([this](const LarkString& text, const LarkString& title, int buttons)
                         { return MsgBox(text, title, buttons); });
}

void LarkAppBase::RemoveMessageBoxHooks()
{
    SetParseErrorBoxHook(nullptr);
}

void LarkAppBase::ShowResourceError(bool exitAfter)
{
    ShowResourceError(mResourceManager->GetErrorText(), exitAfter);
}

void LarkAppBase::ShowResourceError(const LarkString& text, bool exitAfter)
{
    bool mainThread = mMainThreadId == 0 || mPlatform->GetCurrentThreadId() == mMainThreadId;
    if (!mainThread)
    {
        // Boxes are shown on the main thread only: it shows the text when it
        // completes the shutdown requested here.
        {
            MutexLock lock(mCritSect);
            mThreadErrorText = text;
        }
        // The run ends as a failure, whoever completes the shutdown.
        if (exitAfter)
        {
            SetExitStatus(1);
            Shutdown();
        }
        return;
    }
    PopupError(text, false);
    if (exitAfter)
        DoExit(1);
}

}
