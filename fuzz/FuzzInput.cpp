/*
 * Keeps one folder per process, created lazily by a function-local static that also makes it the
 * base folder, and writes each input as a file beneath it. The static's destructor deletes the
 * folder at exit.
 */
#include "FuzzInput.h"

#include "files/PathUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace Lark
{

namespace
{

struct InputFolder
{
    std::string mPath;

    InputFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp, and the process id keeps parallel runs
        // apart, e.g. pid 4242 gives /tmp/glimmer-fuzz-4242/.
        mPath = std::string(tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp") + "/glimmer-fuzz-" +
                std::to_string(getpid()) + "/";
        std::filesystem::create_directories(mPath);
        SetBaseFolder(mPath);
    }
    ~InputFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
};

InputFolder& GetInputFolder()
{
    static InputFolder folder;
    return folder;
}

}

const std::string& FuzzInput::Folder()
{
    return GetInputFolder().mPath;
}

std::string FuzzInput::Write(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = Folder() + name;
    // Makes any sub-folder a name such as "a/b.bin" needs.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort(); // the harness itself is broken, not the reader
    // An empty input skips fwrite and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

}
