#pragma once
#include "common/PowerupBits.h"
#include "graphics/Rect.h"
#include "text/LarkString.h"
#include "widgets/SimpleDialog.h"

#include <functional>
#include <vector>

namespace Lark
{

class Image;
class LarkAppBase;
class MissionInfo;
class PlayerProfileLink;
class SimpleCheckbox;
class SimpleLabelButton;
class Widget;

// The game's hint dialog (dialog id 42): a text of the string table laid
// out by the attributes of its entry ("width", "x", "y", "arrow1".."3",
// "arrowdir", "icon", "TellMeMore", ...), optionally the mentor's picture
// on its left, an animated input icon, up to three arrows pointing at
// things on the screen, a more button (id 2) that reveals further
// paragraphs, and a check box that keeps the hint from coming back through
// a profile flag. The tutorial, the game modes, the power-up bar, the map
// and the story open it; the listener that opened it removes it.
// Design-space pixels; main thread only.
class TutorialDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 42;
    static constexpr int kMoreButtonId = 2;
    static constexpr int kMoreTextId = 1026;
    static constexpr int kDefaultWidth = 600;
    static constexpr int kNoArrow = -1000;
    static constexpr int kPreviewCount = 46;

    // What the dialog reaches of the shell and of the power-up bar; empty
    // hooks answer false, 0 or the middle of the screen.
    struct Hooks
    {
        // The adventure map is the current screen (centres on x 400).
        std::function<bool()> mMapIsCurrent;
        // A screen transition runs (no appear animation then).
        std::function<bool()> mScreenTransitionRunning;
        // The anchor point of the power-up bar (the hint's anchor widget)
        // for a bit: the top centre of its button.
        std::function<bool(Widget* bar, PowerupBits bit, int& x, int& y)> mPowerupAnchor;
        // Selected power-up buttons of the bar.
        std::function<int()> mCountSelectedPowerups;
        // After the preview list closed a dialog: the map refreshes its
        // tutorial locks.
        std::function<void()> mRefreshMapLocks;
        // A debug reload of the properties happened this update.
        std::function<bool()> mPropertiesReloaded;
        // The mentor's picture drawn on the dialog's left, normal or
        // alternative; not owned. Null (or no hook): none drawn, and the
        // text takes the picture's room.
        std::function<Image*(bool alternative)> mMentorPicture;
    };
    static Hooks sHooks;

    // Button mode as for Dialog (0 none, 1 yes/no, 2 two buttons, 3 one).
    explicit TutorialDialog(int buttonMode);
    // A power-up hint pointing at the bar's button of that bit.
    TutorialDialog(Widget* anchorWidget, PowerupBits bit);
    // A hint with its text and buttons: one button when the second id is
    // negative.
    TutorialDialog(int textId, int buttonTextId, int secondButtonTextId);
    ~TutorialDialog() override;

    // The hint text of a power-up bit (248 for bits without one).
    static int PowerupTextId(PowerupBits bit);
    // True unless the top dialog is a hint other than texts 729, 730, 731
    // and 1048.
    static bool AllowsOtherPopups(LarkAppBase* app);

    // Lays out, registers with the application, starts the appear
    // animation, takes the focus and (unless no-pop-up) becomes the pop-up.
    void Show();
    // These three change what the dialog shows: one already laid out lays
    // itself out again (and an appearing one takes its picture again).
    // Once only; ids below 0 make no check box.
    void AddCheckbox(int textId);
    // The texts for the body's %s1..%s4.
    void SetSubstitutions(std::vector<LarkString> texts);
    // %s1..%s3 = gold target, silver target, ball allowance (3, 5, 7 without).
    void SetMedalTargets(const MissionInfo* mission);
    void PointArrowsAt(Widget* button, Widget* second = nullptr);
    void PointArrowAt(int x, int y);
    // Lays the dialog out from its string entry and fields.
    void Layout();

    // SimpleDialog / Widget
    void Draw(Graphics* g) override;
    void Update() override;
    void KeyChar(uint16_t character) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void ButtonDepress(int id) override;

    // Fields the callers set before Show (see the constructors' starts).
    int mArrowDir = 0; // 0 up, 1 down, 2 left, 3 right
    int mArrow1 = kNoArrow;
    int mArrow2 = kNoArrow;
    int mArrow3 = kNoArrow;
    LarkString mButtonText;
    int mButtonTextId = -1;
    int mSecondButtonTextId = -1;
    SimpleCheckbox* mCheckbox = nullptr; // child; owned
    int mCheckboxTextId = -1;
    int mTextId = -1;
    int mExtraTextId = -1;
    bool mKeepBelowTop = true;
    bool mDrawPicture = true;
    bool mAltPicture = false;
    int mIconKind = 0;
    int mIconX = 0;
    int mIconY = 0;
    bool mPreview = false;
    int mPosX = -1000;
    int mPosY = -1000;
    PowerupBits mPowerupKind = 0;
    Widget* mAnchorWidget = nullptr; // not owned
    SimpleLabelButton* mMoreButton = nullptr; // child while further pages remain; null otherwise
    int mMorePages = 0;
    LarkString mHeaderText;
    int mHeaderTextId = -1;
    int mTransition = -1; // 1 slide from the top, 2 zoom, 3 fade; -1 becomes 2
    int mHintFlag = -1;
    int mXAnchor = -1;
    int mYAnchor = -1;
    int mAge = 0;          // updates since shown (the icon waits 15)
    bool mNoPopup = false; // not made the widget manager's pop-up

    // An arrow as the dialog draws it: its picture and its place, in the
    // dialog's coordinates (outside its rectangle, pointing away from it).
    struct ArrowPlace
    {
        Image* mImage;
        Rect mRect;
    };
    // The arrows drawn: each of 0 or more whose picture is loaded.
    std::vector<ArrowPlace> GetArrowPlaces() const;
    // The rectangle and the arrows beyond it.
    Rect GetDrawRect() override;

    // The body as laid out (after the more pages cut it).
    const LarkString& GetBody() const { return mLines; }
    const std::vector<LarkString>& GetSubstitutions() const { return mSubstitutions; }

private:
    std::vector<LarkString> mSubstitutions;
    bool mLaidOut = false;
    // The more button, made once and kept for the dialog's life: a press
    // lays the dialog out again from inside the button's own click.
    SimpleLabelButton* mMoreButtonKept = nullptr; // owned

    void Init(int buttonMode);
    void LayOutAgain();
    void RemoveMoreButton();
    LarkString BuildBody();
    void AddMorePages(LarkString& body);
    void PlaceBelowText();
    void AutoClose();
    static Image* MentorPicture(bool alternative);
    void DrawIcon(Graphics* g);
    void DrawSwing(Graphics* g, int x, int y);
    PlayerProfileLink* Profile() const;
};

// Installs the game modes' hint hooks (GameLogic::sHooks): the hint
// dialog of a text and flag (with the "don't show again" box for the
// power-up hint flags), the quit question as a two-button hint, and the
// text of the top hint. The application calls it once at start-up.
void InstallHintDialogHooks();

// Developer preview of the hint list (debug keys of the menu, the map and
// the game): closes an open hint and shows entry index (negative: the last
// one again; limited to 0..45).
void ShowTutorialDialogPreview(int index);
// The entry the preview showed last.
int TutorialDialogPreviewIndex();

}
