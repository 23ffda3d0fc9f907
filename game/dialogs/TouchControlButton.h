#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ButtonWidget.h"

namespace Lark
{

class Board;
class Image;

// A boxed icon button of the touch layouts (off on the desktop): the box
// image's cell 0 normal, cell 1 pressed or toggled, with the icon centred.
// It can slide in from a screen edge showing only part of its width.
class TouchControlButton : public ButtonWidget
{
public:
    static constexpr int kPowerupDialogId = 34;
    static constexpr int kFollowPriority = 500;

    Image* mBox;             // IMAGE_TOUCH_CONTROL_BUTTON; not owned
    Image* mIcon;            // its cell 0 is drawn; not owned
    bool mDrawBox = true;
    bool mToggled = false;
    Board* mBoard;           // not owned
    int32_t mVisibleWidth = -1; // below the width: only that much shows at its edge
    BoxMargins mKeptInsets;  // the hit area while the power-up dialog is on top
    bool mInsetsKept = false;

    TouchControlButton(Image* icon, int32_t id, Board* board);
    ~TouchControlButton() override;

    void Draw(Graphics* g) override;
    void Update() override;

private:
    void DrawContents(Graphics* g);
    void FollowPowerupDialog();
};

}
