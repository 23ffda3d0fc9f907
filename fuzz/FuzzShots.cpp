#include "FuzzShots.h"

#include "common/PowerupBits.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "graphics/MemoryImage.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/GameLogic.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayEvent.h"
#include "play/ReplayMgr.h"
#include "widgets/Dialog.h"

#include <iterator>

namespace Lark
{

namespace
{

// Updates waited for a level to be ready for the next shot (transitions,
// the spawn intro, the end of the last shot).
constexpr int kWaitUpdates = 240;
// Updates the paddle gets to turn to its aim at most.
constexpr int kAimUpdates = 120;
// Updates of a shot at most; most shots end long before.
constexpr int kShotUpdates = 700;
// Updates the button is held.
constexpr int kHoldUpdates = 6;

const float kAngles[] = {0.0f, 0.45f, -0.45f, 1.1f, -1.1f, 1.57f, 2.6f, -2.9f};

// Single power-ups and the pairs that put the second one on the other
// button.
const PowerupBits kPowers[] = {
    0,
    kPowerupExplosiveBall,
    kPowerupLaserBall,
    kPowerupExplosiveBall | kPowerupLaserBall,
    kPowerupExplosiveBall | kPowerupBulletTime | kPowerupBoost,
    kPowerupMultiBall | kPowerupExplosiveBall,
    kPowerupKatamariBall | kPowerupGuide,
    kPowerupStickyPaddle | kPowerupTractorBeam,
    kPowerupGrowPaddle | kPowerupBorder | kPowerupBonusBall,
    kPowerupDoOver | kPowerupLaserBall | kPowerupMultiBall,
};

// Updates into the shot at which the button goes down.
const int kPressAt[] = {0, 12, 45, 140};

// Scheme 0: the paddle turns by keys alone, never towards the mouse.
class KeyPlayer : public PlayerProfileLink
{
public:
    int GetControlScheme() const override { return 0; }
};

PlayerProfileLink* TheKeyPlayer()
{
    static KeyPlayer sPlayer;
    return &sPlayer;
}

LevelInstance* LevelOf(Board& board)
{
    GameLogic* mode = board.GetLogic();
    return mode != nullptr ? mode->GetLevel() : nullptr;
}

bool ShotInPlay(Board& board)
{
    LevelInstance* level = LevelOf(board);
    return level != nullptr && level->GetPlayState() == LevelInstance::kShotInPlay;
}

bool ReadyToLaunch(Board& board)
{
    GameLogic* mode = board.GetLogic();
    LevelInstance* level = LevelOf(board);
    return level != nullptr && mode->GetTransition() == nullptr &&
           level->GetPlayState() == LevelInstance::kWaitingForShot && level->GetPaddle() != nullptr &&
           level->GetPaddle()->HasBallsReady();
}

bool Aimed(Board& board)
{
    const Paddle* paddle = LevelOf(board)->GetPaddle();
    return paddle->GetRotation() == paddle->GetTargetAngle();
}

// The duel holds each turn behind its dialog, which a board without an
// application never shows: its button is pressed for the player.
void AnswerTurn(Board& board)
{
    auto* duel = dynamic_cast<DuelLogic*>(board.GetLogic());
    LevelInstance* level = LevelOf(board);
    if (duel != nullptr && level != nullptr && level->GetPlayState() == LevelInstance::kWaitingForShot &&
        duel->GetTransition() == nullptr && level->GetPaddle() != nullptr && !level->GetPaddle()->HoldsBalls())
        duel->DialogButtonDepress(DuelLogic::kNextShotDialog, Dialog::kFirstButtonId);
}

void RunShot(Board& board, int pressAt)
{
    // The second button comes after the first, when the level has it.
    const int secondAt = pressAt + 30;
    for (int u = 0; u < kShotUpdates && ShotInPlay(board); ++u)
    {
        GameLogic* mode = board.GetLogic();
        if (u == pressAt)
            mode->MouseDown(1);
        else if (u == pressAt + kHoldUpdates)
            mode->MouseUp(1);
        else if (u == secondAt)
            mode->MouseDown(-1);
        else if (u == secondAt + kHoldUpdates)
            mode->MouseUp(-1);
        board.Update();
    }
}

void WaitForShot(Board& board)
{
    for (int i = 0; i < kWaitUpdates && !ReadyToLaunch(board) && !ShotInPlay(board); ++i)
    {
        AnswerTurn(board);
        board.Update();
    }
}

}

void FuzzShots::InstallPlayer()
{
    gCurrentPlayerLink = TheKeyPlayer;
}

MemoryImage& FuzzShots::PrepareBoardPlay()
{
    static bool installed = false;
    if (!installed)
    {
        InstallReplayMgr();
        InstallPlayer();
        installed = true;
    }
    static MemoryImage canvas;
    if (canvas.GetWidth() == 0)
        canvas.Create(800, 600);
    return canvas;
}

uint32_t FuzzShots::Seed(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

bool FuzzShots::Fire(Board& board, float angle, PowerupBits powerups, int pressAt)
{
    WaitForShot(board);
    if (!ReadyToLaunch(board))
        return false;
    LevelInstance* level = LevelOf(board);
    level->SetPowerups(powerups);
    level->ApplyPowerups();
    board.GetLogic()->ApplyReplayEvent(ReplayEvent::InitTargetAngle(angle));
    for (int i = 0; i < kAimUpdates && ReadyToLaunch(board) && !Aimed(board); ++i)
        board.Update();
    if (!ReadyToLaunch(board))
        return false;
    board.GetLogic()->MouseDown(1);
    board.GetLogic()->MouseUp(1);
    // The click launched the ball: the button's next press is the shot's
    // own.
    board.Update();
    RunShot(board, pressAt);
    return true;
}

void FuzzShots::Play(Board& board, uint32_t seed, int shots)
{
    for (int shot = 0; shot < shots; ++shot)
    {
        const uint32_t choice = seed + 0x9E3779B9u * static_cast<uint32_t>(shot);
        const int pressAt = kPressAt[(choice >> 20) % std::size(kPressAt)];
        WaitForShot(board);
        // A shot in play already (a snapshot's) gets the button at once.
        if (ShotInPlay(board))
        {
            RunShot(board, 0);
            continue;
        }
        const float angle = kAngles[(choice >> 12) % std::size(kAngles)];
        if (!Fire(board, angle, kPowers[(choice >> 4) % std::size(kPowers)], pressAt))
            return;
    }
}

}
