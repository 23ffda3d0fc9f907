#pragma once
#include "files/PakInterface.h"

#include <memory>

namespace Lark
{

class LarkFileTable;
class LarkFileTableInfo;
class PakDescriptor;

// The file layer over the pack file: a read opens the pack's entry when the
// table lists it in the pack (a window of the pack for a stored entry, the
// inflated bytes in memory for a compressed one), and the disk otherwise.
// Writes never touch the pack. The pack stays open on one read-only
// descriptor, shared with the windows (PakWindowFile) and closed when the
// last of them goes; it is read with positioned reads, which share no file
// position, so the main and loading threads may open entries at the same
// time.
class LarkFileTablePak : public PakInterface
{
public:
    // The table is not owned; dataBase is the absolute offset of the data
    // region in the pack file (base offset + S).
    LarkFileTablePak(LarkFileTable* table, const std::string& packPath, int64_t dataBase);
    ~LarkFileTablePak() override;
    LarkFileTablePak(const LarkFileTablePak&) = delete;
    LarkFileTablePak& operator=(const LarkFileTablePak&) = delete;

    PFILE* FOpen(const std::string& path, const char* mode, bool packOnly) override;
    // An entry's file time (1 for 0); else the disk file's.
    int64_t GetFileTime(const std::string& path) override;
    int64_t QueryInt64(int query) override;
    bool GetFileLocation(const std::string& path, std::string& filePath, int64_t& offset,
                         int64_t& length) override;

    // Inflates a compressed entry into a memory file (binary or text by the
    // mode); null, with a note in the system log, when the stored bytes
    // cannot be read or do not inflate to exactly the unpacked size.
    PFILE* OpenCompressedEntry(const LarkFileTableInfo& entry, const char* mode);

    const std::string& GetPackPath() const { return mPackPath; }

private:
    const LarkFileTableInfo* FindInPack(const std::string& path) const;
    PFILE* OpenStoredEntry(const LarkFileTableInfo& entry, const char* mode);

    LarkFileTable* mTable;
    int64_t mDataBase;
    std::string mPackPath;
    // Shared with the open windows; when the pack could not be opened, every
    // read goes through stdio as a window on its own FILE.
    std::shared_ptr<const PakDescriptor> mPack;
};

}
