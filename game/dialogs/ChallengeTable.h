#pragma once

// The challenge's high-score table as the end-of-challenge dialog and the
// power-up dialog show it: the list's entries best first, then the current
// player's own best score below them when the list leaves him out.

#include "graphics/Color.h"
#include "text/LarkString.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class MyApp;

struct ChallengeTableRow
{
    int mRank = 0;     // 1 for the best entry; 0 for the player's own row below the list
    LarkString mName;  // the entry's as sent (draw it safely); the printable name on the own row
    int32_t mScore = 0;
    int32_t mLevel = 0;
    bool mNew = false; // made by the last score
};

// Empty without an application; the own row only for a best score above 0.
std::vector<ChallengeTableRow> GetChallengeTableRows(MyApp* app);

// White, or for a fresh entry the hues in turn as its dialog updates.
Color ChallengeRowColor(bool isNew, int updateCount);

}
