#pragma once
#include "graphics/Rect.h"
#include "widgets/ToolTipBase.h"

#include <cstdint>
#include <functional>

namespace Lark
{

class Font;
class Graphics;
class Image;
class Widget;

// Set by the developer properties-reload key for one update (the game
// application clears it at the end of that update): layouts
// re-apply their defaults while it is set.
extern bool gPropertiesReloaded;

// The game's tool-tip: a box with an optional picture, a title, a text, an
// optional extra text and an optional footer, all from the string table,
// that fades in above (or below) its owner after the mouse has rested on
// it. Owned by its widget through a counted reference.
class ToolTipHelper : public ToolTipBase
{
public:
    // Tips are suppressed while a tutorial hint asks for attention, and not
    // drawn during a screen transition; the game shell installs both.
    static std::function<bool()> sTipsAllowed;
    static std::function<bool()> sScreenTransitionRunning;

    explicit ToolTipHelper(Widget* owner);
    ~ToolTipHelper() override;

    void SetDefaultLayout();
    void SetPicture(Image* image, int cell);
    bool ShouldShow() override;
    int GetAlpha() const;
    void Update() override;
    void DrawTip(Graphics* g, int32_t priority) override;
    // The top-left corner of a w x h box for an owner at (ax, ay) of size
    // (ownerW, ownerH), on the 1024-wide screen.
    static void PlaceBox(int ax, int ay, int ownerW, int ownerH, int w, int h, int& x, int& y);

    static Font* GetTitleFont();
    static Font* GetTextFont();
    static Font* GetFooterFont();

    int mDelay = 20;
    int mTextId = -1;
    int mExtraTextId = -1;
    int mFade = 10;
    Image* mPicture = nullptr; // not owned
    Rect mPictureRect;
    Image* mSecondPicture = nullptr; // not owned
    Rect mSecondPictureRect;
    int mSecondPictureX = 0;
    int mSecondPictureY = 0;
    int mMinHeight = 50;
    int mFooterTextId = -1;
    int mHoverCount = 0;
    int mTitleTextId = -1;
    int mWidth = 500;
    int mHeight = 0; // 0: the next draw measures the box first
    bool mPictureBesideText = false;

private:
    // Draws (or, while measuring, only lays out) the tip at the current
    // translation.
    void DrawContents(Graphics* g, bool measuring);
};

}
