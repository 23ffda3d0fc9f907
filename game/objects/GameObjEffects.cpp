// What balls, blocks and the paddle reach through their game data of the
// board (particles, the picture cache), of the paddle (slow motion, the
// extent that keeps balls in play) and of the level's power-ups.
#include "objects/GameObj.h"

#include "common/PowerupPrecedence.h"
#include "common/SoundMgr.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/Board.h"

namespace Lark
{

namespace
{

constexpr float kDefaultEffectStrength = 0.2f;

}

ParticleSystem* GameObj::GetParticles() const
{
    Board* board = GetBoard();
    return board != nullptr ? board->GetParticles() : nullptr;
}

ImageMgr* GameObj::GetBoardImageCache() const
{
    Board* board = GetBoard();
    return board != nullptr ? board->GetImageCache() : nullptr;
}

void GameObj::PaddleEffect(float strength, int updates)
{
    Paddle* paddle = mLevel != nullptr ? mLevel->GetPaddle() : nullptr;
    if (paddle != nullptr)
        paddle->StartSlowMotion(strength, updates);
}

void GameObj::PaddleEffectFor(int updates)
{
    Paddle* paddle = mLevel != nullptr ? mLevel->GetPaddle() : nullptr;
    if (paddle == nullptr)
        return;
    if (updates > 0)
        paddle->StartSlowMotion(kDefaultEffectStrength, updates);
    else
        paddle->StopSlowMotion();
}

bool GameObj::GetPaddleSpan(float& left, float& right, int& margin) const
{
    Paddle* paddle = mLevel != nullptr ? mLevel->GetPaddle() : nullptr;
    if (paddle == nullptr)
    {
        // Without a paddle nothing keeps a ball in play.
        left = 400.0f;
        right = 400.0f;
        margin = 10;
        return false;
    }
    return paddle->GetExtent(left, right, margin);
}

bool GameObj::IsPowerupFirst(int expected, int bit) const
{
    return GetPowerupPrecedence(bit, GetPowerupBits(), DefaultPowerupOrder()) == expected;
}

void GameObj::AwardPoints(PhysObj* ball)
{
    // The level's chain scoring takes the points of a break or a pop.
    (void)ball;
    if (mLevel != nullptr)
        mLevel->OnObjectScored(mOwner);
}

int GameObj::BankPoints()
{
    return mLevel != nullptr ? mLevel->CollectChainBonus() : 0;
}

bool GameObj::IsSoundPlaying(int soundId, int within) const
{
    SoundMgr* sounds = GetSoundMgr();
    return sounds != nullptr && sounds->IsRepeatBlocked(soundId, within);
}

}
