#include "play/Board.h"
#include "play/BoardHooks.h"
#include "MyApp.h"
#include "common/LocStrings.h"
#include "dialogs/ReplayFolder.h"
#include "core/OakException.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "play/GameFactories.h"
#include "play/GameLogic.h"
#include "play/ReplayDetails.h"
#include "play/ReplayMgr.h"
#include "play/SaveGameFiles.h"
#include "play/SyncSaveVersion.h"
#include "streams/Buffer.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"

namespace Lark
{

namespace
{

ReplayMgr* ReplaysOf(GameLogic* mode)
{
    return mode != nullptr ? dynamic_cast<ReplayMgr*>(mode->GetReplayMgr()) : nullptr;
}

constexpr int kTextCannotRead = kSaveFileCannotReadText;
constexpr int kTextDamaged = kSaveFileDamagedText;
constexpr int kLoadErrorDialogId = 15;

// Raised for the life of the scope (the body of a saved game).
class FileBodyScope
{
public:
    FileBodyScope() : mOld(gGameFileBody) { gGameFileBody = true; }
    ~FileBodyScope() { gGameFileBody = mOld; }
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
    // The browser lists ".replay" in any case and hands over the file's own
    // name.
    if (file.size() < extension.size() ||
        StrCompareNoCase(file.c_str() + file.size() - extension.size(), extension.c_str()) != 0)
        file += extension;
    std::string confined;
    if (!ConfinePath(GetAppDataDir() + "replays", file, confined))
        return false;
    // Nor may a linked folder below "replays/" lead outside it.
    if (!ReplayFolder(GetAppDataDir() + "replays/").IsInsideBase(confined))
        return false;
    path = confined;
    return true;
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
            if (ReplayMgr* mgr = ReplaysOf(mode.Get()))
                mgr->SetDetails(details.Get());
            mode->AfterLoad();
        }
    }
    ReplayMgr* mgr = ReplaysOf(mode.Get());
    if (mgr == nullptr)
        ThrowOakException("The game mode keeps no replays");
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
    SetLogic(mode.Get());
}

bool Board::SaveGame(const std::string& name, bool currentOnly)
{
    if (name.empty())
    {
        // The file browser in its save mode asks for the name and comes back
        // here with it.
        BoardShowReplayFileDialog(true);
        return false;
    }
    std::string path;
    LarkString problem;
    ReplayMgr* mgr = ReplaysOf(mLogic.Get());
    if (!ReplayFilePath(name, path))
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
    MessageBox(problem, LarkString("Save Game"), 0);
    return false;
}

int Board::LoadGame(const std::string& name)
{
    if (name.empty())
    {
        BoardShowReplayFileDialog(false);
        return -1;
    }
    std::string path;
    if (!ReplayFilePath(name, path))
    {
        TracePrintf("Not a name for a saved game: %s\n", name.c_str());
        ShowLoadError(GetLocString(kTextCannotRead));
        return kTextCannotRead;
    }
    mFromFile = true;
    Buffer buffer;
    // Too large, or no file that reads: a file that cannot be read, not a
    // game of another version.
    if (!ReadSaveFile(mApp, path, buffer, false))
    {
        ShowLoadError(GetLocString(kTextCannotRead));
        return kTextCannotRead;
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
        return kTextDamaged;
    }
    // Unless the load error shows, the loaded game plays from its stored
    // current replay.
    if (mApp == nullptr || mApp->GetDialog(kLoadErrorDialogId) == nullptr)
        mLogic->StartReplayPlayback();
    return 0;
}

}
