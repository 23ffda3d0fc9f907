#pragma once
#include "core/RefPtr.h"
#include "play/GameDisplay.h"

#include <functional>
#include <memory>
#include <vector>

namespace Lark
{

class DuelState;
class GameLogic;
class Image;
class MemoryImage;
class MissionInfo;
class MissionState;
class ParticleSystem;
struct Vec2;

// The play field's head-up display along the top of the 1024 x 768 screen:
// the ball meter (one slot per ball of the shot allowance, medal bands and
// pace marks), the score, the bonus-ball meter and its animations, and the
// extras of a challenge, a one-run mission and a duel. Every game mode that
// shows one owns it through GameLogic's display; a duel display owns a
// second display for the other player. Design-space pixels, updates of
// 10 ms. Main thread only.
class InterfaceMgr : public GameDisplay
{
public:
    // A slot position of the ball meter (design pixels, top left).
    struct SlotPos
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // What the display reaches of the application: the challenge counters
    // kept by the shell and the level list's challenge scoring. Empty hooks
    // answer 0.
    struct Hooks
    {
        std::function<int()> mChallengeNumber;
        std::function<int()> mChallengeTotal;
        // The challenge points for shots used on challenge n.
        std::function<int(const MissionInfo& mission, int shots, int n)> mChallengeScore;
        // The active profile's lifetime count of bonus balls (-1 unknown).
        std::function<int()> mBonusBallsEarned;
    };
    static Hooks sHooks;

    // Slot spacing and the meter's limits.
    static constexpr int kLargeSlotStep = 21;
    static constexpr int kSmallSlotStep = 10;
    static constexpr int kGroupGap = 17;
    static constexpr int kTargetGap = 13;
    static constexpr int kFlightSteps = 75;
    // The most slots the meter lays out (no mission comes near it).
    static constexpr int kMaxSlots = 500;

    explicit InterfaceMgr(GameLogic* game);
    ~InterfaceMgr() override;
    InterfaceMgr(const InterfaceMgr&) = delete;
    InterfaceMgr& operator=(const InterfaceMgr&) = delete;

    // GameDisplay
    void OnGameEvent(int event) override;
    // Lays out this display and the second one.
    void RefreshTargets() override;
    void FlushTextImages() override;
    void Sync(DataSync& sync) override;
    void UpdatePaused() override;
    void ClearParticles() override;
    void Draw(Graphics* g) override;

    // Lays out the ball meter for the shot allowance and medal targets.
    void UpdateTargets();
    // In a challenge re-reads the counters, else the mission score; then
    // lays out.
    void RefreshScore();
    // Before each shot: the paddle is told where its next ball comes from.
    void Reset();
    // Clears the per-level state of both displays and lays out again.
    void Rebuild();
    void OnBallRefunded();
    void BeginLevelEnd();
    void SetBonusBallPending(bool pending);
    void SetShowTotalScore(bool show) { mShowTotalScore = show; }
    // Both displays jump to their real score.
    void SnapScores();
    // A duel: adds the second display (once).
    void AddSecondPlayer();
    // One game update.
    void Update();

    // Queries of other parts (design pixels).
    Vec2 GetNextBallPoint() const;
    Vec2 GetSlotPosition(int index) const;
    Vec2 GetMeterEndPoint() const;
    // The gap before slot k (see the layout).
    int SeparatorX(int k) const;
    // The bottom of the bar the display draws across the top of the screen
    // (design pixels): the ball bar and the duel's name boxes are 40 high in
    // our art, and the winner's check mark, whose picture ends at y 45 under
    // a name, paints nothing below 40. What the board shows over the play
    // field (the network chat) starts below it.
    static constexpr int kTopBarBottom = 40;

    // State, for the game modes, the award sequence and tests.
    const std::vector<SlotPos>& GetSlots() const { return mSlots; }
    int GetBigSlotCount() const { return mBigSlotCount; }
    int GetMeterEndX() const { return mMeterEndX; }
    int GetGoldTarget() const { return mGoldTarget; }
    int GetSilverTarget() const { return mSilverTarget; }
    int GetShotsShown() const { return mShotsShown; }
    int GetDisplayedScore() const { return mDisplayedScore; }
    float GetBonusFill() const { return mBonusFill; }
    int GetBonusFullTimer() const { return mBonusFullTimer; }
    int GetBonusFlightStep() const { return mBonusFlightStep; }
    bool IsBonusPending() const { return mBonusPending; }
    bool IsBallReturning() const { return mBallReturning; }
    bool IsLevelEnded() const { return mLevelEnded; }
    int GetChallengeNumber() const { return mChallengeNumber; }
    int GetChallengeStartTotal() const { return mChallengeStartTotal; }
    // The points the shots so far would earn (-1: none shown).
    int GetChallengeEstimate() const { return mChallengeEstimate; }
    bool GetShowTotalScore() const { return mShowTotalScore; }
    bool GetShowMarks() const { return mShowMarks; }
    bool GetShowPace() const { return mShowPace; }
    void SetShowMarks(bool on) { mShowMarks = on; }
    void SetShowPace(bool on) { mShowPace = on; }
    InterfaceMgr* GetSecond() const { return mSecond.get(); }
    int GetPlayerIndex() const { return mPlayerIndex; }
    bool HasCachedMeter() const { return mCachedMeter != nullptr; }
    ParticleSystem* GetParticles() const { return mParticles.Get(); }

    // The bonus meter's goal fill for points of target (square-rooted so
    // that the first points show), and one update of the drawn fill
    // towards it.
    static float BonusGoal(int points, int target);
    static float StepBonusFill(float fill, float goal);

    // The medal band a slot belongs to: 0 gold, 1 silver, 2 bronze, 3 none.
    int SocketKind(int slot) const;
    // The pace mark positions (separator x) of the gold and silver targets;
    // -1 for a mark not drawn.
    void GetPaceMarks(int& goldX, int& silverX) const;

private:
    InterfaceMgr(GameLogic* game, int playerIndex);
    void Construct();
    void ClearLevelState();
    int BallCount() const;
    bool TryLayout(int big, int x0, int limit, int count);
    void RefreshShots();
    bool IsActive() const;
    int ShownPlayer() const;
    int RealScore() const;
    int ScoreStep(int difference) const;
    void UpdateBonus();
    void UpdateScore();
    void UpdateDuelWord();
    void UpdateChallengeEstimate();
    void StartBonusFlight();
    void DropCachedMeter();
    bool InMission() const;
    int RoundShown() const;

    // Drawing (InterfaceMgrDraw.cpp).
    void DrawMeter(Graphics* g);
    void DrawMeterContent(Graphics* g);
    void DrawBands(Graphics* g, int& bronzeEnd, bool& bronzeShown);
    void DrawSockets(Graphics* g, bool bronzeShown, int bronzeEnd);
    void DrawPace(Graphics* g);
    void DrawScore(Graphics* g);
    void DrawChallengeScore(Graphics* g);
    void DrawBonusBar(Graphics* g);
    void DrawBonusText(Graphics* g);
    void DrawBonusFlight(Graphics* g);
    void DrawDuelBoxes(Graphics* g);
    void DrawDuelBox(Graphics* g, bool first);
    int BonusBarX() const;
    // A text image of the string table: the pre-drawn image, or the text
    // rendered in its style when the entry's "local" is 1.
    Image* MakeTextImage(Image* defaultImage, std::unique_ptr<MemoryImage>& holder, int& offX, int& offY,
                         int textId);

    GameLogic* mGame;                 // the owner; not owned
    MissionState* mMission = nullptr; // mGame's mission view, if any
    DuelState* mDuel = nullptr;       // set for duel displays only
    bool mTutorial = false;
    std::vector<SlotPos> mSlots;
    int mBigSlotCount = 1000;
    int mMeterEndX = 10;
    int mGoldTarget = 0;
    int mSilverTarget = 0;
    int mShotsShown = 0;
    int mLevelShotsShown = 0;
    bool mShowMarks = true;
    bool mShowPace = true;
    bool mBonusPending = false;
    bool mBallReturning = false;
    bool mLevelEnded = false;
    float mBonusFill = 0.0f;
    int mBonusFullTimer = 0;
    int mBonusFlightStep = 0;
    int mDisplayedScore = 0;
    bool mChallenge = false;
    bool mOneRun = false;
    int mChallengeNumber = 0;
    int mChallengeStartTotal = 0;
    bool mShowTotalScore = false;
    int mChallengeEstimate = -1;
    int mEstimateShots = -1;
    int mPlayerIndex = 0;
    std::unique_ptr<InterfaceMgr> mSecond;
    int mDuelStateWord = 0;
    std::unique_ptr<MemoryImage> mCachedMeter;
    bool mUseCache = false;
    std::unique_ptr<MemoryImage> mBonusLabel; // text 18
    std::unique_ptr<MemoryImage> mBonusText;  // text 19
    std::unique_ptr<MemoryImage> mSideText;   // text 20 or 21
    int mBonusLabelX = 0, mBonusLabelY = 0;
    int mBonusTextX = 0, mBonusTextY = 0;
    int mSideTextX = 0, mSideTextY = 0;
    RefPtr<ParticleSystem> mParticles;
    int mUpdateCount = 0;
};

}
