#pragma once
#include "ParticleBase.h"
#include "common/WidgetSlider.h"
#include "core/RefPtr.h"
#include "effects/LevelUpRules.h"
#include "graphics/Rect.h"
#include "progress/ProfileRecord.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"

#include <functional>
#include <memory>
#include <vector>

namespace Lark
{

class GameLogic;
class Graphics;
class MemoryImage;
class MissionInfo;
class MyApp;
class Path2;
class TrophyMgr;
class Widget;

// What the award shows of the finished game, gathered once when it starts
// (and again on a relayout). Texts are finished strings; names are never
// read as format text.
struct LevelUpFacts
{
    int mMedalRank = 2;        // 0 gold, 1 silver, 2 and above lower
    bool mMissionGame = false; // a mission of any kind
    bool mMission = false;     // an adventure mission (kind 1)
    bool mChallenge = false;
    bool mDuel = false;
    bool mNetDuel = false;
    bool mRelax = false;
    bool mPerfect = false;
    int mShots = 0;              // the mission's or the level's shot count
    int mTargets[3] = {0, 0, 0}; // gold, silver, ball allowance
    int mMissionIndex = 0;
    int mMissionIndexInList = -1; // the mission's place in the list (1: the second)
    int mLevelNumber = 0;
    int mChallengeTotal = 0;
    int mChallengeScore = 0; // the challenge level's own score
    int mDuelWinner = -1;    // negative: a draw
    LarkString mPlayerNames[2];
    LarkString mWinLoss[2];
    RefPtr<ProfileRecord> mPrevious; // copies; null: none
    RefPtr<ProfileRecord> mCurrent;
    bool mStatisticsShown = false;
    std::vector<LarkString> mStatLines; // the left column
    LarkString mTotalScore;             // the right column's number
    bool mTrophiesDue = false;
    bool mHintDue = false;
    const MissionInfo* mMissionInfo = nullptr; // for hint 1's targets; not owned
};

// Fills the facts from a finished game.
LevelUpFacts GatherLevelUpFacts(GameLogic* game);
// The award's title: the challenge level, the mission's name, the duel's
// winner (or a draw), else the level's rank title.
LarkString MakeLevelUpTitle(const LevelUpFacts& facts);
// The duel tally's label and value of a player (texts 103 and 105).
LarkString MakeDuelTallyLabel(const LevelUpFacts& facts, int player);
// The network duel's status line about the remote player (texts 71-74).
LarkString MakeNetStatusLine(int activity, const LarkString& remoteName, const LarkString& localName,
                             bool localMayChoose);
// The left statistics column: a mission's (levels reached, golds, silvers,
// missions without a medal or the total shots) and the level totals of
// relax, from the trophy manager's statistics.
void MissionStatLines(const TrophyMgr& trophies, int reached, std::vector<LarkString>& lines);
void LevelStatLines(const TrophyMgr& trophies, std::vector<LarkString>& lines);
// Hint 2's text by the shot count, the result and the medal.
int GetSecondHintText(int shots, bool perfect, int rank);

// The background's hooks that start the award over a won level, lay it out
// again, refresh its buttons and hide the buttons once it is gone.
void InstallLevelUpHooks();
void RemoveLevelUpHooks();
// The award's network answers from the application's network manager,
// read at each call (the application may replace its manager).
void InstallLevelUpNetServices(MyApp* app);

// The level-up award: drawn over the finished level while the background
// celebrates. The title slides in, the medal targets come, a giant medal
// flies along its path shedding sparkles, the shot count lands on it, the
// records and statistics fade in, the sounds play, the hints and the
// trophy dialog open, and the board's three buttons (replay the level,
// watch the replay, continue) slide in from below. It lives in the
// background's particle system until the celebration stops; its clock is
// its age, which stands still while a hint or tutorial dialog (41 or 42)
// is on top. Main thread only.
class LevelUpParticle : public ParticleBase, public DialogListener
{
public:
    static constexpr int kId = 1238;
    static constexpr int kHintDialog = 42;
    static constexpr int kPausingDialog = 41;
    static constexpr int kHintFlag = 39;
    static constexpr int kFirstHintText = 1029;

    // What the award reaches of the application; the game's constructor
    // fills them, tests give their own.
    struct Services
    {
        std::function<bool()> mAccelerated;
        // A hint or tutorial dialog is on top: the award waits.
        std::function<bool()> mWaiting;
        std::function<void(int soundId)> mPlaySound;
        std::function<void()> mShowTrophyDialog;
        // Opens hint number 1 or 2 (text and substitutions chosen here).
        std::function<void(int textId, const std::vector<LarkString>& substitutions, bool medalTargets)> mShowHint;
        std::function<void()> mSetHintFlag;
        std::function<bool()> mDeveloperRefresh;
        // The in-game display shows the total score.
        std::function<void(bool)> mShowTotalScore;
        // The network duel's state.
        std::function<bool()> mNetConnected;
        std::function<bool()> mLocalPlayerMayChoose;
        std::function<bool()> mBothPlayersReady;
        std::function<int()> mRemoteActivity;
        // The remote player's index (0 or 1); player 1 without one.
        std::function<int()> mRemoteIndex;
    };

    // The network duel's answers for every award of a game (connected,
    // local player may choose, both ready, remote activity); installed by
    // the application with its network manager, empty without one.
    static Services sNetServices;

    explicit LevelUpParticle(GameLogic* game);
    // Without a game (tests): the facts and services given, no buttons.
    LevelUpParticle(const LevelUpFacts& facts, const Services& services);
    ~LevelUpParticle() override;

    void Clear(int depth) override { (void)depth; }
    void Draw(Graphics* g) override;
    bool Update() override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // Facts, title, medal path and buttons again (developer keys).
    void Relayout();
    // The challenge score flying into the in-game display; true when drawn.
    bool DrawChallengeScore(Graphics* g);
    void UpdateNetButtons();
    // The medal, drawn by the medal particle that lies over the sparkles.
    void DrawMedal(Graphics* g);

    const LevelUpFacts& GetFacts() const { return mFacts; }
    const LevelUpTimeline& GetTimeline() const { return mTimeline; }
    float GetMedalProgress() const { return mMedalProgress; }
    float GetMedalX() const { return mMedalX; }
    float GetMedalY() const { return mMedalY; }
    float GetMedalScale() const { return mMedalScale; }
    int GetTitleSize() const { return mTitleSize; }
    bool IsTitleShrunk() const { return mTitleShrunk; }
    const LarkString& GetTitle() const { return mTitle; }
    const Path2* GetMedalPath() const { return mMedalPath.get(); }
    // The area the whole sequence covers once everything has come in
    // (design pixels), measured at construction and on each relayout.
    const Rect& GetBounds() const { return mBounds; }
    // The three buttons: replay level, watch replay, continue (null without
    // a board).
    Widget* GetButton(int index) const { return mButtons[index]; }
    // Sparkles shed in the last update.
    int GetLastSparkleCount() const { return mLastSparkles; }

    // The data file a name is read from (the application's resource folder
    // by default); tests point it elsewhere.
    static std::function<std::string(const std::string&)> sResolveDataFile;

private:
    void Init();
    void BuildTitle();
    void MeasureStatistics(int size, Rect& left, Rect& right);
    void SetUpSparkles();
    void MeasureBounds();
    void UpdateMedal();
    void ShedSparkles();
    void ShowHint(int number);
    Services MakeGameServices();
    // Buttons (LevelUpButtons.cpp).
    void FindButtons();
    void LayoutButtons(bool animated);
    void RefreshButtonVisibility();
    // Layers (LevelUpPanels.cpp).
    void DrawDim(Graphics* g);
    void DrawSplat(Graphics* g);
    void DrawTitle(Graphics* g);
    void DrawTargets(Graphics* g);
    void DrawMedalLabel(Graphics* g);
    void DrawRecords(Graphics* g);
    void DrawStatistics(Graphics* g);
    void DrawDuelTally(Graphics* g, bool measuring);
    int DrawnLayers(bool measuring) const;

    GameLogic* mGame = nullptr; // not owned: the game owns the background that holds this
    Services mServices;
    LevelUpFacts mFacts;
    LevelUpTimeline mTimeline;
    LarkString mTitle;
    int mTitleSize = 40;
    bool mTitleShrunk = false;
    Rect mBounds;
    bool mMeasuring = false; // drawing into the bounds measurement
    Rect mLeftBox;
    Rect mRightBox;
    std::unique_ptr<Path2> mMedalPath;
    float mMedalEndX = 512.0f;
    float mMedalEndY = 365.0f;
    float mMedalProgress = -1.0f;
    float mMedalX = 0.0f;
    float mMedalY = 0.0f;
    float mMedalScale = 1.0f;
    MedalSparkleStyle mSparkles;
    std::vector<uint32_t> mSparkleColors;
    int mLastSparkles = 0;
    int mTrophyAge = 0; // 0: done or none
    int mHintAge = 0;
    int mHintShown = 0; // the hint open now (1 or 2), 0 none
    std::unique_ptr<MemoryImage> mChallengeScoreImage;
    WidgetSlider mSlider;
    Widget* mButtons[3] = {nullptr, nullptr, nullptr}; // the board's; not owned
    bool mMedalParticleAdded = false;
};

}
