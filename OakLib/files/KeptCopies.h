#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

// Copies of a damaged file kept beside it, named path + suffix (".bad"),
// then path + suffix + "2", "3" and on: a second damage of the same file
// never replaces nor removes the copy of the first, which may hold the only
// copy of a player's progress. A new copy takes the number after the
// highest that lies there (never a gap a player left by removing a copy by
// hand), so that numbers grow with the copies' age; once the highest number
// is taken (a copy a player put there by hand, or a file damaged that many
// times), a new copy takes the lowest number free, and a copy is kept while
// any number is. Which copy is the newest is told by the copies' times of
// their last change (a move aside keeps the file's own), the higher number
// first among copies of one time. Every file that keeps its damaged bytes
// aside names them here.

// The most copies of one file that are kept; a file damaged once more
// stays where it is.
constexpr int kMaxKeptCopies = 999;

// A copy that lies there, as a look at it without opening it finds it.
struct KeptCopy
{
    std::string mPath;
    int mNumber = 0;
    // A regular file (through a link too): its size and the time of its last
    // change, in nanoseconds since 1970. Anything else has neither.
    bool mRegular = false;
    uint64_t mBytes = 0;
    int64_t mModifiedNs = 0;
};

// path + suffix for number 1, path + suffix + number after it.
std::string KeptCopyPath(const std::string& path, const std::string& suffix, int number);
// The name the next copy takes: the number after the highest that lies
// there, else the lowest free; "" when every number is taken.
std::string FreeKeptCopyPath(const std::string& path, const std::string& suffix);
// Moves the file to the next copy's name, never over anything that lies
// there; kept receives that name. False when it could not be moved.
bool MoveToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept);
// Copies the file the same way: the bytes go to a temporary file first,
// which then moves to the copy's name, never over anything.
bool CopyToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept);
// The copies that lie there, the newest first (see above).
std::vector<KeptCopy> ListKeptCopies(const std::string& path, const std::string& suffix);
// Their names, in the same order.
std::vector<std::string> FindKeptCopies(const std::string& path, const std::string& suffix);

// Renames from to to unless something lies at to (a file, a folder, a link
// even one that leads nowhere): then false with errno EEXIST and both stay.
// The file system's rename without replace decides where it has one; where
// it has none, to is first created exclusively and the file moved over that
// placeholder, which no one else can have made.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Whether RenameNoReplace asks the file system first (the default); off, it
// always takes the name by the exclusive create, as on a file system that
// has no rename without replace.
void SetSystemRenameNoReplace(bool use);
}
