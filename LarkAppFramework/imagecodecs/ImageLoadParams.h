#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

// A request to load one picture through ImageLib::GetImage: which file,
// where to look, how its alpha is found, and whether only its size is
// wanted. The loader writes mError and mFoundPath back into the request.
class ImageLoadParams
{
public:
    uint32_t mAlphaColor = 0xFFFFFF; // 0x00RRGGBB of the mask made from an alpha picture alone
    bool mDeferPixels = false;       // the caller loads the size first and the pixels later
    bool mFindSeparateAlpha;         // look for "<name>_" (and "_<name>") as the alpha picture
    bool mUseAltFolder = true;       // try the alternative folder first
    bool mUseFolderPrefix = true;    // try the art-resolution folder first
    bool mSizeOnly = false;          // readers answer the size (and flags) without pixels
    bool mPalettize = false;         // a shared picture is palettized before it is handed out
    int32_t mGridColumns = 1;        // above 1: the alpha picture is one cell of a grid
    int32_t mGridRows = 1;
    std::string mFileName;           // with or without an extension
    std::string mAlphaName;          // an explicit alpha picture, or ""
    std::string mError;              // why an alpha picture could not be used
    std::string mFoundPath;          // the prefixed path the picture was found under

    explicit ImageLoadParams(const std::string& fileName = std::string(), bool findSeparateAlpha = true);

    // Turns the request into a size-only one. With no file name the alpha
    // name becomes the file name; the alpha name is cleared.
    void MakeSizeOnly();
};

}
