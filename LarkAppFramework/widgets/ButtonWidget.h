#pragma once

#include "widgets/Widget.h"

#include "core/RefPtr.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

class ButtonListener;
class Font;
class Image;
class ToolTipBase;

// The push button. It reports to its ButtonListener under its id: the press
// (and auto-repeats), a tick per update while held over it, hover changes,
// and the click when released over it. It draws from up to four state
// images (or source rectangles of one sprite image), or without images as a
// bevelled box from its colours; the hover look can fade in and out.
// Timings are in updates of 10 ms. A button without a listener works and
// tells nobody.
class ButtonWidget : public Widget
{
public:
    // Colour indexes.
    enum
    {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
        COLOR_LABEL_DOWN = 6,     // optional
        COLOR_LABEL_DISABLED = 7  // optional
    };

    int32_t mId;
    LarkString mLabel;
    int32_t mLabelJustify = 0; // 0 centred, 1 right, other left
    Font* mFont = nullptr;     // owned copy
    Image* mNormalImage = nullptr; // the state images; not owned
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    // With a non-zero width, parts of mNormalImage (one sprite for all states).
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    Point mImageOffset;
    bool mInvertPressedLook = false;
    bool mForcePressedLook = false; // only together with mInvertPressedLook
    bool mHideButton = false;
    bool mLabelOnly = false;
    bool mLeftButtonOnly = false;
    ButtonListener* mListener; // not owned; may be null
    int32_t mLastButton = 0;   // of the latest press: 0 left, 1 right, 2 middle
    int32_t mSoundId = -1;
    int32_t mTouchMargin = 30; // how far a touch may stray and still be over it
    bool mCrossFade = false;
    double mOverAlpha = 0;     // the hover look's opacity, 0 to 1
    double mFadeOutSpeed = 0;  // per update; 0 removes the hover look at once
    double mFadeInSpeed = 0;   // per update; 0 shows it at once
    int32_t mPressedOffsetX = 1;
    int32_t mPressedOffsetY = 1;
    bool mOffsetDownImage = false;
    int32_t mRepeatCountdown = 0;
    int32_t mFirstRepeatDelay = 0; // 0: mRepeatDelay
    int32_t mRepeatDelay = 0;      // 0 ends the repeating
    int32_t mRepeatCount = 0;
    RefPtr<ToolTipBase> mToolTip;

    ButtonWidget(int32_t id, ButtonListener* listener);
    ~ButtonWidget() override;

    virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& src, int32_t x, int32_t y);
    // Keeps a copy of font.
    virtual void SetFont(Font* font);
    // Shows the pressed look.
    virtual bool IsButtonDown();

    void TouchBegan(int32_t touchId, int32_t x, int32_t y) override;
    void TouchMoved(int32_t touchId, int32_t x, int32_t y) override;
    void TouchEnded(int32_t touchId, int32_t x, int32_t y) override;
    void TouchCancelled(int32_t touchId, int32_t x, int32_t y) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void DrawOverlayPriority(Graphics* g, int32_t priority) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int32_t x, int32_t y) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void SetIsDown(bool down) override;

    // The caption's width in mFont; 0 without a font.
    int32_t GetLabelWidth();

protected:
    bool HasNormalLook() const { return mNormalImage != nullptr || mNormalRect.mWidth != 0; }
    bool HasOverLook() const { return mOverImage != nullptr || mOverRect.mWidth != 0; }
    bool HasDownLook() const { return mDownImage != nullptr || mDownRect.mWidth != 0; }
    bool HasDisabledLook() const { return mDisabledImage != nullptr || mDisabledRect.mWidth != 0; }
    void PlayClickSound();
    void RestartRepeat();
    void MarkDirtyForHover();
    void DrawStateImages(Graphics* g);
    void DrawBevel(Graphics* g, bool down);
    const Color& GetLabelColor();

private:
    bool IgnoresButton(int32_t button) const;
    void UpdateFade();
};

}
