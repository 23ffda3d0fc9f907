#pragma once

namespace Lark
{

class MyApp;

// Registers what the mission, challenge, one-run, duel and single-player
// modes add to a replay's header (the player's name, the mission's shots,
// score and round, the challenge's number and running total, the duel's two
// players and their power-ups) for the life of app; the application calls
// it where it sets itself up, and the removal at its end.
void InstallReplayFactsFillers(MyApp* app);
void RemoveReplayFactsFillers();

}
