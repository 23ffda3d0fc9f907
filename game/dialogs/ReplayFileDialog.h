#pragma once
#include "core/RefPtr.h"
#include "dialogs/ReplayFolder.h"
#include "play/SaveGameFiles.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"
#include "widgets/EditListener.h"
#include "widgets/ListDialog.h"

#include <string>
#include <vector>

namespace Lark
{

class Board;
class DialogButton;
class EditWidget;
class Listbox;
class MyApp;
class ReplayDetails;
class SimpleLabel;

// The replay file browser (dialog 37): the saved games and replays of the
// player's "replays/" folder and its sub-folders, the details of the
// selected file, and load, save (whole game or current shot, asking before
// overwriting), rename, delete and open folder. Browse mode (the main
// menu, loading, the replay panel of a game from a file) or save mode (the
// board saving with no name). It reopens where the player last loaded or
// saved, and lists again when the application gets the focus back.
// Names and paths go through ReplayFolder, which checks and confines them;
// a rename or delete that fails shows message 16 and the list shows what
// is on disk.
class ReplayFileDialog : public ListDialog, public DialogListener, public EditListener
{
public:
    static constexpr int kDialogId = 37;
    static constexpr int kDeleteDialogId = 36;
    static constexpr int kRenameDialogId = 38;
    static constexpr int kOverwriteDialogId = 39;
    static constexpr int kMessageDialogId = 16;
    enum
    {
        kLoadButton = 0,
        kSaveShotButton = 1,
        kSaveGameButton = 2,
        kRenameButton = 3,
        kDeleteButton = 4,
        kOpenFolderButton = 5,
        kNameField = 6,
        kRenameField = 7,
        kDetailsList = 8,
        kCloseButton = 1001
    };
    static constexpr int kWidth = 500;
    static constexpr int kBrowseWidth = 700;
    static constexpr int kHeight = 600;
    static constexpr uint32_t kFolderColor = 0x00FF00;
    // Texts of the string table: the message after a save (header, and the
    // text naming the game), and the details panel's word for a folder
    // without saved games.
    static constexpr int kSavedHeaderText = 1287;
    static constexpr int kSavedBodyText = 1288;
    static constexpr int kNoGamesText = 1289;

    // base: the folder below which it browses; empty: "replays/" of the
    // user data folder. app may be null (tests): no board then.
    ReplayFileDialog(MyApp* app, bool saveMode, const std::string& base = std::string());
    ~ReplayFileDialog() override;

    // Where the browser reopens (relative sub-folder and file name), kept
    // for the life of the process.
    static std::string sRememberedFolder;
    static std::string sRememberedName;
    // The board the browser loads into and saves from (the application's,
    // unless a test gives its own).
    Board* GetBoard() const;
    Board* mTestBoard = nullptr;

    void ListFolder();
    void EnterFolder(const std::string& line);
    void UpdateDetails();
    void Load();
    void Save(bool saveShot, bool ask);
    void AskRename();
    void RenameConfirmed();
    void AskDelete();
    void Delete();
    void OpenFolder();
    void Close();
    void Refresh();

    const ReplayFolder& GetFolder() const { return mFolder; }
    std::vector<std::string> GetLines() const;
    std::string GetSelectedName() const;
    LarkString GetNameText() const;
    void SetNameText(const LarkString& text);
    ReplayDetails* GetDetails() const { return mDetails.Get(); }
    DialogButton* GetButton(int id) const;
    EditWidget* GetNameField() const { return mNameField; }
    bool IsSaveMode() const { return mSaveMode; }

    // ListDialog / Widget
    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void MouseWheel(int32_t steps) override;
    void HandleMessage(int id, AppMessage* message) override;
    void ButtonDepress(int id) override;
    void KeyDown(int32_t key) override;
    // ListListener
    void ListClicked(int id, int line, int clickCount) override;
    void ListSelectionChanged(int id) override;
    void ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY) override;
    // DialogListener
    void DialogButtonDepress(int dialogId, int buttonId) override;
    // EditListener
    bool AllowInsertChar(int id, uint16_t character) override;
    bool AllowKey(int id, int key) override;
    bool AllowTextChange(int id, const LarkString& newText) override;
    void EditWidgetText(int id, const LarkString& text) override;

    // The characters the name field takes.
    static bool IsNameCharacter(uint16_t character);

private:
    void CopySelectionToName();
    void RememberLocation(const std::string& name);
    void LookUpTypedName();
    bool SelectedIsFolder() const;
    // The current folder lists no replay and no folder below it.
    bool HoldsNoGames() const;
    // Sets the panel's height from what DrawDetails draws now.
    void MeasureDetails();
    // Draws (draw false: only measures) the details from y; the height used.
    int DrawDetails(Graphics* g, int top, bool draw);
    void Message(int header, int text, const LarkString& argument);
    void KillOwnDialog(int id);
    void SelectName(const std::string& name);

    MyApp* mApp; // not owned; may be null
    DialogButton* mButtons[7] = {};
    Listbox* mDetailsPanel = nullptr;
    int mDetailsHeight = 100;
    int mThumbScroll = 0;
    bool mSaveMode;
    bool mTextChanged = false;
    LarkString mLastText;
    RefPtr<ReplayDetails> mDetails;
    // The text the details panel shows while the selected file gives none.
    int mNoDetailsText = kSaveFileDamagedText;
    std::string mShownName;
    ReplayFolder mFolder;
    EditWidget* mNameField = nullptr;
    SimpleLabel* mNameLabel = nullptr;
    bool mSaveShot = true;
    std::vector<ReplayFolder::Line> mLines;
};

}
