#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Lark
{

class ImageLoadParams;

// Settings of the image loader, shared by every thread that loads images.
//
// While a pack table is loaded, a path that the table does not list is not
// tried (one loading-screen step clears this while it loads its own
// picture).
extern std::atomic<bool> gImageOnlyListedFiles;
// Gates the art-resolution folder step. Deliberately fixed: on in the game;
// the loader's tests switch it off.
extern std::atomic<bool> gImageUseFolderPrefix;
// Gates the second alpha-name form "<folder>/_<name>".
extern std::atomic<bool> gImageTryUnderscoreAlpha;

// The art-resolution folder tried first (stored with a trailing '/'; "" for
// none).
void SetImageFolderPrefix(const std::string& prefix);
std::string GetImageFolderPrefix();
// A folder tried before everything else ("" for none).
void SetImageAltFolder(const std::string& folder);
std::string GetImageAltFolder();
void SetImageTryUnderscoreAlpha(bool on);

}

namespace ImageLib
{

class Image;

// A file reader of the loader's table: a new image, or null.
typedef Image* (*ImageReader)(const std::string& path, const Lark::ImageLoadParams& params);

// Finds and reads a picture. Without an extension the names ".jpg", ".png",
// ".gif", ".jp2", ".tga" and ".bmp" are tried in this order with the
// installed readers; the art-resolution folder is preferred (the picture
// then carries the base picture's size as its logical size). While a pack
// table is loaded, only the files it lists are tried (unless
// gImageOnlyListedFiles is off), and a size-only request for a listed file
// is answered from the table without opening the file. The alpha
// channel comes from params.mAlphaName, or from "<name>_" (then "_<name>")
// when a separate alpha is asked for, optionally as one cell of a grid; an
// alpha picture alone becomes a mask of params.mAlphaColor. Alpha problems
// are left in params.mError and the colour picture is still returned.
// Null when nothing was found; nothing is thrown. The caller owns the image.
Image* GetImage(Lark::ImageLoadParams& params);

// The reader table. The application installs the JPEG, GIF and PNG readers;
// TGA and BMP are there for tools and are found only once installed.
void InstallDefaultReaders();
void InstallAllReaders();
void InstallJPEGReader();
void InstallGIFReader();
void InstallPNGReader();
// The JPEG 2000 slot: its reader answers null for every file.
void InstallJPEG2000Reader();
void InstallTGAReader();
void InstallBMPReader();
// Leaves the JPEG slot with a reader that answers null.
void DisableJPEGReader();
// Empties every slot.
void RemoveAllReaders();
// Nothing to release; the application calls it while shutting down.
void Shutdown();

}
