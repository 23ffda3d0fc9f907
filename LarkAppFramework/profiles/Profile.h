#pragma once

#include "core/RefCount.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>

namespace Lark
{

class Buffer;
class DataSync;

// One player's saved state: a number (the id, which names the file), a name
// (kept in the profile manager's list file, not here), a dirty flag and a
// file of its own in the profile folder. What a profile stores comes from
// the subclass's SyncData; the game's profile and the network profile derive
// from this class, and the profile manager's factory makes them.
//
// The file ("user" + id + ".dat" by default): int32 data version, the
// subclass's data under that version, and, when the checksummed flag is set,
// a 16-byte HMAC-MD5 trailer over all bytes before it, keyed with the
// program's file key (HmacMd5BuiltInKey). The trailer detects damage and
// edits made outside the program; it proves nothing about who wrote it.
//
// Files are read and written through the application's user-file
// operations (gLarkApp): every write goes to a temporary file renamed over
// the old one. A damaged file is kept aside as "<file>.bad" and reported
// before anything can write over it; a file of a newer data version, or one
// that is there but cannot be read, is reported (with the word that this
// player is not kept) and never written over. A newer version is a small
// step above ours (IsNewerVersionStep) on a file that is either vouched for
// by its trailer or reads as ours would; any other version word is damage.
// Main thread only; reference counts go through the global lock.
class Profile : public RefCount
{
public:
    static constexpr int kTrailerSize = 16;

    bool mDirty = false;        // stored data changed since the last save
    bool mNoSave = false;       // Save writes nothing and answers true (placeholders)
    int32_t mId = 0;            // unique within the manager; negative for placeholders
    bool mChecksummed = false;  // the file carries, and must carry, the trailer
    LarkString mName;           // as the player entered it

    Profile();
    ~Profile() override;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Removes the file (in every user-data folder), then OnFileDeleted.
    virtual void DeleteFile();
    virtual void OnFileDeleted();
    // The version this class writes; a file of a higher one is not read.
    virtual int32_t GetDataVersion();
    virtual std::string GetFilePrefix();
    // Reads the file. A missing, unreadable, empty, short, malformed or
    // newer file leaves the profile Reset. Fields the file's version lacks
    // keep their values. The dirty flag is set only when a value was put
    // right (so that the file is written so), and left alone otherwise.
    virtual void Load();
    // The state of a new player (empty here).
    virtual void Reset();
    // Clears the dirty flag and writes the file (unless no-save). A failed
    // write sets the dirty flag again and is reported; the result says
    // whether the file was written (true for a no-save profile, false while
    // the file is kept as it is).
    virtual bool Save();
    // The subclass's data, read or written; the stream's version is the
    // file's data version while reading.
    virtual void SyncData(DataSync& sync);
    // int32 id, then the name; only the profile list file uses it.
    virtual void SyncIdAndName(DataSync& sync);
    // Writing: appends the trailer when checksummed. Reading: the flag
    // stays only when the whole file is over 16 bytes and its last 16 bytes
    // are the digest of the rest; nothing else changes.
    virtual void SyncChecksum(DataSync& sync);

    // profile folder + prefix + id + ".dat", relative to the user data folder.
    std::string GetFilePath();
    bool SaveIfDirty();

    // How the bytes of a profile file read.
    enum class FileContents
    {
        kRead,    // into this profile
        kNewer,   // a newer program's file: nothing of it is for this one
        kDamaged  // why says what was wrong
    };
    // Reads a profile file's bytes into this profile, reporting nothing and
    // touching no file: what Load does with a file that gave bytes, and how
    // the manager tells which files it can offer. After kNewer or kDamaged
    // the fields hold whatever was read: Reset follows.
    FileContents ReadFrom(const Buffer& bytes, std::string& why);

    // Set by Load: the file was of a newer data version or could not be
    // read, or damaged (and kept aside).
    bool mFileWasNewer = false;
    bool mFileWasUnreadable = false;
    bool mFileWasDamaged = false;
    // Set by Load when the file is left as it is (newer, unreadable, or
    // damaged and not movable): Save then writes nothing and answers false.
    bool mFileKept = false;

protected:
    // For SyncData while reading: a value of the file was out of its
    // bounds and has been put right (what says which and how). Load then
    // keeps a copy of the file as it was ("<file>.bad") and reports it.
    void NoteRepair(const std::string& what);

private:
    // The file's last 16 bytes are the digest of the rest.
    static bool TrailerMatches(const uint8_t* data, int length);
    void LoadFailed(const std::string& why);
    void KeepRepairedFile();

    std::string mRepairs; // of the Load under way
};

}
