/*
 * Keeps a best-first score list that can be capped in length. Insert and Merge clear every mNew
 * flag, append the new entries flagged as new, and then sort and trim, so any surviving mNew flag
 * shows whether the new entry made the list. Provisional flags let a run's latest score be marked
 * and then dropped or kept. Load and Save move the Sync encoding through the player-file helpers:
 * mDirty tracks unsaved changes, and mReadOnly stops a file that could not be read from being
 * written over.
 */
#include "profiles/HighScoreList.h"

#include "profiles/PlayerFiles.h"
#include "profiles/Profile.h"
#include "profiles/ProfileMgr.h"

#include "app/LarkAppBase.h"

#include "core/OakException.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cassert>

namespace Lark
{

// An entry takes at least its flag byte and its score.
template<>
struct SyncElementMinBits<HighScoreList::Entry>
{
    // Eight bits for the presence flags once aligned to a byte, plus 32 bits for the score.
    static constexpr int64_t value = 40;
};

namespace
{
// A field stored as one unsigned byte.
int32_t ToByteRange(int32_t value)
{
    // For example, 300 becomes 255 and -4 becomes 0.
    return std::clamp<int32_t>(value, 0, 255);
}
}

void HighScoreList::Entry::Sync(DataSync& sync)
{
    // When writing, each flag records whether its field is stored. When reading, SyncBool
    // overwrites these locals with the stream's flags.
    bool hasLevel = mLevel != 0;
    bool hasSecondCount = mSecondCount != 0;
    bool hasPlayerId = mPlayerId != -1;
    bool hasPlayerName = !mPlayerName.IsEmpty();
    sync.SyncBool(mMarker);
    sync.SyncBool(hasLevel);
    sync.SyncBool(hasSecondCount);
    sync.SyncBool(hasPlayerId);
    sync.SyncBool(hasPlayerName);
    sync.AlignToByte();
    sync.SyncLong(mScore);
    // Fields missing from the stream must come out as their defaults. mNew and mProvisional are
    // never stored, so a loaded entry is neither.
    if (sync.IsReading())
    {
        mNew = false;
        mProvisional = false;
        mLevel = 0;
        mSecondCount = 0;
        mPlayerId = -1;
        mPlayerName.Clear();
    }
    if (hasLevel)
    {
        // When writing, a level of 300 is stored as 255 and reads back as 255. When reading, the
        // local receives the stored byte.
        uint8_t level = uint8_t(ToByteRange(mLevel));
        sync.SyncByte(level);
        if (sync.IsReading())
            mLevel = level;
    }
    if (hasSecondCount)
    {
        uint8_t count = uint8_t(ToByteRange(mSecondCount));
        sync.SyncByte(count);
        if (sync.IsReading())
            mSecondCount = count;
    }
    if (hasPlayerId)
        sync.SyncLong(mPlayerId);
    if (hasPlayerName)
        sync.SyncLarkString(mPlayerName);
}

HighScoreList::HighScoreList() = default;

HighScoreList::~HighScoreList() = default;

bool HighScoreList::Better(const Entry& a, const Entry& b)
{
    // For example, equal scores of 100 with second counts 25 and 30: the entry with 25 is better.
    if (a.mScore != b.mScore)
        return a.mScore > b.mScore;
    if (a.mSecondCount != b.mSecondCount)
        return a.mSecondCount < b.mSecondCount;
    return a.mLevel > b.mLevel;
}

void HighScoreList::SortAndTrim()
{
    // Stable: an entry moves only past strictly worse ones.
    std::stable_sort(mEntries.begin(), mEntries.end(), Better);
    // A negative capacity means no limit. Trimming drops the worst entries at the end.
    if (mCapacity >= 0 && mEntries.size() > size_t(mCapacity))
        mEntries.resize(size_t(mCapacity));
}

bool HighScoreList::Insert(Profile* profile, int32_t score, int32_t level)
{
    assert((!mRecordPlayers || profile != nullptr) && "HighScoreList: a recording list needs the profile");
    // Clearing first leaves the entry added here as the only new one. For example, with a capacity
    // of 5 and five scores of 100, a new 100 sorts after the equal ones and is trimmed, so Insert
    // returns false.
    ClearNewFlags();
    Entry entry;
    entry.mNew = true;
    entry.mScore = score;
    entry.mLevel = level;
    if (mRecordPlayers && profile != nullptr)
    {
        entry.mPlayerId = profile->mId;
        entry.mPlayerName = profile->mName;
    }
    mEntries.push_back(entry);
    SortAndTrim();
    if (!HasNew())
        return false;
    mDirty = true;
    return true;
}

bool HighScoreList::Merge(const HighScoreList* other, Profile* profile)
{
    if (other == nullptr || other->mEntries.empty())
        return false;
    ClearNewFlags();
    // Duplicates are checked against the profile's id, or -1 without a profile; the second count
    // and the name take no part.
    int32_t id = profile != nullptr ? profile->mId : -1;
    bool appended = false;
    for (const Entry& entry : other->mEntries)
    {
        if (Contains(id, entry.mScore, entry.mLevel))
            continue;
        Entry copy = entry;
        copy.mNew = true;
        if (mRecordPlayers && profile != nullptr)
        {
            copy.mPlayerId = profile->mId;
            copy.mPlayerName = profile->mName;
        }
        mEntries.push_back(copy);
        appended = true;
    }
    if (!appended)
        return false;
    SortAndTrim();
    // The new flags are cleared again, so a merge is not shown as a fresh score.
    bool any = HasNew();
    ClearNewFlags();
    if (any)
        mDirty = true;
    return any;
}

bool HighScoreList::Load()
{
    // Every path starts from an empty, clean list. Only an unreadable or unkeepable file makes it
    // read-only.
    mDirty = false;
    mReadOnly = false;
    mEntries.clear();
    Buffer bytes;
    if (mFileName.empty() || gLarkApp == nullptr)
        return false;
    // This holds the reason given when the damaged file is kept aside: empty by default, too
    // large, or ReadFrom's message.
    std::string why = kEmptyPlayerFileWhy;
    switch (ReadPlayerFile(mFileName, bytes))
    {
    case PlayerFileRead::kMissing:
        return false;
    case PlayerFileRead::kUnreadable:
        mReadOnly = true;
        ReportUnreadablePlayerFile(mFileName, "Score list");
        return false;
    case PlayerFileRead::kEmpty:
        break;
    case PlayerFileRead::kTooLarge:
        why = kTooLargePlayerFileWhy;
        break;
    case PlayerFileRead::kRead:
        if (ReadFrom(bytes, &why))
            return true;
        break;
    }
    // When the damaged file cannot be kept aside, the list becomes read-only so that Save leaves
    // that file in place.
    if (!KeepDamagedPlayerFile(mFileName, "Score list", why, "the list starts empty"))
        mReadOnly = true;
    return false;
}

bool HighScoreList::ReadFrom(const Buffer& bytes, std::string* why)
{
    DataSync sync;
    sync.SetReaderBuffer(bytes);
    try
    {
        Sync(sync);
        return true;
    }
    catch (const OakException& e)
    {
        // A failed read can leave some entries already read, and they are dropped here.
        mEntries.clear();
        if (why != nullptr)
            *why = e.what();
        return false;
    }
}

bool HighScoreList::Save()
{
    // The flag is cleared up front and set again on each failed write. A list with no file name
    // returns false with the flag left clear.
    mDirty = false;
    if (mFileName.empty() || gLarkApp == nullptr)
        return false;
    if (mReadOnly)
    {
        // The player was told when the list was read.
        mDirty = true;
        TracePlayerFileProblem("Score list " + mFileName + " is not written: the file there is kept.");
        return false;
    }
    DataSync sync;
    sync.SetWriterMemory(1024);
    try
    {
        Sync(sync);
    }
    catch (const OakException& e)
    {
        mDirty = true;
        ReportPlayerFileProblem(UserFileReport::kNotWritten, mFileName,
                                "Score list " + mFileName + " not saved: " + e.what());
        return false;
    }
    const DataWriter* writer = sync.GetWriter();
    if (gLarkApp->WriteUserFile(mFileName, writer->GetData(), uint32_t(writer->GetLength()), false))
    {
        ReportPlayerFileSaved(mFileName);
        return true;
    }
    mDirty = true;
    ReportPlayerFileNotWritten(mFileName, "Score list");
    return false;
}

bool HighScoreList::SaveIfDirty()
{
    // True when there is nothing to save.
    return !mDirty || Save();
}

void HighScoreList::Sync(DataSync& sync)
{
    sync.SyncVector(mEntries);
}

bool HighScoreList::HasNew() const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.mNew; });
}

void HighScoreList::ClearNewFlags()
{
    for (Entry& entry : mEntries)
        entry.mNew = false;
}

void HighScoreList::MarkNewProvisional()
{
    // Only the entries flagged new become provisional. RemoveProvisional later drops them, and
    // ClearProvisional keeps them.
    for (Entry& entry : mEntries)
        if (entry.mNew)
            entry.mProvisional = true;
}

void HighScoreList::ClearProvisional()
{
    for (Entry& entry : mEntries)
        entry.mProvisional = false;
}

void HighScoreList::RemoveProvisional()
{
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [](const Entry& e) { return e.mProvisional; }),
                   mEntries.end());
}

bool HighScoreList::Contains(int32_t playerId, int32_t score, int32_t level) const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e)
                       { return e.mPlayerId == playerId && e.mScore == score && e.mLevel == level; });
}

void HighScoreList::Clear()
{
    mEntries.clear();
}

void HighScoreList::UpdateNames(ProfileMgr* manager)
{
    if (manager == nullptr)
        return;
    // A name made up for a player found from its file is no news: the
    // list's own name stays.
    std::map<int32_t, LarkString> names;
    for (const RefPtr<Profile>& profile : manager->mProfiles)
        if (!ProfileMgr::IsMadeUpName(profile->mId, profile->mName))
            names[profile->mId] = profile->mName;
    RenamePlayers(names);
}

void HighScoreList::RenamePlayers(const std::map<int32_t, LarkString>& names)
{
    for (Entry& entry : mEntries)
    {
        // Entries without a player id keep their name. An entry is renamed, and the list marked
        // dirty, only when the new name differs.
        if (entry.mPlayerId == -1)
            continue;
        auto found = names.find(entry.mPlayerId);
        if (found != names.end() && entry.mPlayerName.NotEquals(found->second))
        {
            entry.mPlayerName = found->second;
            mDirty = true;
        }
    }
}

}
