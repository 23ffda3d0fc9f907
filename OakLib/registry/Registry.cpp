#include "registry/Registry.h"

#include "streams/DataSync.h"
#include "registry/FRegKey.h"
#include "registry/FRegVal.h"
#include "files/FileUtil.h"
#include "files/KeptCopies.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "core/OakException.h"
#include "core/RefPtr.h"
#include "debug/Trace.h"

namespace Lark
{

namespace
{

const int kFileVersion = 2;
const int kOldestFileVersion = 1;
const char* const kFileTag = "MVRF";
// Names are stored with a 16-bit length.
const size_t kMaxNameBytes = 0xFFFF;
// Segments of a key path below the root.
const int kMaxKeyDepth = DataSync::kMaxReadNesting - 1;

// The registry's state. The mutex is made on first use and never destroyed,
// so the registry stays usable from static destructors.
struct RegistryState
{
    Mutex mMutex;
    RefPtr<FRegKey> mRoot;      // null until the first load
    std::string mPath;          // the file of the load, used by the save
    bool mSaveRefused = false;  // the file on disk must be left untouched
    RegistryReportHook mReport;
    RegistrySavedHook mSaved;
};

RegistryState& State()
{
    static RegistryState* sState = new RegistryState();
    return *sState;
}

void Report(UserFileReport::Problem problem, const std::string& aside, const std::string& line)
{
    RegistryState& state = State();
    UserFileReport report;
    report.mProblem = problem;
    report.mPath = state.mPath;
    report.mAside = aside;
    report.mText = line;
    if (state.mReport)
        state.mReport(report);
    else
        TraceLine(line.c_str());
}

// A key path the file can hold and read back: every name fits its 16-bit
// length, and the keys do not nest deeper than a reader follows shared
// objects (each key is one level, its values one more), so a save never
// writes a file that the next load would refuse as damaged.
bool NamesFit(const std::string& keyPath, const std::string& valueName)
{
    if (valueName.size() > kMaxNameBytes)
        return false;
    size_t start = 0;
    int depth = 1;
    for (;;)
    {
        size_t cut = keyPath.find('\\', start);
        size_t end = cut == std::string::npos ? keyPath.size() : cut;
        if (end - start > kMaxNameBytes || depth > kMaxKeyDepth)
            return false;
        if (cut == std::string::npos)
            return true;
        start = cut + 1;
        ++depth;
    }
}

enum class ParseResult
{
    kGood,
    kDamaged,
    kNewer
};

// Fills root from the file's bytes; on failure why tells what was wrong.
ParseResult ParseRegistry(const std::vector<uint8_t>& bytes, FRegKey& root, std::string& why)
{
    DataSync sync;
    sync.SetReaderBytes(bytes);
    try
    {
        sync.SyncVersion(kFileVersion);
        int version = sync.GetVersion();
        // A newer program's file is a small step above our version and
        // reads as ours does up to its keys; any other version is damage.
        const bool newer = IsNewerVersionStep(version, kFileVersion);
        if (version < kOldestFileVersion || (version > kFileVersion && !newer))
        {
            why = "unknown version " + std::to_string(version);
            return ParseResult::kDamaged;
        }
        if (version >= 2 && !sync.SyncTag(kFileTag))
        {
            why = "tag missing";
            return ParseResult::kDamaged;
        }
        root.Sync(sync);
        if (newer)
        {
            why = "version " + std::to_string(version) + " is newer than this program";
            return ParseResult::kNewer;
        }
    }
    catch (const OakException& e)
    {
        why = e.mMessage.ToStdString();
        return ParseResult::kDamaged;
    }
    return ParseResult::kGood;
}

void KeepDamagedFile(RegistryState& state, const std::string& why)
{
    // A copy kept from an earlier damage stays: this one takes the next
    // number.
    std::string aside;
    if (MoveToKeptCopy(state.mPath, ".bad", aside))
    {
        Report(UserFileReport::kDamaged, aside,
               "Registry file " + state.mPath + " is damaged (" + why + "); kept as " + aside +
                   ", settings start empty.");
        return;
    }
    state.mSaveRefused = true;
    Report(UserFileReport::kDamagedLeft, "",
           "Registry file " + state.mPath + " is damaged (" + why +
               ") and could not be set aside; it is left as it is and settings will not be saved.");
}

}

bool RegistryWriteValue(const std::string& keyPath, const std::string& valueName, int type, const void* data,
                        int length)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    if (!state.mRoot || !NamesFit(keyPath, valueName))
        return false;
    // Checked on a scratch value first, so a refused write creates nothing.
    RefPtr<FRegVal> candidate(new FRegVal());
    if (!candidate->Set(type, data, length))
        return false;
    FRegKey* key = state.mRoot->FindKey(keyPath, true);
    return key->FindOrAddValue(valueName)->Set(type, data, length);
}

bool RegistryReadValue(const std::string& keyPath, const std::string& valueName, int* outType, void* buffer,
                       int* length)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    if (!state.mRoot)
        return false;
    FRegKey* key = state.mRoot->FindKey(keyPath, false);
    FRegVal* value = key != nullptr ? key->FindValue(valueName) : nullptr;
    return value != nullptr && value->Get(outType, buffer, length);
}

bool RegistryDeleteKey(const std::string& keyPath)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    return state.mRoot && state.mRoot->DeleteKey(keyPath);
}

bool RegistryDeleteValue(const std::string& keyPath, const std::string& valueName)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    if (!state.mRoot)
        return false;
    FRegKey* key = state.mRoot->FindKey(keyPath, false);
    return key != nullptr && key->DeleteValue(valueName);
}

bool RegistryGetValueNames(const std::string& keyPath, std::vector<std::string>& names)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    names.clear();
    if (!state.mRoot)
        return false;
    FRegKey* key = state.mRoot->FindKey(keyPath, false);
    if (key == nullptr)
        return false;
    for (const auto& entry : key->GetValues())
        names.push_back(entry.first);
    return true;
}

void RegistryLoad(const std::string& filePath)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    if (state.mRoot)
        return;
    state.mRoot = new FRegKey();
    state.mPath = filePath;
    state.mSaveRefused = false;
    std::vector<uint8_t> bytes;
    switch (ReadRegularFile(filePath, kMaxPlayerFileBytes, bytes))
    {
    case FileReadResult::kRead:
        break;
    case FileReadResult::kMissing:
        // Only a file that is not there starts afresh: a link that leads
        // nowhere is left for its owner like a file that cannot be read.
        return;
    case FileReadResult::kNotAFile:
    case FileReadResult::kFailed:
        state.mSaveRefused = true;
        Report(UserFileReport::kUnreadable, "",
               "Registry file " + filePath + " cannot be read; it is left as it is and settings will not be saved.");
        return;
    case FileReadResult::kTooLarge:
        KeepDamagedFile(state, kTooLargePlayerFileWhy);
        return;
    }
    // This program never writes an empty file: like the other player
    // files, it is kept aside.
    if (bytes.empty())
    {
        KeepDamagedFile(state, "the file is empty");
        return;
    }
    RefPtr<FRegKey> root(new FRegKey());
    std::string why;
    switch (ParseRegistry(bytes, *root, why))
    {
    case ParseResult::kGood:
        state.mRoot = root;
        break;
    case ParseResult::kNewer:
        state.mSaveRefused = true;
        Report(UserFileReport::kNewer, "",
               "Registry file " + filePath + ": " + why + "; it is left as it is and settings will not be saved.");
        break;
    case ParseResult::kDamaged:
        KeepDamagedFile(state, why);
        break;
    }
}

bool RegistrySave()
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    if (!state.mRoot || state.mSaveRefused)
        return false;
    DataSync sync;
    sync.SetWriterMemory(1024);
    try
    {
        sync.SyncVersion(kFileVersion);
        sync.SyncTag(kFileTag);
        state.mRoot->Sync(sync);
    }
    catch (const OakException& e)
    {
        Report(UserFileReport::kNotWritten, "", "Registry not saved: " + e.mMessage.ToStdString());
        return false;
    }
    const DataWriter* writer = sync.GetWriter();
    if (WriteBytesToFileMakeDirs(state.mPath, writer->GetData(), writer->GetLength()))
    {
        if (state.mSaved)
            state.mSaved(state.mPath);
        return true;
    }
    // A first save has no old file to keep.
    if (GetPathKind(state.mPath) != PathKind::kFile)
    {
        Report(UserFileReport::kNotWrittenNoCopy, "",
               "Registry file " + state.mPath + " could not be written; there is no copy saved before.");
        return false;
    }
    Report(UserFileReport::kNotWritten, "",
           "Registry file " + state.mPath + " could not be written; the old file is kept.");
    return false;
}

void RegistryRelease()
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    state.mRoot = nullptr;
    state.mPath.clear();
    state.mSaveRefused = false;
}

void SetRegistryReportHook(RegistryReportHook hook)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    state.mReport = std::move(hook);
}

void SetRegistrySavedHook(RegistrySavedHook hook)
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    state.mSaved = std::move(hook);
}

bool HasRegistryReportHook()
{
    RegistryState& state = State();
    MutexLock lock(state.mMutex);
    return static_cast<bool>(state.mReport);
}

}
