#pragma once

#include "common/PowerupBits.h"
#include "widgets/ButtonWidget.h"

namespace Lark
{

class Image;
class PowerupWidget;
class ToolTipHelper;

// One power-up of the selection row. Its id is its index in the row, which
// is also its listener. The picture is a grid of cells: selected 1 normal,
// 0 over, 2 pressed; unselected 4, 3, 5; unselected with the disabled look
// (the row's limit is reached) 6, 3, 7. The disabled look is only a look:
// the button still takes presses.
class PowerupButton : public ButtonWidget
{
public:
    bool mSuppressHighlight = false; // the selection changed under the mouse: no over look until it leaves
    bool mDisabledLook = false;
    PowerupBits mBit;
    PowerupWidget* mOwner; // not owned
    bool mSelected = false;
    bool mTouchHold = false;
    int mTextIdBase;       // heading; body and footer follow
    int mBadgeCell = 0;    // the precedence badge last given to the tip (0: none)
    bool mBadgeLayoutReset = false;

    PowerupButton(int32_t id, PowerupWidget* owner, PowerupBits bit);
    ~PowerupButton() override;

    static Image* GetPowerupImage(PowerupBits bit);
    static int GetTextId(PowerupBits bit);
    // The cells (normal, over, pressed) of a state.
    static void GetCells(bool selected, bool disabledLook, int& normal, int& over, int& pressed);

    ToolTipHelper* GetToolTip() const;
    void SetDisabled(bool disabled) override;
    virtual void DrawButton(Graphics* g);
    void Draw(Graphics* g) override;
    void DrawOverlayPriority(Graphics* g, int32_t priority) override;
    void MouseLeave() override;
    // Sets the tip's precedence badge: IMAGE_MOUSE cell 1 or 2 below the
    // icon for the ordered power-ups, none otherwise.
    void UpdateBadge();

private:
    Rect Cell(int n) const;
};

}
