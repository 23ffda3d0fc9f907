#pragma once
#include <string>
#include <vector>

namespace Lark
{

// Copies of a damaged file kept beside it, named path + suffix (".bad"),
// then path + suffix + "2", "3" and on: a second damage of the same file
// never replaces nor removes the copy of the first, which may hold the only
// copy of a player's progress. Every file that keeps its damaged bytes
// aside names them here.

// The most copies of one file that are kept; a file damaged once more
// stays where it is.
constexpr int kMaxKeptCopies = 999;

// path + suffix for number 1, path + suffix + number after it.
std::string KeptCopyPath(const std::string& path, const std::string& suffix, int number);
// The first of those that nothing lies at; "" when all are taken.
std::string FreeKeptCopyPath(const std::string& path, const std::string& suffix);
// Moves the file to the first free copy's name, never over anything that
// lies there; kept receives that name. False when it could not be moved.
bool MoveToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept);
// Copies the file the same way (a temporary file renamed into place).
bool CopyToKeptCopy(const std::string& path, const std::string& suffix, std::string& kept);
// The copies that lie there, the highest number (the newest) first.
std::vector<std::string> FindKeptCopies(const std::string& path, const std::string& suffix);

}
