#pragma once

#include "common/PowerupBits.h"
#include "graphics/Point.h"
#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

#include <functional>
#include <list>
#include <vector>

namespace Lark
{

class BulwarkProfile;
class IconButton;
class LarkAppBase;
class LevelParser;
class PowerupButton;

// The power-up selection row: one button per power-up the player has
// unlocked, in the level list's unlock order, after a Shuffle button once
// Shuffle is unlocked. The choice lives in a profile's selected power-up
// mask; every change is written there at once and the row can always be
// rebuilt from it. At most one button is selected, two once ChooseTwo is
// unlocked; a new choice beyond the limit drops the oldest. A right click
// keeps a button selected and, for the four ordered power-ups, makes it the
// one that goes second.
class PowerupWidget : public Widget, public ButtonListener
{
public:
    static constexpr int kShuffleId = 1002;
    static constexpr int kHeight = 69;
    static constexpr int kFirstX = 7;
    static constexpr int kOverlap = 14;
    static constexpr int kEndSpace = 21;
    static constexpr int kShuffleAttempts = 50;
    static constexpr int kSelectionDialogId = 34;
    // The four power-ups between which the profile keeps a precedence.
    static constexpr PowerupBits kOrderedPowerups =
        kPowerupExplosiveBall | kPowerupLaserBall | kPowerupTractorBeam | kPowerupGrowPaddle;

    // What the row reaches of the game application; the application
    // installs them. Empty hooks: resources load, no level list, progress
    // 0, no profile, no map screen, no selection dialog, no network, no hint.
    struct Hooks
    {
        // Loads the resource group "PowerupWidget" and binds its ids.
        std::function<bool()> mLoadResources;
        std::function<const LevelParser*()> mLevelList;
        // The unlock progress for a mode (the network flag set).
        std::function<int(int mode)> mMaxProgress;
        std::function<BulwarkProfile*()> mCurrentProfile;
        std::function<bool()> mMapScreenExists;
        // The open selection dialog's mode; -1 while it is not open.
        std::function<int()> mSelectionDialogMode;
        // The open selection dialog's centre point.
        std::function<bool(Point& centre)> mSelectionDialogCentre;
        // The network session: connected, message 10 (the local
        // selection), message 11 (the local player not ready, status 1,
        // forced).
        std::function<bool()> mNetConnected;
        std::function<void(PowerupBits mask)> mSendPowerupSelection;
        std::function<void()> mSendNotReady;
        // The selection dialog shows the players' ready states again.
        std::function<void()> mRefreshDialogNetState;
        // A hint of textId that sets the profile's flag when dismissed, at
        // the given point or placed by itself.
        // A hint about the row (row: the one it is about), centred on at when given.
        std::function<void(BulwarkProfile* profile, int flag, int textId, const Point* at,
                           PowerupWidget* row)>
            mShowHint;
        // The developer reload flag of this update.
        std::function<bool()> mDeveloperReload;
        std::function<void()> mResourceError;
    };
    static Hooks sHooks;

    bool mChooseTwo = false;
    LarkAppBase* mApp;                   // not owned
    std::vector<PowerupButton*> mButtons; // children; index = button id
    std::list<int> mSelectionOrder;      // oldest first
    int mMode;                           // 0: the context decides
    bool mHidden = false;
    BulwarkProfile* mProfile;            // not owned
    IconButton* mShuffleButton = nullptr; // child
    bool mUsable = true;                 // false after a resource failure

    // profile null: the current player's.
    PowerupWidget(LarkAppBase* app, BulwarkProfile* profile, int mode);
    ~PowerupWidget() override;

    void Refresh();
    void BuildButtons();
    void ApplySelection();
    void SelectPowerup(PowerupBits bit);
    void ClearSelection();
    bool FindFreeButton(int& index);
    Point GetButtonAnchor(PowerupBits bit);
    int CountSelected() const;
    void SetHidden(bool hidden);
    void ToggleButton(int index, bool store);
    void Shuffle();
    BulwarkProfile* GetProfile() const { return mProfile; }
    int GetLimit() const { return 1 + (mChooseTwo ? 1 : 0); }
    PowerupBits GetSelectedMask() const;
    // The mode whose unlock rules apply here.
    int GetEffectiveMode() const;

    // ButtonListener
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;
    // Widget
    void Draw(Graphics* g) override;
    void KeyChar(uint16_t character) override;
    void Update() override;

private:
    void RemoveButtons();
    void ResetButtons();
    void SetButtonSelected(int index, bool selected);
    void UpdateDisabledLooks();
    void StoreMask(PowerupBits mask);
    void NotifyNetwork();
    void OfferHints(PowerupBits mask);
    void ShowSelectionHint(int flag, int textId);
    bool IsIndex(int index) const { return index >= 0 && size_t(index) < mButtons.size(); }
};

}
