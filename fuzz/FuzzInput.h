#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Lark
{

// The fuzz targets' view of one input. Readers that take a path get the
// bytes as a file in a folder of this process (made on first use, removed at
// exit), which is also the application data folder, so that trace output
// and anything a reader writes beside its file stay there.
class FuzzInput
{
public:
    // Writes the bytes as the file name (a plain name, or one under a
    // sub-folder) and returns its path.
    static std::string Write(const std::string& name, const uint8_t* data, size_t size);
    // The folder, with a trailing separator.
    static const std::string& Folder();
};

}
