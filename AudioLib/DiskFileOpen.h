#pragma once
#include <cstdint>
#include <cstdio>

namespace AudioLib
{

// Opens a file named by a caller for reading when it is a regular file: a
// FILE ("rb") and its size in bytes, or null. The open never waits: a named
// pipe with no writer, a device or a folder at the path is refused by a
// look at the descriptor opened without blocking. (This library stands on
// SDL alone, so the framework's own regular-file rule is not at hand.)
FILE* OpenDiskFileToRead(const char* path, uint64_t& size);

}
