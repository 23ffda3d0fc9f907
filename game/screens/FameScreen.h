#pragma once

#include "core/RefPtr.h"
#include "graphics/Rect.h"
#include "text/LarkString.h"
#include "widgets/ButtonListener.h"
#include "widgets/ListListener.h"
#include "widgets/Widget.h"

#include <memory>

namespace Lark
{

class BulwarkProfile;
class ButtonWidget;
class DialogButton;
class FameHost;
class ParticleSystem;
class SoundMgr;
class TrophyInfo;
class TrophyMgr;

// The trophy screen: all trophies, eight a page on 15 pages (16 with the
// champion page once every other trophy is earned). Earned trophies show
// their pictures, the others a cut-out of their type and their description;
// hovering a trophy shows its full text in the information box. The
// champion page shows the big trophy with turning star rings and fireworks.
// Developer keys show slots as earned and export the pictures and texts.
// Design coordinates (1024 x 768). Main thread only.
class FameScreen : public Widget, public ButtonListener, public ListListener
{
public:
    static constexpr int kSlots = 8;
    static constexpr int kBackId = 0;
    static constexpr int kNextId = 200;
    static constexpr int kPrevId = 201;
    static constexpr int kFirstTrophyButton = 1000;
    static constexpr int kInfoDelay = 10;     // updates before the status text returns
    static constexpr int kChampionFlag = 37;  // profile flag: the champion page was forced once

    // Takes ownership of host.
    explicit FameScreen(FameHost* host);
    ~FameScreen() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(uint16_t character) override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void ButtonMouseLeave(int id) override;

    void ShowPage(int page);
    void ShowTrophyInfo(int slot);
    int GetPageCount() const;

    // page wrapped into 0..count - 1 (below 0 counts back from the end).
    static int WrapPage(int page, int count);
    // The text shown while hovering a trophy: the description with the
    // achieved text put before a final full stop when it is earned (or
    // shown as earned), else the progress text.
    static LarkString InfoText(const TrophyInfo& trophy, bool shownEarned);
    // Slot i's place: x 50 + 234 c, y 115 + 280 r, 220 x 268.
    static Rect SlotRect(int slot);

    // The page shown, kept across screens for the program's life.
    static int sCurrentPage;
    // Developer mask of slots shown as earned; cleared by each new screen.
    static int sDevMask;

    // Read by tests.
    bool mChampionMode = false;
    bool mMusicStarted = false;
    int mInfoCountdown = 0;
    LarkString mDefaultInfo;
    LarkString mInfoText;
    RefPtr<TrophyInfo> mSlots[kSlots];
    ButtonWidget* mTrophyButtons[kSlots] = {};

private:
    void Build();
    void LoadPage(bool createButtons);
    void CreateButtons();
    void UpdateChampion();
    void LaunchFirework();
    void DrawBackground(Graphics* g);
    void DrawStarRings(Graphics* g);
    void DrawTitle(Graphics* g);
    void DrawPips(Graphics* g);
    void DrawSlot(Graphics* g, int slot);
    void DrawChampion(Graphics* g, const Rect& r);
    void DrawMissing(Graphics* g, const TrophyInfo& trophy, const Rect& r);
    void DrawInfoBox(Graphics* g);
    void ExportPictures();
    void ExportTexts();

    std::unique_ptr<FameHost> mHost;
    TrophyMgr* mManager = nullptr; // the host's
    BulwarkProfile* mProfile = nullptr; // the current player at construction; not owned
    Rect mCentreArea;    // trophy buttons 1 to 6: the champion trophy's place
    Rect mFirstSlotRect; // trophy button 0's own place
    int mFireworkCountdown = 0;
    int mUpdateCount = 0;
    DialogButton* mBackButton = nullptr;
    DialogButton* mNextButton = nullptr;
    DialogButton* mPrevButton = nullptr;
    RefPtr<ParticleSystem> mParticles;
    std::unique_ptr<SoundMgr> mSounds;
    LarkString mStatusText;
};

}
