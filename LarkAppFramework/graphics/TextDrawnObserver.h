#pragma once

namespace Lark
{

class Graphics;
class LarkString;

// Told of every run of text just before a font draws it through a Graphics
// (baseline at y, in that context's space). Deliberately fixed: no part of
// the program sets it; it is the place where a test records what the
// screens write, to check their texts and where they stand. Main thread
// only.
using TextDrawnObserver = void (*)(Graphics& g, const LarkString& text, int x, int y);
extern TextDrawnObserver gTextDrawnObserver;

}
