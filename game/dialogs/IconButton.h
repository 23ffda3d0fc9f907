#pragma once

#include "widgets/ButtonWidget.h"

#include "core/RefPtr.h"

namespace Lark
{

class Image;
class ToolTipHelper;

// An image button with an overlay icon, a toggled state and a tool-tip.
// The button image is a strip of cells in one column: row 0 normal, 1 over,
// 2 pressed, and, in a four-row strip, 3 over while toggled. The button is
// one cell in size.
class IconButton : public ButtonWidget
{
public:
    Image* mButtonImage;  // not owned
    Image* mOverlay;      // drawn centred over the state; may be null; not owned
    bool mToggled = false;
    bool mDeferredRefresh = false; // toggled on while held: the cells change on release
    bool mToolTipSuppressed = false;

    IconButton(Image* overlay, int32_t id, ButtonListener* listener, Image* buttonImage);
    ~IconButton() override;

    // The cells (normal, over, pressed) for a state, by the strip's rows.
    static void GetCells(bool toggled, int rows, int& normal, int& over, int& pressed);

    void Draw(Graphics* g) override;
    void DrawFaded(Graphics* g, int alpha);
    // Heading and body text ids of the string table (-1: none).
    void SetToolTip(int textId, int secondTextId);
    void SetToggled(bool toggled);
    bool Toggle();
    void Update() override;
    // The tip, unless suppressed until the mouse leaves.
    void DrawOverlayPriority(Graphics* g, int32_t priority) override;
    void MouseLeave() override;
    ToolTipHelper* GetToolTip() const;
    // Owner-drawn: the manager's walk does not draw it; its owner does.
    bool IsOwnerDrawn() const;

protected:
    void ChooseCells();
    void DrawOverlayImage(Graphics* g);
};

}
