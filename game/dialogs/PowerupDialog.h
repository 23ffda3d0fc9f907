#pragma once

#include "dialogs/PowerupPreview.h"
#include "common/WrappedImage.h"
#include "graphics/Rect.h"
#include "profiles/ProfileMgrListener.h"
#include "progress/ProfileRecord.h"
#include "text/LarkString.h"
#include "widgets/EditListener.h"
#include "widgets/ListListener.h"
#include "widgets/SimpleDialog.h"

#include <string>
#include <vector>

namespace Lark
{

class Board;
class ButtonWidget;
class ComboBox;
class DialogButton;
class MyApp;
class NetMgr;
class PowerupWidget;

// The power-up selection dialog shown over the board before a level: what
// the level is, the player's record of it, the power-up selection row (one
// per player in a duel, each with a profile chooser), the mode buttons of
// the free-play modes and OK, which starts the level through the board.
// A view icon lets the player look at the level behind it (the dialog fades
// out while the mouse rests on it); in a challenge the challenge's levels
// stand as thumbnails in a column, each with its own view icon, beside the
// challenge panel with the challenge's score list. In a connected network
// duel OK toggles the local player's ready state and the dialog closes when
// both are ready. Dialog id 34, modal. Design coordinates; main thread.
//
// Split over PowerupDialog.cpp (construction, layout, buttons, update),
// PowerupDialogDuel.cpp (the duel's choosers and panel) and
// PowerupDialogPreview.cpp (the preview, thumbnails, challenge panel).
class PowerupDialog : public SimpleDialog, public EditListener, public ListListener, public ProfileMgrListener
{
public:
    static constexpr int kDialogId = 34;
    static constexpr int kOkId = 1000;
    static constexpr int kLevelSelectId = 0;
    static constexpr int kNextLevelId = 1;
    static constexpr int kMenuId = 2;
    static constexpr int kMissionSelectId = 3;
    static constexpr int kViewId = 4;
    static constexpr int kHintDialogId = 42;
    static constexpr int kOkMinWidth = 256;
    static constexpr int kChallengeMinWidth = 700;
    static constexpr int kPlainMinWidth = 420;
    static constexpr int kThumbnailMinWidth = 500;
    static constexpr int kMinHeight = 160;
    static constexpr int kChooserWidth = 300;
    static constexpr int kMissingThumbWidth = 147;
    static constexpr int kMissingThumbHeight = 110;
    // Game-pad buttons that act as OK, next level and main menu.
    static constexpr int kPadOk = 4096;
    static constexpr int kPadNext = 8192;
    static constexpr int kPadMenu = 0x8000;

    // One level of a challenge in the dialog's column.
    class ThumbnailInfo
    {
    public:
        // The view icon stands left of the picture, centred on its height;
        // image is held by counted reference (may be null: no size).
        ThumbnailInfo(int x, int y, WrappedImage* image);
        virtual ~ThumbnailInfo();
        ThumbnailInfo(const ThumbnailInfo&) = default;
        ThumbnailInfo& operator=(const ThumbnailInfo&) = default;

        Rect mViewRect;
        Rect mThumbRect;
        WrappedImageRef mImage;
    };

    // The header text of a mode (0: none).
    static int GetHeaderTextId(int mode);
    // The extra button beside OK: 2 (main menu) in the first challenge,
    // 3 (level select) in a mission once 11 levels are reached, else 0.
    static int GetExtraButtonId(int mode, int challengeNumber, int levelsReached);
    // A duel chooser's lines: line 0 the player's default duel profile,
    // then every profile name but the other player's, sorted; selected is
    // the line of ownName, -1 when none matches.
    static std::vector<LarkString> MakeChooserLines(const LarkString& defaultName,
                                                    std::vector<LarkString> names, const LarkString& otherName,
                                                    const LarkString& ownName, int& selected);
    // The network hint text of the n-th dialog since the count was reset.
    static int GetNetHintTextId(int dialogCount);
    // The hint's lead-in and its tip as one text. The string table trims its
    // texts, so the blank between them is put back here.
    static LarkString JoinNetHint(const LarkString& leadIn, const LarkString& tip);
    // Sets the count of dialogs made to -1 (a network duel starts or ends).
    static void ResetPowerupDialogCount();
    static int GetPowerupDialogCount();

    // board is not owned and outlives the dialog; builds everything.
    explicit PowerupDialog(Board* board);
    ~PowerupDialog() override;

    // ButtonListener
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    // ListListener
    void ListClicked(int id, int line, int clickCount) override;
    void ListClosed(int id) override;
    // ProfileMgrListener
    void ProfileSelected(Profile* profile) override;
    // Widget
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawAll(ModalFlags& flags, Graphics* g) override;

    // The network manager's calls.
    void RefreshNetState();
    void RefreshPlayerPowerups(int player);

    void Layout(bool recentre);
    int GetMode() const { return mMode; }

    // Read by tests and the row's hooks.
    int mLayoutCursor = 70;
    int mNetHintY = 0;
    int mRecordY = 0;
    int mSubHeaderY = 0;
    LarkString mSubHeader;
    DialogButton* mModeButtons[3] = {nullptr, nullptr, nullptr}; // ids 2, 0, 1; children
    ComboBox* mChoosers[2] = {nullptr, nullptr};                  // children
    std::vector<LarkString> mChooserLines[2];                     // as listed
    PowerupWidget* mRows[2] = {nullptr, nullptr};                 // children
    DialogButton* mOkButton = nullptr;                            // child
    DialogButton* mExtraButton = nullptr;                         // child
    ButtonWidget* mViewButton = nullptr;                          // child
    std::vector<ThumbnailInfo> mThumbnails;
    PowerupPreview mPreview;
    int mShownThumbnail = -1;
    int mPendingThumbnail = -2;
    ProfileRecord mRecord;

protected:
    // The network session's answers; the network manager's own by default.
    virtual bool IsNetConnected() const;

private:
    // PowerupDialog.cpp
    void BuildSubHeader();
    void BuildSingleRow();
    void BuildModeButtons();
    void BuildOkButton();
    void BuildExtraButton();
    void UpdateReadyLabel();
    void UpdateGamePad();
    void DrawRecord(Graphics* g);
    // Removes a child and deletes it; the holder is cleared.
    template <class T>
    void DeleteChild(T*& widget)
    {
        if (widget == nullptr)
            return;
        RemoveWidget(widget);
        delete widget;
        widget = nullptr;
    }
    void CloseSelf();
    int GetChallengeNumber() const;
    // PowerupDialogDuel.cpp
    void BuildDuelRows();
    void FillPlayerCombo(int player);
    void SetDuelPlayer(int player, const LarkString& name);
    void RefreshDuelPlayers();
    void DrawDuel(Graphics* g);
    // PowerupDialogPreview.cpp
    void BuildViewButton();
    void BuildThumbnails();
    void UpdatePreviewFade();
    void UpdateHover();
    void SelectThumbnail(int index);
    void SetPreview(bool on);
    void ApplyControlVisibility();
    void DrawChallenge(Graphics* g);
    void DrawViewIcon(Graphics* g);
    ButtonWidget* FindViewButton(int id) const;

    Board* mBoard;   // not owned
    MyApp* mApp;     // not owned; may be null
    NetMgr* mNetMgr; // not owned; may be null
    int mMode = 0;
    std::vector<ButtonWidget*> mThumbnailButtons; // children
    int mPadButtons = 0; // the game pad's buttons held at the last update
};

}
