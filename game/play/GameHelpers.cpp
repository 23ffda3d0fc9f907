/*
 * Builds image file paths from the image loader's folder prefix.
 */
#include "play/GameHelpers.h"

#include "imagecodecs/ImageLoader.h"

namespace Lark
{

std::string ImagePath(const std::string& name)
{
    return GetImageFolderPrefix() + "images/" + name;
}

}
