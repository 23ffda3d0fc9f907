/*
 * Builds and runs the replay control strip. Layout makes eight IconButtons in a row, leaving room
 * after slow motion for the widest time and after the file button for the widest count, then sizes
 * the dialog to fit. Pause and slow motion flip both button and board flag on press; the other
 * buttons call the game logic's replay steps, or the board's load, save and close, on release.
 * Draw reads the playback time and replay count from the replay manager each frame, and Update
 * marks the strip dirty every update so the time moves. Keys go to the board unless a child holds
 * key focus.
 */
#include "dialogs/ReplayDialog.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/IconButton.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/ReplayMgr.h"

#include "app/AppMessage.h"
#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "text/StringFormat.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kTitleText = 301;
constexpr int kCountText = 302;
constexpr int kSeparatorText = 7;
// The widest time under an hour, in updates: the room left for the time.
constexpr int kWidestTime = 359900;
constexpr int kButtonY = 5;
constexpr int kCloseButtonY = 4;
constexpr int kGap = 10;
// The band behind a panel at the top of the screen.
constexpr int kBandBottom = 37;
constexpr int kRelayoutMessage = 30;
// The hit area reaches over the whole screen.
constexpr int kHitInset = -5000;

// Reads each image global through its address on every call, so a Layout after a resource reload
// picks up the new images. The returned array is one static array that each call overwrites.
Image* const* ButtonImages()
{
    static Image* const* images[ReplayDialog::kButtonCount] = {
        &IMAGE_REPLAY_ICON_PREV, &IMAGE_REPLAY_ICON_REWIND, &IMAGE_REPLAY_ICON_PLAY,   &IMAGE_REPLAY_ICON_PAUSE,
        &IMAGE_REPLAY_ICON_NEXT, &IMAGE_REPLAY_ICON_SLOWMO, &IMAGE_REPLAY_ICON_FILE, &IMAGE_REPLAY_ICON_CLOSE};
    static Image* current[ReplayDialog::kButtonCount];
    for (int i = 0; i < ReplayDialog::kButtonCount; ++i)
        current[i] = *images[i];
    return current;
}

Font* PanelFont()
{
    return FONT_ACME_NORMAL;
}

// No font measures as 0, so the layout still runs without room for text.
int TextWidth(const LarkString& text)
{
    Font* font = PanelFont();
    return font != nullptr ? font->StringWidth(text) : 0;
}

}

ReplayDialog::ReplayDialog(Board* board)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), BUTTONS_NONE), mBoard(board)
{
    mComponentImage = IMAGE_UI_DIALOG_INNERWINDOW;
    mBackgroundInsets = BoxMargins(0, 0, 0, 0);
    mInsets = BoxMargins(kHitInset, kHitInset, kHitInset, kHitInset);
    // The buttons exist from construction on; Layout makes them anew here and on each reload or
    // relayout message.
    Layout();
}

ReplayDialog::~ReplayDialog()
{
    RemoveButtons();
}

// Each slot is nulled after the delete, so the destructor and a later Layout can both call this.
void ReplayDialog::RemoveButtons()
{
    for (IconButton*& button : mButtons)
    {
        if (button == nullptr)
            continue;
        RemoveWidget(button);
        delete button;
        button = nullptr;
    }
}

IconButton* ReplayDialog::GetButton(int id) const
{
    return id >= 0 && id < kButtonCount ? mButtons[id] : nullptr;
}

void ReplayDialog::Layout()
{
    RemoveButtons();
    Image* const* images = ButtonImages();
    mTitleX = kGap;
    // The first button stands one gap past the title. A title 80 wide puts it at x 100, and each
    // button then takes 32.
    int x = TextWidth(GetLocString(kTitleText)) + 2 * kGap;
    int bottom = 0;
    for (int id = 0; id < kButtonCount; ++id)
    {
        auto* button = new IconButton(nullptr, id, this, images[id]);
        button->mLeftButtonOnly = true;
        const bool close = id == kCloseButton;
        // The close button sits one pixel higher with its image against the right edge; the rest
        // centre theirs, so a 24 by 22 cell gets offset (4, 4).
        const int y = close ? kCloseButtonY : kButtonY;
        button->Resize(x, y, kButtonWidth, kButtonHeight);
        if (Image* image = images[id])
        {
            const int cellWidth = image->GetCellWidth();
            const int cellHeight = image->GetCellHeight();
            button->mImageOffset = close ? Point(kButtonWidth - cellWidth, 0)
                                         : Point((kButtonWidth - cellWidth) / 2, (kButtonHeight - cellHeight) / 2);
        }
        AddWidget(button);
        mButtons[id] = button;
        x += kButtonWidth;
        if (id == kSlowMotionButton)
        {
            // After slow motion comes a gap, then room for the widest time below an hour; the time
            // is drawn from mTimeX.
            x += kGap;
            mTimeX = x;
            x += TextWidth(FormatTime(kWidestTime));
        }
        else if (id == kFileButton)
        {
            // The count starts a gap past the file button, but the reserved width is just the
            // text's own, measured with two-digit numbers in both places.
            mCountX = x + kGap;
            x += TextWidth(GetLocStringFormatted(kCountText, LarkString("99"), LarkString("99")));
        }
        // Taken from the last button made, the close button at y 4, so the strip is 34 high.
        bottom = y + kButtonHeight;
    }
    Resize(mX, mY, x, bottom);
    // New buttons start untoggled; this restores the board's pause and slow-motion state.
    SyncToggleButtons();
}

void ReplayDialog::SyncToggleButtons()
{
    if (mBoard == nullptr)
        return;
    if (mButtons[kSlowMotionButton] != nullptr)
        mButtons[kSlowMotionButton]->SetToggled(mBoard->GetSlowMotion());
    if (mButtons[kPauseButton] != nullptr)
        mButtons[kPauseButton]->SetToggled(mBoard->IsAutoPaused());
}

void ReplayDialog::SyncOpenPanel(LarkAppBase* app)
{
    if (app == nullptr)
        return;
    if (auto* panel = dynamic_cast<ReplayDialog*>(app->GetDialog(kDialogId)))
        panel->SyncToggleButtons();
}

LarkString ReplayDialog::FormatTime(int updates)
{
    // Examples in updates: 4599 gives 45 seconds, shown as "0", the separator and "45". 12345
    // gives 123 seconds and 2 minutes, shown as 2 and 03. 370000 gives 1 hour, 61 minutes and 3700
    // seconds, shown as 1, 01 and 40. A negative count shows as zero.
    const int t = updates < 0 ? 0 : updates;
    const std::string separator = GetLocString(kSeparatorText).ToStdString();
    const int seconds = t / 100;
    if (t < 6000)
        return LarkString("0" + separator + FormatString("%02d", seconds));
    const int minutes = t / 6000;
    if (t < 360000)
        return LarkString(FormatString("%d", minutes) + separator + FormatString("%02d", seconds - minutes * 60));
    const int hours = t / 360000;
    return LarkString(FormatString("%d", hours) + separator + FormatString("%02d", minutes - hours * 60) +
                      separator + FormatString("%02d", seconds - minutes * 60));
}

void ReplayDialog::ButtonPress(int id)
{
    if (mBoard == nullptr)
        return;
    // The toggles act on press. Toggle gives the button's new state, which becomes the board's
    // flag.
    if (id == kPauseButton)
    {
        const bool paused = mButtons[kPauseButton]->Toggle();
        mBoard->SetAutoPaused(paused);
    }
    else if (id == kSlowMotionButton)
    {
        const bool slow = mButtons[kSlowMotionButton]->Toggle();
        mBoard->SetSlowMotion(slow);
    }
}

void ReplayDialog::ButtonDepress(int id)
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    if (logic == nullptr)
        return;
    // The other buttons act on release, and only while the board has a game mode.
    switch (id)
    {
    case kPrevButton: logic->StepReplay(-1); break;
    case kRewindButton: logic->RewindReplay(); break;
    case kPlayButton:
        // Unpauses first and resyncs, so the pause button shows off before playback starts.
        mBoard->SetAutoPaused(false);
        SyncToggleButtons();
        logic->StartReplayPlayback();
        break;
    case kNextButton: logic->StepReplay(1); break;
    case kFileButton:
        // A game loaded from a file goes to LoadGame; any other goes to SaveGame with the shot
        // flag off.
        if (mBoard->IsFromFile())
            mBoard->LoadGame(std::string());
        else
            mBoard->SaveGame(std::string(), false);
        break;
    case kCloseButton: mBoard->CloseReplay(); break;
    default: break;
    }
}

int ReplayDialog::GetPlaybackTime() const
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    // Any missing link, or a replay manager of another type, gives time 0.
    auto* replays = logic != nullptr ? dynamic_cast<ReplayMgr*>(logic->GetReplayMgr()) : nullptr;
    return replays != nullptr ? replays->GetPlaybackUpdate() : 0;
}

LarkString ReplayDialog::GetCountText() const
{
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    auto* replays = logic != nullptr ? dynamic_cast<ReplayMgr*>(logic->GetReplayMgr()) : nullptr;
    const int count = replays != nullptr ? replays->GetCount() : 0;
    // Before the first shot there is no replay to count: the panel says
    // nothing rather than "1 of 0".
    if (count <= 0)
        return LarkString();
    // The index is clamped to the count: index 0 of 5 shows 1 and 5, and index 7 of 5 shows 5 and
    // 5.
    const int current = std::min(replays->GetCurrentIndex() + 1, count);
    return GetLocStringFormatted(kCountText, LarkString(std::to_string(current)), LarkString(std::to_string(count)));
}

void ReplayDialog::Draw(Graphics* g)
{
    // The band is drawn only while the strip lies inside it. The offset -mX, -mY moves the fill to
    // the screen's top left, and the cleared clip lets it reach past the strip. The pushed state
    // keeps this colour and clip out of SimpleDialog::Draw.
    if (mY <= kBandBottom)
    {
        g->PushState();
        g->ClearClipRect();
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(-mX, -mY, 1024, kBandBottom + 1);
        g->PopState();
    }
    SimpleDialog::Draw(g);
    // The icon strips have one cell: a switched-on toggle gets a frame.
    for (int id : {kPauseButton, kSlowMotionButton})
    {
        IconButton* button = mButtons[id];
        if (button == nullptr || !button->mToggled)
            continue;
        g->SetColor(Color::ColorFromIntAlpha(kTextColor, 160));
        // A frame one pixel inside the button, in the text colour at alpha 160.
        g->DrawRect(button->mX + 1, button->mY + 1, kButtonWidth - 3, kButtonHeight - 3);
    }
    Font* font = PanelFont();
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Color::ColorFromInt(kTextColor));
    const int baseline = font->GetAscent() + 2;
    g->DrawString(GetLocString(kTitleText), mTitleX, baseline);
    g->DrawString(GetCountText(), mCountX, baseline);
    g->DrawString(FormatTime(GetPlaybackTime()), mTimeX, baseline);
}

void ReplayDialog::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // Near means within 20 pixels of the strip: with width 400, x -15 is near and x 425 is not. A
    // click that is not near still reaches this dialog, because the hit area covers the screen.
    const bool near = x >= -kClickMargin && x < mWidth + kClickMargin && y >= -kClickMargin &&
                      y < mHeight + kClickMargin;
    if (near)
    {
        SimpleDialog::MouseDown(x, y, clickCode);
        return;
    }
    // A left single click away from the strip ends the viewing, unless the
    // game came from a file (then only the close button leaves it).
    if (clickCode == 1 && mBoard != nullptr && !mBoard->IsFromFile())
        mBoard->CloseReplay();
}

// A developer key may take the strip off the screen, or delete it, while the
// board handles the key: nothing of the strip is touched after the call.
void ReplayDialog::KeyChar(uint16_t character)
{
    // A child with key focus, or no board, keeps the key in the dialog.
    if (mKeyWidget != nullptr || mBoard == nullptr)
        SimpleDialog::KeyChar(character);
    else
        mBoard->KeyChar(character);
}

void ReplayDialog::KeyDown(int32_t key)
{
    if (mKeyWidget != nullptr || mBoard == nullptr)
        SimpleDialog::KeyDown(key);
    else
        mBoard->KeyDown(key);
}

void ReplayDialog::KeyUp(int32_t key)
{
    if (mKeyWidget != nullptr || mBoard == nullptr)
        SimpleDialog::KeyUp(key);
    else
        mBoard->KeyUp(key);
}

void ReplayDialog::Update()
{
    SimpleDialog::Update();
    // A properties reload rebuilds the buttons with the current images and text widths.
    if (gPropertiesReloaded)
        Layout();
    // The time runs on: a redraw each update while the playback moves.
    MarkDirty();
}

void ReplayDialog::RefreshAll()
{
    SimpleDialog::RefreshAll();
    Layout();
}

void ReplayDialog::HandleMessage(int id, AppMessage* message)
{
    SimpleDialog::HandleMessage(id, message);
    // The base handles the message first; message 30 then lays the strip out again.
    if (id == kRelayoutMessage)
        Layout();
}

}
