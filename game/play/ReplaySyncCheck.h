#pragma once

namespace Lark
{

class GameLogic;
class MyBall;

// Compares two values of a replayed update with those recorded at the same
// point, a debugging aid for the determinism of replays. Recording: the pair
// is inserted into the replay being recorded at the update whose start
// applies it in playback. Playing back: the next expected pair of this
// update is taken; a mismatch (a NaN never matches) shows one "Sync Error"
// box per playback, later ones go to the trace. Idle: nothing.
void ReplaySyncCheck(GameLogic* logic, float a, float b, const char* label);

// The ball at position index (from 0) in the level's list of balls; null
// without a level or for an index outside the list.
MyBall* GetLevelBall(GameLogic* logic, int index);

}
