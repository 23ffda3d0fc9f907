#pragma once
#include <cstdint>
#include <string>

namespace Lark
{

class Buffer;
class LarkAppBase;

// Saved games and replay files are shot lists of a few KB each; a file
// beyond this is not one of ours and is refused before it is read.
constexpr uint64_t kMaxSaveFileBytes = uint64_t(64) << 20;
// The size of a file on the disk in bytes (all 64 bits), 0 when missing.
uint64_t GetSaveFileSize(const std::string& path);

// What a saved game's file gave its reader, and the string-table texts the
// player reads for each: a file that cannot be read (missing, no regular
// file, empty, beyond kMaxSaveFileBytes, a read that failed) is one thing,
// a file that reads but holds no game this program loads (damaged, or of
// another version) is another.
enum class SaveFileRead
{
    kRead,
    kCannotRead,
    kDamaged
};
constexpr int kSaveFileCannotReadText = 322;
constexpr int kSaveFileDamagedText = 323;
// Reads the file whole: through the application when there is one (as
// LarkAppBase::ReadBufferFromFile, so that a demo records it unless
// skipDemo), else from the disk. A file beyond the bound is refused by its
// size before anything is read. False when it cannot be read.
bool ReadSaveFile(LarkAppBase* app, const std::string& path, Buffer& buffer, bool skipDemo);

// The path of the next automatic replay file: "replays/autosave/" below the
// user data folder, "_replay" with one more than the largest number there,
// as "%04d.replay". While more than 999 such files exist the oldest
// numbers are deleted.
std::string NextAutosaveName();
// Most automatic replay files kept.
constexpr int kMaxAutosaves = 999;

// Before a level file is overwritten: copies it to "_backup1.bin" beside
// it after moving "_backup1" .. "_backup19" one number up, so up to 20
// backups remain with number 1 the newest. False when a copy failed (the
// backups already moved stay). Nothing (true) when the file does not exist.
bool RotateBackupFiles(const std::string& path);
constexpr int kBackupCount = 20;

}
