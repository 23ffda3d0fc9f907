#pragma once
#include "common/PowerupBits.h"
#include "core/RefPtr.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class GameLogic;
class ImageMgr;
class MyApp;
class DataSync;
class LarkString;
class ParticleSystem;
class SoundMgr;

// Set by the board for the duration of the level's drawing: whether it
// draws between updates, and the fraction of a step that has passed since
// the last update (0..1).
extern bool gDrawInterpolation;
extern float gDrawInterpolationFraction;

// The play-field widget that hosts one game mode at a time. It owns the
// sound player of the game.
class Board : public Widget
{
public:
    // app may be null (a board without an application, as in tests).
    explicit Board(MyApp* app);
    ~Board() override;

    MyApp* GetApp() const { return mApp; }
    GameLogic* GetLogic() const { return mLogic.Get(); }
    void SetLogic(GameLogic* logic);
    SoundMgr* GetSoundMgr() const { return mSounds.get(); }
    // The particles of the game (a ParticleMgr), drawn over the level.
    ParticleSystem* GetParticles() const { return mParticles.Get(); }
    // The named cache of the pictures the level's objects make.
    ImageMgr* GetImageCache() const { return mImageCache.Get(); }

    // Draws each update over several frames with interpolation.
    virtual bool IsSlowedPlayback() const { return false; }
    // One game step per frame for the given time, also while fast-forward
    // is on (500 ms when not above 0).
    void HoldNormalSpeed(int milliseconds);
    bool IsHoldingNormalSpeed(uint32_t nowMs) const;
    // Told the power-ups of each shot as the level applies them.
    virtual void OnPowerupsApplied(PowerupBits bits) { (void)bits; }
    // The last thumbnail render changed the thumbnail size.
    bool IsThumbnailSizeChanged() const { return mRefreshImages; }

    // ---- Saved games (BoardSaveGame.cpp). Names are files below
    // "replays/" of the user data folder (".replay" is added when missing)
    // and may not leave it.
    // Writes the game (every replay, or the current one only). False, with
    // a message, when there is nothing to save or the write failed; the old
    // file then stays.
    bool SaveGame(const std::string& name, bool currentOnly);
    // Reads a saved game and plays it back. A file that cannot be read
    // gives load error 322, a damaged one 323; the running game is replaced
    // only by a game read in full.
    bool LoadGame(const std::string& name);
    // The file's content in either direction. Reading replaces the board's
    // mode only when the whole stream was read; throws OakException.
    void SyncGame(DataSync& sync, bool currentOnly);
    // The path a name saves to and loads from; false when the name is not
    // acceptable.
    static bool ReplayFilePath(const std::string& name, std::string& path);
    bool IsFromFile() const { return mFromFile; }
    // Stand-in until the board's load error dialog lands: the message of
    // the last load error (empty when none) and its report.
    const LarkString& GetLastLoadError() const;
    virtual void ShowLoadError(const LarkString& message);

protected:
    bool mFromFile = false;
    MyApp* mApp;  // not owned
    RefPtr<GameLogic> mLogic;
    std::unique_ptr<SoundMgr> mSounds;
    RefPtr<ParticleSystem> mParticles;
    RefPtr<ImageMgr> mImageCache;
    bool mRefreshImages = false;
    uint32_t mHoldStartMs = 0;
    int mHoldDurationMs = 0;
};

}
