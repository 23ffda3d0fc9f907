#pragma once

#include "files/UserFileReport.h"

#include <functional>
#include <string>

namespace Lark
{

class Buffer;

// The profile folder and the care every player file gets: where the files
// lie, how a problem with one is reported, and how a damaged file is kept
// aside before anything writes over it.
//
// Paths here are relative to the user data folder, as the application's
// user-file operations take them (LarkAppBase::ReadUserFile and
// WriteUserFile, which write a temporary file and rename it over the old
// one). Main thread only.

// The folder of the profile files, the profile list and the shared score
// lists, relative to the user data folder: stored with a '/' appended unless
// it ends in a separator, then made (with its parents) in the user data
// folder, except while a demo file plays back. "" until set; the game sets
// "users/".
void SetProfileFolder(const std::string& path);
const std::string& GetProfileFolder();

// Reports a problem with a player file (name relative to the user data
// folder, aside the same for where its damaged bytes were kept): the text
// goes to the trace, is kept as the last report, and the report goes to the
// hook when one is installed (the game tells the player). Texts never hold
// the file key. then says what follows for play where the file is left as
// it is. A kNotWritten of a file that is not there (none was saved before)
// is reported as kNotWrittenNoCopy.
void ReportPlayerFileProblem(UserFileReport::Problem problem, const std::string& name, const std::string& text,
                             const std::string& aside = std::string(),
                             UserFileReport::Then then = UserFileReport::kNothingMore);
// The trace and the last report alone: for what the player has been told
// already, and for the developer's own files.
void TracePlayerFileProblem(const std::string& text);
const std::string& GetLastPlayerFileReport();
void ClearLastPlayerFileReport();
using PlayerFileReportHook = std::function<void(const UserFileReport& report)>;
void SetPlayerFileReportHook(PlayerFileReportHook hook);
bool HasPlayerFileReportHook();
// Tells that a player file (name relative to the user data folder) was just
// written whole: the hook, when one is installed, gets its full path as the
// reports name it (the game tells a problem with the file again should it
// come back after that).
void ReportPlayerFileSaved(const std::string& name);
using PlayerFileSavedHook = std::function<void(const std::string& path)>;
void SetPlayerFileSavedHook(PlayerFileSavedHook hook);

// How a read of a player file went. Only a file that is not there is
// missing: one that is there but gives no bytes (no permission, a folder, a
// named pipe or a device in its place, a link that leads nowhere) is
// unreadable, and must be left as it is; an empty one is damaged (the
// program never writes one), and so is one larger than kMaxPlayerFileBytes
// (none of it is read).
enum class PlayerFileRead
{
    kRead,
    kMissing,
    kEmpty,
    kUnreadable,
    kTooLarge
};
// Reads the user file whole through the application's user-file registry
// (and so through demo recording; while a demo plays back, a file the demo
// did not read counts as missing), only from a regular file and never more
// than kMaxPlayerFileBytes. fromFirstFolder as UserDataMgr::ReadFile.
PlayerFileRead ReadPlayerFile(const std::string& name, Buffer& out, bool* fromFirstFolder = nullptr);
// A look at a user file's bytes that no demo records or plays back (for
// finding players and their names); false when it gives none.
bool PeekPlayerFile(const std::string& name, Buffer& out);

// Reports an unreadable player file: what names its kind ("Profile").
void ReportUnreadablePlayerFile(const std::string& name, const std::string& what,
                                UserFileReport::Then then = UserFileReport::kNothingMore);
// Keeps a damaged player file aside (SetUserFileAside) and reports it as
// kept (kDamaged, or kListRebuilt for a list made again), with why it is
// damaged and what starts afresh ("the list starts empty"). False when it
// could not be moved: it is then reported as left where it is (with then
// for what follows), and the caller must not write it.
bool KeepDamagedPlayerFile(const std::string& name, const std::string& what, const std::string& why,
                           const std::string& afresh, UserFileReport::Problem kept = UserFileReport::kDamaged,
                           UserFileReport::Then then = UserFileReport::kNothingMore);
// Reports a damaged player file that is left where it is, never written
// over (kDamagedLeft): what names its kind ("Profile"), how names what
// happened ("is damaged (...) and could not be set aside"), then what
// follows for play.
void ReportPlayerFileLeft(const std::string& name, const std::string& what, const std::string& how,
                          UserFileReport::Then then);
// Reports a failed write of a player file (what names its kind), saying
// whether the file saved before is kept or there was none.
void ReportPlayerFileNotWritten(const std::string& name, const std::string& what,
                                UserFileReport::Then then = UserFileReport::kNothingMore);
// Why an empty file is damaged, for KeepDamagedPlayerFile (a file too large
// says kTooLargePlayerFileWhy).
extern const char* const kEmptyPlayerFileWhy;

// The user file's full path in the user-data folder that the application
// reads it from; "" when the name would leave that folder.
std::string GetUserFileFullPath(const std::string& name);

// Keeps a damaged user file as name + ".bad", or the next free number
// after it ("user3.dat.bad2") when an earlier copy is kept: no copy is ever
// replaced (KeptCopies.h). aside receives the copy's name (relative, as
// name). False when it could not be moved (or a demo plays back, which
// leaves files alone): the caller must then not write the file either.
bool SetUserFileAside(const std::string& name);
bool SetUserFileAside(const std::string& name, std::string& aside);

// Copies the user file to name + suffix, or the next free number after it,
// never over an earlier copy (temporary file and rename); copy (when given)
// receives its name. True when the copy exists afterwards or there was
// nothing to copy.
bool BackUpUserFile(const std::string& name, const std::string& suffix, std::string* copy = nullptr);

}
