#pragma once
#include <string>

namespace Lark
{

// Game-wide helpers: small free functions used all over the game.

// The path of a file of the game's image folder: the art folder of the
// current resolution ("" or "res_800/", as the image loader holds it), then
// "images/", then name.
std::string ImagePath(const std::string& name);

}
