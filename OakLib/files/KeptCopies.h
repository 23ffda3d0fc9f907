#pragma once
#include <string>
#include <vector>

namespace Lark
{

// Copies of a damaged file kept beside it, named path + suffix (".bad"),
// then path + suffix + "2", "3" and on: a second damage of the same file
// never replaces nor removes the copy of the first, which may hold the only
// copy of a player's progress. A new copy takes the number after the
// highest that lies there (never a gap a player left by removing a copy by
// hand), so the highest number is always the newest. Every file that keeps
// its damaged bytes aside names them here.

// The most copies of one file that are kept; a file damaged once more
// stays where it is.
constexpr int kMaxKeptCopies = 999;

// path + suffix for number 1, path + suffix + number after it.
std::string KeptCopyPath(const std::string& path, const std::string& suffix, int number);
// The copy numbered after the highest that lies there; "" when the highest
// is kMaxKeptCopies.
std::string FreeKeptCopyPath(const std::string& path, const std::string& suffix);
// Moves the file to the next copy's name, never over anything that lies
// there; kept receives that name. False when it could not be moved.
bool MoveToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept);
// Copies the file the same way: the bytes go to a temporary file first,
// which then moves to the copy's name, never over anything.
bool CopyToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept);
// The copies that lie there, the highest number (the newest) first.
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
