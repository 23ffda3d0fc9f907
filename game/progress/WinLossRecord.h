#pragma once
#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

// Local duel results against one opponent, or a player's totals.
struct WinLossRecord
{
    uint32_t mLosses = 0;
    uint32_t mDraws = 0;
    uint32_t mWins = 0;

    // Above 0 a win, 0 a draw, below 0 a loss.
    void Add(int result);
    // Text 295 for an id below 1; with draws the text id + 1 (%s1 wins,
    // %s2 losses, %s3 draws), else the text id (%s1 wins, %s2 losses).
    LarkString GetText(int textId) const;
};

}
