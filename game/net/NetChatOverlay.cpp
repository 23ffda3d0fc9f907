/*
 * Implements the duel chat overlay as a deque of lines stamped with the update count, a box laid
 * out from them, and an edit widget for typing. AddLine and DropOldLines keep the deque within its
 * age and height limits, and RebuildImage measures the box from it. PlaceEntry then sets the entry
 * just under the box. Update counts mDisplayCountdown down while the entry is closed, redrawing
 * through the last 20 updates as the box fades and hiding at zero. EditWidgetText cleans typed
 * text, sends it through NetMgr, echoes it locally and closes the entry.
 */
#include "net/NetChatOverlay.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/TextBlock.h"
#include "net/NetDuelLogic.h"
#include "net/NetMgr.h"
#include "play/InterfaceMgr.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kEntryId = 0;
constexpr int kKeyTab = 9;
constexpr int kKeyEscape = 27;
constexpr uint32_t kBoxFill = 0x80000000;
constexpr uint32_t kBoxOutline = 0xFF808080;
constexpr uint32_t kEntryOutline = 0xFFFFFF00;
// Without a font a line is measured as this high (tests, headless).
constexpr int kFallbackLineHeight = 20;

bool IsControl(uint32_t ch)
{
    // C0 controls, DEL and the C1 range 0x80 to 0x9F count as control characters.
    return ch < 32 || ch == 127 || (ch >= 0x80 && ch < 0xA0);
}

LarkString Trimmed(const LarkString& text)
{
    int start = 0;
    int end = text.Length();
    while (start < end && text.CharAt(start) == ' ')
        ++start;
    while (end > start && text.CharAt(end - 1) == ' ')
        --end;
    return text.Substr(start, end - start);
}

Color WithAlpha(uint32_t argb, int alphaScale)
{
    // The colour's own alpha is scaled by alphaScale / 255: kBoxFill's 128 stays 128 at 255 and
    // becomes 128 * 127 / 255 = 63 at 127.
    const int alpha = static_cast<int>((argb >> 24) & 0xFF) * alphaScale / 255;
    return Color::ColorFromIntAlpha(argb & 0xFFFFFF, alpha);
}

}

NetChatOverlay::NetChatOverlay(MyApp* app, NetMgr* netMgr) : mApp(app), mNetMgr(netMgr)
{
    Resize(0, 0, 1024, 768);
    mPriority = kPriority;
    mHasTransparency = true;
    mAcceptsMouse = false;
    // The entry starts hidden and is owned by the overlay; the destructor removes and deletes it.
    mEntry = new EditWidget(kEntryId, this);
    ApplyEntryStyle();
    mEntry->mMaxPixels = kEntryTextWidth;
    mEntry->mMaxChars = kMaxLineLength;
    mEntry->SetVisible(false);
    AddWidget(mEntry);
    // With no lines yet, PlaceEntry puts the entry just under the top bar.
    PlaceEntry();
    SetVisible(false);
}

NetChatOverlay::~NetChatOverlay()
{
    if (mEntry != nullptr)
    {
        RemoveWidget(mEntry);
        delete mEntry;
        mEntry = nullptr;
    }
}

LarkString NetChatOverlay::CleanChatText(const LarkString& text)
{
    LarkString clean;
    // The 200 cap counts kept characters, so removed control characters do not use it up;
    // everything after the 200th kept character is dropped.
    for (int i = 0; i < text.Length() && clean.Length() < kMaxLineLength; ++i)
    {
        const uint32_t ch = text.CharAt(i);
        if (!IsControl(ch))
            clean.AppendChar(ch);
    }
    return clean;
}

// The entry's font and colours; again after a reload of the game's
// properties, which may bring new fonts.
void NetChatOverlay::ApplyEntryStyle()
{
    if (FONT_MEDIUM_OUTLINE_PLAIN != nullptr)
        mEntry->SetFont(FONT_MEDIUM_OUTLINE_PLAIN, nullptr);
    // The entry's own background and outline are transparent; Draw paints the fill and the yellow
    // outline behind it.
    mEntry->SetColor(EditWidget::COLOR_BKG, Color(0, 0, 0, 0));
    mEntry->SetColor(EditWidget::COLOR_OUTLINE, Color(0, 0, 0, 0));
    mEntry->SetColor(EditWidget::COLOR_TEXT, Color::ColorFromInt(0xFFFFFF));
    mEntry->SetColor(EditWidget::COLOR_HILITE, Color::ColorFromInt(0xFFFFFF));
    mEntry->SetColor(EditWidget::COLOR_HILITE_TEXT, Color::ColorFromInt(0x808080));
}

Font* NetChatOverlay::GetLineFont() const
{
    return FONT_MEDIUM_OUTLINE_PLAIN;
}

// ---- Lines

void NetChatOverlay::AddLine(const LarkString& text)
{
    if (text.IsEmpty())
        return;
    // Each line is stamped with the current update count for aging, and each new line restarts the
    // 500-update display.
    mLines.push_back({text, mUpdateCount});
    DropOldLines();
    RebuildImage();
    mDisplayCountdown = kShowUpdates;
    MarkDirty();
    SetVisible(true);
}

void NetChatOverlay::ClearLines()
{
    mLines.clear();
    RebuildImage();
}

bool NetChatOverlay::DropOldLines()
{
    const size_t before = mLines.size();
    // Aging comes first: a line goes once 6000 or more updates have passed since it came. Then the
    // remaining set is measured whole each pass and the oldest is dropped until it fits 120
    // pixels, so a single line taller than that empties the deque.
    while (!mLines.empty() && mUpdateCount - mLines.front().mAdded >= kLineLifetime)
        mLines.pop_front();
    while (!mLines.empty())
    {
        std::vector<LarkString> texts;
        for (const Line& line : mLines)
            texts.push_back(line.mText);
        if (MeasureLines(texts) <= kMaxTextHeight)
            break;
        mLines.pop_front();
    }
    return mLines.size() != before;
}

int NetChatOverlay::MeasureLines(const std::vector<LarkString>& lines)
{
    // Measuring runs DrawLines without drawing; as a side effect it can widen mBoxWidth.
    return DrawLines(nullptr, lines, kTextX, kTextY, false);
}

// Each line word-wrapped into the box width, continuation lines indented;
// the total height. Measures only when draw is false (g may be null).
int NetChatOverlay::DrawLines(Graphics* g, const std::vector<LarkString>& lines, int x, int y, bool draw)
{
    Font* font = GetLineFont();
    int total = 0;
    for (const LarkString& text : lines)
    {
        if (font == nullptr)
        {
            total += kFallbackLineHeight;
            continue;
        }
        // Each line gets its own block starting below the previous ones, with a 15-pixel hanging
        // indent for wrapped continuations. Line spacing comes from the entry's font, or -1
        // without one.
        TextBlock block(Rect(x, y + total, kTextWidth, kMaxTextHeight));
        block.mLeftIndents = {0, kHangingIndent};
        block.mRightIndents = {0};
        block.mLineSpacing = mEntry != nullptr && mEntry->mFont != nullptr ? mEntry->mFont->GetLineSpacing() : -1;
        int widest = 0;
        int height = 0;
        if (draw && g != nullptr)
        {
            height = block.Draw(g, text);
            widest = block.mWidestLine;
        }
        else
            block.MeasureWithFont(font, text, widest, height);
        // mBoxWidth only grows here, to the widest line capped at 400; callers reset it before
        // measuring.
        mBoxWidth = std::max(mBoxWidth, std::min(widest, kTextWidth));
        total += height;
    }
    return total;
}

void NetChatOverlay::RebuildImage()
{
    mBoxLines.clear();
    for (const Line& line : mLines)
        mBoxLines.push_back(line.mText);
    // The reset makes the width reflect only the current lines. Without a font nothing can be
    // measured, so the box takes the full 400.
    mBoxWidth = 0;
    mBoxHeight = mBoxLines.empty() ? 0 : MeasureLines(mBoxLines);
    if (GetLineFont() == nullptr)
        mBoxWidth = kTextWidth;
    // With no lines mHasImage is false, and Draw then builds the hint lines instead.
    mHasImage = !mBoxLines.empty();
    PlaceEntry();
}

std::vector<LarkString> NetChatOverlay::GetHintLines() const
{
    std::vector<LarkString> hint = {GetLocString(86), GetLocString(87)};
    if (mNetMgr != nullptr && mNetMgr->HasVoiceChat())
        hint.push_back(GetLocString(89));
    return hint;
}

// ---- Showing

void NetChatOverlay::Show(bool show, int updates)
{
    if (show)
    {
        // Zero or a negative count falls back to the default 500 updates.
        mDisplayCountdown = updates > 0 ? updates : kShowUpdates;
        MarkDirty();
    }
    else
    {
        mDisplayCountdown = 0;
        if (IsEntryOpen())
            SetEntryOpen(false);
    }
    SetVisible(show);
}

void NetChatOverlay::Toggle()
{
    // When hidden, shows for 500 updates; when shown, hides fully, which also closes an open
    // entry.
    if (!mVisible)
    {
        mDisplayCountdown = kShowUpdates;
        MarkDirty();
        SetVisible(true);
        return;
    }
    Show(false, 0);
}

bool NetChatOverlay::IsEntryOpen() const
{
    return mEntry != nullptr && mEntry->mVisible;
}

void NetChatOverlay::SetEntryOpen(bool open)
{
    // Nothing happens when the entry and the overlay are both already in the wanted state.
    if (mEntry == nullptr || (mEntry->mVisible == open && mVisible == open))
        return;
    // Closing the entry while the duel waits for a shot calls PauseAfterChat.
    if (!open && mNetMgr != nullptr)
        if (NetDuelLogic* duel = dynamic_cast<NetDuelLogic*>(mNetMgr->GetNetDuelLogic()))
            if (duel->IsWaitingToShoot())
                duel->PauseAfterChat();
    mEntryWasOpen = open;
    mEntry->SetText(LarkString(), false, false);
    mEntry->SetVisible(open);
    mAcceptsMouse = open;
    if (open)
    {
        // While the overlay was hidden, lines may have aged out; the box is rebuilt only if
        // something was dropped.
        if (!mVisible && DropOldLines())
            RebuildImage();
        mDisplayCountdown = kShowUpdates;
        MarkDirty();
        SetVisible(true);
        PlaceEntry();
        if (mManager != nullptr)
            mManager->SetFocus(mEntry);
    }
    else
    {
        RestoreAppFocus();
    }
}

void NetChatOverlay::RefocusEntry()
{
    if (IsEntryOpen() && mManager != nullptr && mManager->mFocusWidget != mEntry)
        mManager->SetFocus(mEntry);
}

void NetChatOverlay::RestoreAppFocus()
{
    if (mApp != nullptr)
        mApp->RestoreFocus();
}

int NetChatOverlay::AreaTop()
{
    return InterfaceMgr::kTopBarBottom;
}

int NetChatOverlay::GetBoxTop()
{
    return AreaTop() + kTextY;
}

void NetChatOverlay::PlaceEntry()
{
    mLayoutDirty = false;
    if (mEntry == nullptr)
        return;
    Font* font = mEntry->mFont;
    const int fontHeight = font != nullptr ? font->GetHeight() : kFallbackLineHeight;
    // With a box, the entry sits 20 pixels below the box's measured height (its 10-pixel padding
    // plus a 10-pixel gap): AreaTop() + 2 + mBoxHeight + 20. Without a box it sits at font height
    // + 18 below the area top.
    const int y = mHasImage ? GetBoxTop() + mBoxHeight + 10 + 10 : AreaTop() + fontHeight + 18;
    mEntry->Resize(kTextX, y, kEntryWidth, fontHeight + 8);
}

// ---- Entry

void NetChatOverlay::EditWidgetText(int id, const LarkString& text)
{
    (void)id;
    // Cleaning happens before trimming (only spaces are trimmed). An empty result hides the
    // overlay, and Show(false) closes the entry.
    const LarkString clean = Trimmed(CleanChatText(text));
    if (clean.IsEmpty())
    {
        Show(false, 0);
        return;
    }
    if (mNetMgr != nullptr)
    {
        mNetMgr->SendChat(clean);
        // The local echo is text 66 formatted with the local player's name; without a NetMgr the
        // plain text is added.
        AddLine(GetLocStringFormatted(66, mNetMgr->GetPlayerName(mNetMgr->GetLocalIndex()), clean));
    }
    else
        AddLine(clean);
    SetEntryOpen(false);
}

bool NetChatOverlay::AllowKey(int id, int key)
{
    // Tab submits the current text as Return does; returning false keeps the key away from the
    // widget.
    if (key == kKeyTab)
    {
        EditWidgetText(id, mEntry != nullptr ? mEntry->mText : LarkString());
        return false;
    }
    if (key == kKeyEscape)
    {
        if (mEntry != nullptr)
            mEntry->SetText(LarkString(), false, false);
        // Submitting empty text hides the overlay and closes the entry.
        EditWidgetText(id, LarkString());
        return false;
    }
    return true;
}

void NetChatOverlay::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // Any click on the overlay submits what is typed; mAcceptsMouse is set only while the entry is
    // open.
    Widget::MouseDown(x, y, clickCode);
    EditWidgetText(kEntryId, mEntry != nullptr ? mEntry->mText : LarkString());
}

// ---- Update and drawing

void NetChatOverlay::Update()
{
    Widget::Update();
    if (gPropertiesReloaded)
    {
        // New fonts and texts: the box and the entry are laid out anew (a
        // start hint is made again from the new texts when next drawn).
        ApplyEntryStyle();
        RebuildImage();
        MarkDirty();
    }
    // Focus is enforced only while the window is active (or with no app). A closed entry that
    // holds focus gives it back to the app, and an open entry takes it.
    const bool windowActive = mApp == nullptr || mApp->mActive;
    if (mManager != nullptr && windowActive)
    {
        const bool entryFocused = mManager->mFocusWidget == mEntry;
        if (!IsEntryOpen() && entryFocused)
            RestoreAppFocus();
        else if (IsEntryOpen() && !entryFocused)
            mManager->SetFocus(mEntry);
    }
    if (mLayoutDirty)
        PlaceEntry();
    // The countdown is frozen while the entry is open.
    if (mDisplayCountdown <= 0 || IsEntryOpen())
        return;
    --mDisplayCountdown;
    // Only in a show longer than 3000 updates: once the power-up dialog has appeared and then
    // closes, the countdown drops to 20, so the box fades out.
    if (mDisplayCountdown > kLongShowThreshold)
    {
        const bool powerupOpen = mApp != nullptr && mApp->GetDialog(kPowerupDialog) != nullptr;
        if (powerupOpen)
            mPowerupDialogSeen = true;
        else if (mPowerupDialogSeen)
        {
            mPowerupDialogSeen = false;
            mDisplayCountdown = kFadeUpdates;
        }
    }
    else
        mPowerupDialogSeen = false;
    // Each of the last 20 updates is redrawn so the alpha fade shows.
    if (mDisplayCountdown <= kFadeUpdates)
        MarkDirty();
    if (mDisplayCountdown == 0)
        SetVisible(false);
}

int NetChatOverlay::GetBoxAlpha() const
{
    if (IsEntryOpen())
        return 255;
    // Countdown 10 gives 10 * 255 / 20 = 127, and anything from 20 up clamps to 255.
    return std::clamp(mDisplayCountdown * 255 / kFadeUpdates, 0, 255);
}

void NetChatOverlay::Draw(Graphics* g)
{
    if (!IsEntryOpen() && mDisplayCountdown <= 0)
        return;
    if (IsEntryOpen())
    {
        // The entry's backing is at least 400 wide, a half-transparent black fill with an opaque
        // yellow outline.
        const int width = std::max(kTextWidth, mEntry->mWidth);
        g->SetColor(Color::ColorFromIntAlpha(kBoxFill & 0xFFFFFF, kBoxFill >> 24));
        g->FillRect(mEntry->mX, mEntry->mY, width, mEntry->mHeight);
        g->SetColor(Color::ColorFromIntAlpha(kEntryOutline & 0xFFFFFF, 255));
        g->DrawRect(mEntry->mX, mEntry->mY, width - 1, mEntry->mHeight - 1);
    }
    // The hint is laid out only when there are no lines and no box. Setting mHasImage keeps it
    // until RebuildImage replaces it.
    if (mLines.empty() && !mHasImage)
    {
        mBoxLines = GetHintLines();
        mBoxWidth = 0;
        mBoxHeight = MeasureLines(mBoxLines);
        mHasImage = true;
        PlaceEntry();
    }
    // Without a font no box or text is drawn.
    if (mBoxLines.empty() || GetLineFont() == nullptr)
        return;
    const int alpha = GetBoxAlpha();
    const int boxWidth = mBoxWidth + 10;
    const int boxHeight = mBoxHeight + 10;
    const int top = GetBoxTop();
    g->SetColor(WithAlpha(kBoxFill, alpha));
    g->FillRect(kTextX, top, boxWidth, boxHeight);
    g->SetColor(WithAlpha(kBoxOutline, alpha));
    g->DrawRect(kTextX, top, boxWidth - 1, boxHeight - 1);
    g->SetFont(GetLineFont());
    g->SetColor(Color::ColorFromIntAlpha(0xFFFFFF, alpha));
    // Drawing updates mBoxWidth from what it drew; the laid-out width is put back so drawing never
    // changes the box size used next frame.
    const int boxWidthBefore = mBoxWidth;
    DrawLines(g, mBoxLines, kTextX + 5, top + 5, true);
    mBoxWidth = boxWidthBefore;
}

}
