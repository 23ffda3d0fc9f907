#include "profiles/Profile.h"

#include "profiles/PlayerFiles.h"

#include "app/LarkAppBase.h"
#include "app/UserDataMgr.h"

#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "streams/MD5.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Lark
{

Profile::Profile() = default;

Profile::~Profile() = default;

void Profile::DeleteFile()
{
    assert(gLarkApp != nullptr && "Profile needs the application");
    std::string path = GetFilePath();
    // In the folder the file is read from and in the user data folder
    // below it, when a second folder takes precedence.
    const std::string folders[] = {gLarkApp->mUserDataMgr->GetUserDataFolder(), GetAppDataDir()};
    for (const std::string& folder : folders)
    {
        std::string full;
        if (ConfinePath(folder, path, full) && FileExists(full))
            gLarkApp->RemoveFile(full);
    }
    gLarkApp->mUserDataMgr->ClearPending(path);
    OnFileDeleted();
}

void Profile::OnFileDeleted() {}

int32_t Profile::GetDataVersion()
{
    return 1;
}

std::string Profile::GetFilePrefix()
{
    return "user";
}

std::string Profile::GetFilePath()
{
    return FormatString("%s%s%d.dat", GetProfileFolder().c_str(), GetFilePrefix().c_str(), int(mId));
}

void Profile::Load()
{
    assert(gLarkApp != nullptr && "Profile needs the application");
    mFileWasNewer = false;
    mFileWasDamaged = false;
    mFileWasUnreadable = false;
    mFileKept = false;
    Buffer bytes;
    switch (ReadPlayerFile(GetFilePath(), bytes))
    {
    case PlayerFileRead::kRead:
        break;
    case PlayerFileRead::kMissing:
        Reset();
        return;
    case PlayerFileRead::kEmpty:
        LoadFailed(kEmptyPlayerFileWhy);
        return;
    case PlayerFileRead::kTooLarge:
        LoadFailed(kTooLargePlayerFileWhy);
        return;
    case PlayerFileRead::kUnreadable:
        // What the file holds is unknown: this player starts afresh for
        // now, and the file stays for a run that can read it.
        mFileWasUnreadable = true;
        mFileKept = true;
        ReportUnreadablePlayerFile(GetFilePath(), "Profile", UserFileReport::kPlayerNotKept);
        Reset();
        return;
    }
    std::string why;
    switch (ReadFrom(bytes, why))
    {
    case FileContents::kRead:
        if (!mRepairs.empty())
            KeepRepairedFile();
        return;
    case FileContents::kNewer:
        // A newer program's player: this one starts afresh but never
        // writes over that file.
        mFileWasNewer = true;
        mFileKept = true;
        ReportPlayerFileProblem(UserFileReport::kNewer, GetFilePath(),
                                FormatString("Profile %s is of a newer data version than this program's %d; "
                                             "it is left as it is.",
                                             GetFilePath().c_str(), int(GetDataVersion())),
                                std::string(), UserFileReport::kPlayerNotKept);
        Reset();
        return;
    case FileContents::kDamaged:
        LoadFailed(why);
        return;
    }
}

Profile::FileContents Profile::ReadFrom(const Buffer& bytes, std::string& why)
{
    mRepairs.clear();
    const int32_t ours = GetDataVersion();
    int32_t version = 0;
    const bool newer = StoredVersion(bytes, version) && version > ours;
    if (newer && !IsNewerVersionStep(version, ours))
    {
        why = FormatString("data version %d is none this program or a newer one writes", int(version));
        return FileContents::kDamaged;
    }
    // A newer program's file that it vouched for with its trailer.
    if (newer && TrailerMatches(bytes.GetDataPtr(), int(bytes.GetDataLen())))
        return FileContents::kNewer;
    DataSync sync;
    sync.SetReaderBuffer(bytes);
    try
    {
        sync.SyncLong(version);
        if (version < 1)
            ThrowOakException("data version %d is none this program writes", int(version));
        // A newer file without a trailer must at least read as ours does.
        sync.SetVersion(std::min(version, ours));
        SyncData(sync);
        if (newer)
            return FileContents::kNewer;
        SyncChecksum(sync);
    }
    catch (const OakException& e)
    {
        why = e.what();
        return FileContents::kDamaged;
    }
    return FileContents::kRead;
}

void Profile::NoteRepair(const std::string& what)
{
    mRepairs += mRepairs.empty() ? what : ", " + what;
}

void Profile::KeepRepairedFile()
{
    // The next save writes the values put right: the file as it was stays
    // beside it.
    const std::string path = GetFilePath();
    const std::string repairs = mRepairs;
    mRepairs.clear();
    std::string copy;
    if (!BackUpUserFile(path, ".bad", &copy))
    {
        // Saved over without a copy, the file as it was would be gone: it is
        // left as it is, as a damaged file that cannot be set aside is, and
        // this player starts afresh for now.
        mFileWasDamaged = true;
        mFileKept = true;
        ReportPlayerFileLeft(path, "Profile", "held " + repairs + " and no copy of it could be kept",
                             UserFileReport::kPlayerNotKept);
        Reset();
        return;
    }
    // Written as put right at the next save, the file is not put right
    // (nor copied again) at the next start.
    mDirty = true;
    ReportPlayerFileProblem(UserFileReport::kRepaired, path,
                            "Profile " + path + " held " + repairs + "; a copy is kept as " + copy + ".",
                            copy);
}

void Profile::LoadFailed(const std::string& why)
{
    mFileWasDamaged = true;
    // Left where it is, it must not be written over either.
    if (!KeepDamagedPlayerFile(GetFilePath(), "Profile", why, "the player starts afresh", UserFileReport::kDamaged,
                               UserFileReport::kPlayerNotKept))
        mFileKept = true;
    Reset();
}

void Profile::Reset() {}

bool Profile::Save()
{
    mDirty = false;
    // A stand-in that writes nothing (a duel's player on a board without
    // an application) needs no application either.
    if (mNoSave)
        return true;
    if (mFileKept)
    {
        // The player was told at the load that nothing is kept.
        mDirty = true;
        TracePlayerFileProblem("Profile " + GetFilePath() + " is not saved: the file there is kept.");
        return false;
    }
    assert(gLarkApp != nullptr && "Profile needs the application");
    DataSync sync;
    sync.SetWriterMemory(1024);
    int32_t version = GetDataVersion();
    sync.SetVersion(version);
    try
    {
        sync.SyncLong(version);
        SyncData(sync);
        // Bits still pending belong to the data, before any trailer.
        sync.AlignToByte();
        SyncChecksum(sync);
    }
    catch (const OakException& e)
    {
        // Data that cannot be stored (a text too long for its field):
        // nothing is written rather than a file the next load refuses.
        mDirty = true;
        ReportPlayerFileProblem(UserFileReport::kNotWritten, GetFilePath(),
                                "Profile " + GetFilePath() + " not saved: " + e.what());
        return false;
    }
    const DataWriter* writer = sync.GetWriter();
    if (gLarkApp->WriteUserFile(GetFilePath(), writer->GetData(), uint32_t(writer->GetLength()), false))
    {
        ReportPlayerFileSaved(GetFilePath());
        return true;
    }
    mDirty = true;
    ReportPlayerFileNotWritten(GetFilePath(), "Profile");
    return false;
}

bool Profile::SaveIfDirty()
{
    return !mDirty || Save();
}

void Profile::SyncData(DataSync&) {}

void Profile::SyncIdAndName(DataSync& sync)
{
    sync.SyncLong(mId);
    sync.SyncLarkString(mName);
}

void Profile::SyncChecksum(DataSync& sync)
{
    if (!mChecksummed)
        return;
    if (sync.IsWriting())
    {
        uint8_t digest[kTrailerSize];
        sync.AlignToByte();
        DataWriter* writer = sync.GetWriter();
        HmacMd5BuiltInKey(writer->GetData(), size_t(writer->GetLength()), digest);
        writer->WriteBytes(digest, kTrailerSize);
        return;
    }
    // The trailer is the file's last 16 bytes wherever the data ended.
    const DataReader* reader = sync.GetReader();
    if (!TrailerMatches(reader->GetData(), reader->GetLength()))
        mChecksummed = false;
}

bool Profile::TrailerMatches(const uint8_t* data, int length)
{
    if (length <= kTrailerSize)
        return false;
    uint8_t digest[kTrailerSize];
    HmacMd5BuiltInKey(data, size_t(length - kTrailerSize), digest);
    return std::memcmp(digest, data + length - kTrailerSize, kTrailerSize) == 0;
}

}
