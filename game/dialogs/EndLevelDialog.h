#pragma once

#include "widgets/SimpleDialog.h"

namespace Lark
{

class DialogButton;
class GameLogic;
class MyApp;
class NetMgr;

// The dialog that closes a challenge run: its header names the outcome
// (lost, or every level passed), the challenge score table lists the
// shared challenge list with the player's own best below it when the
// player is not listed, and three buttons lead on: the main menu (0), a new
// run (4) and the replay of the run (5, the dialog stays). Dialog id 11,
// 640 wide, modal, sliding in from the top; 80 pixels taller while the
// network connection is open. Design coordinates; main thread only.
class EndLevelDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 11;
    static constexpr int kWidth = 640;
    static constexpr int kMenuButtonId = 0;
    static constexpr int kNewRunButtonId = 4;
    static constexpr int kReplayButtonId = 5;
    static constexpr int kNetExtraHeight = 80;

    // mode is not owned and outlives the dialog (the dialog is handed to
    // it). Plays the closing sound and lays the dialog out.
    EndLevelDialog(GameLogic* mode, bool completed);
    ~EndLevelDialog() override;

    // The challenge mode's end of a run, in the order the dialog relies on:
    // the run is recorded (one level more while recording a completed run),
    // the player's profile saved, the dialog made, registered, slid in and
    // handed to the mode. False when it cannot be made.
    static bool Open(MyApp* app, GameLogic* mode, bool completed);
    // The closing sound of a run: completed, or lost at challenge level L.
    static int GetClosingSound(bool completed, int level);

    void Update() override;
    void Draw(Graphics* g) override;
    int32_t GetPreferredHeight(int32_t width) override;
    void ButtonDepress(int id) override;

    void Layout();
    // The height again after the players' ready states changed.
    void RefreshNetState();
    // The score table at the dialog's origin; counts the rows drawn.
    void DrawChallengeTable(Graphics* g);

    // Read by tests.
    bool IsCompleted() const { return mCompleted; }
    int GetTableTop() const { return mTableTop; }
    int GetDrawnRows() const { return mDrawnRows; }
    DialogButton* mMenuButton = nullptr;   // child, owned
    DialogButton* mNewRunButton = nullptr; // child, owned
    DialogButton* mReplayButton = nullptr; // child, owned

protected:
    // The network connection is open.
    virtual bool IsNetConnected() const;

private:
    void SetTexts();
    void CreateButtons();
    void CreateReplayButton();
    void FitHeight();
    void UpdateButtons();
    void RemoveButtons();
    uint32_t RowColor(bool isNew) const;

    GameLogic* mMode; // not owned
    MyApp* mApp;      // not owned; may be null (no game application)
    NetMgr* mNetMgr;  // not owned; may be null
    bool mCompleted;
    int mDrawnRows = 0;
    int mOwnNameWidth = 0; // of the own row when it follows five or more rows
    int mTableTop = 0;     // the table's top as last drawn
};

}
