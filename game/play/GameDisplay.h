#pragma once

namespace Lark
{

class DataSync;
class Graphics;

// What a game mode asks of its in-game display (score, balls, medals): the
// display implements it; a mode that shows one creates it and owns it.
// Main thread only.
class GameDisplay
{
public:
    virtual ~GameDisplay() = default;

    // A game event (the board's messages); 6 drops the cached meter.
    virtual void OnGameEvent(int event) { (void)event; }
    // Lays itself out again.
    virtual void RefreshTargets() {}
    // Releases its cached text images.
    virtual void FlushTextImages() {}
    // Writes or reads its state with the game's.
    virtual void Sync(DataSync& sync) { (void)sync; }
    // One update while the board is paused.
    virtual void UpdatePaused() {}
    // Drops its own particles.
    virtual void ClearParticles() {}
    virtual void Draw(Graphics* g) { (void)g; }
};

}
