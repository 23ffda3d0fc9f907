/*
 * Builds and runs the game's hint dialog, a SimpleDialog whose text, size, position, arrows, icon
 * and extra pages all come from attributes of its string-table entry, read each time Layout runs.
 * Callers construct it, set public fields or call the setters, then Show, which lays it out,
 * registers it with the application and makes it the focus and usually the pop-up. Layout rebuilds
 * the body through BuildBody and AddMorePages, places the dialog on the 1024x768 design screen and
 * then the controls below the text. Draw and GetDrawRect share GetArrowPlaces, so the arrows drawn
 * and the area repainted always agree. Behaviour that depends on the shell or the power-up bar
 * goes through the static sHooks, whose empty hooks are each checked before use; the developer
 * preview list and the game-mode hooks at the end build dialogs through the same constructors.
 */
#include "play/TutorialDialog.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/GameWidgets.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "math/Interpolation.h"
#include "parse/Localizer.h"
#include "play/BubbleText.h"
#include "play/GameLogic.h"
#include "play/PlayerProfileLink.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabelButton.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Lark
{

// Starts with every hook empty; the application or other screens fill them in.
TutorialDialog::Hooks TutorialDialog::sHooks;

namespace
{

// Levels in the whole game; reaching them all gives rank 13 in RankOf, which turns the alternative
// mentor picture off again.
constexpr int kLevelsInAll = 137;
// Updates the dialog must have lived (mAge) before its input icon is drawn.
constexpr int kIconDelay = 15;

// Pairs a power-up bit with the string id of its hint text.
struct PowerupText
{
    PowerupBits bit;
    int textId;
};

// Searched in order by PowerupTextId, so only the first entry for a bit counts.
constexpr PowerupText kPowerupTexts[] = {
    {kPowerupGuide, 237},         {kPowerupBulletTime, 235},   {kPowerupStickyPaddle, 243},
    {kPowerupExplosiveBall, 239}, {kPowerupKatamariBall, 238}, {kPowerupLaserBall, 242},
    {kPowerupMultiBall, 240},     {kPowerupTractorBeam, 244},  {kPowerupGrowPaddle, 241},
    {kPowerupBorder, 236},        {kPowerupBoost, 245},        {kPowerupChooseTwo, 234},
    {kPowerupShuffle, 233},       {kPowerupDoOver, 1270},      {kPowerupBonusBall, 1271},
};

// Eleven levels per rank below the full count: 109 levels gives 9, 110 gives 10, and 137 or more
// gives 13.
int RankOf(int levelsReached)
{
    return levelsReached >= kLevelsInAll ? 13 : levelsReached / 11;
}

}

// ---- Construction.

TutorialDialog::TutorialDialog(int buttonMode)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), buttonMode)
{
    Init(buttonMode);
}

// A power-up hint: one footer button, no button text, and Layout sets its arrow and y from the
// hook mPowerupAnchor.
TutorialDialog::TutorialDialog(Widget* anchorWidget, PowerupBits bit)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(), BUTTONS_FOOTER)
{
    Init(BUTTONS_FOOTER);
    mButtonTextId = 0;
    mPowerupKind = bit;
    mAnchorWidget = anchorWidget;
    mTextId = PowerupTextId(bit);
}

// The button mode is chosen in the base initialiser, so Init receives the mode the base stored in
// mButtonMode.
TutorialDialog::TutorialDialog(int textId, int buttonTextId, int secondButtonTextId)
    : SimpleDialog(kDialogId, true, LarkString(), LarkString(), LarkString(),
                   secondButtonTextId < 0 ? BUTTONS_FOOTER : BUTTONS_OK_CANCEL)
{
    Init(mButtonMode);
    mTextId = textId;
    mButtonTextId = buttonTextId;
    mSecondButtonTextId = secondButtonTextId;
}

void TutorialDialog::Init(int buttonMode)
{
    (void)buttonMode;
    mLinesJustify = -1;
}

// The more button is taken out of the children before deletion, since it may still be attached
// when the dialog dies; the check box is removed the same way before it is freed.
TutorialDialog::~TutorialDialog()
{
    RemoveMoreButton();
    delete mMoreButtonKept;
    if (mCheckbox != nullptr)
    {
        RemoveWidget(mCheckbox);
        delete mCheckbox;
        mCheckbox = nullptr;
    }
}

// Linear search of kPowerupTexts; a bit not in the table gets 248.
int TutorialDialog::PowerupTextId(PowerupBits bit)
{
    for (const PowerupText& entry : kPowerupTexts)
    {
        if (entry.bit == bit)
            return entry.textId;
    }
    return 248;
}

// An empty or missing dialog list, or a top dialog with another id, allows pop-ups; a dialog with
// id 42 that is not a TutorialDialog blocks them.
bool TutorialDialog::AllowsOtherPopups(LarkAppBase* app)
{
    if (app == nullptr || app->mDialogList.empty())
        return true;
    Dialog* top = app->mDialogList.back();
    if (top->mId != kDialogId)
        return true;
    auto* hint = dynamic_cast<TutorialDialog*>(top);
    if (hint == nullptr)
        return false;
    int text = hint->mTextId;
    return text == 729 || text == 730 || text == 731 || text == 1048;
}

// Goes through the hook each time, so a picture that becomes available later is used at the next
// Layout.
Image* TutorialDialog::MentorPicture(bool alternative)
{
    return sHooks.mMentorPicture ? sHooks.mMentorPicture(alternative) : nullptr;
}

// The current player's link when the hook gives one, otherwise the default link.
PlayerProfileLink* TutorialDialog::Profile() const
{
    PlayerProfileLink* link = gCurrentPlayerLink != nullptr ? gCurrentPlayerLink() : nullptr;
    return link != nullptr ? link : GetDefaultPlayerLink();
}

// ---- Set-up by the callers.

void TutorialDialog::AddCheckbox(int textId)
{
    // A second call is ignored once an id was stored, even a negative one; a missing skin keeps
    // the id but makes no box.
    if (mCheckboxTextId != -1 || mCheckbox != nullptr)
        return;
    mCheckboxTextId = textId;
    if (textId < 0 || !mSkin)
        return;
    mCheckbox = mSkin->CreateCheckbox(GetLocString(textId), 1, nullptr);
    if (mCheckbox != nullptr)
        AddWidget(mCheckbox);
    LayOutAgain();
}

void TutorialDialog::SetSubstitutions(std::vector<LarkString> texts)
{
    mSubstitutions = std::move(texts);
    LayOutAgain();
}

// Without a mission the placeholders read 3, 5 and 7; with one, the order gold, silver, shot limit
// fills %s1, %s2 and %s3.
void TutorialDialog::SetMedalTargets(const MissionInfo* mission)
{
    if (mission == nullptr)
    {
        SetSubstitutions({LarkString("3"), LarkString("5"), LarkString("7")});
        return;
    }
    std::vector<LarkString> targets;
    for (int kind : {LevelInfo::kGoldTarget, LevelInfo::kSilverTarget, LevelInfo::kShotLimit})
        targets.push_back(LarkString(std::to_string(mission->GetTarget(kind))));
    SetSubstitutions(std::move(targets));
}

// Before the first Layout nothing is done: Show's own Layout picks the change up.
void TutorialDialog::LayOutAgain()
{
    if (!mLaidOut)
        return;
    Layout();
    MarkDirty();
    // An appearing dialog shows a picture of itself taken as it began: a
    // new one, at the point the animation has reached.
    if (mZoomMode == 1 && mCachedImage != nullptr)
    {
        const int frame = mZoomFrame;
        const float value = mZoomValue;
        AppearAnim();
        mZoomFrame = frame;
        mZoomValue = value;
    }
}

// The dialog sits below the button, its top an arrow's height plus 5 pixels under the button's
// bottom, with one up arrow at the button's centre. With a second button the arrow points between
// the two centres: centres 100 and 300 give 200.
void TutorialDialog::PointArrowsAt(Widget* button, Widget* second)
{
    if (button == nullptr)
        return;
    const int arrowHeight = IMAGE_ARROW_UP != nullptr ? IMAGE_ARROW_UP->GetHeight() : 0;
    mArrowDir = 0;
    mPosY = button->mY + button->mHeight + arrowHeight + 5;
    int centre = button->mX + button->mWidth / 2;
    if (second != nullptr)
        centre = (centre + second->mX + second->mWidth / 2) / 2;
    mArrow1 = centre;
}

// Places the dialog below the point with an up arrow at x, and drops the usual minimum y of 128,
// so the dialog can sit near the top of the screen.
void TutorialDialog::PointArrowAt(int x, int y)
{
    const int arrowHeight = IMAGE_ARROW_UP != nullptr ? IMAGE_ARROW_UP->GetHeight() : 0;
    mArrowDir = 0;
    mKeepBelowTop = false;
    mPosY = y + arrowHeight + 5;
    mArrow1 = x;
}

// ---- Layout.

void TutorialDialog::RemoveMoreButton()
{
    if (mMoreButton == nullptr)
        return;
    RemoveWidget(mMoreButton);
    mMoreButton = nullptr;
}

// Paragraph groups are separated by three newlines, and "TellMeMore" says how many such breaks
// hide text. With 2 and mMorePages 0 the body is cut at the first break; after one press the first
// break becomes an ordinary paragraph break and the cut moves to the second; after two, all the
// text shows and no button is added.
void TutorialDialog::AddMorePages(LarkString& body)
{
    const int pages = GetLocalizedInt(mTextId, "TellMeMore", 0);
    int from = 0;
    for (int i = 0; i < pages; ++i)
    {
        // A missing separator ends the search, so the rest of the body shows whole and no more
        // button appears.
        int at = body.Find("\n\n\n", from);
        if (at < 0)
            return;
        if (i == mMorePages)
        {
            body = body.Substr(0, at);
            if (mMoreButtonKept == nullptr)
            {
                Font* font =
                    mSkin ? (mSkin->mTextFont != nullptr ? mSkin->mTextFont : mSkin->mLinesFont) : nullptr;
                mMoreButtonKept = new SimpleLabelButton(font, GetLocString(kMoreTextId), kMoreButtonId, this, false);
                mMoreButtonKept->mLabelColors[SimpleLabelButton::STATE_NORMAL] =
                    Color::ColorFromIntAlpha(0x00FFFF, 255);
                mMoreButtonKept->mLabelColors[SimpleLabelButton::STATE_OVER] =
                    Color::ColorFromIntAlpha(0x00FF00, 255);
                mMoreButtonKept->mLabelColors[SimpleLabelButton::STATE_PRESSED] =
                    Color::ColorFromIntAlpha(0x248349, 255);
            }
            mMoreButton = mMoreButtonKept;
            AddWidget(mMoreButton);
            return;
        }
        // One newline less leaves a plain paragraph break.
        body.Erase(at, 1);
        // Searching resumes past the two newlines that remain at this break.
        from = at + 2;
    }
}

// The extra text is appended after the cut, so it always shows; the substitutions run last, so
// placeholders in either part are filled.
LarkString TutorialDialog::BuildBody()
{
    LarkString body = GetLocString(mTextId);
    AddMorePages(body);
    if (mExtraTextId >= 0 && GetLocString(mExtraTextId).Length() > 0)
    {
        body.AppendCString("\n\n");
        body.Append(GetLocString(mExtraTextId));
    }
    if (!mSubstitutions.empty())
    {
        LarkString formatted;
        Localizer::FormatStringVec(formatted, body, mSubstitutions);
        body = formatted;
    }
    return body;
}

// The attributes are read from the string entry on every call, so a reload of the properties (see
// Update) changes a dialog that is already open.
void TutorialDialog::Layout()
{
    // The arrows may move while the rectangle stays: what lay under them
    // is drawn again.
    if (mManager != nullptr)
        MarkDirtyFull();
    // AddMorePages decides afresh whether the more button is needed.
    RemoveMoreButton();
    int width = GetLocalizedInt(mTextId, "width", kDefaultWidth);
    // "drawpic" defaults to the current setting; a header or missing mentor pictures then turn the
    // picture off.
    mDrawPicture = GetLocalizedInt(mTextId, "drawpic", mDrawPicture ? 1 : 0) != 0;
    // Without the mentor's pictures the text takes the picture's room.
    if (MentorPicture(false) == nullptr && MentorPicture(true) == nullptr)
        mDrawPicture = false;
    mAltPicture = false;

    LarkString header = mHeaderText;
    if (header.Length() == 0 && mHeaderTextId >= 0)
        header = GetLocString(mHeaderTextId);
    if (header.Length() > 0)
        mDrawPicture = false;
    mHeader = mDrawPicture ? LarkString() : header;
    mSpacing = mHeader.Length() > 0 ? 10 : 20;

    // Clears the 120-pixel left inset a previous layout with the picture may have left.
    mContentInsets.mLeft = mContentInsets.mRight;
    if (mDrawPicture)
    {
        PlayerProfileLink* profile = Profile();
        int reached = profile != nullptr ? profile->GetLevelsReached() : 0;
        // The alternative picture applies only for ranks 10 to 12, that is 110 to 136 levels
        // reached.
        mAltPicture = reached < kLevelsInAll && RankOf(reached) > 9;
        mContentInsets.mLeft = 120;
    }

    mLines = BuildBody();

    if (mYesButton != nullptr)
        mYesButton->mLabel = mButtonText.Length() > 0 ? mButtonText : GetLocString(mButtonTextId);
    if (mNoButton != nullptr)
    {
        mNoButton->mLabel = GetLocString(mSecondButtonTextId);
        int widest = MaxVisibleButtonWidth(mYesButton, mNoButton);
        int insets =
            mContentInsets.mLeft + mContentInsets.mTop + mContentInsets.mRight + mContentInsets.mBottom;
        // Two buttons widen the dialog to fit both at the widest label's width, plus the insets,
        // the gap and 40 pixels.
        width = std::max(width, 2 * widest + insets + mButtonGap + 40);
    }

    int height = GetPreferredHeight(width);
    if (mMoreButton != nullptr)
        height += mMoreButton->mHeight + (UseAltTextLayout() ? 60 : 40);
    if (mCheckbox != nullptr)
        height += UseAltTextLayout() ? 80 : 60;
    // Minimum heights: 220 with two buttons, 180 otherwise.
    height = std::max(height, mNoButton != nullptr ? 220 : 180);

    int x = 0;
    int y = 0;
    // Centred on x 512, or on 400 over the map: a 600-wide dialog starts at 212, or at 100 on the
    // map.
    if (mPosX >= 0)
        x = mPosX;
    else
        x = (sHooks.mMapIsCurrent && sHooks.mMapIsCurrent() ? 400 : 512) - width / 2;
    if (mPosY >= 0)
        y = mPosY;
    else
    {
        // Centred on y 384: a height of 180 gives 294; mKeepBelowTop holds the top at 128 or lower
        // down.
        y = 384 - height / 2;
        if (mKeepBelowTop)
            y = std::max(y, 128);
    }

    mArrow1 = GetLocalizedInt(mTextId, "arrow1", mArrow1);
    mArrow2 = GetLocalizedInt(mTextId, "arrow2", mArrow2);
    mArrow3 = GetLocalizedInt(mTextId, "arrow3", mArrow3);
    mArrowDir = BubbleText::ArrowDirFromText(GetLocalizedText(mTextId, "arrowdir"));
    mTransition = GetLocalizedInt(mTextId, "transition", mTransition);
    mIconKind = GetLocalizedInt(mTextId, "icon", -1);
    if (mIconKind > 0)
    {
        mIconX = GetLocalizedInt(mTextId, "iconx", 0);
        mIconY = GetLocalizedInt(mTextId, "icony", 0);
    }

    // A power-up hint sits above its anchor point with a down arrow at the point; the hook's
    // default point is (512, 700).
    if (mAnchorWidget != nullptr)
    {
        int ax = 512;
        int ay = 700;
        if (sHooks.mPowerupAnchor)
            sHooks.mPowerupAnchor(mAnchorWidget, mPowerupKind, ax, ay);
        mArrow1 = ax;
        mArrowDir = 1;
        mLinesJustify = -1;
        // 55 pixels between the anchor point and the dialog's bottom leave room for the down
        // arrow.
        y = ay - 55 - height;
    }

    if (mTransition == -1)
        mTransition = 2;
    // With an arrow, the dialog is centred on it: horizontally for up and down arrows, vertically
    // for left and right ones.
    if (GetLocalizedInt(mTextId, "arrowcenter", 1) != 0 && mArrow1 >= 0)
    {
        if (mArrowDir == 0 || mArrowDir == 1)
            x = mArrow1 - width / 2;
        else
            y = mArrow1 - height / 2;
    }

    if (mAnchorWidget == nullptr)
    {
        x = GetLocalizedInt(mTextId, "x", x);
        y = GetLocalizedInt(mTextId, "y", y);
        mLinesJustify = GetLocalizedInt(mTextId, "justify", mLinesJustify);
        mXAnchor = GetLocalizedInt(mTextId, "xanchor", mXAnchor);
        mYAnchor = GetLocalizedInt(mTextId, "yanchor", mYAnchor);
        // Anchor 1 makes y (or x) the far edge and 0 the centre; any other value keeps it as the
        // top-left.
        if (mYAnchor == 1)
            y -= height;
        else if (mYAnchor == 0)
            y -= height / 2;
        if (mXAnchor == 1)
            x -= width;
        else if (mXAnchor == 0)
            x -= width / 2;
    }

    // Keeps the dialog 10 pixels inside the left and top edges and within x 1014 and y 767 on the
    // right and bottom.
    if (x < 10)
        x = 10;
    if (x + width >= 1015)
        x = 1014 - width;
    if (y < 10)
        y = 10;
    if (y + height >= 768)
        y = 767 - height;

    // The buttons are centred between equal insets.
    const int left = mContentInsets.mLeft;
    mContentInsets.mLeft = mContentInsets.mRight;
    Resize(x, y, width, height);
    mContentInsets.mLeft = left;
    PlaceBelowText();
    mLaidOut = true;
}

// Controls below the text: a more button centred 26 pixels below it, then the check box 10 pixels
// lower at the left inset; without a more button the check box sits 26 pixels below the text.
void TutorialDialog::PlaceBelowText()
{
    int y = GetTextBottom(mWidth);
    if (mMoreButton != nullptr)
    {
        y += 26;
        mMoreButton->Resize((mWidth - mMoreButton->mWidth) / 2, y, mMoreButton->mWidth, mMoreButton->mHeight);
        y += mMoreButton->mHeight;
    }
    else
        y += 16;
    if (mCheckbox != nullptr)
    {
        mCheckbox->mLabel = GetLocString(mCheckboxTextId);
        mCheckbox->UpdateWidth();
        mCheckbox->Resize(mContentInsets.mLeft, y + 10, mCheckbox->mWidth, mCheckbox->mHeight);
    }
}

// ---- Showing and the dialog's life.

void TutorialDialog::Show()
{
    // Laid out before registering, so the first picture of the appear animation is complete.
    // Without an application the dialog is not registered.
    Layout();
    LarkAppBase* app = gLarkApp;
    if (app == nullptr)
        return;
    app->AddDialogObject(this);
    // During a screen transition the dialog shows at once, with no appear animation.
    const bool screenTransition = sHooks.mScreenTransitionRunning && sHooks.mScreenTransitionRunning();
    if (!screenTransition)
        Appear(mTransition);
    if (app->mWidgetManager != nullptr)
    {
        app->mWidgetManager->SetFocus(this);
        if (!mNoPopup)
            app->mWidgetManager->SetPopupWidget(this, 0);
    }
}

// The more button reveals the next group and keeps the dialog open; other buttons fall through to
// SimpleDialog.
void TutorialDialog::ButtonDepress(int id)
{
    if (id == kMoreButtonId)
    {
        ++mMorePages;
        Layout();
        MarkDirty();
        return;
    }
    // The hint is marked as seen when there is no check box or the box is ticked, so an unticked
    // box lets the hint come back.
    if (mHintFlag >= 0 && (mCheckbox == nullptr || mCheckbox->mChecked))
    {
        if (PlayerProfileLink* profile = Profile())
            profile->SetFlag(mHintFlag, true);
    }
    SimpleDialog::ButtonDepress(id);
}

// Preview dialogs and a missing counter hook never close by themselves. Text 730 closes once one
// power-up is selected and 731 once two are, through the second button.
void TutorialDialog::AutoClose()
{
    if (mPreview || !sHooks.mCountSelectedPowerups)
        return;
    if ((mTextId == 730 && sHooks.mCountSelectedPowerups() >= 1) ||
        (mTextId == 731 && sHooks.mCountSelectedPowerups() >= 2))
        ButtonDepress(kSecondButtonId);
}

void TutorialDialog::Update()
{
    SimpleDialog::Update();
    ++mAge;
    if (sHooks.mPropertiesReloaded && sHooks.mPropertiesReloaded())
    {
        Layout();
        MarkDirty();
    }
    AutoClose();
    // An animated icon needs a redraw every update.
    if (mIconKind > 0)
        MarkDirty();
}

// Outside debug mode every key goes to SimpleDialog.
void TutorialDialog::KeyChar(uint16_t character)
{
    if (!IsDebugMode())
    {
        SimpleDialog::KeyChar(character);
        return;
    }
    PlayerProfileLink* profile = Profile();
    switch (character)
    {
    case 'm':
        if (mMorePages > 0)
        {
            mMorePages = 0;
            Layout();
        }
        return;
    // The flag is cleared before the press so ButtonDepress does not set it; it is then set to
    // false, so the hint comes back.
    case 't':
        if (profile != nullptr && mHintFlag >= 0)
        {
            int flag = mHintFlag;
            mHintFlag = -1;
            ButtonDepress(kFirstButtonId);
            profile->SetFlag(flag, false);
            return;
        }
        ButtonDepress(kFirstButtonId);
        return;
    case 'T':
        ButtonDepress(kFirstButtonId);
        // Every flag of the profile but 33, which is no hint's (as the
        // profile's own "set all hint flags" does).
        if (profile != nullptr)
        {
            for (int flag = 0; flag < 64; ++flag)
            {
                if (flag != 33)
                    profile->SetFlag(flag, true);
            }
        }
        return;
    // Steps through the preview list; the index stays at 0 or above here, and
    // ShowTutorialDialogPreview keeps it at 45 or below.
    case '{':
    case '}':
        ShowTutorialDialogPreview(std::max(TutorialDialogPreviewIndex() + (character == '{' ? -1 : 1), 0));
        return;
    default:
        SimpleDialog::KeyChar(character);
    }
}

void TutorialDialog::MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    // A dialog pointing at something stays where it is.
    if (mArrow1 >= 0)
        return;
    SimpleDialog::MouseDownButton(x, y, button, count);
}

// ---- Drawing.

void TutorialDialog::Draw(Graphics* g)
{
    // The dialog keeps to its rectangle; only the arrows reach past it.
    Graphics body(*g);
    body.ClipRect(0, 0, mWidth, mHeight);
    SimpleDialog::Draw(&body);
    // While the appear animation plays from its cached picture, or while that picture is being
    // made, only the base dialog is drawn.
    if (IsAnimatingCached() || mRenderingCache)
        return;
    Image* mentor = MentorPicture(mAltPicture);
    if (mDrawPicture && mentor != nullptr)
        body.DrawImage(mentor, 20, 20);
    if (mIconKind > 0 && mAge >= kIconDelay)
        DrawIcon(&body);
    // Drawn through g, not body, because the arrows lie outside the clip.
    for (const ArrowPlace& arrow : GetArrowPlaces())
        g->DrawImage(arrow.mImage, arrow.mRect.mX, arrow.mRect.mY);
}

// The arrow values are screen coordinates: subtracting mX or mY turns them into the dialog's
// coordinates. An arrow is placed just outside the edge it leaves by and centred on its value;
// negative values, such as kNoArrow, are skipped.
std::vector<TutorialDialog::ArrowPlace> TutorialDialog::GetArrowPlaces() const
{
    std::vector<ArrowPlace> places;
    Image* const pictures[] = {IMAGE_ARROW_UP, IMAGE_ARROW_DOWN, IMAGE_ARROW_LEFT, IMAGE_ARROW_RIGHT};
    // A direction outside 0 to 3 uses the right arrow, and the switch below places it as a right
    // arrow too.
    Image* image = pictures[mArrowDir >= 0 && mArrowDir <= 3 ? mArrowDir : 3];
    if (image == nullptr)
        return places;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    for (int arrow : {mArrow1, mArrow2, mArrow3})
    {
        if (arrow < 0)
            continue;
        switch (mArrowDir)
        {
        case 0:
            places.push_back({image, Rect(arrow - mX - w / 2, -h, w, h)});
            break;
        case 1:
            places.push_back({image, Rect(arrow - mX - w / 2, mHeight, w, h)});
            break;
        case 2:
            places.push_back({image, Rect(-w, arrow - mY - h / 2, w, h)});
            break;
        default:
            places.push_back({image, Rect(mWidth, arrow - mY - h / 2, w, h)});
            break;
        }
    }
    return places;
}

// The union of the dialog and its arrows in screen coordinates: an up arrow 40 pixels tall extends
// the rectangle 40 pixels above the dialog, so the repaint covers it.
Rect TutorialDialog::GetDrawRect()
{
    int left = 0, top = 0, right = mWidth, bottom = mHeight;
    for (const ArrowPlace& arrow : GetArrowPlaces())
    {
        left = std::min(left, arrow.mRect.mX);
        top = std::min(top, arrow.mRect.mY);
        right = std::max(right, arrow.mRect.mX + arrow.mRect.mWidth);
        bottom = std::max(bottom, arrow.mRect.mY + arrow.mRect.mHeight);
    }
    return Rect(mX + left, mY + top, right - left, bottom - top);
}

void TutorialDialog::DrawIcon(Graphics* g)
{
    // The application's update count drives the animation when there is an application; otherwise
    // the dialog's age does.
    const int t = gLarkApp != nullptr ? static_cast<int>(gLarkApp->mUpdateCount) : mAge;
    Image* image = IMAGE_MOUSE;
    // The mouse shows cell 0 for 30 updates out of every 120 and cell 2 for the other 90; the
    // spacebar below switches every 30.
    int cell = (t / 30) % 4 == 0 ? 0 : 2;
    switch (mIconKind)
    {
    case 2:
        image = IMAGE_SPACEBAR;
        cell = (t / 30) % 2;
        break;
    case 3:
        image = IMAGE_PADDLEDEMO;
        cell = 0;
        break;
    case 4:
        image = IMAGE_TOUCH_ICON_FIRE;
        cell = 0;
        break;
    case 5:
        image = IMAGE_TOUCH_ICON_MENU;
        cell = 0;
        break;
    case 6:
        image = IMAGE_TOUCH_ICON_FASTFORWARD;
        cell = 0;
        break;
    case 7:
        image = IMAGE_TOUCH_ICON_FINEMOVEMENT;
        cell = 0;
        break;
    default:
        break;
    }
    if (image == nullptr)
        return;
    const int cellWidth = image->GetCellWidth();
    const int cellHeight = image->GetCellHeight();
    // A negative offset measures from the right or bottom edge: width 600, iconX -20 and a
    // 64-pixel cell give x 516.
    int x = mIconX >= 0 ? mIconX : mWidth + mIconX - cellWidth;
    int y = mIconY >= 0 ? mIconY : mHeight + mIconY - cellHeight;
    // iconX -1040 puts the icon 40 pixels into the text rectangle.
    if (mIconX <= -1000)
    {
        // Inside the text: that many pixels in, one line above iconY.
        int lineHeight = mLinesFont != nullptr ? mLinesFont->GetHeight() : 0;
        x = mTextRect.mX + (-1000 - mIconX);
        y = mTextRect.mY + mIconY - lineHeight;
    }
    // Kind 3 draws the paddle and the mouse together instead of one cell.
    if (mIconKind == 3)
    {
        DrawSwing(g, x, y);
        return;
    }
    g->DrawImageCell(image, x, y, cell);
}

void TutorialDialog::DrawSwing(Graphics* g, int x, int y)
{
    // The swing starts 50 updates after showing and repeats every 300 updates; angle and c share
    // the key points 100, 150 and 250, so the mouse's lift of 50 times c pixels follows the
    // paddle's turn.
    const int a = std::max(mAge - 50, 0) % 300;
    const float angle = InterpolateFloat3(a, 0.0f, 3.1415927f, 3.1415927f, 0.0f, 100, 150, 250);
    const float c = InterpolateFloat3(a, 0.0f, 1.0f, 1.0f, 0.0f, 100, 150, 250);
    if (Image* paddle = IMAGE_PADDLEDEMO)
        g->DrawImageRotated(paddle, x, y, angle);
    if (Image* mouse = IMAGE_MOUSE)
        g->DrawImageCell(mouse, x + 100, y - static_cast<int>(50.0f * c) + 15, 0);
}

// ---- The developer preview list.

namespace
{

// One entry of the developer preview list: a text, an optional check box text, a button text
// (negative: no buttons) and, for power-up hints, the bit.
struct PreviewEntry
{
    int textId;
    int checkboxTextId;
    int buttonTextId;
    PowerupBits bit;
};

// 10 fixed texts, 14 from 1041 to 1055 and 7 more make 31; 730, 731 and 13 power-up hints bring
// the list to 46.
std::vector<PreviewEntry> BuildPreviewList()
{
    std::vector<PreviewEntry> list;
    std::vector<int> texts = {1035, 1036, 1029, 1032, 1037, 1038, 1039, 1040, 1027, 1028};
    for (int id = 1041; id <= 1055; ++id)
    {
        if (id != 1051)
            texts.push_back(id);
    }
    // Entries 0 to 30 (31 texts; a repeat of 728 after 1056 would push the
    // power-up hints past the list's 46 entries).
    for (int id : {725, 726, 727, 728, 729, 1051, 1056})
        texts.push_back(id);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Indices 13 to 16 and 20 are texts 1044 to 1047 and 1052, which get the "don't show
        // again" box.
        bool box = (i >= 13 && i <= 16) || i == 20;
        list.push_back({texts[i], box ? 733 : -1, 0, 0});
    }
    list.push_back({730, -1, -1, 0});
    list.push_back({731, -1, -1, 0});
    for (PowerupBits bit :
         {kPowerupBorder, kPowerupGuide, kPowerupStickyPaddle, kPowerupKatamariBall, kPowerupMultiBall,
          kPowerupLaserBall, kPowerupBulletTime, kPowerupGrowPaddle, kPowerupTractorBeam,
          kPowerupExplosiveBall, kPowerupBoost, kPowerupChooseTwo, kPowerupShuffle})
        list.push_back({TutorialDialog::PowerupTextId(bit), -1, 0, bit});
    return list;
}

// Kept across calls so that a negative index and the debug keys' steps start from the last entry
// shown.
int gLastPreview = 0;

}

int TutorialDialogPreviewIndex()
{
    return gLastPreview;
}

void ShowTutorialDialogPreview(int index)
{
    LarkAppBase* app = gLarkApp;
    if (app == nullptr)
        return;
    // Rebuilt on every call; the clamp keeps index within the list, so 99 shows entry 45.
    const std::vector<PreviewEntry> list = BuildPreviewList();
    if (index < 0)
        index = gLastPreview;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    gLastPreview = index;
    app->KillDialog(TutorialDialog::kDialogId);
    if (TutorialDialog::sHooks.mRefreshMapLocks)
        TutorialDialog::sHooks.mRefreshMapLocks();
    const PreviewEntry& entry = list[static_cast<size_t>(index)];
    TutorialDialog* dialog = nullptr;
    // Power-up entries get no anchor widget, so Layout keeps the string entry's own placement for
    // them.
    if (entry.bit != 0)
        dialog = new TutorialDialog(nullptr, entry.bit);
    else
    {
        dialog = new TutorialDialog(entry.buttonTextId < 0 ? TutorialDialog::BUTTONS_NONE
                                                           : TutorialDialog::BUTTONS_FOOTER);
        dialog->mTextId = entry.textId;
        dialog->mButtonTextId = entry.buttonTextId;
        dialog->AddCheckbox(entry.checkboxTextId);
    }
    dialog->mPreview = true;
    dialog->mNoPopup = true;
    dialog->mTransition = 0;
    dialog->Show();
}

// ---- The game modes' hooks.

namespace
{

constexpr int kQuitConfirmDialogId = 5;
constexpr int kQuitHeaderText = 28;
constexpr int kQuitSecondButtonText = 1;
constexpr int kDontShowAgainText = 733;

}

// Replaces any hooks already set in GameLogic::sHooks.
void InstallHintDialogHooks()
{
    GameLogic::sHooks.mMakeHintDialog = [](GameLogic* game, int textId, int flag, bool checkbox) -> Dialog*
    {
        // A single footer button with text id 0; the flag is set on the profile when the player
        // presses a button.
        auto* dialog = new TutorialDialog(textId, 0, -1);
        dialog->mHintFlag = flag;
        if (checkbox)
            dialog->AddCheckbox(kDontShowAgainText);
        // Filled, then laid out: its first picture (the appearing one)
        // already shows the game's numbers.
        if (game != nullptr)
            game->PrepareHintDialog(dialog);
        dialog->Layout();
        dialog->Appear(dialog->mTransition);
        return dialog;
    };
    // The positive second button text selects the two-button mode.
    GameLogic::sHooks.mMakeQuitConfirm = [](GameLogic*, int textId, int buttonTextId) -> Dialog*
    {
        auto* dialog = new TutorialDialog(textId, buttonTextId, kQuitSecondButtonText);
        // A different dialog id, so AllowsOtherPopups and mTopHintText do not count the quit
        // question as a hint.
        dialog->mId = kQuitConfirmDialogId;
        dialog->mHeaderTextId = kQuitHeaderText;
        dialog->Layout();
        return dialog;
    };
    // -1 when there is no dialog or the top one is not a hint with id 42.
    GameLogic::sHooks.mTopHintText = []() -> int
    {
        if (gLarkApp == nullptr || gLarkApp->mDialogList.empty())
            return -1;
        auto* hint = dynamic_cast<TutorialDialog*>(gLarkApp->mDialogList.back());
        return hint != nullptr && hint->mId == TutorialDialog::kDialogId ? hint->mTextId : -1;
    };
}

}
