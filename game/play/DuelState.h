#pragma once
#include "text/LarkString.h"

namespace Lark
{

// What the in-game display reads of a duel mode (local or networked): who
// started, whose turn it is, the players' names and stored scores. The duel
// mode implements it next to GameLogic; the display finds it with
// dynamic_cast. Players are 0 and 1. Main thread only.
class DuelState
{
public:
    virtual ~DuelState() = default;

    virtual int GetStartingPlayer() const = 0;
    virtual int GetCurrentPlayer() const = 0;
    virtual bool IsDuelOver() const = 0;
    // The first turn of the duel is still running.
    virtual bool IsFirstTurn() const = 0;
    // The player has cleared the level.
    virtual bool HasPlayerFinished(int player) const = 0;
    // -1 while there is no winner.
    virtual int GetWinner() const = 0;
    virtual LarkString GetPlayerName(int player) const = 0;
    // The score kept for a player who is not playing now.
    virtual int GetStoredScore(int player) const = 0;
};

}
