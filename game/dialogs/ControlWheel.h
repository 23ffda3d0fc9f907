#pragma once

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

namespace Lark
{

class Board;
class TouchControlButton;

// The on-screen wheel of the touch layouts (off on the desktop): a tall
// strip at a screen edge that a finger drags up and down to turn the
// paddle, with inertia after the finger lifts and a fine-movement toggle
// that slows it a hundredfold. Turns go into the game as rotate-paddle
// replay events, so replays record them like any other input. Touch y is
// taken as a fraction of the 768-pixel design height. Main thread only.
class ControlWheel : public Widget, public ButtonListener
{
public:
    static constexpr int kFineButtonId = 1;
    static constexpr int kFineButtonHeight = 150;
    static constexpr float kRate = 18.0f;
    static constexpr float kAltRate = 9.0f;
    static constexpr float kFineFactor = 0.01f;
    static constexpr float kDamping = 0.95f;
    static constexpr float kStopSpeed = 0.01f;
    static constexpr int kDesignHeight = 768;

    // board is not owned and outlives the wheel.
    explicit ControlWheel(Board* board);
    ~ControlWheel() override;

    void TouchBegan(int32_t touchId, int32_t x, int32_t y) override;
    void TouchMoved(int32_t touchId, int32_t x, int32_t y) override;
    void TouchEnded(int32_t touchId, int32_t x, int32_t y) override;
    void TouchCancelled(int32_t touchId, int32_t x, int32_t y) override;
    void ButtonPress(int id) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Update() override;
    void Draw(Graphics* g) override;

    // A screen's own fine-movement toggle; null returns to the wheel's.
    void SetFineButton(TouchControlButton* button);
    // Turns the paddle by the drag dy (fraction of the screen height).
    void Turn(float dy);
    bool IsFineMovement() const;
    // The rate per screen height of drag, before fine movement.
    static float GetBaseRate();

    bool IsHeld() const { return mHeld; }
    float GetVelocity() const { return mVelocity; }
    int GetStripeOffset() const { return mStripeOffset; }
    TouchControlButton* GetFineButton() const { return mFineButton; }

    int32_t mVisibleWidth = 0; // 0: the full width shows

protected:
    // A game mode that is not paused and plays no replay back.
    virtual bool CanSteer() const;
    // Hands the paddle turn to the game mode as a replay event.
    virtual void ApplyTurn(float amount);
    // The fine-movement rule of the level (Guide power-up, waiting for the
    // shot or all balls held, not playing back).
    virtual bool FineMovementAvailable() const;
    // The paddle's rotation less its target angle; 0 without a paddle.
    virtual float PaddleLag() const;
    virtual bool IsBoardPaused() const;

private:
    Board* mBoard; // not owned
    bool mHeld = false;
    int32_t mTouchId = -1;
    float mLastY = 0.0f;
    float mVelocity = 0.0f;
    int mStripeOffset = 0;
    TouchControlButton* mOwnFineButton = nullptr; // child, owned
    TouchControlButton* mFineButton = nullptr;    // the active one; not owned
    bool mFineShown = false;
};

}
