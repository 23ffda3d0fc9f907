/*
 * Reads and writes the player's files by name, in a second folder when one is set and otherwise in
 * the application data folder, and records in a "pending" set the names that reached only the
 * first folder. ReadFile prefers the second folder unless the name is pending, falls back to the
 * first and copies what it found over; WriteFile tries the second folder first and marks a name
 * pending when only the first one took it. Load reads the pending set from the registry file
 * through Sync, sets aside a damaged file, refuses a newer one, then MirrorPending copies what it
 * can. Save writes the set back only when mChanged is set.
 */
#include "app/UserDataMgr.h"

#include "app/LarkAppBase.h"

#include "core/OakException.h"
#include "debug/Trace.h"
#include "files/KeptCopies.h"
#include "files/PathUtil.h"
#include "files/UserFileReport.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"

#include <vector>

namespace Lark
{

UserDataMgr::UserDataMgr(LarkAppBase* app) : mApp(app) {}

UserDataMgr::~UserDataMgr() = default;

void UserDataMgr::SetSecondFolder(const std::string& folder)
{
    // The separator is added once here, so GetUserDataFolder and PathIn can use the stored string
    // as it is.
    mSecondFolder = folder.empty() ? std::string() : AppendPathSeparator(folder);
}

std::string UserDataMgr::GetUserDataFolder() const
{
    return mSecondFolder.empty() ? FirstFolder() : mSecondFolder;
}

std::string UserDataMgr::FirstFolder()
{
    return GetAppDataDir();
}

bool UserDataMgr::PathIn(const std::string& folder, const std::string& name, std::string& path)
{
    return ConfinePath(folder, name, path);
}

std::string UserDataMgr::RegistryFilePath() const
{
    // The registry file always sits in the first folder, whether or not a second folder is set.
    return AppendPathSeparator(FirstFolder()) + kFileName;
}

bool UserDataMgr::ReadFrom(const std::string& folder, const std::string& name, Buffer& out, bool skipDemo)
{
    std::string path;
    // A name that PathIn refuses fails here, before any file is touched.
    return PathIn(folder, name, path) && mApp->ReadBufferFromFile(path, out, skipDemo, kMaxPlayerFileBytes);
}

bool UserDataMgr::WriteTo(const std::string& folder, const std::string& name, const void* data,
                          uint32_t length, bool skipDemo)
{
    std::string path;
    return PathIn(folder, name, path) && mApp->WriteBytesToFile(path, data, length, skipDemo);
}

bool UserDataMgr::ReadFile(const std::string& name, Buffer& out, bool* fromFirstFolder, bool skipDemo)
{
    if (fromFirstFolder != nullptr)
        *fromFirstFolder = false;
    bool second = !mSecondFolder.empty();
    // A pending name skips the second folder: its last write went only to the first folder, so
    // that copy is the newer one.
    if (second && !IsTracked(name) && ReadFrom(mSecondFolder, name, out, skipDemo))
        return true;
    if (!ReadFrom(FirstFolder(), name, out, skipDemo))
        return false;
    if (!second)
        return true;
    // A caller that asks where the data came from is told, and the copy to the second folder is
    // left to it.
    if (fromFirstFolder != nullptr)
    {
        *fromFirstFolder = true;
        return true;
    }
    // The copy is written with skipDemo true; only a successful copy clears the pending mark, and
    // the read succeeds either way.
    if (WriteTo(mSecondFolder, name, out.GetDataPtr(), uint32_t(out.GetDataLen()), true))
        ClearPending(name);
    return true;
}

bool UserDataMgr::WriteFile(const std::string& name, const void* data, uint32_t length, bool skipDemo)
{
    // Example with a second folder set: if that write succeeds the name stops being pending; if it
    // fails the data goes to the first folder and the name is marked, so a later read or Load
    // copies it over.
    if (!mSecondFolder.empty() && WriteTo(mSecondFolder, name, data, length, skipDemo))
    {
        ClearPending(name);
        if (mCopyBack)
            WriteTo(FirstFolder(), name, data, length, skipDemo);
        return true;
    }
    bool written = WriteTo(FirstFolder(), name, data, length, skipDemo);
    if (written)
        MarkPending(name);
    return written;
}

bool UserDataMgr::FileExists(const std::string& name)
{
    std::string path;
    bool exists = PathIn(GetUserDataFolder(), name, path) && mApp->FileExists(path, true);
    // The pending mark is cleared whether or not the file was found.
    ClearPending(name);
    return exists;
}

void UserDataMgr::CopyToSecondFolder(const std::string& name)
{
    std::string from;
    std::string to;
    if (mSecondFolder.empty() || !PathIn(FirstFolder(), name, from) || !PathIn(mSecondFolder, name, to))
        return;
    // Copies only when the source exists and the target does not, so a file already in the second
    // folder is never overwritten.
    if (!mApp->FileExists(from, true) || mApp->FileExists(to, true))
        return;
    Buffer data;
    if (mApp->ReadBufferFromFile(from, data, false, kMaxPlayerFileBytes) &&
        mApp->WriteBytesToFile(to, data.GetDataPtr(), uint32_t(data.GetDataLen()), true))
        ClearPending(name);
}

bool UserDataMgr::IsTracked(const std::string& name) const
{
    // With tracking off nothing counts as pending, so ReadFile always tries the second folder
    // first.
    return mTracking && mPending.count(name) != 0;
}

void UserDataMgr::MarkPending(const std::string& name)
{
    // mChanged is set only when the set really changes, so marking a name twice does not force a
    // save.
    if (mTracking && mPending.insert(name).second)
        mChanged = true;
}

void UserDataMgr::ClearPending(const std::string& name)
{
    if (mTracking && mPending.erase(name) != 0)
        mChanged = true;
}

void UserDataMgr::Sync(DataSync& sync)
{
    int32_t version = kVersion;
    // On reading, the version is consumed but not compared; Load checks it beforehand through
    // StoredVersion.
    sync.SyncLong(version);
    if (sync.IsWriting())
    {
        int32_t count = int32_t(mPending.size());
        sync.SyncLong(count);
        for (std::string name : mPending)
            sync.SyncString(name);
        return;
    }
    int32_t count = 0;
    // Example: with 10 bytes left after the count, at most 5 names fit, so a count of 6 throws.
    sync.SyncLong(count);
    // Each name takes at least its 2-byte length: a count the rest of the
    // stream cannot hold is damage, refused before anything is allocated.
    if (count < 0 || count > sync.GetReader()->GetBytesLeft() / 2)
        ThrowOakException("UserDataMgr: %d names do not fit in the file", int(count));
    NameSet names;
    for (int32_t i = 0; i < count; ++i)
    {
        std::string name;
        sync.SyncString(name);
        // The set compares names without regard to case, so names differing only in case collapse
        // into one entry.
        names.insert(name);
    }
    mPending.swap(names);
}

void UserDataMgr::Load()
{
    // Cleared first, so that every early return below leaves nothing for Save to write.
    mChanged = false;
    if (!mTracking)
        return;
    mPending.clear();
    Buffer bytes;
    std::string path = RegistryFilePath();
    // A missing or unreadable file is no error: the set simply stays empty and nothing is
    // reported.
    if (!mApp->ReadBufferFromFile(path, bytes, true, kMaxPlayerFileBytes))
        return;
    DataSync sync;
    sync.SetReaderBuffer(bytes);
    try
    {
        int32_t version = 0;
        // A newer file sets mSaveRefused, so Save never overwrites it, and the pending set stays
        // empty.
        if (StoredVersion(bytes, version) && version > kVersion)
        {
            mSaveRefused = true;
            Report("User file list " + path + " is of a newer version; it is left as it is and not written.");
            return;
        }
        Sync(sync);
    }
    catch (const OakException& e)
    {
        mPending.clear();
        SetAside(e.what());
        return;
    }
    // Runs only after a successful load, so the names just read are copied to the second folder
    // where possible.
    MirrorPending();
}

void UserDataMgr::MirrorPending()
{
    if (mSecondFolder.empty() || mPending.empty() || !mTracking)
        return;
    // The names are copied out first, because erasing from mPending while iterating over it would
    // invalidate the loop's iterator.
    std::vector<std::string> names(mPending.begin(), mPending.end());
    for (const std::string& name : names)
    {
        Buffer data;
        if (!ReadFrom(FirstFolder(), name, data, false))
        {
            mPending.erase(name);
            continue;
        }
        // A failed copy leaves the name pending, so the next Load tries it again.
        if (WriteTo(mSecondFolder, name, data.GetDataPtr(), uint32_t(data.GetDataLen()), true))
        {
            mPending.erase(name);
            mChanged = true;
        }
    }
}

bool UserDataMgr::Save()
{
    if (!mChanged)
        return true;
    // A refused save returns false and leaves mChanged set.
    if (mSaveRefused)
        return false;
    DataSync sync;
    sync.SetWriterMemory(1024);
    try
    {
        Sync(sync);
    }
    catch (const OakException& e)
    {
        // A name longer than its 16-bit length: nothing is written rather
        // than a file the next load would refuse.
        Report(std::string("User file list not saved: ") + e.what());
        return false;
    }
    const DataWriter* writer = sync.GetWriter();
    if (!mApp->WriteBytesToFile(RegistryFilePath(), writer->GetData(), uint32_t(writer->GetLength()), true))
    {
        Report("User file list " + RegistryFilePath() + " could not be written; the previous one is kept.");
        return false;
    }
    // Only a successful write clears the flag, so after a failure the next Save tries again.
    mChanged = false;
    return true;
}

void UserDataMgr::SetAside(const std::string& why)
{
    std::string path = RegistryFilePath();
    // A copy kept from an earlier damage stays: this one takes the next
    // number.
    std::string aside;
    // On success aside holds the name the damaged file was moved to, and Load continues with an
    // empty set.
    if (MoveToKeptCopy(path, ".bad", aside))
    {
        Report("User file list " + path + " is damaged (" + why + "); kept as " + aside +
               ", the list starts empty.");
        return;
    }
    // Left where it is, it is not overwritten either.
    mSaveRefused = true;
    Report("User file list " + path + " is damaged (" + why +
           ") and could not be set aside; it is not written.");
}

void UserDataMgr::Report(const std::string& text)
{
    // Kept for GetLastReport as well as traced.
    mLastReport = text;
    TraceLine(text.c_str());
}

}
