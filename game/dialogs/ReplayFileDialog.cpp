/*
 * Runs the replay file browser in two forms. Save mode shows the name field, close and the two
 * save buttons; browse mode shows load and a details panel beside the list. ReplayFolder mFolder
 * holds the current folder and supplies the listing, paths, renames and removals; mLines mirrors
 * the listing line for line. The typed name and the list selection follow each other through
 * CopySelectionToName, AllowTextChange and the lookup run from Update. UpdateDetails loads the
 * selected game's details, and DrawDetails both paints them and, with draw off, measures the
 * panel's single tall line. Rename, delete and overwrite go through separate question dialogs
 * whose buttons return to DialogButtonDepress.
 */
#include "dialogs/ReplayFileDialog.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/PowerupButton.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/ReplayDetails.h"
#include "play/ReplayMgr.h"

#include "app/AppMessage.h"
#include "app/LarkAppBase.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "text/StringFormat.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/SimpleInputDialog.h"
#include "widgets/SimpleLabel.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace Lark
{

// Kept across openings: the constructor re-enters the folder, and AddedToManager reselects the
// name in browse mode.
std::string ReplayFileDialog::sRememberedFolder;
std::string ReplayFileDialog::sRememberedName;

namespace
{

constexpr int kCloseText = 1;
constexpr int kBrowseHeaderText = 303;
constexpr int kSaveHeaderText = 304;
constexpr int kLoadText = 305;
constexpr int kSaveGameText = 306;
constexpr int kSaveShotText = 307;
constexpr int kOverwriteText = 308;
constexpr int kRenameText = 309;
constexpr int kDeleteText = 310;
constexpr int kOpenFolderText = 311;
constexpr int kNameLabelText = 312;
constexpr int kRenameHeaderText = 313;
constexpr int kRenamePromptText = 314;
constexpr int kOverwriteHeaderText = 315;
constexpr int kOverwriteBodyText = 316;
constexpr int kDeleteHeaderText = 317;
constexpr int kDeleteBodyText = 318;
constexpr int kNameTakenHeaderText = 319;
constexpr int kNameTakenBodyText = 320;
constexpr int kFailedHeaderText = 201;
constexpr int kFailedBodyText = 202;
constexpr int kOkText = 0;
constexpr int kFocusBackMessage = 5;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr int kKeyReturn = 13;
// Parallel arrays: index i of kButtonIds, kButtonTexts and mButtons describes the same button, and
// GetButton searches them by id.
constexpr int kButtonIds[7] = {ReplayFileDialog::kCloseButton,  ReplayFileDialog::kDeleteButton,
                               ReplayFileDialog::kLoadButton,   ReplayFileDialog::kRenameButton,
                               ReplayFileDialog::kSaveGameButton, ReplayFileDialog::kSaveShotButton,
                               ReplayFileDialog::kOpenFolderButton};
constexpr int kButtonTexts[7] = {kCloseText,  kDeleteText,   kLoadText,      kRenameText,
                                 kSaveGameText, kSaveShotText, kOpenFolderText};

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // Sizes are compared first, so only equal lengths reach the case-blind compare.
    return a.size() == b.size() && StrCompareNoCase(a.c_str(), b.c_str()) == 0;
}

LarkString NumberText(int value)
{
    // A negative value gives empty text, which leaves the row's value blank.
    return value < 0 ? LarkString() : FormatGroupedInt(value);
}

int ModeTextId(int mode)
{
    // Modes without a text give -1, and the mode row is then blank.
    switch (mode)
    {
    case 1: return 344;
    case 2: return 345;
    case 3: return 347;
    case 5: return 346;
    case 6: return 348;
    default: return -1;
    }
}

}

ReplayFileDialog::ReplayFileDialog(MyApp* app, bool saveMode, const std::string& base)
    : ListDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), BUTTONS_NONE), mApp(app),
      mSaveMode(saveMode), mFolder(base.empty() ? GetAppDataDir() + "replays/" : base)
{
    DialogSkin* skin = mSkin.Get();
    for (int i = 0; i < 7; ++i)
    {
        mButtons[i] = skin->CreateButton(kButtonIds[i], this, GetLocString(kButtonTexts[i]), nullptr);
        AddWidget(mButtons[i]);
    }
    mDetailsPanel = skin->CreateListbox(kDetailsList, this);
    // The details panel is a list box with one owner-drawn line, which ListDrawItem paints through
    // DrawDetails.
    mDetailsPanel->mList->mOwnerDraw = true;
    mNameField = skin->CreateEditWidget(kNameField, this);
    // Names typed here have the same length limit as in the rename dialog.
    mNameField->mMaxChars = int(ReplayFolder::kMaxNameLength);
    mNameLabel = skin->CreateLabel(GetLocString(kNameLabelText), skin->mTextFont);
    AddWidget(mNameField);
    AddWidget(mNameLabel);
    mList->mComparator = [](const LarkString& a, const LarkString& b) { return a.CompareNoCase(b); };
    int width = kWidth;
    if (!saveMode)
    {
        width = kBrowseWidth;
        mListMargins.mRight = -300;
    }
    // A remembered subfolder that can no longer be entered is forgotten, and the dialog stays at
    // the base folder.
    if (!sRememberedFolder.empty() && !mFolder.SetSubFolder(sRememberedFolder))
        sRememberedFolder.clear();
    ListFolder();

    mHeader = GetLocString(saveMode ? kSaveHeaderText : kBrowseHeaderText);
    GetButton(kOpenFolderButton)->SetVisible(!saveMode && !IsTouchInterface());
    if (saveMode)
    {
        GetButton(kLoadButton)->SetVisible(false);
    }
    else
    {
        GetButton(kSaveGameButton)->SetVisible(false);
        Board* board = GetBoard();
        GameLogic* logic = board != nullptr ? board->GetLogic() : nullptr;
        // Browse mode offers saving the shot only when the board's game has more than one replay.
        GetButton(kSaveShotButton)->SetVisible(logic != nullptr && logic->GetReplayMgr()->GetReplayCount() > 1);
    }
    // A single empty line as high as mDetailsHeight; the panel is hidden in save mode.
    mDetailsPanel->mList->mLines = {LarkString()};
    mDetailsPanel->mList->SetLineCount(1);
    mDetailsPanel->mList->mItemHeight = mDetailsHeight;
    AddWidget(mDetailsPanel);
    mDetailsPanel->SetVisible(!saveMode);
    // UpdateDetails returns at once in save mode. Resize then lays out the buttons, the field and
    // the panel.
    UpdateDetails();
    Resize(mX, mY, width, kHeight);
}

ReplayFileDialog::~ReplayFileDialog()
{
    // The list box is removed by the ListDialog part.
    RemoveAllWidgets(true, false);
    // Nulled so nothing later reaches the removed list box through this pointer.
    mListbox = nullptr;
}

Board* ReplayFileDialog::GetBoard() const
{
    // A test board, when set, takes precedence over the application's board.
    if (mTestBoard != nullptr)
        return mTestBoard;
    return mApp != nullptr ? static_cast<Board*>(mApp->mBoard) : nullptr;
}

DialogButton* ReplayFileDialog::GetButton(int id) const
{
    for (int i = 0; i < 7; ++i)
        if (kButtonIds[i] == id)
            return mButtons[i];
    return nullptr;
}

std::vector<std::string> ReplayFileDialog::GetLines() const
{
    std::vector<std::string> lines;
    for (const LarkString& line : mList->mLines)
        lines.push_back(line.ToStdString());
    return lines;
}

std::string ReplayFileDialog::GetSelectedName() const
{
    // The const_cast lets this const method call the non-const GetSelectedText.
    return const_cast<ReplayFileDialog*>(this)->GetSelectedText().ToStdString();
}

bool ReplayFileDialog::SelectedIsFolder() const
{
    const std::string name = GetSelectedName();
    // Folder lines end in '/'; no selection counts as no folder.
    return !name.empty() && name.back() == '/';
}

LarkString ReplayFileDialog::GetNameText() const
{
    return mNameField->mText;
}

void ReplayFileDialog::SetNameText(const LarkString& text)
{
    mNameField->SetText(text, false, false);
    // Passed to AllowTextChange by hand, so a name set in code is looked up in the list like typed
    // text.
    AllowTextChange(kNameField, text);
}

void ReplayFileDialog::ListFolder()
{
    mList->RemoveAll();
    // mLines and the list widget hold the same lines at the same indexes, and Delete and
    // LookUpTypedName use one index for both. The selection is cleared afterwards.
    mLines = mFolder.List();
    for (const ReplayFolder::Line& line : mLines)
    {
        const int index = mList->AddLine(LarkString(line.mText), false);
        if (line.mFolder)
            mList->SetLineColor(index, Color::ColorFromInt(kFolderColor));
    }
    mList->SetSelect(-1);
}

void ReplayFileDialog::EnterFolder(const std::string& line)
{
    // A folder that cannot be entered leaves everything as it was. Otherwise the old details go,
    // and the list is rebuilt and shown from the top.
    if (!mFolder.Enter(line))
        return;
    mDetails = nullptr;
    mShownName.clear();
    ListFolder();
    Relayout();
    SetScrollPosition(0);
}

void ReplayFileDialog::CopySelectionToName()
{
    const LarkString text = GetSelectedText();
    if (text.IsEmpty())
        return;
    // mLastText is set first, so if the new text reaches AllowTextChange it matches and starts no
    // lookup.
    mLastText = text;
    mNameField->SetText(text, false, true);
}

void ReplayFileDialog::SelectName(const std::string& name)
{
    if (SelectLineText(LarkString(name)))
    {
        ScrollToSelection();
        CopySelectionToName();
    }
}

void ReplayFileDialog::ListClicked(int id, int line, int clickCount)
{
    // Only clicks on a real line of the file list count.
    if (id != mList->mId || line < 0 || line >= mList->GetLineCount())
        return;
    const std::string text = mList->GetStringAt(line).ToStdString();
    // A folder opens on a single click. A file is selected and its name copied, and in browse mode
    // a double click loads it.
    if (!text.empty() && text.back() == '/')
    {
        EnterFolder(text);
        return;
    }
    mList->SetSelect(line);
    CopySelectionToName();
    if (clickCount == 2 && !mSaveMode)
        Load();
}

void ReplayFileDialog::ListSelectionChanged(int id)
{
    if (id == mList->mId)
        UpdateDetails();
}

bool ReplayFileDialog::IsNameCharacter(uint16_t character)
{
    // Only ASCII letters and digits and five marks pass: space, apostrophe, comma, full stop and
    // underscore. Every code from 128 up fails, since the allowed marks all lie below it.
    if (character > 254)
        return false;
    if (character < 128 && std::isalnum(character))
        return true;
    return character == ' ' || character == '\'' || character == ',' || character == '.' || character == '_';
}

bool ReplayFileDialog::AllowInsertChar(int id, uint16_t character)
{
    (void)id;
    return IsNameCharacter(character);
}

bool ReplayFileDialog::AllowKey(int id, int key)
{
    // Up and Down in the name field move the list selection instead of reaching the field; all
    // other keys pass.
    if (id != kNameField || (key != kKeyUp && key != kKeyDown))
        return true;
    const int count = mList->GetLineCount();
    if (count > 0)
    {
        int next = mList->mSelection + (key == kKeyUp ? -1 : 1);
        if (mList->mSelection < 0)
            next = 0;
        next = std::clamp(next, 0, count - 1);
        mList->SetSelect(next);
        mListbox->EnsureLineVisible(next);
        CopySelectionToName();
    }
    // False even with an empty list, so the field is refused these two keys.
    return false;
}

bool ReplayFileDialog::AllowTextChange(int id, const LarkString& newText)
{
    // Only records the new text. The lookup runs once in the next Update, however many changes
    // come before it.
    if (id == kNameField && newText.NotEquals(mLastText))
    {
        mLastText = newText;
        mTextChanged = true;
    }
    return true;
}

void ReplayFileDialog::EditWidgetText(int id, const LarkString& text)
{
    // Return in the rename dialog's field accepts that dialog.
    if (id == kRenameField)
    {
        if (auto* input = dynamic_cast<SimpleInputDialog*>(gLarkApp != nullptr ? gLarkApp->GetDialog(kRenameDialogId)
                                                                               : nullptr))
            input->Accept();
        return;
    }
    if (id != kNameField)
        return;
    const LarkString selected = GetSelectedText();
    const bool onSelected = !selected.IsEmpty() && text.CompareNoCase(selected) == 0;
    // Return on a typed folder name enters that folder and selects its first line. In save mode
    // Return saves; in browse mode it loads only when the text matches the selection and its
    // details were read.
    if (onSelected && SelectedIsFolder())
    {
        EnterFolder(selected.ToStdString());
        SelectLine(0);
        CopySelectionToName();
    }
    else if (mSaveMode)
    {
        // Return saves the whole game under the typed name, as Save Game.
        Save(false, true);
    }
    else if (onSelected && mDetails)
    {
        Load();
    }
}

void ReplayFileDialog::LookUpTypedName()
{
    const std::string typed = mLastText.ToStdString();
    // The typed text as a listing line, which counts as a folder when it ends in '/'.
    ReplayFolder::Line key{typed, !typed.empty() && typed.back() == '/'};
    // The listing order: "../" and folders first, each group without
    // regard to case.
    auto less = [](const ReplayFolder::Line& a, const ReplayFolder::Line& b) {
        if (a.mText == ReplayFolder::kUpLine || b.mText == ReplayFolder::kUpLine)
            return a.mText == ReplayFolder::kUpLine && b.mText != ReplayFolder::kUpLine;
        if (a.mFolder != b.mFolder)
            return a.mFolder;
        return StrCompareNoCase(a.mText.c_str(), b.mText.c_str()) < 0;
    };
    // The binary search needs mLines sorted in the order of less. Example with lines "../",
    // "old/", "game", "zed": typed "GAME" lands on "game" and selects it. Typed "ga" lands there
    // too but selects nothing, though the list still scrolls to it.
    const auto found = std::lower_bound(mLines.begin(), mLines.end(), key, less);
    const int index = int(found - mLines.begin());
    if (found != mLines.end() && EqualNoCase(found->mText, typed))
        mList->SetSelect(index);
    else
        mList->SetSelect(-1);
    if (!mLines.empty())
        mListbox->EnsureLineVisible(std::min(index, int(mLines.size()) - 1));
}

void ReplayFileDialog::UpdateDetails()
{
    if (mSaveMode)
        return;
    const std::string name = GetSelectedName();
    // With nothing selected there are no details, and the panel is remeasured for its message.
    if (name.empty())
    {
        mDetails = nullptr;
        mShownName.clear();
        MeasureDetails();
        return;
    }
    // The same name again keeps the details already loaded.
    if (name == mShownName)
        return;
    mShownName = name;
    mDetails = nullptr;
    std::string path;
    // A file that cannot be read says so, unlike one whose header does not
    // read (damaged, or of another version). A folder's line is no game:
    // the panel shows none (DrawDetails).
    SaveFileRead read = SaveFileRead::kCannotRead;
    // A folder line, or a name with no path, keeps read at kCannotRead, so the cannot-read text
    // shows.
    if (!SelectedIsFolder() && mFolder.PathFor(name, path))
        mDetails = LoadReplayDetails(path, &read);
    mNoDetailsText = read == SaveFileRead::kCannotRead ? kSaveFileCannotReadText : kSaveFileDamagedText;
    // Thumbnails are built once here, before measuring.
    if (mDetails)
        mDetails->BuildThumbnails();
    MeasureDetails();
}

void ReplayFileDialog::MeasureDetails()
{
    mThumbScroll = 0;
    // A height of 100 first gives the measuring pass a box to work in; a result under 1 falls back
    // to 100.
    mDetailsHeight = 100;
    Graphics measure(nullptr);
    // A Graphics with no target and draw off only measures. The pass also sets mThumbScroll to the
    // top of the first thumbnail.
    const int height = DrawDetails(&measure, 0, false);
    mDetailsHeight = height < 1 ? 100 : height;
    ListWidget* list = mDetailsPanel->mList;
    list->mItemHeight = mDetailsHeight;
    list->UpdateScrollRange();
    list->SetScrollStep(30.0f);
    // The panel scrolls to the first level's thumbnail, which is drawn last: three 80-high
    // thumbnails stand at 4, 84 and 164, so the target is 164.
    list->SetScrollTarget(float(mThumbScroll));
    MarkDirty();
}

bool ReplayFileDialog::HoldsNoGames() const
{
    // Also true for an empty listing.
    return std::all_of(mLines.begin(), mLines.end(),
                       [](const ReplayFolder::Line& line) { return line.mText == ReplayFolder::kUpLine; });
}

int ReplayFileDialog::DrawDetails(Graphics* g, int top, bool draw)
{
    // A folder's line picked is no game picked.
    const bool selected = !GetSelectedName().empty() && !SelectedIsFolder();
    // With nothing to pick, the panel says so rather than stay blank.
    if (!selected && !HoldsNoGames())
        return 0;
    Font* font = FONT_SMALL != nullptr ? FONT_SMALL : mSkin->mTextFont;
    if (font == nullptr)
        return 0;
    g->SetFont(font);
    g->SetColor(Color::White);
    // The box is the panel line less 4 pixels on each side.
    const Rect box(4, top + 4, mDetailsPanel->mList->mWidth - 8, mDetailsHeight - 8);
    if (box.mWidth < 1)
        return 0; // not laid out yet
    if (!mDetails)
    {
        const int y = font->GetAscent() + 4;
        // A selected file without details shows the read error chosen in UpdateDetails; with
        // nothing selected the text says the folder holds no games.
        const LarkString text = GetLocString(selected ? mNoDetailsText : kNoGamesText);
        const int height = Graphics::GetWordWrappedHeight(g, box.mWidth, text);
        if (draw)
            g->WriteWordWrapped(Rect(box.mX, top + y - font->GetAscent(), box.mWidth, height), text);
        return y + height + 10;
    }
    const ReplayDetails& d = *mDetails;
    int y = 4;
    // The thumbnails, the last level's on top.
    for (size_t i = d.mThumbnails.size(); i-- > 0;)
    {
        MemoryImage* image = d.mThumbnails[i] ? d.mThumbnails[i]->Get() : nullptr;
        if (image == nullptr)
            continue;
        if (i == 0)
            mThumbScroll = y;
        if (draw)
            g->DrawImage(image, box.mX + (box.mWidth - image->mWidth) / 2, top + y);
        y += image->mHeight;
    }
    y += font->GetAscent() + 5;
    auto row = [&](int label, const LarkString& value) {
        const LarkString caption = GetLocString(label);
        const int labelWidth = font->StringWidth(caption);
        // The label goes at the left and the value wraps in what remains, at least 10 pixels: a
        // box 300 wide with a label 90 wide gives 205. The row is as high as the taller of the
        // font and the wrapped value.
        const int valueWidth = std::max(10, box.mWidth - labelWidth - 5);
        const int height = std::max(font->GetHeight(), Graphics::GetWordWrappedHeight(g, valueWidth, value));
        if (draw)
        {
            g->DrawString(caption, box.mX, top + y);
            g->WriteWordWrapped(Rect(box.mX + labelWidth + 5, top + y - font->GetAscent(), valueWidth, height), value);
        }
        y += height;
    };
    row(324, LarkString(mShownName));
    LarkString date;
    const time_t stamp = time_t(d.mFileTime);
    std::tm local{};
    // The file time as local month/day/year; if the conversion fails, the date is left blank.
    if (localtime_r(&stamp, &local) != nullptr)
        date = LarkString(FormatString("%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900));
    row(325, date);
    const int modeText = ModeTextId(d.mMode);
    row(326, modeText >= 0 ? GetLocString(modeText) : LarkString());
    const bool mission = d.mMode == 1;
    // Mode 1 with no mission index leaves out the rank row, the challenge rows and the
    // display-name row.
    if (mission && d.mMissionIndex >= 0)
        row(331, GetLocStringFormatted(332, GetRankTitleFirst(d.mMissionIndex), GetRankTitleSecond(d.mMissionIndex)));
    if (!(mission && d.mMissionIndex < 0))
    {
        if (d.mMode == 5)
        {
            row(337, NumberText(d.mChallengeNumber));
            row(338, NumberText(d.mChallengeTotal));
        }
        if (!d.mDisplayName.IsEmpty())
            row(333, d.mDisplayName);
    }
    // Mode 3 shows two player names; every other mode shows one.
    if (d.mMode == 3)
    {
        row(328, d.mPlayerName);
        row(329, d.mSecondPlayerName);
    }
    else
    {
        row(327, d.mPlayerName);
    }
    // The replay count shows only for a whole game or for more than one replay.
    if (d.mWholeGame || d.mReplayCount > 1)
        row(330, NumberText(d.mReplayCount));
    if (d.mMode != 3)
    {
        if (d.mHasResult)
        {
            int result = -1;
            // The first matching result wins. With no match the result row is left out, but shots
            // and score still show.
            if (d.mPerfect)
                result = 343;
            else if (d.mMedalRank == 0)
                result = 340;
            else if (d.mMedalRank == 1)
                result = 341;
            else if (d.mLevelOver)
                result = 342;
            if (result >= 0)
                row(335, GetLocString(result));
            row(334, NumberText(d.mShots));
            row(336, NumberText(d.mScore));
        }
    }
    LarkString powerups;
    // -1 leaves the power-up row empty. Otherwise each set bit from 1 to 2048 adds its name in
    // rising order, comma-separated, so a mask of 5 names bits 1 and 4.
    if (d.mPowerups != -1)
    {
        for (uint32_t bit = 1; bit <= 2048; bit <<= 1)
        {
            if ((uint32_t(d.mPowerups) & bit) == 0)
                continue;
            if (!powerups.IsEmpty())
                powerups.AppendCString(", ");
            powerups.Append(GetLocString(PowerupButton::GetTextId(bit)));
        }
    }
    row(339, powerups);
    return y + 10;
}

void ReplayFileDialog::ListDrawItem(Graphics* g, int id, int line, int y, const LarkString&, int, int)
{
    // Only the single details line is drawn, at its list position.
    if (id == kDetailsList && line == 0)
        DrawDetails(g, y, true);
}

void ReplayFileDialog::RememberLocation(const std::string& name)
{
    sRememberedName = name;
    // Stored at once, so the next opening returns here even if the load or save that follows
    // fails.
    sRememberedFolder = mFolder.GetSubFolder();
}

void ReplayFileDialog::KillOwnDialog(int id)
{
    if (gLarkApp != nullptr)
        gLarkApp->KillDialog(id);
}

void ReplayFileDialog::Message(int header, int text, const LarkString& argument)
{
    if (gLarkApp == nullptr)
        return;
    // The argument is formatted into the body. The message's button returns to DialogButtonDepress
    // under kMessageDialogId.
    gLarkApp->DoDialog(kMessageDialogId, true, GetLocString(header), GetLocStringFormatted(text, argument),
                       GetLocString(kOkText), BUTTONS_FOOTER);
}

void ReplayFileDialog::Load()
{
    const std::string name = GetSelectedName();
    std::string path;
    // Folders, and names without a path, are not loaded.
    if (name.empty() || name.back() == '/' || !mFolder.PathFor(name, path))
        return;
    // The browser closes and the location is remembered before the game loads; with no board, the
    // application loads it.
    Close();
    RememberLocation(name);
    const std::string boardName = mFolder.BoardName(name);
    if (Board* board = GetBoard())
        board->LoadGame(boardName);
    else if (mApp != nullptr)
        mApp->LoadSavedGame(boardName);
}

void ReplayFileDialog::Close()
{
    KillOwnDialog(mId);
}

void ReplayFileDialog::Save(bool saveShot, bool ask)
{
    // A question left over from an earlier Save is closed first.
    KillOwnDialog(kOverwriteDialogId);
    const std::string name = GetNameText().ToStdString();
    Board* board = GetBoard();
    if (name.empty() || board == nullptr || board->GetLogic() == nullptr)
        return;
    std::string path;
    // A name that gives no path is reported as a failure, with the typed text.
    if (!mFolder.PathFor(name, path))
    {
        Message(kFailedHeaderText, kFailedBodyText, GetNameText());
        return;
    }
    RememberLocation(name);
    // Kept for the overwrite question: its OK calls Save(mSaveShot, false), which skips the
    // question and writes.
    mSaveShot = saveShot;
    if (ask && FileExists(path))
    {
        Dialog* question = gLarkApp != nullptr
                               ? gLarkApp->DoDialog(kOverwriteDialogId, true, GetLocString(kOverwriteHeaderText),
                                                    GetLocString(kOverwriteBodyText), LarkString(), BUTTONS_OK_CANCEL)
                               : nullptr;
        if (question != nullptr)
        {
            if (question->mYesButton != nullptr)
                question->mYesButton->mLabel = GetLocString(kOverwriteText);
            question->mDialogListener = this;
        }
        return;
    }
    // A failed write is reported by the board; the browser then stays for
    // another try.
    if (!board->SaveGame(mFolder.BoardName(name), saveShot))
        return;
    Close();
    Message(kSavedHeaderText, kSavedBodyText, LarkString(name));
}

void ReplayFileDialog::AskRename()
{
    const std::string name = GetSelectedName();
    if (name.empty() || name.back() == '/' || gLarkApp == nullptr)
        return;
    KillOwnDialog(kRenameDialogId);
    auto* input = new SimpleInputDialog(kRenameDialogId, true, GetLocString(kRenameHeaderText),
                                        GetLocString(kRenamePromptText), LarkString(), BUTTONS_OK_CANCEL);
    if (input->mYesButton != nullptr)
        input->mYesButton->mLabel = GetLocString(kRenameText);
    // The field gets kRenameField and this listener, so Return in it reaches EditWidgetText and
    // accepts the rename.
    input->mEdit->mId = kRenameField;
    input->mEdit->mListener = this;
    input->mEdit->mMaxChars = int(ReplayFolder::kMaxNameLength);
    input->SetEditText(LarkString(name));
    const int height = input->GetPreferredHeight(500);
    // 500 wide at x 262 and centred in 768 rows: a height of 200 puts it at y 284.
    input->Resize(262, (768 - height) / 2, 500, height);
    input->mDialogListener = this;
    gLarkApp->AddDialog(kRenameDialogId, input);
}

void ReplayFileDialog::RenameConfirmed()
{
    const std::string name = GetSelectedName();
    auto* input = dynamic_cast<SimpleInputDialog*>(gLarkApp != nullptr ? gLarkApp->GetDialog(kRenameDialogId)
                                                                       : nullptr);
    if (name.empty() || input == nullptr)
        return;
    const LarkString typed = input->GetText();
    const std::string newName = typed.ToStdString();
    // An empty new name does nothing and leaves the rename dialog open.
    if (newName.empty())
        return;
    // A different name already in the folder is refused with a message while the rename dialog
    // stays open. An unchanged name passes on to Rename.
    if (newName != name && mFolder.Exists(newName))
    {
        Message(kNameTakenHeaderText, kNameTakenBodyText, typed);
        return;
    }
    KillOwnDialog(kRenameDialogId);
    const bool renamed = mFolder.Rename(name, newName);
    ListFolder();
    if (!renamed)
    {
        // The list shows what is on disk; the player learns it failed.
        Message(kFailedHeaderText, kFailedBodyText, typed);
        SelectName(name);
        return;
    }
    SelectName(newName);
}

void ReplayFileDialog::AskDelete()
{
    const std::string name = GetSelectedName();
    if (name.empty() || name.back() == '/' || gLarkApp == nullptr)
        return;
    KillOwnDialog(kDeleteDialogId);
    Dialog* question = gLarkApp->DoDialog(kDeleteDialogId, true, GetLocString(kDeleteHeaderText),
                                          GetLocStringFormatted(kDeleteBodyText, LarkString(name)), LarkString(),
                                          BUTTONS_OK_CANCEL);
    if (question == nullptr)
        return;
    if (question->mYesButton != nullptr)
        question->mYesButton->mLabel = GetLocString(kDeleteText);
    question->mDialogListener = this;
}

void ReplayFileDialog::Delete()
{
    KillOwnDialog(kDeleteDialogId);
    const std::string name = GetSelectedName();
    if (name.empty() || name.back() == '/')
        return;
    // On failure the folder is listed again and the name reselected. On success the line leaves
    // both the list and mLines at the same index, with no relisting.
    if (!mFolder.Remove(name))
    {
        ListFolder();
        Message(kFailedHeaderText, kFailedBodyText, LarkString(name));
        SelectName(name);
        return;
    }
    const int index = mList->GetLineIdx(LarkString(name));
    if (index >= 0)
    {
        mList->RemoveLine(index);
        mLines.erase(mLines.begin() + index);
    }
    mList->SetSelect(-1);
}

void ReplayFileDialog::OpenFolder()
{
    mFolder.OpenInFileBrowser();
}

void ReplayFileDialog::ButtonDepress(int id)
{
    switch (id)
    {
    case kLoadButton: Load(); break;
    case kSaveShotButton: Save(true, true); break;
    case kSaveGameButton: Save(false, true); break;
    case kRenameButton: AskRename(); break;
    case kDeleteButton: AskDelete(); break;
    case kOpenFolderButton: OpenFolder(); break;
    case kCloseButton:
    {
        Close();
        // Dialog 35 is the replay strip. Closing with a board and no strip open returns to the
        // main menu.
        const bool panelOpen = gLarkApp != nullptr && gLarkApp->GetDialog(35) != nullptr;
        if (GetBoard() != nullptr && !panelOpen && mApp != nullptr)
            mApp->QuitToMainMenu();
        break;
    }
    default: break;
    }
}

void ReplayFileDialog::KeyDown(int32_t key)
{
    // Return is kept from the list dialog; Return in the name field goes through EditWidgetText.
    if (key == kKeyReturn)
        return;
    ListDialog::KeyDown(key);
}

void ReplayFileDialog::DialogButtonDepress(int dialogId, int buttonId)
{
    // The second button closes whichever question it belongs to.
    if (buttonId == kSecondButtonId)
    {
        KillOwnDialog(dialogId);
        return;
    }
    switch (dialogId)
    {
    case kDeleteDialogId: Delete(); break;
    case kRenameDialogId: RenameConfirmed(); break;
    // Overwrite confirmed: Save runs again without the question, using the shot flag stored
    // before.
    case kOverwriteDialogId: Save(mSaveShot, false); break;
    case kMessageDialogId: KillOwnDialog(dialogId); break;
    default: break;
    }
}

void ReplayFileDialog::AddedToManager(WidgetManager* manager)
{
    ListDialog::AddedToManager(manager);
    // Focus goes to the name field when it is visible, otherwise to the dialog; browse mode then
    // reselects the remembered name.
    manager->SetFocus(mNameField->mVisible ? static_cast<Widget*>(mNameField) : this);
    if (!mSaveMode && !sRememberedName.empty())
        SelectName(sRememberedName);
    ScrollToSelection();
}

void ReplayFileDialog::Refresh()
{
    // Selection and scroll position survive the relisting; the focus-back message 5 leads here.
    const std::string selected = GetSelectedName();
    const double scroll = mList->mScrollPosition;
    ListFolder();
    Relayout();
    if (!selected.empty())
        SelectName(selected);
    SetScrollPosition(scroll);
}

void ReplayFileDialog::HandleMessage(int id, AppMessage* message)
{
    ListDialog::HandleMessage(id, message);
    if (id == kFocusBackMessage)
        Refresh();
}

void ReplayFileDialog::Update()
{
    if (gPropertiesReloaded)
    {
        // A properties reload clears mShownName so the details load again.
        mShownName.clear();
        UpdateDetails();
    }
    ListDialog::Update();
    // The typed-name lookup runs after the base update, once per update.
    if (mTextChanged)
    {
        mTextChanged = false;
        LookUpTypedName();
    }
}

void ReplayFileDialog::MouseWheel(int32_t steps)
{
    WidgetManager* manager = mManager;
    if (manager != nullptr && mDetailsPanel->mVisible)
    {
        const Point at = GetAbsPos();
        const int x = manager->mLastMouseX - at.mX;
        const int y = manager->mLastMouseY - at.mY;
        if (mDetailsPanel->Contains(x, y))
        {
            mDetailsPanel->MouseWheel(steps);
            return;
        }
    }
    ListDialog::MouseWheel(steps);
}

void ReplayFileDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Until the name field exists, only the base layout runs.
    if (mNameField == nullptr)
    {
        ListDialog::Resize(x, y, width, height);
        return;
    }
    const int left = mContentInsets.mLeft;
    const int area = width - mContentInsets.mLeft - mContentInsets.mRight;
    const int buttonHeight = mButtons[0]->mHeight;
    std::vector<std::vector<int>> rows;
    // Rows are listed from the bottom row up. Hidden buttons are left out, and the rest share the
    // row's width.
    if (mSaveMode)
        rows = {{kCloseButton}, {kSaveShotButton, kSaveGameButton}, {kRenameButton, kOpenFolderButton, kDeleteButton}};
    else
        rows = {{kLoadButton, kSaveShotButton, kCloseButton}, {kRenameButton, kOpenFolderButton, kDeleteButton}};
    int rowY = height - mContentInsets.mBottom - buttonHeight;
    int topRowY = rowY;
    for (const std::vector<int>& ids : rows)
    {
        std::vector<DialogButton*> shown;
        for (int id : ids)
            if (GetButton(id)->mVisible)
                shown.push_back(GetButton(id));
        const int n = int(shown.size());
        if (n > 0)
        {
            // Example: area 400 with three buttons gives each a width of 126, placed at left, left
            // + 136 and left + 274, so the rounding remainder widens the last gap.
            const int buttonWidth = (area - 10 * (n - 1)) / n;
            for (int i = 0; i < n; ++i)
            {
                // The last button ends at the right edge.
                const int bx = i == n - 1 ? left + area - buttonWidth : left + i * (buttonWidth + 10);
                shown[i]->Resize(bx, rowY, buttonWidth, buttonHeight);
            }
        }
        topRowY = rowY;
        rowY -= buttonHeight;
    }
    // The name field stands 8 above the top row, with its label centred beside it, and reaches the
    // right edge. The list ends 16 above the field.
    const int fieldY = topRowY - 8 - mNameField->mHeight;
    mNameLabel->Move(left, fieldY + (mNameField->mHeight - mNameLabel->mHeight) / 2);
    const int fieldX = left + mNameLabel->mWidth + 8;
    mNameField->Resize(fieldX, fieldY, left + area - fieldX, mNameField->mHeight);
    mListBottom = fieldY - 16;
    ListDialog::Resize(x, y, width, height);
    const Rect list = mListbox->GetRect();
    const int panelX = list.mX + list.mWidth + 10;
    // The details panel starts 10 right of the list, matches its height and is at least 10 wide.
    mDetailsPanel->Resize(panelX, list.mY, std::max(10, width - list.mX - panelX), list.mHeight);
    // The word of an empty folder wraps in the panel's new width.
    if (!mSaveMode && GetSelectedName().empty())
        MeasureDetails();
}

}
