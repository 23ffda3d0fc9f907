#include "progress/PlayerFileNotices.h"

#include "common/LocStrings.h"

#include "app/LarkAppBase.h"
#include "debug/Trace.h"
#include "platform/KeyCodes.h"
#include "platform/Platform.h"
#include "text/TextForms.h"
#include "widgets/Dialog.h"
#include "widgets/SimpleDialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Lark
{

// The keys of a message: Return or Escape answers it, as its one button
// does, once the key is let go (the widget below must not get its release).
class PlayerFileNotices::Keys : public Widget
{
public:
    void KeyDown(int32_t key) override
    {
        if (key == kKeyReturn || key == kKeyEscape)
            mAnswerKey = key;
    }

    int32_t mAnswerKey = 0; // pressed to answer; 0 for none
};

PlayerFileNotices::PlayerFileNotices(LarkAppBase* app) : mApp(app), mKeys(std::make_unique<Keys>()) {}

PlayerFileNotices::~PlayerFileNotices()
{
    // A message still shown reports to the application from now on.
    if (Dialog* dialog = mApp->GetDialog(kDialogId))
    {
        if (dialog->mDialogListener == this)
            dialog->mDialogListener = mApp;
        if (dialog->mKeyWidget == mKeys.get())
            dialog->mKeyWidget = nullptr;
    }
}

void PlayerFileNotices::Add(const UserFileReport& report)
{
    // Also at quit: a save that fails there as one failed before is what
    // the player was told already, word for word, unless the file was saved
    // well in between.
    if (mSeen.insert({int(report.mProblem), report.mPath}).second)
        mWaiting.push_back(report);
}

void PlayerFileNotices::Saved(const std::string& path)
{
    // What still waits stays marked: it is told once, as it is.
    for (auto it = mSeen.begin(); it != mSeen.end();)
    {
        const auto& seen = *it;
        const bool waiting =
            std::any_of(mWaiting.begin(), mWaiting.end(),
                        [&seen](const UserFileReport& report)
                        { return int(report.mProblem) == seen.first && report.mPath == seen.second; });
        it = seen.second == path && !waiting ? mSeen.erase(it) : std::next(it);
    }
}

bool PlayerFileNotices::IsShowing() const
{
    return mApp->GetDialog(kDialogId) != nullptr;
}

void PlayerFileNotices::Update()
{
    if (IsShowing() && mKeys->mAnswerKey != 0 && !mApp->mWidgetManager->mKeyDown[mKeys->mAnswerKey])
    {
        DialogButtonDepress(kDialogId, Dialog::kFirstButtonId);
        return;
    }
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
    mKeys->mAnswerKey = 0;
    dialog->mKeyWidget = mKeys.get();
    mApp->mWidgetManager->SetFocus(dialog);
    dialog->Resize((mApp->mWidth - kWidth) / 2, dialog->mY, kWidth, dialog->GetPreferredHeight(kWidth));
    if (auto* simple = dynamic_cast<SimpleDialog*>(dialog))
        simple->SlideInFromTop();
}

void PlayerFileNotices::TellAtShutdown()
{
    if (mWaiting.empty())
        return;
    LarkString text;
    for (const UserFileReport& report : mWaiting)
    {
        if (!text.IsEmpty())
            text.Append(LarkString("\n\n"));
        text.Append(GetMessage(report));
    }
    mWaiting.clear();
    const std::string line = text.ToUTF8();
    TraceLine(("Player file notice at quit: " + line).c_str());
    std::fprintf(stderr, "Glimmerfall: %s\n", line.c_str());
    mApp->MsgBox(text, GetLocString(kTitleText), Platform::MSGBOX_OK);
}

void PlayerFileNotices::DialogButtonDepress(int dialogId, int)
{
    if (dialogId != kDialogId)
        return;
    if (Dialog* dialog = mApp->GetDialog(kDialogId))
    {
        dialog->mKeyWidget = nullptr;
        // Without the focus, the end of the modal state gives it back to
        // the widget that had it before the message.
        if (mApp->mWidgetManager->mFocusWidget == dialog)
            mApp->mWidgetManager->SetFocus(nullptr);
    }
    mApp->KillDialog(kDialogId);
    // A script that waits for the player to answer reads it here.
    TraceLine("Player file notice closed");
}

LarkString PlayerFileNotices::GetMessage(const UserFileReport& report)
{
    int text = kTitleText + 1 + int(report.mProblem);
    if (report.mProblem == UserFileReport::kListMissing)
        text = kListMissingText;
    else if (report.mProblem == UserFileReport::kPlayersAdded)
        text = kPlayersAddedText;
    else if (report.mProblem == UserFileReport::kNotWrittenNoCopy)
        text = kNotWrittenNoCopyText;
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
