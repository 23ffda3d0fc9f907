// The layers the level-up award draws: dim, splat, title, medal targets,
// medal label, records, statistics, duel tally; the medal itself and the
// challenge score. Design-space pixels; the award's rows sit 20 lower than
// the layout's base (the vertical offset).
#include "effects/LevelUpParticle.h"

#include "common/GameDrawing.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "text/StringFormat.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kOffsetY = 20;
constexpr int kStatLineStep = 20;

// Alpha fades in over 10 frames from start: at age start + 4 it is 4 * 255 / 10 = 102. It is
// clamped to 0 before the start and to 255 after the fade.
int Alpha10(int age, int start)
{
    return std::clamp((age - start) * 255 / 10, 0, 255);
}

int FontAscent(Font* font)
{
    return font != nullptr ? font->GetAscent() : 0;
}

int TextWidth(Font* font, const LarkString& text)
{
    return font != nullptr ? font->StringWidth(text) : 0;
}

}

// Packs the award's facts and the live network-connected state into one query, passing the
// measuring flag through, so the layer mask comes from GetLevelUpLayers.
int LevelUpParticle::DrawnLayers(bool measuring) const
{
    LevelUpLayerQuery q;
    q.mMissionGame = mFacts.mMissionGame;
    q.mDuel = mFacts.mDuel;
    q.mNetDuel = mFacts.mNetDuel;
    q.mNetConnected = mServices.mNetConnected && mServices.mNetConnected();
    q.mHasCurrentRecord = static_cast<bool>(mFacts.mCurrent);
    q.mStatisticsShown = mFacts.mStatisticsShown;
    q.mMeasuring = measuring;
    return GetLevelUpLayers(q);
}

// The title starts at size 40. With statistics shown, FitLevelUpTitle probes sizes, and each probe
// re-measures the stat boxes; MeasureStatistics ignores the size, so the boxes come out the same
// for every probe.
void LevelUpParticle::BuildTitle()
{
    mTitle = MakeLevelUpTitle(mFacts);
    mTitleSize = 40;
    mTitleShrunk = false;
    if (!mFacts.mStatisticsShown)
        return;
    const TitleFit fit = FitLevelUpTitle([this](int size) {
        TitleFitProbe probe;
        probe.mTitleWidth = TextWidth(GetScaledFont(FONT_HUGE_OUTLINE2, size), mTitle);
        MeasureStatistics(size, mLeftBox, mRightBox);
        probe.mLeftBoxRight = mLeftBox.mX + mLeftBox.mWidth;
        probe.mRightBoxLeft = mRightBox.mX;
        return probe;
    });
    mTitleSize = fit.mSize;
    mTitleShrunk = fit.mShrunk;
    if (mTitleShrunk)
    {
        // Moving the boxes down 60 matches DrawStatistics, which starts the rows at 130 instead of
        // 70 when the title has shrunk.
        mLeftBox.mY += 60;
        mRightBox.mY += 60;
    }
}

// The boxes the two statistics columns cover, at the title's row.
void LevelUpParticle::MeasureStatistics(int size, Rect& left, Rect& right)
{
    (void)size;
    Font* font = FONT_ACME_TINY_OUTLINE;
    // The first row's baseline is 20 + 110 - 60 = 70, and the boxes start one font ascent above
    // it.
    const int top = kOffsetY + 110 - 60;
    const int ascent = FontAscent(font);
    int widest = 0;
    for (const LarkString& line : mFacts.mStatLines)
        widest = std::max(widest, TextWidth(font, line));
    const int lines = std::max<int>(1, static_cast<int>(mFacts.mStatLines.size()));
    // The left box spans (lines - 1) steps of 20 plus one font height, so 3 lines at height h give
    // 40 + h. An empty list still counts as one line.
    left = Rect(25, top - ascent, widest, (lines - 1) * kStatLineStep + (font != nullptr ? font->GetHeight() : 0));
    const int rightWidth = std::max(TextWidth(font, GetLocString(400)), TextWidth(font, mFacts.mTotalScore));
    // The right box is centred on x 950, as wide as the wider of label 400 and the total score,
    // and covers those two rows.
    right = Rect(950 - rightWidth / 2, top - ascent, rightWidth, kStatLineStep + (font != nullptr ? font->GetHeight() : 0));
}

void LevelUpParticle::Draw(Graphics* g)
{
    // Layers are drawn in a fixed order, each later one over the earlier ones, between one push
    // and pop of the graphics state.
    const int layers = DrawnLayers(mMeasuring);
    g->PushState();
    if (layers & kLayerDim)
        DrawDim(g);
    if (layers & kLayerSplat)
        DrawSplat(g);
    if (layers & kLayerTitle)
        DrawTitle(g);
    if (layers & kLayerTargets)
        DrawTargets(g);
    if (layers & kLayerMedalLabel)
        DrawMedalLabel(g);
    if (layers & kLayerRecords)
        DrawRecords(g);
    if (layers & kLayerStatistics)
        DrawStatistics(g);
    if (layers & kLayerDuelTally)
        DrawDuelTally(g, mMeasuring);
    g->PopState();
}

void LevelUpParticle::DrawDim(Graphics* g)
{
    // The dim's alpha rises from 0 to 64 over the 20 frames after the title starts.
    g->SetColor(Color(0, 0, 0, InterpolateInt(mAge - mTimeline.mTitleStart, 0, 64, 20)));
    g->FillRect(0, 0, 1024, 768);
}

void LevelUpParticle::DrawSplat(Graphics* g)
{
    // The splat's scale runs from 0 through 1.2 to 1.0, over stages of 20 and 10 frames from the
    // splat start.
    const float s = InterpolateFloat2(mAge - mTimeline.mSplatStart, 0.0f, 1.2f, 1.0f, 20, 10);
    Image* splat = IMAGE_LEVELUP_SPLAT;
    if (s <= 0.0f || splat == nullptr)
        return;
    const int x = 174;
    const int y = mFacts.mDuel ? 120 : 100;
    g->PushState();
    // The scale is centred on the image's middle, so the splat grows in place.
    g->PushScale(s, s, x + splat->GetWidth() / 2.0f, y + splat->GetHeight() / 2.0f);
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, mFacts.mMissionGame ? 200 : 240));
    g->DrawImage(splat, x, y);
    g->PopState();
}

void LevelUpParticle::DrawTitle(Graphics* g)
{
    Font* font = GetScaledFont(FONT_HUGE_OUTLINE2, mTitleSize);
    if (mAge < mTimeline.mTitleStart || font == nullptr)
        return;
    g->SetFont(font);
    font->SetLayerColorInt("outline2", 0xFF000000u);
    g->SetColor(Color(255, 255, 255));
    // The title's centre slides from x 0 to 512 over 15 frames.
    DrawTextCentered(g, mTitle, InterpolateInt(mAge - mTimeline.mTitleStart, 0, 512, 15), kOffsetY + 75);
}

void LevelUpParticle::DrawTargets(Graphics* g)
{
    Image* gold = IMAGE_MEDAL_GOLD;
    Font* font = FONT_ACME_MEDIUM_OUTLINE;
    if (mAge < mTimeline.mTargetsStart || gold == nullptr)
        return;
    int numbers[3] = {mFacts.mTargets[0], mFacts.mTargets[1], mFacts.mTargets[2]};
    // A third target below the second is raised to the second plus 2, so targets 3, 5, 0 show as
    // 3, 5, 7.
    if (numbers[2] < numbers[1])
        numbers[2] = numbers[1] + 2;
    Image* medals[3] = {IMAGE_MEDAL_GOLD, IMAGE_MEDAL_SILVER, IMAGE_MEDAL_BRONZE};
    // The three columns slide in from the right, their centre moving from 1024 to 512 over 10
    // frames; neighbouring columns are one gold medal width plus 6 apart.
    const int x = InterpolateInt(mAge - mTimeline.mTargetsStart, 1024, 512, 10);
    const int w = gold->GetWidth();
    const int columns[3] = {x - w - 6, x, x + w + 6};
    g->SetFont(font);
    for (int i = 0; i < 3; ++i)
    {
        if (medals[i] != nullptr)
            g->DrawImage(medals[i], columns[i] - medals[i]->GetWidth() / 2,
                         kOffsetY + 145 - medals[i]->GetHeight() / 2);
        SetOutlineTextColors(g, i, 1, 255);
        // Each number is centred 3 left of its medal's centre, lowered by half the font ascent.
        DrawTextCentered(g, LarkString(std::to_string(numbers[i])), columns[i] - 3,
                         kOffsetY + 140 + FontAscent(font) / 2);
    }
}

void LevelUpParticle::DrawMedalLabel(Graphics* g)
{
    const int a = static_cast<int>(InterpolateFloat(mAge - mTimeline.mMedalTextStart, 0.0f, 255.0f, 20));
    Image* giant = IMAGE_MEDAL_GOLD_GIANT;
    if (a < 1)
        return;
    g->SetFont(FONT_ACME_LARGE_OUTLINE);
    SetOutlineTextColors(g, mFacts.mMedalRank, 2, a);
    const int half = giant != nullptr ? giant->GetHeight() / 2 : 0;
    // The label is centred on the medal's end point and raised by half the giant medal's height
    // plus 10.
    DrawTextCentered(g, GetLocString(390), static_cast<int>(mMedalEndX), static_cast<int>(mMedalEndY) - half - 10);
}

void LevelUpParticle::DrawRecords(Graphics* g)
{
    if (mAge < mTimeline.mRecordsStart || !mFacts.mCurrent)
        return;
    ProfileRecord* previous = mFacts.mPrevious.Get();
    ProfileRecord* current = mFacts.mCurrent.Get();
    // Without a previous record, the current record wins on both shots and score. Text 120 is
    // added to whichever line the current record wins.
    ProfileRecord* byShots = previous != nullptr ? ProfileRecord::BetterByShots(previous, current) : current;
    ProfileRecord* byScore = previous != nullptr ? ProfileRecord::BetterByScore(previous, current) : current;
    LarkString text = GetLocString(117);
    text += LarkString(" ");
    text += byShots->GetShotsText(119);
    if (byShots == current)
    {
        text += LarkString(" ");
        text += GetLocString(120);
    }
    text += LarkString("\n");
    text += GetLocString(118);
    text += LarkString(" ");
    text += byScore->GetScoreText();
    if (byScore == current)
    {
        text += LarkString(" ");
        text += GetLocString(120);
    }
    g->SetFont(FONT_ACME_TINY_OUTLINE);
    SetOutlineTextColors(g, mFacts.mMedalRank, 5, Alpha10(mAge, mTimeline.mRecordsStart));
    // The records are wrapped across the full 1024 width, starting at y 480.
    g->WriteWordWrapped(Rect(0, kOffsetY + 460, 1024, 200), text, -1, 0);
}

void LevelUpParticle::DrawStatistics(Graphics* g)
{
    Image* box = IMAGE_UI_TOOLTIP_BACKGROUND;
    Font* font = FONT_ACME_TINY_OUTLINE;
    if (mAge < mTimeline.mRecordsStart || font == nullptr)
        return;
    // The statistics fade in over the 20 frames after the records start.
    const int a = InterpolateInt(mAge - mTimeline.mRecordsStart, 0, 255, 20);
    if (box != nullptr)
    {
        g->PushState();
        g->SetColorizeImages(true);
        // The box alpha scales its base of 200 or 240 by the fade: at a fade of 128, a mission box
        // gets 200 * 128 / 255 = 100.
        g->SetColor(Color(255, 255, 255, (mFacts.mMissionGame ? 200 : 240) * a / 255));
        for (const Rect& r : {mLeftBox, mRightBox})
            g->DrawImageBoxWhole(Rect(r.mX - 10, r.mY - 10, r.mWidth + 20, r.mHeight + 20), box);
        g->PopState();
    }
    g->SetFont(font);
    font->SetLayerColorInt("outline", 0xFF000000u);
    g->SetColor(Color(255, 255, 255, a));
    // The rows start at 70, or at 130 when the title shrank, matching the boxes moved in
    // BuildTitle.
    const int top = mTitleShrunk ? 130 : kOffsetY + 110 - 60;
    int y = top;
    for (const LarkString& line : mFacts.mStatLines)
    {
        g->DrawString(line, 25, y);
        y += kStatLineStep;
    }
    DrawTextCentered(g, GetLocString(400), 950, top);
    DrawTextCentered(g, mFacts.mTotalScore, 950, top + kStatLineStep);
}

void LevelUpParticle::DrawDuelTally(Graphics* g, bool measuring)
{
    Font* font = FONT_ACME_LARGE_OUTLINE;
    if (mAge < mTimeline.mTargetsStart || font == nullptr)
        return;
    g->SetFont(font);
    LarkString labels[2] = {MakeDuelTallyLabel(mFacts, 0), MakeDuelTallyLabel(mFacts, 1)};
    const int widestLabel = std::max(TextWidth(font, labels[0]), TextWidth(font, labels[1]));
    const int widestValue = std::max(TextWidth(font, mFacts.mWinLoss[0]), TextWidth(font, mFacts.mWinLoss[1]));
    // Centres label plus value within 1004: with a widest label of 300 and a widest value of 100,
    // the tally settles at x 302 after sliding in from 1024.
    const int place = (1004 - widestValue - widestLabel) / 2;
    const int x0 = InterpolateInt(mAge - mTimeline.mTargetsStart, 1024, place, 10);
    SetOutlineTextColors(g, mFacts.mMedalRank, 5, 255);
    int y = kOffsetY + 150;
    for (int i = 0; i < 2; ++i)
    {
        g->DrawString(labels[i], x0, y);
        g->DrawString(mFacts.mWinLoss[i], x0 + widestLabel + 10, y);
        y += font->GetHeight();
    }
    // The network status line is skipped while measuring, when the live layer mask lacks it, and
    // before the records start.
    if (measuring || !(DrawnLayers(false) & kLayerNetStatus) || mAge < mTimeline.mRecordsStart)
        return;
    const int activity = mServices.mRemoteActivity ? mServices.mRemoteActivity() : 0;
    const bool mayChoose = mServices.mLocalPlayerMayChoose && mServices.mLocalPlayerMayChoose();
    // Player 0 is whoever the hello made so: the remote player may be either.
    const int remote = (mServices.mRemoteIndex ? mServices.mRemoteIndex() : 1) == 0 ? 0 : 1;
    // Any remote index other than 0, including a missing hook, counts as player 1; the other name
    // is taken as the local player's.
    const LarkString line =
        MakeNetStatusLine(activity, mFacts.mPlayerNames[remote], mFacts.mPlayerNames[remote ^ 1], mayChoose);
    g->SetFont(FONT_ACME_MEDIUM_OUTLINE);
    SetOutlineTextColors(g, mFacts.mMedalRank, 5, Alpha10(mAge, mTimeline.mRecordsStart));
    const int height = Graphics::GetWordWrappedHeight(g, 984, line, -1);
    // A short line is centred on y 668, so a height of 60 starts at 638. Once half the height
    // exceeds 40, the line is pinned to start at 628.
    const int top = height / 2 > 40 ? 628 : 668 - height / 2;
    g->WriteWordWrapped(Rect(20, top, 984, height), line, -1, 0);
}

void LevelUpParticle::DrawMedal(Graphics* g)
{
    // A negative progress skips the whole medal, including its text.
    if (mMedalProgress < 0.0f)
        return;
    Image* medals[3] = {IMAGE_MEDAL_GOLD_GIANT, IMAGE_MEDAL_SILVER_GIANT, IMAGE_MEDAL_BRONZE_GIANT};
    // The rank is clamped, so a value outside 0..2 still picks a medal.
    Image* medal = medals[std::clamp(mFacts.mMedalRank, 0, 2)];
    if (medal != nullptr)
    {
        LazyTransform t;
        // The medal is scaled only below 1; a scale of 1 or more draws it at natural size.
        if (mMedalScale < 1.0f)
            t.ScaleUniform(mMedalScale);
        g->DrawImageTransform(medal, t, mMedalX, mMedalY);
    }
    const int a = static_cast<int>(InterpolateFloat(mAge - mTimeline.mMedalTextStart, 0.0f, 255.0f, 20));
    if (a < 1)
        return;
    g->PushState();
    if (mFacts.mPerfect)
    {
        Image* perfect = IMAGE_LEVELUP_PERFECT;
        // Text 404 is drawn as text when its "local" attribute is nonzero or the perfect image is
        // missing; otherwise the image fades in 10 above the medal's centre.
        if (GetLocAttrInt(404, "local", 0) != 0 || perfect == nullptr)
        {
            g->SetFont(FONT_ACME_LARGE_OUTLINE);
            SetOutlineTextColors(g, mFacts.mMedalRank, 2, a);
            DrawTextCentered(g, GetLocString(404), static_cast<int>(mMedalX), static_cast<int>(mMedalY) + 10);
        }
        else
        {
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, a));
            g->DrawImageF(perfect, mMedalX - perfect->GetWidth() / 2.0f, mMedalY - 10 - perfect->GetHeight() / 2.0f);
        }
    }
    else
    {
        g->SetFont(FONT_ACME_HUGE_NUMBER_OUTLINE);
        SetOutlineTextColors(g, mFacts.mMedalRank, 3, a);
        DrawTextCentered(g, LarkString(std::to_string(mFacts.mShots)), static_cast<int>(mMedalX) - 5,
                         static_cast<int>(mMedalY) + 20);
    }
    g->PopState();
}

// Returns false when nothing is drawn: not a challenge, before the start, or a score of 0 or less.
// The text image is built once and cached; the throwaway Graphics only supplies the outline colour
// for it.
bool LevelUpParticle::DrawChallengeScore(Graphics* g)
{
    if (!mFacts.mChallenge)
        return false;
    const float t = InterpolateFloat(mAge - mTimeline.mChallengeScoreStart, 0.0f, 1.0f, 30);
    if (t <= 0.0f || mFacts.mChallengeScore <= 0)
        return false;
    if (!mChallengeScoreImage)
    {
        Font* font = FONT_ACME_LARGE_OUTLINE;
        Graphics measure;
        measure.SetFont(font);
        SetOutlineTextColors(&measure, mFacts.mMedalRank, 4, 255);
        const LarkString text = GetLocStringFormatted(393, FormatGroupedInt(mFacts.mChallengeScore));
        mChallengeScoreImage.reset(MakeTextImage(text, font, measure.GetColor().ToInt() & 0xFFFFFF));
    }
    Image* image = mChallengeScoreImage.get();
    if (image == nullptr)
        return false;
    // From the in-game display's challenge score, whose text ends at x 906.
    const float startX = 906.0f - image->GetWidth() + image->GetWidth() / 4.0f;
    // The start puts the image's right quarter past x 906, so an image 200 wide starts at 756.
    // Over 30 frames it then moves to 512, drops from y 19 to 500, and grows from scale 0.5 to 1.
    const float x = startX + (512.0f - startX) * t;
    const float y = 19.0f + (kOffsetY + 480.0f - 19.0f) * t;
    LazyTransform transform;
    transform.ScaleUniform(InterpolateFloatF(t, 0.5f, 1.0f, 1.0f));
    g->DrawImageTransform(image, transform, x, y);
    return true;
}

}
