#include "play/Board.h"
#include "MyApp.h"
#include "common/LocStrings.h"
#include "core/OakException.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "play/GameFactories.h"
#include "play/GameLogic.h"
#include "play/ReplayDetails.h"
#include "play/ReplayMgr.h"
#include "play/SyncSaveVersion.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"

namespace Lark
{

namespace
{

// Saved games are shot lists of a few KB each; a file beyond this is not
// one of ours and is refused before it is read into memory.
constexpr uint32_t kMaxSaveFileBytes = 64u << 20;
constexpr int kTextCannotRead = 322;
constexpr int kTextDamaged = 323;

LarkString gLastLoadError;

// Raised for the life of the scope (the body of a saved game).
class FileBodyScope
{
public:
    FileBodyScope() : mOld(gSaveGameFileBody) { gSaveGameFileBody = true; }
    ~FileBodyScope() { gSaveGameFileBody = mOld; }
    FileBodyScope(const FileBodyScope&) = delete;
    FileBodyScope& operator=(const FileBodyScope&) = delete;

private:
    bool mOld;
};

}

bool Board::ReplayFilePath(const std::string& name, std::string& path)
{
    std::string file = name;
    const std::string extension = ".replay";
    if (file.size() < extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
        file += extension;
    return ConfinePath(GetAppDataDir() + "replays", file, path);
}

const LarkString& Board::GetLastLoadError() const
{
    return gLastLoadError;
}

void Board::ShowLoadError(const LarkString& message)
{
    gLastLoadError = message;
    TracePrintf("Load error: %s\n", message.ToStdString().c_str());
    if (mApp != nullptr)
        mApp->MsgBox(message, GetLocString(321), 0);
}

void Board::SyncGame(DataSync& sync, bool currentOnly)
{
    RefPtr<GameLogic> mode = sync.IsWriting() ? mLogic : RefPtr<GameLogic>();
    RefPtr<ReplayDetails> details(new ReplayDetails());
    {
        FileBodyScope body;
        details->SyncWithBoard(this, sync, currentOnly);
        SyncGameLogicRef(sync, mode, this);
        if (sync.IsReading())
        {
            mode->SetReplayDetails(details.Get());
            mode->AfterLoad();
        }
    }
    ReplayMgr* mgr = mode->GetReplayMgr();
    if (sync.IsWriting())
    {
        mgr->SaveList(sync, currentOnly);
        return;
    }
    // Read into the new mode alone: the running game stays as it is until
    // the whole file has been taken.
    mgr->LoadList(sync);
    if (!mgr->IsPlayingBack())
        ThrowOakException("Saved game holds no replay that plays");
    mLogic = mode;
}

bool Board::SaveGame(const std::string& name, bool currentOnly)
{
    std::string path;
    LarkString problem;
    ReplayMgr* mgr = mLogic ? mLogic->GetReplayMgr() : nullptr;
    if (name.empty())
        problem = LarkString("No file name given for the saved game");
    else if (!ReplayFilePath(name, path))
        problem = LarkString("Not a name for a saved game: " + name);
    else if (mgr == nullptr || mgr->GetCount() == 0)
        problem = LarkString("There is no replay to save");
    else if (currentOnly && mgr->GetCurrentReplay() == nullptr)
        problem = LarkString("There is no current replay to save");
    if (problem.IsEmpty())
    {
        DataSync sync;
        sync.SetWriterMemory(1024);
        SyncGame(sync, currentOnly);
        const DataWriter* writer = sync.GetWriter();
        bool written = mApp != nullptr
                           ? mApp->WriteBytesToFile(path, writer->GetData(), uint32_t(writer->GetLength()), false)
                           : WriteBytesToFileMakeDirs(path, writer->GetData(), writer->GetLength());
        if (written)
            return true;
        problem = LarkString("The saved game could not be written: " + path);
    }
    TracePrintf("%s\n", problem.ToStdString().c_str());
    if (mApp != nullptr)
        mApp->MsgBox(problem, LarkString("Save Game"), 0);
    return false;
}

bool Board::LoadGame(const std::string& name)
{
    gLastLoadError = LarkString();
    std::string path;
    if (name.empty() || !ReplayFilePath(name, path))
    {
        ShowLoadError(GetLocString(kTextCannotRead));
        return false;
    }
    mFromFile = true;
    Buffer buffer;
    if (GetFileSize(path) > kMaxSaveFileBytes)
    {
        TracePrintf("Saved game %s is larger than any saved game\n", path.c_str());
        ShowLoadError(GetLocString(kTextDamaged));
        return false;
    }
    bool read = mApp != nullptr ? mApp->ReadBufferFromFile(path, buffer, false) : ReadFileToBuffer(path, buffer);
    if (!read)
    {
        ShowLoadError(GetLocString(kTextCannotRead));
        return false;
    }
    try
    {
        DataSync sync;
        sync.SetReaderBuffer(buffer);
        SyncGame(sync, false);
    }
    catch (const OakException& e)
    {
        // The reason goes to the trace; the player sees the plain text.
        TracePrintf("Saved game %s: %s\n", path.c_str(), e.what());
        ShowLoadError(GetLocString(kTextDamaged));
        return false;
    }
    return true;
}

}
