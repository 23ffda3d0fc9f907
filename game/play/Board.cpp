#include "play/Board.h"
#include "MyApp.h"
#include "effects/ParticleMgr.h"
#include "common/ImageMgr.h"
#include "common/SoundMgr.h"
#include "play/GameLogic.h"

#include "files/SystemUtil.h"

namespace Lark
{

bool gDrawInterpolation = false;
float gDrawInterpolationFraction = 0.0f;

Board::Board(MyApp* app)
    : mApp(app), mSounds(new SoundMgr()), mParticles(new ParticleMgr()), mImageCache(new ImageMgr())
{
}

Board::~Board() = default;

void Board::SetLogic(GameLogic* logic)
{
    mLogic = logic;
}

void Board::HoldNormalSpeed(int milliseconds)
{
    mHoldStartMs = GetTicksMs();
    mHoldDurationMs = milliseconds > 0 ? milliseconds : 500;
}

bool Board::IsHoldingNormalSpeed(uint32_t nowMs) const
{
    return mHoldDurationMs > 0 && nowMs - mHoldStartMs < static_cast<uint32_t>(mHoldDurationMs);
}

}
