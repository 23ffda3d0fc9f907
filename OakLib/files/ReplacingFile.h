#pragma once
#include <cstdio>
#include <string>

namespace Lark
{

// Writing a file in the player's folder the way the player files are
// written: the bytes go to a fresh file made in the same folder (created
// exclusively, so nothing that stood at a name is opened), which then
// replaces the name by a rename. Whatever stood at the name is never written
// through: a link there is replaced by the new file itself (the file it led
// to stays as it was, and a link that led nowhere makes nothing where it
// led). A folder, a named pipe, a device or a socket at the name is left as
// it is and the write refused at once, never waited on.
class ReplacingFile
{
public:
    ReplacingFile() = default;
    // A file opened but not committed is abandoned.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the fresh file beside path, open for writing in mode ("w",
    // "wb"). False when what stands at path may not be replaced, or the file
    // cannot be made (a missing folder, no permission, no room).
    bool Open(const std::string& path, const char* mode);
    // The open file to write into; null when none is open. It stays this
    // object's: Commit or Abandon closes it.
    FILE* Get() const { return mFile; }
    // Flushes the file to the disk, closes it and renames it over the path.
    // False on any failure, an earlier failed write into it included: the
    // fresh file is then removed and the name keeps what stood there.
    bool Commit();
    // Closes and removes the fresh file; the name keeps what stood there.
    void Abandon();

    // For a file written as the run goes (the trace files): the fresh file
    // takes the name at once, and the caller writes into it and closes it
    // with fclose. Null when what stands at path may not be replaced or the
    // file cannot be made.
    static FILE* OpenInPlace(const std::string& path, const char* mode);

    // Whether a written file may take the name: nothing stands there, a
    // regular file or a link (replaced, never followed).
    static bool MayReplace(const std::string& path);

private:
    FILE* mFile = nullptr;
    std::string mPath;
    std::string mTempPath;
};

}
