#pragma once
#include "widgets/SimpleDialog.h"

namespace Lark
{

class DuelLogic;
class NetDuelLogic;
class NetMgr;

// The dialog between the shots of a duel (id 31): it names the player
// whose turn it is and holds the button that starts the shot (text 41, or
// 43 when the level's shot flag is set). In a network duel the button is
// shown only on the shooter's machine, is enabled only while a turn is open
// or both players are ready, and after 100 updates a note tells that the
// opponent has not confirmed yet (text 71, or 72 while the opponent watches
// a replay), which makes the dialog 80 pixels taller. Owned by the
// application's dialog list.
class NextShotDialog : public SimpleDialog
{
public:
    static constexpr int kId = 31;
    static constexpr int kWidth = 600;
    static constexpr int kTop = 200;
    static constexpr int kNoButtonShrink = 40;
    static constexpr int kWaitNoteGrow = 80;
    static constexpr int kWaitNoteDelay = 100;

    // The network duel's session manager comes with a NetDuelLogic.
    explicit NextShotDialog(DuelLogic* logic);
    ~NextShotDialog() override;

    // A ready flag changed.
    void Refresh();
    bool IsButtonShown() const { return mShowButton; }
    bool IsWaitNoteShown() const { return mShowWaitNote; }
    bool IsButtonEnabled() const;
    // The note's text (71 or 72 with the opponent's name).
    LarkString GetWaitNoteText() const;

    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetPreferredHeight(int32_t width) override;
    void CacheImage() override;

private:
    bool IsNetDuel() const;
    void DecideWaitNote();
    bool WantsWaitNote() const;
    void UpdateButtonEnabled();

    // Not owned; what the dialog shows of it is taken while it is built.
    [[maybe_unused]] DuelLogic* mLogic;
    NetDuelLogic* mNetLogic; // the same mode in a network duel, else null
    NetMgr* mNetMgr;         // not owned
    bool mShowButton = true;
    bool mShowWaitNote = false;
};

}
