#pragma once

#include <functional>
#include <string>

namespace Lark
{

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

// Reports a problem with a player file: written to the trace, kept as the
// last report and handed to the hook when one is installed (the game may
// show it). Texts never hold the file key.
void ReportPlayerFileProblem(const std::string& text);
const std::string& GetLastPlayerFileReport();
void ClearLastPlayerFileReport();
using PlayerFileReportHook = std::function<void(const std::string& text)>;
void SetPlayerFileReportHook(PlayerFileReportHook hook);

// The user file's full path in the user-data folder that the application
// reads it from; "" when the name would leave that folder.
std::string GetUserFileFullPath(const std::string& name);

// Keeps a damaged user file as name + ".bad" (replacing an older one) so
// that no later write loses it. False when it could not be moved (or a demo
// plays back, which leaves files alone): the caller must then not write the
// file either.
bool SetUserFileAside(const std::string& name);

// Copies the user file to name + suffix (temporary file and rename). True
// when the copy exists afterwards or there was nothing to copy.
bool BackUpUserFile(const std::string& name, const std::string& suffix);

}
