#pragma once
#include "Vec2.h"

#include <cstdint>

namespace Lark
{

class Font;
class LarkString;
class MemoryImage;

// Game-wide helpers used by the game's effects and screens.

// Physics objects live in 800 x 600; the game lays out in 1024 x 768.
float Scale800To1024X(float value);
float Scale800To1024Y(float value);
float Scale1024To800X(float value);
float Scale1024To800Y(float value);
Vec2 Scale800To1024Point(const Vec2& p);
Vec2 Scale1024To800Point(const Vec2& p);

// min + (max - min) x r / 2^31 with r a draw of the particle library's
// generator: effects never move the simulation's generators.
float RandomFloat(float min, float max);

// The application has dialogs and the last one added has this id.
bool IsTopDialog(int dialogId);

// A copy of font scaled to the point size (0: its own size), kept in a
// cache by (font, size); the cache owns the copies. Null without a font.
Font* GetScaledFont(Font* font, int size);
// Deletes every cached scaled font (fonts rebuilt, shutdown).
void ClearGameGlobalMaps();

// The text drawn in the colour (0xRRGGBB) into an image of its bounds with
// a one-pixel margin; owned by the caller. Null without a font.
MemoryImage* MakeTextImage(const LarkString& text, Font* font, uint32_t color);
// For a window other than 1024 x 768: a stretched copy of image (which is
// deleted) with image's size as its logical size. Else image itself.
MemoryImage* RescaleImageToScreen(MemoryImage* image);

}
