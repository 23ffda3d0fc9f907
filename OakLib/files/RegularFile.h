#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

// Reading a file whose path a player or their disk decides. Whatever stands
// there, a read never waits (a named pipe with no writer would hold open()
// for good) and never takes in more than its reader's bound (a sparse file
// of many gigabytes costs no disk, but reading it whole would exhaust the
// memory): only a regular file is opened, without blocking, and its size is
// checked on the open descriptor before a byte is read.

// What a bounded read of a path found.
enum class FileReadResult
{
    // A regular file of at most the bound, read whole (it may be empty).
    kRead,
    // Nothing at the path (nor a folder on the way to it).
    kMissing,
    // Something is there that holds no file to read: a folder, a named pipe,
    // a device, a socket, a link that leads nowhere or round in a circle, an
    // entry this process may not open.
    kNotAFile,
    // A regular file of more bytes than the bound; nothing of it was read.
    kTooLarge,
    // The read itself failed part way.
    kFailed
};

// The bound of the whole-file reads that name none: far above any file the
// game or its data set reads whole (the largest are pictures and sounds of
// a few megabytes), far below what exhausts the memory.
constexpr uint64_t kMaxWholeFileBytes = uint64_t(256) << 20;

// Opens the path for reading when it is a regular file: the descriptor
// (close-on-exec, in blocking mode), its size in size; else -1, and result
// says why (kMissing or kNotAFile). The open itself never waits: a pipe, a
// device or a socket is refused by fstat on the open descriptor (and by
// stat before, so that a device is not even opened when it stood there
// already).
int OpenRegularFile(const std::string& path, FileReadResult& result, uint64_t& size);

// Reads the file whole when it is a regular file of at most maxBytes; bytes
// are replaced only on kRead. A file that grows while it is read is read
// only up to the bound: beyond it, it is kTooLarge.
FileReadResult ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// What ReadRegularFile would find at the path, without reading it: kRead for
// a regular file of at most maxBytes (its size in size when given).
FileReadResult ProbeRegularFile(const std::string& path, uint64_t maxBytes, uint64_t* size = nullptr);

}
