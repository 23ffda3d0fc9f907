#pragma once
#include <string>
#include <vector>

namespace Lark
{

// The folder side of the replay file browser: the base folder ("replays/"
// of the user data folder) and the folder below it that is being shown,
// its listing, and the checked file operations on replay names.
//
// Names come from the player (the name field, the rename field) and from
// the disk (a file another program put there), so every operation checks
// the name (IsValidName) and confines the path it makes to the base folder,
// symbolic links resolved: a linked folder or file that leads outside is
// neither listed nor entered nor touched. Folders end in '/'.
class ReplayFolder
{
public:
    static constexpr const char* kExtension = ".replay";
    static constexpr const char* kUpLine = "../";
    static constexpr size_t kMaxNameLength = 50;

    // One line of the listing: "../", a folder name ending in '/', or a
    // replay's name without its extension.
    struct Line
    {
        std::string mText;
        bool mFolder = false;
        bool operator==(const Line& other) const { return mText == other.mText && mFolder == other.mFolder; }
    };

    // base: the folder the browser never leaves (a '/' is appended when
    // missing). The current folder starts there.
    explicit ReplayFolder(const std::string& base);

    const std::string& GetBase() const { return mBase; }
    const std::string& GetCurrent() const { return mCurrent; }
    bool IsAtBase() const { return mCurrent == mBase; }
    // The current folder's part below the base ("" at the base, else
    // ending in '/').
    std::string GetSubFolder() const;
    // Makes base + sub the current folder when it is a folder inside the
    // base; otherwise the base. False when it fell back.
    bool SetSubFolder(const std::string& sub);

    // The current folder's lines: "../" below the base, then the folders,
    // then the replays (extension ".replay" in any case), each group sorted
    // without regard to case. Entries whose resolved place lies outside the
    // base, and names that IsValidName refuses, are left out.
    std::vector<Line> List() const;
    // "../" goes one folder up (never above the base); "name/" goes into
    // that folder when it is inside the base. False when nothing changed.
    bool Enter(const std::string& line);

    // A replay or folder name the player may use: 1 to 50 characters, no
    // '/', '\\', NUL or other control characters, not "." or "..".
    static bool IsValidName(const std::string& name);
    // The file of a replay name in the current folder: false when the name
    // is not valid or the path (links resolved, as far as it exists) leaves
    // the base.
    bool PathFor(const std::string& name, std::string& path) const;
    // The file name of a replay name: the existing file whose extension is
    // ".replay" in any case, else name + ".replay".
    std::string FileNameOf(const std::string& name) const;
    // The name as the board takes it: relative to the base (sub-folder +
    // file name).
    std::string BoardName(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Renames a replay in the current folder; false when either name is
    // refused, the new name exists, or the rename fails.
    bool Rename(const std::string& from, const std::string& to) const;
    // Deletes a replay file of the current folder; false when refused or
    // when the file could not be removed.
    bool Remove(const std::string& name) const;
    // Opens the current folder in the desktop's file browser: the opener
    // program (xdg-open) is started with the folder as its one argument,
    // never through a shell, and only for a folder inside the base. False
    // (and a trace line) when the opener is missing or refused.
    bool OpenInFileBrowser() const;

    // The path, symbolic links resolved as far as it exists, lies inside
    // the (resolved) base folder.
    bool IsInsideBase(const std::string& path) const;

private:
    std::string mBase;
    std::string mCurrent;
};

// The file-name extension test of the browser: ".replay" in any case.
bool HasReplayExtension(const std::string& fileName);

}
