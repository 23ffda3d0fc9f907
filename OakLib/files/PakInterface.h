#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class PFILE;

// The exchangeable file layer. Every read of the game's data files opens
// through the current interface, which looks in the pack file first and on
// the disk second. Writing is not part of this layer.
class PakInterface
{
public:
    virtual ~PakInterface();

    // A new handle for the path, or null. With packOnly, only files the
    // interface holds itself are opened (no disk fallback).
    virtual PFILE* FOpen(const std::string& path, const char* mode, bool packOnly) = 0;
    // Modification time in seconds since 1970; 0 when the file does not
    // exist, never 0 for one that does.
    virtual int64_t GetFileTime(const std::string& path) = 0;
    // Reserved; every interface answers 0.
    virtual int64_t QueryInt64(int query) = 0;
    // For a file stored inside a larger file: that file's path, the absolute
    // offset and the length in bytes, and true; else false.
    virtual bool GetFileLocation(const std::string& path, std::string& filePath, int64_t& offset,
                                 int64_t& length) = 0;
};

// The current interface, null at start. The pack file installs its own at
// start-up, before the loading thread starts, and the application deletes
// it at shutdown; in between every thread reads it without a lock.
extern PakInterface* gPakInterface;

// Opens a file for reading through gPakInterface (pack first), or from the
// disk when none is installed. The mode is a C mode string ("rb", "r").
PFILE* PakFOpen(const std::string& path, const char* mode);
// Closes and deletes the handle; the result of PFILE::Close (-1 for null).
int PakFClose(PFILE* file);

namespace Lark
{

// A MemFile ('b' or 'B' in the mode) or a MemFileAscii over the bytes, at
// position 0. With ownsData the block must come from new uint8_t[].
PFILE* CreateMemFile(const uint8_t* data, int length, const char* mode, bool ownsData);
// Seeks the open file to offset and wraps it, owning it, as a window of
// length bytes (StdioFilePiece, or StdioFilePieceAscii without 'b' in the
// mode). On failure the file is closed and null returned.
PFILE* CreateFilePiece(FILE* file, long offset, long length, const char* mode);
// Opens the path with "rb" and makes a window of it; null on failure.
PFILE* OpenFilePiece(const std::string& path, long offset, long length, const char* mode);
// Opens a data file from the disk. A relative path that is missing as
// written is looked up again without regard to case inside the working
// (data) folder, so a data set written on a case-blind system still loads.
// Only read modes fall back; writes open the path exactly as given.
PFILE* OpenDiskDataFile(const std::string& path, const char* mode);
// True for a mode that opens for reading only ("r", "rb", "rt").
bool IsReadOnlyMode(const char* mode);

}
