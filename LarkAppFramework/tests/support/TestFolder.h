#pragma once

// The running test's own fresh folder (FileTestFolder: named after the test
// and the process, removed at the end) with the conveniences the
// framework's tests use: the path of a name inside it, and byte writes.

#include "FileTestFolder.h"

#include <cstdint>
#include <string>
#include <vector>

class TestFolder : public FileTestFolder
{
public:
    using FileTestFolder::FileTestFolder;
    using FileTestFolder::Path;
    using FileTestFolder::Write;

    // The folder's path joined with a relative name.
    std::string Path(const std::string& name) const { return *this / name; }

    // Writes bytes as the named file, making the folders on the way;
    // returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
};
