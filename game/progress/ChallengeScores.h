#pragma once
#include "core/RefPtr.h"

namespace Lark
{

class BulwarkProfile;
class HighScoreList;
class ProfileMgr;

// The challenge mode's score list shared by all players:
// "ChallengeScores.dat" in the profile folder, entries named after the
// players who made them. Main thread only.
namespace ChallengeScores
{

constexpr const char* kFileName = "ChallengeScores.dat";
constexpr int kCapacity = 5;

// Loads the list (a damaged file is kept aside and reported by the list);
// fewer than five entries are topped up with the five default entries,
// which are not written until a real score changes the list.
RefPtr<HighScoreList> Load();

// A fresh run: names brought up to date, the player's own list merged in
// as the player's entries, no entry new or provisional.
void StartRun(HighScoreList& shared, ProfileMgr* manager, BulwarkProfile* player);

// After a challenge level (provisional) or at the end of a run: the
// player's own list and the shared list get the score; the shared list is
// written at once when it changed. False when that write failed (the list
// stays dirty and the failure is reported).
bool Record(HighScoreList& shared, BulwarkProfile* player, int score, int level, bool provisional);

}

}
