// The in-game display's drawing: the ball meter (from a cached picture when
// drawing in software), the score, the bonus meter and its ball, and the
// duel's name boxes.
#include "play/InterfaceMgr.h"

#include "ParticleSystem.h"
#include "Vec2.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "play/DuelState.h"
#include "play/GameLogic.h"
#include "play/MissionState.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr uint32_t kWhite = 0xFFFFFF;
// Baseline y shared by every FONT_SCORE string in DrawScore and DrawChallengeScore, so the score,
// the round number and the challenge number sit on one line.
constexpr int kScoreBaseline = 26;

// Lets size tests go on when an image resource is missing. In DrawBands a missing bronze image
// gives 2, so the bronze test there rests on the target alone, and band() then draws nothing for
// the null image.
int WidthOf(Image* image, int fallback)
{
    return image != nullptr ? image->GetWidth() : fallback;
}

// The style of a text image rendered from the string table.
struct TextStyle
{
    Font* font;
    float scale;
    int outline; // 0xRRGGBB, -1 none
    uint32_t color;
};

// Chooses font, scale, outline and colour per string-table id: 18 and 19 are the bonus label and
// bonus text, 20 and 21 the challenge and level side labels, and any other id gets a plain small
// font.
TextStyle StyleFor(int textId)
{
    switch (textId)
    {
    case 18:
    case 19:
        return {FONT_ACME_TINY_OUTLINE, 0.9f, 0x000000, 0xFFFFFF};
    case 20:
    case 21:
        return {FONT_HUGE_OUTLINE, 0.4f, 0x0B2B52, 0x29BBF7};
    default:
        return {FONT_SMALL, 1.0f, -1, 0xFFFFFF};
    }
}

}

// Gives the picture to draw for a text id. When the string table does not mark the id "local", the
// built-in image comes back with zero offsets. Otherwise the offsets are read afresh on each call,
// with yoff moved up 2, and the text is rendered once into holder, which owns it and returns it on
// later calls. Holder does not record which id filled it. A missing font or a failed render falls
// back to defaultImage.
Image* InterfaceMgr::MakeTextImage(Image* defaultImage, std::unique_ptr<MemoryImage>& holder, int& offX,
                                   int& offY, int textId)
{
    if (GetLocAttrInt(textId, "local", 0) != 1)
    {
        offX = 0;
        offY = 0;
        return defaultImage;
    }
    offX = GetLocAttrInt(textId, "xoff", 0);
    offY = GetLocAttrInt(textId, "yoff", 0) - 2;
    if (holder)
        return holder.get();
    TextStyle style = StyleFor(textId);
    if (style.font == nullptr)
        return defaultImage;
    // The copy, not the shared style font, takes the scale and outline; the unique_ptr frees it
    // when the function returns.
    std::unique_ptr<Font> font(style.font->Duplicate());
    font->SetScale(style.scale);
    // Colours are kept as 0xRRGGBB; or-ing 0xFF000000 makes the outline and the text fully opaque.
    if (style.outline >= 0)
        font->SetLayerColorInt("outline", 0xFF000000u | static_cast<uint32_t>(style.outline));
    holder.reset(Lark::MakeTextImage(GetLocString(textId), font.get(), 0xFF000000u | style.color));
    return holder ? holder.get() : defaultImage;
}

// Draws one frame of the display, bottom to top. mSecond shares the meter, since its duel box is
// drawn inside DrawMeterContent, but gets its own bar, score, bonus text and flying ball. The
// paddle's fly-in and the particles come last so they lie over everything.
void InterfaceMgr::Draw(Graphics* g)
{
    RefreshShots();
    // The meter, the bands and the bonus flight all read slot positions; they are built on the
    // first draw if nothing has built them yet.
    if (mSlots.empty())
        UpdateTargets();
    // Only a software target, an image not drawn in 3D, uses the cached meter picture.
    mUseCache = g->mDestImage != nullptr && !g->mDestImage->IsDrawnIn3D();
    DrawMeter(g);
    DrawBonusBar(g);
    DrawScore(g);
    DrawBonusText(g);
    DrawBonusFlight(g);
    if (mSecond)
    {
        mSecond->RefreshShots();
        mSecond->DrawBonusBar(g);
        mSecond->DrawScore(g);
        mSecond->DrawBonusText(g);
        mSecond->DrawBonusFlight(g);
    }
    if (LevelInstance* level = mGame->GetLevel(); level != nullptr && level->GetPaddle() != nullptr)
        level->GetPaddle()->DrawFlyIn(g);
    mParticles->Draw(g);
}

// In cached mode the meter is rendered once into a MemoryImage, and that picture is blitted each
// frame. It is built only while mCachedMeter is empty, so a change to the meter shows only after
// mCachedMeter is reset.
void InterfaceMgr::DrawMeter(Graphics* g)
{
    if (!mUseCache)
    {
        DrawMeterContent(g);
        return;
    }
    if (!mCachedMeter)
    {
        // The cache is at least 1024 by 48: a 900-pixel ball bar still gets a 1024-wide cache, and
        // a missing bar gets 1024 by 48.
        int width = std::max(WidthOf(IMAGE_INT_BALLBAR, 1024), 1024);
        int height = std::max(IMAGE_INT_BALLBAR != nullptr ? IMAGE_INT_BALLBAR->GetHeight() : 48, 48);
        mCachedMeter.reset(new MemoryImage());
        mCachedMeter->Create(width, height);
        // A Graphics drawing into the cache image; it lives only for this block.
        Graphics cache(mCachedMeter.get());
        DrawMeterContent(&cache);
    }
    g->DrawImage(mCachedMeter.get(), 0, 0);
}

// Layers the meter: bar, duel name boxes, medal bands, sockets, the unused balls, and the pace
// marks on top. With the bands hidden, bronzeShown stays false, so DrawSockets shows bronze
// sockets as normal ones.
void InterfaceMgr::DrawMeterContent(Graphics* g)
{
    if (IMAGE_INT_BALLBAR != nullptr)
        g->DrawImage(IMAGE_INT_BALLBAR, 0, 0);
    if (mDuel != nullptr)
        DrawDuelBoxes(g);
    int bronzeEnd = 0;
    bool bronzeShown = false;
    if (mShowMarks)
        DrawBands(g, bronzeEnd, bronzeShown);
    DrawSockets(g, bronzeShown, bronzeEnd);
    if (IMAGE_INT_BALL != nullptr)
    {
        // Slots before mShotsShown are used and stay empty. With 10 slots and mShotsShown 3, balls
        // sit in slots 3 to 9; a negative count shows all ten.
        for (size_t i = static_cast<size_t>(std::max(mShotsShown, 0)); i < mSlots.size(); ++i)
            g->DrawImage(IMAGE_INT_BALL, static_cast<int>(mSlots[i].x), static_cast<int>(mSlots[i].y));
    }
    DrawPace(g);
}

// Lays the gold, silver and bronze backgrounds under the slots, each reaching 3 pixels past its
// separator so neighbours overlap, and reports where bronze ends. If the silver separator lies
// before the ball count's separator, bronze runs to the latter plus 5 (silver 400, end 600 gives
// bronzeEnd 605). Otherwise bronze ends at the end separator and the later of silver and gold is
// pushed 5 right. Reads mSlots[0], so slots must exist.
void InterfaceMgr::DrawBands(Graphics* g, int& bronzeEnd, bool& bronzeShown)
{
    const int n = std::max(BallCount(), 1);
    int gx = SeparatorX(mGoldTarget);
    int sx = SeparatorX(mSilverTarget);
    const int ex = SeparatorX(n);
    if (sx < ex)
        bronzeEnd = ex + 5;
    else
    {
        bronzeEnd = ex;
        if (sx >= gx)
            sx += 5;
        else
            gx += 5;
    }
    // Stretches the image over x1..x2 at y 3; a missing image or an empty or reversed span draws
    // nothing.
    auto band = [g](Image* image, int x1, int x2)
    {
        if (image == nullptr || x2 <= x1)
            return;
        g->DrawImageBoxWhole(Rect(x1, 3, x2 - x1, image->GetHeight()), image);
    };
    band(IMAGE_INT_BACKGROUND_GOLD, static_cast<int>(mSlots[0].x) - 13, gx + 3);
    band(IMAGE_INT_BACKGROUND_SILVER, gx - 3, sx + 3);
    // Bronze appears only when silver's target is below the ball count, which leaves slots past
    // the silver target.
    bronzeShown = mSilverTarget < BallCount() && WidthOf(IMAGE_INT_BACKGROUND_BRONZE, 2) > 1;
    if (bronzeShown)
        band(IMAGE_INT_BACKGROUND_BRONZE, sx - 3, bronzeEnd + 3);
}

// Draws the socket under each slot by medal kind. The first mBigSlotCount slots get one socket
// image each. The rest are drawn from strips that span a group of five, one piece per run of the
// same kind, cut from the strip at the run's offset within the group.
void InterfaceMgr::DrawSockets(Graphics* g, bool bronzeShown, int bronzeEnd)
{
    // Holds the addresses of the image pointers, not their values: the static arrays are filled
    // once, and reading through them picks up the images as they stand at each draw. The index is
    // the kind (gold, silver, bronze, normal), and small bronze slots use the normal strip.
    static Image* const* const kSockets[4] = {&IMAGE_INT_SOCKET_GOLD, &IMAGE_INT_SOCKET_SILVER,
                                              &IMAGE_INT_SOCKET_BRONZE, &IMAGE_INT_SOCKET_NORMAL};
    static Image* const* const kStrips[4] = {&IMAGE_INT_SLOT_GOLD, &IMAGE_INT_SLOT_SILVER,
                                             &IMAGE_INT_SLOT_NORMAL, &IMAGE_INT_SLOT_NORMAL};
    const int count = static_cast<int>(mSlots.size());
    for (int i = 0; i < count; ++i)
    {
        const int x = static_cast<int>(mSlots[static_cast<size_t>(i)].x);
        const int y = static_cast<int>(mSlots[static_cast<size_t>(i)].y);
        int kind = SocketKind(i);
        // Without a bronze band, bronze slots look normal.
        if (kind == 2 && !bronzeShown)
            kind = 3;
        if (i < mBigSlotCount)
        {
            if (Image* socket = *kSockets[kind])
                g->DrawImage(socket, x - 2, y - 2);
            continue;
        }
        // Small slots: one strip per group of five, switching strip where
        // the medal changes inside the group.
        if (i % 5 != 0 && SocketKind(i - 1) == SocketKind(i))
            continue;
        Image* strip = *kStrips[kind];
        if (strip == nullptr)
            continue;
        // Counts the run. In a group 10..14 of kinds gold, gold, silver, silver, silver, slot 10
        // gets run 2 and width x12 - x10. Slot 12 gets run 3, which reaches the group's end, so
        // its width is the strip's width less its offset.
        int run = 1;
        while (i + run < count && (i + run) % 5 != 0 && SocketKind(i + run) == SocketKind(i))
            ++run;
        // Offsets within the strip are measured from the group's first slot, so each piece is cut
        // from the part of the strip that lies under it.
        const int groupStart = static_cast<int>(mSlots[static_cast<size_t>(i - i % 5)].x);
        const int srcX = x - groupStart;
        const int srcWidth = (i + run < count && (i + run) % 5 != 0)
                                 ? static_cast<int>(mSlots[static_cast<size_t>(i + run)].x) - x
                                 : strip->GetWidth() - srcX;
        // Acts only when the run's right edge passes the point where DrawBands stopped the bronze
        // band.
        if (kind == 2 && bronzeShown && IMAGE_INT_BACKGROUND_BRONZE != nullptr && x + srcWidth > bronzeEnd)
        {
            // The bronze band reaches under the whole group.
            g->DrawImageBoxWhole(
                Rect(bronzeEnd, 3, x + srcWidth - bronzeEnd + 3, IMAGE_INT_BACKGROUND_BRONZE->GetHeight()),
                IMAGE_INT_BACKGROUND_BRONZE);
        }
        // A piece of zero width, or one starting past the strip's right edge, draws nothing.
        if (srcWidth > 0 && srcX < strip->GetWidth())
            g->DrawImageSrc(strip, x - 2, y - 2, Rect(srcX, 0, srcWidth, strip->GetHeight()));
    }
}

// Pace marks are centred on the x that GetPaceMarks gives and on y 21; an x left at -1 draws no
// mark.
void InterfaceMgr::DrawPace(Graphics* g)
{
    int goldX = -1;
    int silverX = -1;
    GetPaceMarks(goldX, silverX);
    auto mark = [g](Image* image, int x)
    {
        if (image != nullptr && x >= 0)
            g->DrawImage(image, x - image->GetWidth() / 2, 21 - image->GetHeight() / 2);
    };
    mark(IMAGE_INT_PACEBAR_GOLD, goldX);
    mark(IMAGE_INT_PACEBAR_SILVER, silverX);
}

// Challenges have their own layout. Otherwise the score is centred at 240 for the duel's first
// player and at 866 in all other cases. In a one-run game the level label follows at 680 and the
// round number 10 pixels after it, or at 690 when there is no label.
void InterfaceMgr::DrawScore(Graphics* g)
{
    if (mChallenge)
    {
        DrawChallengeScore(g);
        return;
    }
    if (FONT_SCORE == nullptr)
        return;
    const int centre = mDuel != nullptr && mPlayerIndex == 0 ? 240 : 866;
    const LarkString text = FormatGroupedInt(mDisplayedScore);
    g->SetFont(FONT_SCORE);
    g->SetColor(Color::ColorFromIntAlpha(kWhite, 255));
    g->DrawString(text, centre - FONT_SCORE->StringWidth(text) / 2, kScoreBaseline);
    if (!mOneRun)
        return;
    Image* label = MakeTextImage(IMAGE_INT_LEVEL_TEXT, mSideText, mSideTextX, mSideTextY, 21);
    int labelWidth = 0;
    if (label != nullptr)
    {
        g->DrawImage(label, 680 + mSideTextX, 9 + mSideTextY);
        labelWidth = label->GetWidth();
    }
    g->SetFont(FONT_SCORE);
    g->SetColor(Color::ColorFromIntAlpha(kWhite, 255));
    g->DrawString(LarkString(std::to_string(RoundShown())), labelWidth + 690, kScoreBaseline);
}

// Lays the challenge line out right to left: the score ends at 906, the challenge number ends 30
// pixels left of the score, and the side label ends 6 pixels left of the number. A zero score
// draws nothing, which leaves the number ending at 876.
void InterfaceMgr::DrawChallengeScore(Graphics* g)
{
    if (FONT_SCORE == nullptr)
        return;
    const int right = 906;
    g->SetFont(FONT_SCORE);
    g->SetColor(Color::ColorFromIntAlpha(kWhite, 255));
    // The challenge number ends 30 left of the score, clear of it.
    int next = right - 30;
    if (mDisplayedScore > 0)
    {
        LarkString text = FormatGroupedInt(mDisplayedScore);
        const int width = FONT_SCORE->StringWidth(text);
        g->DrawString(text, right - width, kScoreBaseline);
        next -= width;
    }
    const int total = sHooks.mChallengeTotal ? sHooks.mChallengeTotal() : 0;
    // While the total is shown and is at least the score, the number is placed by the width of the
    // total times ten instead of the score. mShowTotalScore is set from the award's drawing in
    // MissionLogic::DrawInterface.
    if (mShowTotalScore && mDisplayedScore != mChallengeStartTotal && total >= mDisplayedScore)
        next = right - 30 - FONT_SCORE->StringWidth(FormatGroupedInt(static_cast<int64_t>(total) * 10));
    LarkString number(std::to_string(mChallengeNumber));
    int numberX = next - FONT_SCORE->StringWidth(number);
    g->DrawString(number, numberX, kScoreBaseline);
    if (Image* label = MakeTextImage(IMAGE_INT_CITY_TEXT, mSideText, mSideTextX, mSideTextY, 20))
        g->DrawImage(label, numberX - 6 - label->GetWidth() + mSideTextX, 9 + mSideTextY);
    // The estimate appears only while the total is hidden and the estimate is non-negative, 20
    // pixels past the meter's end.
    if (!mShowTotalScore && mChallengeEstimate >= 0 && FONT_SCORESMALL != nullptr)
    {
        g->SetFont(FONT_SCORESMALL);
        g->SetColor(Color::ColorFromIntAlpha(kWhite, 255));
        g->DrawString(LarkString("+") + FormatGroupedInt(mChallengeEstimate), mMeterEndX + 20, 27);
    }
}

// Bar position for this display: 300 for the duel's first player, 926 otherwise; the bonus text
// uses it too.
int InterfaceMgr::BonusBarX() const
{
    return mDuel != nullptr && mPlayerIndex == 0 ? 300 : 926;
}

// Draws the bar back, the fill and the label. The label lies under the fill while the bar fills
// and is left out once the bar is full. Once the level has ended and the bonus ball has set off,
// it goes on top of the fill.
void InterfaceMgr::DrawBonusBar(Graphics* g)
{
    const int x = BonusBarX();
    if (IMAGE_INT_BONUSBAR_BACK != nullptr)
        g->DrawImage(IMAGE_INT_BONUSBAR_BACK, x, 5);
    Image* label = MakeTextImage(IMAGE_INT_BONUSBALL_BB, mBonusLabel, mBonusLabelX, mBonusLabelY, 18);
    const bool full = mBonusFill >= 1.0f;
    const bool labelAfter = mLevelEnded && mBonusFlightStep != 0;
    if (label != nullptr && !full && !labelAfter)
        g->DrawImage(label, x + 67 + mBonusLabelX, 11 + mBonusLabelY);
    if (IMAGE_INT_BONUSBAR != nullptr)
    {
        // The fill width is the floor of the image width times mBonusFill: 120 pixels at 0.5 gives
        // 60.
        int width =
            static_cast<int>(std::floor(static_cast<float>(IMAGE_INT_BONUSBAR->GetWidth()) * mBonusFill));
        if (width > 0)
            g->DrawImageSrc(IMAGE_INT_BONUSBAR, x + 3, 7, Rect(0, 0, width, IMAGE_INT_BONUSBAR->GetHeight()));
    }
    if (label != nullptr && labelAfter)
        g->DrawImage(label, x + 67 + mBonusLabelX, 11 + mBonusLabelY);
}

// Shown only once mBonusFullTimer has started and before the flight. An inactive display shows
// cell 4 and no text. An active one plays cells 0 to 3 over the first 16 ticks (timer 9 gives cell
// 2), then cycles 4, 5, 6, 5, one step per 10 ticks: timer 35 gives 5 and timer 40 gives 4.
void InterfaceMgr::DrawBonusText(Graphics* g)
{
    if (mBonusFullTimer < 1 || mBonusFlightStep != 0)
        return;
    const int x = BonusBarX();
    if (IsActive())
    {
        if (Image* text = MakeTextImage(IMAGE_INT_BONUSBALL_TEXT, mBonusText, mBonusTextX, mBonusTextY, 19))
            g->DrawImage(text, x + 11 + mBonusTextX, 4 + mBonusTextY);
    }
    if (IMAGE_INT_BONUSBALL_BALLANIM == nullptr)
        return;
    int cell = 4;
    if (IsActive())
    {
        if (mBonusFullTimer < 16)
            cell = mBonusFullTimer / 4;
        else
        {
            static const int kCycle[4] = {4, 5, 6, 5};
            cell = kCycle[(mBonusFullTimer / 10) % 4];
        }
    }
    g->DrawImageCell(IMAGE_INT_BONUSBALL_BALLANIM, x + 65, 7, cell);
}

// Moves the ball in a straight line from the bar (x 367 or 993, y 11) toward the slot of the last
// shown shot, step/kFlightSteps of the way. The slot is read each frame, so the target follows it.
void InterfaceMgr::DrawBonusFlight(Graphics* g)
{
    if (mBonusFlightStep < 1 || IMAGE_INT_BALL == nullptr)
        return;
    const float startX = mDuel != nullptr && mPlayerIndex == 0 ? 367.0f : 993.0f;
    const float startY = 11.0f;
    // A zero mShotsShown aims at slot 0.
    Vec2 target = GetSlotPosition(std::max(mShotsShown - 1, 0));
    const float t = static_cast<float>(mBonusFlightStep) / static_cast<float>(kFlightSteps);
    g->DrawImage(IMAGE_INT_BALL, static_cast<int>(startX + (target.x - startX) * t),
                 static_cast<int>(startY + (target.y - startY) * t));
}

// mSecond's box goes on the right and is drawn first; this display's box goes on the left only
// when it is player 0.
void InterfaceMgr::DrawDuelBoxes(Graphics* g)
{
    if (mSecond)
        mSecond->DrawDuelBox(g, false);
    DrawDuelBox(g, mPlayerIndex == 0);
}

// Draws a player's name box, stretched to the name's width plus 14 on each side. Cell 0 is used
// when the player is highlighted, meaning the current player in a duel that is running and past
// its first turn. The winner, outside replays, gets a checkmark centred over the name with its
// bottom at y 45. Other names are coloured by whether the player has finished, is highlighted, or
// neither.
void InterfaceMgr::DrawDuelBox(Graphics* g, bool first)
{
    if (mDuel == nullptr || FONT_ACME_TINY == nullptr)
        return;
    const int player = ShownPlayer();
    const LarkString name = mDuel->GetPlayerName(player);
    const int w = FONT_ACME_TINY->StringWidth(name);
    // On the right side the name ends at x 800.
    const int x = first ? 14 : 800 - w;
    const bool highlighted =
        player == mDuel->GetCurrentPlayer() && !mDuel->IsDuelOver() && !mDuel->IsFirstTurn();
    if (Image* box = IMAGE_INT_DUEL_PLAYER_BOX)
    {
        Rect src = box->GetCellRect(highlighted ? 0 : 1);
        g->DrawImageBoxMargins(Rect(x - 14, 0, w + 28, src.mHeight), box, 24, 43, 0, src.mHeight, &src);
    }
    g->SetFont(FONT_ACME_TINY);
    if (!mGame->IsReplayPlayback() && mDuel->GetWinner() == player)
    {
        g->SetColor(Color::ColorFromIntAlpha(kWhite, 255));
        g->DrawString(name, x, 22);
        if (IMAGE_CHECKMARK != nullptr)
            g->DrawImage(IMAGE_CHECKMARK, x + w / 2 - IMAGE_CHECKMARK->GetWidth() / 2,
                         45 - IMAGE_CHECKMARK->GetHeight());
        return;
    }
    uint32_t color = 0x888888;
    if (mDuel->HasPlayerFinished(player))
        color = 0xFFCC00;
    else if (highlighted)
        color = 0x00FF00;
    g->SetColor(Color::ColorFromIntAlpha(color, 255));
    g->DrawString(name, x, 22);
}

}
