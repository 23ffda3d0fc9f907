#pragma once
#include "core/RefCount.h"
#include "core/RefPtr.h"

namespace Lark
{

class Board;
class LevelInstance;
class MyApp;
struct SoundPlayParams;

// Set while the game saves or restores a snapshot of a running game: some
// objects write extra state into snapshots only.
extern bool gInGameSnapshot;

// The game mode that drives a level on the board. This class holds what the
// game objects and the level call into; the modes replace the virtual
// operations.
class GameLogic : public RefCount
{
public:
    // What a game answers before a player profile is known.
    static constexpr int kDefaultControlScheme = 6;
    static constexpr int kDefaultMouseSpeed = 2;

    // board may be null (a game without a play field, as in tests).
    explicit GameLogic(Board* board);
    ~GameLogic() override;

    Board* GetBoard() const { return mBoard; }
    MyApp* GetApp() const { return mApp; }
    LevelInstance* GetLevel() const { return mLevel.Get(); }
    void SetLevel(LevelInstance* level);

    // The active profile's control scheme (0..10) and mouse-speed setting
    // (0..4).
    virtual int GetControlScheme() const { return kDefaultControlScheme; }
    virtual int GetMouseSpeed() const { return kDefaultMouseSpeed; }
    // The last mouse position of the widget manager, screen units.
    virtual void GetMousePosition(int& x, int& y) const;
    virtual bool IsReplayPlayback() const { return false; }
    virtual bool IsLocalControl() const { return !IsReplayPlayback(); }
    // The level is held in its spawn intro.
    virtual bool GetLevelFlag() const { return false; }
    // Every ball contact with the paddle; big when the ball gained speed.
    virtual void NoteHitEvent(bool big) { (void)big; }
    // A power-up of the paddle or a ball was used.
    virtual void CountPowerupUse(int bit) { (void)bit; }
    // A level transition runs.
    virtual bool HasTransition() const { return false; }
    // The application's top dialog has this id.
    virtual bool IsTopDialog(int dialogId) const;
    // The mode's number as the objects read it (4 is the tutorial).
    virtual int GetModeValue() const { return 0; }

    // Sounds of the game through the board's sound player; silent while
    // paths are predicted or sounds suppressed. A negative gap becomes 4.
    void PlaySoundRequest(const SoundPlayParams& params);
    void PlaySound(int soundId, int repeatGap = -1);
    void PlaySoundDelayed(int soundId, int delay, int repeatGap = -1);
    void PlaySoundEx(int soundId, float pitch, int repeatGap = -1);

protected:
    MyApp* mApp = nullptr;   // not owned
    Board* mBoard;           // not owned
    RefPtr<LevelInstance> mLevel;
};

}
