#pragma once
#include "common/PowerupBits.h"
#include "core/RefPtr.h"
#include "widgets/Widget.h"

#include <cstdint>
#include <memory>

namespace Lark
{

class GameLogic;
class ImageMgr;
class MyApp;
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

protected:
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
