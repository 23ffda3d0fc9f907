#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PFILE;

namespace Lark
{

class LarkFileTable;

// The process-wide pack table, set by the first successful LoadPakTable
// (before the loading thread starts) and read by every thread without a lock.
extern LarkFileTable* gLarkFileTable;

// Loads the pack's table and, when the pack holds data, installs a
// LarkFileTablePak as gPakInterface (deleting the interface there before),
// so that every file opened for reading is looked up in the pack first.
// False when nothing lies at the path, when a pack is already loaded, or
// when the table is only an index of loose files (it then stays loaded and
// nothing is installed). A damaged pack (cut short, a table size past the
// file or above the bound, a negative count, entries that end before the
// table's size or whose data lies past the file, no regular file) throws
// OakException and leaves no table behind.
bool OpenPakFile(const std::string& path, int64_t baseOffset);
// Loads the table as gLarkFileTable; false at once when one is loaded.
bool LoadPakTable(const std::string& path, int64_t baseOffset);
// Removes the pack: uninstalls and deletes its interface when it is the
// current one, and deletes the table. For shutdown and tests.
void ClosePakFile();

// Reads length bytes at offset of an open file (length below 1: up to the
// end). fileSize is measured when below 1 and passed back. False when the
// range does not lie inside the file or reads short.
bool ReadFileRange(PFILE* file, std::vector<uint8_t>& bytes, int64_t length, int64_t offset, int64_t& fileSize);
bool ReadFileRangeByPath(const std::string& path, std::vector<uint8_t>& bytes, int64_t length, int64_t offset);

}
