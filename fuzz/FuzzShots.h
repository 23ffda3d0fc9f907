#pragma once

#include "common/PowerupBits.h"

#include <cstddef>
#include <cstdint>

namespace Lark
{

class Board;
class MemoryImage;

// The game-side targets' player: shots fired on the level of the board's
// mode as a player fires them, each with a set of power-ups given to the
// level, aimed at one of several angles, launched by a click and played to
// its end with the button pressed and released while the ball flies (the
// moment that fires a laser ring or explodes a ball). Every step runs
// through Board::Update, so the particles, the sounds and the speed steps
// run as in the game. A shot that is in play already (a snapshot's) gets
// the button at once. The duel's turn is answered as its dialog would be.
//
// Each wait and each shot is cut off after a bounded number of updates, so
// that one input stays well under a second.
class FuzzShots
{
public:
    // Makes the game's current player one who aims by keys, so that the
    // modes made from now on take the aim the shots give (a board without
    // an application would turn the paddle to its middle, where the mouse
    // stands). Once per process.
    static void InstallPlayer();
    // The set-up of the targets that play on a board: the game's replay
    // manager and the player above, installed once per process, and the
    // 800 x 600 canvas each step is drawn into.
    static MemoryImage& PrepareBoardPlay();
    // What an input chooses its angles, power-ups and moments by.
    static uint32_t Seed(const uint8_t* data, size_t size);
    // Up to `shots` shots; ends early when the mode has no level to shoot
    // at or none becomes ready.
    static void Play(Board& board, uint32_t seed, int shots);
    // One shot: waits for the level to be ready, gives it the power-ups,
    // aims at the angle (radians), launches and plays the shot to its end,
    // the button going down pressAt updates into it. False when no shot
    // could be launched.
    static bool Fire(Board& board, float angle, PowerupBits powerups, int pressAt);
};

}
