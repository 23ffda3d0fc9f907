#include "progress/PlayerFileNotices.h"

#include "common/LocStrings.h"

#include "app/LarkAppBase.h"
#include "debug/Trace.h"
#include "text/TextForms.h"
#include "widgets/Dialog.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

PlayerFileNotices::PlayerFileNotices(LarkAppBase* app) : mApp(app) {}

PlayerFileNotices::~PlayerFileNotices()
{
    // A message still shown reports to the application from now on.
    if (Dialog* dialog = mApp->GetDialog(kDialogId))
        if (dialog->mDialogListener == this)
            dialog->mDialogListener = mApp;
}

void PlayerFileNotices::Add(const UserFileReport& report)
{
    if (mSeen.insert({int(report.mProblem), report.mPath}).second)
        mWaiting.push_back(report);
}

bool PlayerFileNotices::IsShowing() const
{
    return mApp->GetDialog(kDialogId) != nullptr;
}

void PlayerFileNotices::Update()
{
    if (!mReady || mWaiting.empty() || mApp->mShuttingDown.load() || IsShowing())
        return;
    const LarkString text = GetMessage(mWaiting.front());
    mWaiting.pop_front();
    // A script that starts the game on damaged files reads here that the
    // player was told.
    TraceLine(("Player file notice shown: " + text.ToUTF8()).c_str());
    Dialog* dialog = mApp->DoDialog(kDialogId, true, GetLocString(kTitleText), text, GetLocString(0),
                                    Dialog::BUTTONS_FOOTER);
    if (dialog == nullptr)
        return;
    dialog->mDialogListener = this;
    dialog->Resize((mApp->mWidth - kWidth) / 2, dialog->mY, kWidth, dialog->GetPreferredHeight(kWidth));
    if (auto* simple = dynamic_cast<SimpleDialog*>(dialog))
        simple->SlideInFromTop();
}

void PlayerFileNotices::DialogButtonDepress(int dialogId, int)
{
    if (dialogId == kDialogId)
        mApp->KillDialog(kDialogId);
}

LarkString PlayerFileNotices::GetMessage(const UserFileReport& report)
{
    int text = kTitleText + 1 + int(report.mProblem);
    if (report.mProblem == UserFileReport::kListMissing)
        text = kListMissingText;
    else if (report.mProblem == UserFileReport::kPlayersAdded)
        text = kPlayersAddedText;
    // Paths are the file system's UTF-8.
    LarkString message = GetLocStringFormatted(text, UTF8ToLarkString(report.mPath.c_str()),
                                               UTF8ToLarkString(report.mAside.c_str()));
    switch (report.mThen)
    {
    case UserFileReport::kPlayerNotKept:
        message.Append(LarkString(" "));
        message.Append(GetLocString(kPlayerNotKeptText));
        break;
    case UserFileReport::kPlayersFromFiles:
        message.Append(LarkString(" "));
        message.Append(GetLocString(kPlayersFromFilesText));
        break;
    case UserFileReport::kNothingMore:
        break;
    }
    return message;
}

}
