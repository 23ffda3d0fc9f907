#pragma once

#include "common/WrappedImage.h"
#include "core/RefPtr.h"
#include "text/LarkString.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Widget.h"

namespace Lark
{

class Image;
class LevelInfo;
class LevelScreen;
class ProfileRecord;

// What the big button shows of the player's best result on a level: only
// when the record exists and its best score is above 0; the best shot
// count (text 380 for a perfect record), the medal of that count (0 gold,
// 1 silver, 2 bronze) and the best score with digit groups.
struct LevelResultLine
{
    bool mShown = false;
    LarkString mShotsText;
    int mMedal = 2;
    LarkString mScoreText;
};

// A level's button on the level-select screen: a small thumbnail in the
// grid (160 x 120), or the big preview of the selection (256 x 192, the big
// flag) that shows a live run of the level when it has moving objects, and
// beside it the targets and the best result, below it the rank title. The
// glow reaches 15 pixels beyond the button, so it does not clip. A button
// without a level is hidden. The thumbnail is fetched from the screen's
// cache on the first draw.
class LevelButton : public ButtonWidget
{
public:
    static constexpr double kFadeStep = 0.2;

    // screen is the listener and the thumbnail source; not owned.
    LevelButton(LevelScreen* screen, int id);
    ~LevelButton() override;

    // The same level again does nothing; null clears the button. The big
    // button restarts the live preview.
    void SetLevel(LevelInfo* level);
    // Releases thumbnail, level and record, and hides the button.
    void Clear();
    // Renders the thumbnail again.
    void RefreshThumbnail();
    void Update() override;
    void Draw(Graphics* g) override;
    // The live preview or the thumbnail, with the hover brightening.
    void DrawPicture(Graphics* g);
    void DrawDetails(Graphics* g);
    void DrawTitle(Graphics* g);

    LevelInfo* GetLevel() const { return mLevel.Get(); }
    ProfileRecord* GetRecord() const { return mRecord.Get(); }
    WrappedImage* GetHeldThumbnail() const { return mThumbnail.Get(); }

    // The best-result line of a level for a record (may be null).
    static LevelResultLine DescribeResult(const LevelInfo& level, const ProfileRecord* record);
    // The small medal icon of a medal (0 gold, 1 silver, else bronze).
    static Image* GetMedalIcon(int medal);

    bool mBig = false;

private:
    bool HasLivePreview() const;
    void FetchThumbnail();

    WrappedImageRef mThumbnail;
    RefPtr<LevelInfo> mLevel;
    LevelScreen* mScreen; // not owned
    RefPtr<ProfileRecord> mRecord;
};

// Repaints the big button alone while its live preview runs, so the screen
// is not drawn again each update. It lies over the big button in the
// widget manager beside the screen, takes no mouse input and does not clip.
class LevelButtonOverlay : public Widget
{
public:
    LevelButtonOverlay();
    ~LevelButtonOverlay() override;

    void Draw(Graphics* g) override;

    LevelButton* mTarget = nullptr; // not owned
    // The overlay's update count when the screen last drew; -1 never.
    int mLastDrawnUpdate = -1;
};

}
