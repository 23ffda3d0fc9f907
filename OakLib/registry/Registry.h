#pragma once
#include "files/UserFileReport.h"

#include <functional>
#include <string>
#include <vector>

namespace Lark
{

// The registry emulation: a process-wide tree of keys (FRegKey) and typed
// values (FRegVal: 1 string, 3 binary, 4 32-bit number) that holds the
// settings, stored in one file ("registry.bin" in the user data folder).
// Key paths are separated by backslashes; names compare without regard to
// ASCII case.
//
// The file is read by the first RegistryLoad of a run and written by
// RegistrySave; in between every change stays in memory. Every operation
// holds one recursive lock from start to end, so any thread may call them,
// and every operation answers false (doing nothing) before the first load.

// Creates every missing key along the path, then sets the value. False when
// the value is refused (a type other than 1, 3 or 4; a number whose length
// is not 4; more than 65535 bytes; a name the file cannot hold; a path of
// more than 999 keys, deeper than a load reads back): nothing is created then.
bool RegistryWriteValue(const std::string& keyPath, const std::string& valueName, int type, const void* data,
                        int length);
// Finds the value without creating anything; false when the key or the value
// is missing. outType (when set) receives the type. length is in/out: the
// buffer's capacity in, the size the value needs out (a string's includes
// its terminating zero). A null buffer asks only for the size; a short
// buffer receives the first bytes and the answer is false.
bool RegistryReadValue(const std::string& keyPath, const std::string& valueName, int* outType, void* buffer,
                       int* length);
// Removes the last key of the path with everything under it; false when any
// key on the path is missing.
bool RegistryDeleteKey(const std::string& keyPath);
// True when a value was removed.
bool RegistryDeleteValue(const std::string& keyPath, const std::string& valueName);
// Clears names, then lists the key's value names in the key's order; false
// when the key is missing.
bool RegistryGetValueNames(const std::string& keyPath, std::vector<std::string>& names);

// Reads the registry file, only on the first call of a run (later calls,
// whatever their path, change nothing). A missing file gives an empty
// registry. A damaged file (empty, an unknown version, missing tag, a
// stream that cannot be read) also gives an empty registry; the file is
// renamed to path + ".bad" (or the next free number, KeptCopies.h) and
// reported, so that the next save does not destroy it. A file of a newer version than this program knows (a small
// step above ours, IsNewerVersionStep, that reads as ours does), or one
// that exists but cannot be read, is left untouched: saving is then refused
// for the run.
void RegistryLoad(const std::string& filePath);
// Writes the tree (version 2, tag "MVRF", the root key record) to the path
// of the load: to a temporary file in the same folder, flushed, then renamed
// over the old file. False, leaving the old file as it was, when there is no
// registry, saving was refused at load, or the write failed.
bool RegistrySave();
// Drops the tree and the path, as before the first load; the platform calls
// it at exit after saving.
void RegistryRelease();

// Problems with the registry file are reported through this hook, one
// report each (its line says it for the trace file). By default the lines go
// to the trace file; the game installs a hook that tells the player, tests a
// recorder. An empty hook restores the default. The hook runs under the
// registry's lock: it must not use the registry.
using RegistryReportHook = std::function<void(const UserFileReport& report)>;
void SetRegistryReportHook(RegistryReportHook hook);
bool HasRegistryReportHook();
// Called with the file's path after each save that wrote it whole (the game
// tells a problem with the file again should it come back). Runs under the
// registry's lock as the report hook does.
using RegistrySavedHook = std::function<void(const std::string& path)>;
void SetRegistrySavedHook(RegistrySavedHook hook);
}
