/*
 * Holds the out-of-line virtual destructor of TextureData.
 */
#include "graphics/x3d/TextureData.h"

namespace Lark
{

TextureData::~TextureData() = default;

}
