#pragma once
#include <string>

namespace Lark
{

class EmitterDesc;
class ParticleParser;

// The emitter descriptions the game names, from the particle definition
// file "particle/Particles.xml" of the current art folder. Owned by the
// global particle parser; null until LoadParticleEmitters has found all
// three, and again after UnloadParticleEmitters.
extern EmitterDesc* gExplosionEmitter;       // "Explosion": the explosive ball's blast
extern EmitterDesc* gFlashGordonEmitter;     // "FlashGordon": the level-won celebration (accelerated drawing)
// "FlashGordonLite": loaded and checked. Deliberately unread: no effect uses it.
extern EmitterDesc* gFlashGordonLiteEmitter;

// The one particle parser of the program. It is never destroyed (its
// descriptions hold shared images of the application, which must be
// released before the application goes: see UnloadParticleEmitters).
ParticleParser& GetParticleParser();

// The description of that name; throws an OakException whose message is
// the name when there is none.
EmitterDesc* LookupEmitter(const std::string& name);

// Parses the particle file (a broken file shows the parser's retry box)
// and fills the three globals. A missing emitter shows "Missing emitter:
// <name>" titled "Particles.xml Error" with Retry and Cancel: Retry parses
// the file again, Cancel ends the program with status 1. On another thread
// than the main one (the loading thread) the main thread shows the box and
// this thread waits for the answer.
void LoadParticleEmitters();

// Drops every description (the globals become null). The application's
// shutdown calls it, before its shared images go.
void UnloadParticleEmitters();

}
