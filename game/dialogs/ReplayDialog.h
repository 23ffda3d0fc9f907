#pragma once
#include "text/LarkString.h"
#include "widgets/SimpleDialog.h"

#include <cstdint>

namespace Lark
{

class Board;
class IconButton;
class LarkAppBase;

// The strip of replay controls at the top of the screen while the board
// plays back the replays of a game (dialog 35): previous, rewind, play,
// pause, next, slow motion, file and close, the panel's title, the number
// of the replay shown and the playback time. It drives the game mode's
// playback and the board's pause and slow-motion flags, and opens the
// replay file browser. Its hit area covers the whole screen, so that a
// left click away from it ends the viewing. Design-space pixels.
class ReplayDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 35;
    enum
    {
        kPrevButton = 0,
        kRewindButton = 1,
        kPlayButton = 2,
        kPauseButton = 3,
        kNextButton = 4,
        kSlowMotionButton = 5,
        kFileButton = 6,
        kCloseButton = 7,
        kButtonCount = 8
    };
    static constexpr int kButtonWidth = 32;
    static constexpr int kButtonHeight = 30;
    // A click this far outside the strip still counts as on it.
    static constexpr int kClickMargin = 20;
    static constexpr uint32_t kTextColor = 0x5BDAFF;

    explicit ReplayDialog(Board* board);
    ~ReplayDialog() override;

    // Lays the strip out again (the children are made anew).
    void Layout();
    // The pause and slow-motion buttons show the board's flags.
    void SyncToggleButtons();
    // The panel open in the application, if any, follows the board's flags.
    static void SyncOpenPanel(LarkAppBase* app);
    // "m:ss" below an hour, "h:mm:ss" from there; t in updates of 10 ms,
    // separator text 7 between the parts.
    static LarkString FormatTime(int updates);

    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;
    void Draw(Graphics* g) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    // The strip holds the focus while it is open but uses no key: keys go
    // on to the board (Escape opens the options, the developer keys drive
    // the playback of a loaded game).
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void KeyUp(int32_t key) override;
    void Update() override;
    void RefreshAll() override;
    void HandleMessage(int id, AppMessage* message) override;

    IconButton* GetButton(int id) const;
    int GetTimeX() const { return mTimeX; }
    int GetCountX() const { return mCountX; }

private:
    void RemoveButtons();
    // The board's game mode and its replay manager's numbers.
    int GetPlaybackTime() const;
    LarkString GetCountText() const;

    Board* mBoard; // not owned
    IconButton* mButtons[kButtonCount] = {};
    int mTitleX = 10;
    int mTimeX = 0;
    int mCountX = 0;
};

}
