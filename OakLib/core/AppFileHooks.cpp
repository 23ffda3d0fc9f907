/*
 * Routes whole-file reads and writes through hooks that the application installs. When a hook is
 * empty it falls back to ReadFileToBuffer or WriteBytesToFileMakeDirs.
 */
#include "core/AppFileHooks.h"

#include "streams/Buffer.h"
#include "files/FileUtil.h"

#include <utility>

namespace Lark
{

namespace
{

// Set once at start-up, before the loading thread exists; read only after.
AppReadFileHook gAppReadFileHook;
AppWriteFileHook gAppWriteFileHook;

}

void SetAppFileHooks(AppReadFileHook reader, AppWriteFileHook writer)
{
    gAppReadFileHook = std::move(reader);
    gAppWriteFileHook = std::move(writer);
}

bool AppReadBufferFromFile(const std::string& path, Buffer& out)
{
    // The hook's result is returned as is; the file layer is not tried after a failed hook.
    if (gAppReadFileHook)
        return gAppReadFileHook(path, out);
    return ReadFileToBuffer(path, out);
}

bool AppWriteBytesToFile(const std::string& path, const void* data, int length)
{
    if (gAppWriteFileHook)
        return gAppWriteFileHook(path, data, length);
    return WriteBytesToFileMakeDirs(path, data, length);
}

}
