#pragma once
#include <functional>
#include <string>

namespace Lark
{

class Buffer;

// Whole-file reads and writes of data files that the application wants to
// see, so that demo recording can capture them and playback can replay them.
// The application installs its own operations at start-up, before other
// threads start; until then (and in tools and tests) the file layer is used
// directly: reads see the pack file first, writes go to a temporary file
// renamed over the old one.

// Fills out with the whole file; false when it cannot be read or is empty.
using AppReadFileHook = std::function<bool(const std::string& path, Buffer& out)>;
// Writes length bytes as the whole file; false on failure.
using AppWriteFileHook = std::function<bool(const std::string& path, const void* data, int length)>;

// An empty hook restores the direct file-layer operation.
void SetAppFileHooks(AppReadFileHook reader, AppWriteFileHook writer);

bool AppReadBufferFromFile(const std::string& path, Buffer& out);
bool AppWriteBytesToFile(const std::string& path, const void* data, int length);

}
