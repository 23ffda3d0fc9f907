// The level editor's files and undo: the working file, saving with its
// backups, the remembered level file, closing, and the one undo snapshot.
#include "editor/LevelEditor.h"

#include "MyApp.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "levels/LevelInstance.h"
#include "objects/ObjLayerMgr.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/SaveGameFiles.h"

#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "streams/DataReader.h"
#include "streams/DataWriter.h"
#include "debug/Trace.h"
#include "text/StringFormat.h"
#include "text/StringUtil.h"
#include "widgets/SimpleInputDialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace Lark
{

namespace
{
constexpr const char* kEditLevelName = "EditLevel.bin";
constexpr const char* kLevelFolder = "levels/";
constexpr const char* kLevelExtension = ".bin";

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
}

int LevelEditor::MessageBox(const LarkString& text, const LarkString& title, int flags)
{
    if (mMessageBoxHook)
        return mMessageBoxHook(text, title, flags);
    return gLarkApp != nullptr ? gLarkApp->MsgBox(text, title, flags) : 0;
}

std::string LevelEditor::GetEditLevelPath() const
{
    return mEditorFolder + kEditLevelName;
}

bool LevelEditor::IsRememberedName(const std::string& path)
{
    if (path.empty())
        return false;
    const std::string name = GetPathFileName(path, true);
    return !EqualsNoCase(name, "EditLevel") && !StartsWithNoCase(name, "_backup");
}

bool LevelEditor::LevelPathFromName(const std::string& typed, std::string& path)
{
    std::string name = TrimBlanks(typed);
    if (StartsWithNoCase(name, kLevelFolder))
        name = name.substr(std::string(kLevelFolder).size());
    if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), kLevelExtension))
        name.resize(name.size() - 4);
    // The name stays inside "levels/": no absolute path, no step up, no
    // backslash (a separator elsewhere), no control characters.
    if (name.empty() || name[0] == '/' || name.back() == '/' || HasParentStep(name))
        return false;
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 32)
            return false;
    path = std::string(kLevelFolder) + name + kLevelExtension;
    return true;
}

// The file dialog of this platform never chooses a file, so the level's
// name is asked for instead; the remembered level is offered.
bool LevelEditor::AskLevelPath(std::string& path)
{
    LarkString name;
    if (!mRememberedFile.empty())
    {
        std::string offered = mRememberedFile;
        if (StartsWithNoCase(offered, kLevelFolder))
            offered = offered.substr(std::string(kLevelFolder).size());
        name = LarkString(RemovePathExtension(offered));
    }
    bool answered = false;
    if (mAskNameHook)
        answered = mAskNameHook(name);
    else
        answered = RunSimpleInputDialog(name, "Save Level", "Type the level's name (saved in levels/ as .bin)", 0,
                                        std::string(), 300);
    if (!answered)
        return false;
    if (LevelPathFromName(name.ToStdString(), path))
        return true;
    MessageBox("A level name stays inside the levels folder: no absolute path and no \"..\".", "Save Level", 0);
    return false;
}

bool LevelEditor::WriteLevelFile(const std::string& path)
{
    DataSync sync;
    sync.SetWriterMemory(1024);
    try
    {
        mLevel->SyncLevelStream(sync);
    }
    catch (const OakException& e)
    {
        TracePrintf("Level %s not written: %s\n", path.c_str(), e.what());
        return false;
    }
    sync.AlignToByte();
    const DataWriter* writer = sync.GetWriter();
    const uint32_t length = uint32_t(writer->GetLength());
    if (gLarkApp != nullptr)
        return gLarkApp->WriteBytesToFile(path, writer->GetData(), length, true);
    return WriteBytesToFileMakeDirs(path, writer->GetData(), long(length)) && length > 0;
}

bool LevelEditor::SaveLevel(const std::string& requested)
{
    if (!mLevel)
        return false;
    std::string path = requested;
    if (path.empty() && !AskLevelPath(path))
        return false;
    if (GetPathFileName(path) != kEditLevelName)
        RotateBackupFiles(path);
    const int layer = mCurrentLayer;
    ResetMovement();
    const bool written = WriteLevelFile(path);
    mCurrentLayer = std::max(layer, 0);
    if (mLevel->GetLayerMgr() != nullptr)
        mLevel->GetLayerMgr()->SetCurrentLayer(mCurrentLayer);
    RefreshPanel();
    if (!written)
    {
        // The old file stays (the write goes through a temporary file) and
        // the level still counts as changed.
        MessageBox(LarkString(FormatString("The level could not be written to %s.", path.c_str())), "Save Level", 0);
        return false;
    }
    MyApp* app = mBoard != nullptr ? mBoard->GetApp() : nullptr;
    if (app != nullptr)
        app->FileWritten(GetPathFileName(path));
    mLevel->SetFilePath(path);
    if (IsRememberedName(path))
        mRememberedFile = path;
    mChanged = false;
    return true;
}

void LevelEditor::LoadLevelFile(const std::string& path)
{
    // This platform's file dialog chooses nothing: without a name the level
    // being edited stays as it is.
    if (path.empty() || mBoard == nullptr)
        return;
    mBoard->LoadLevel(path, false);
    LoadLevel(mBoard->GetLogic() != nullptr ? mBoard->GetLogic()->GetLevel() : nullptr);
}

bool LevelEditor::CloseEditor()
{
    // A working file that cannot be written keeps the editor open (the
    // message says why), so that the edit is not lost.
    if (mChanged && !SaveLevel(GetEditLevelPath()))
        return false;
    ResetEditorFlags();
    if (mBoard != nullptr)
        mBoard->CloseLevelEditor();
    else if (mManager != nullptr)
        mManager->RemoveWidget(this);
    GameLogic* logic = mBoard != nullptr ? mBoard->GetLogic() : nullptr;
    if (logic != nullptr)
        logic->GetInterfaceObject();
    if (mLevel)
    {
        mLevel->ComputeBonusTarget();
        mLevel->UpdateBossState();
        mLevel->StartShot();
    }
    return true;
}

bool LevelEditor::IsUndoEmpty() const
{
    return mUndo.GetWriter() == nullptr || mUndo.GetWriter()->GetLength() == 0;
}

void LevelEditor::TakeUndoSnapshot()
{
    mChanged = true;
    if (!mLevel)
        return;
    mUndo.ResetWriter();
    mUndo.SetVersion(0);
    try
    {
        SyncUndoSnapshot(mUndo);
    }
    catch (const OakException& e)
    {
        // A level its own stream refuses (a par above a byte) has no
        // snapshot: Ctrl-Z then does nothing rather than restore half.
        TracePrintf("No undo snapshot: %s\n", e.what());
        mUndo.ResetWriter();
    }
}

// The level's stream, the selection as an object list and the primary; the
// selected objects are written as numbers of objects the level stream
// already holds. Reading goes into a fresh level that replaces the edited
// one's content only when the whole snapshot was read.
void LevelEditor::SyncUndoSnapshot(DataSync& sync)
{
    if (!mLevel)
        return;
    sync.SetContext(0);
    RefPtr<LevelInstance> fresh;
    LevelInstance* target = mLevel.Get();
    if (sync.IsReading())
    {
        fresh = new LevelInstance(mLevel->GetGameLogic());
        fresh->SetFilePath(mLevel->GetFilePath());
        target = fresh.Get();
    }
    target->SyncLevelStream(sync);
    std::vector<RefPtr<PhysObj>> selection = mSelection;
    int count = int(selection.size());
    sync.SyncLong(count);
    if (sync.IsReading())
    {
        if (count < 0 || int64_t(count) * 4 > sync.GetReader()->GetBytesLeft())
            ThrowOakException("Undo selection count %d is out of range", count);
        selection.assign(size_t(count), RefPtr<PhysObj>());
    }
    for (RefPtr<PhysObj>& obj : selection)
        SyncPhysObjRef(sync, obj);
    RefPtr<PhysObj> primary = mPrimary;
    SyncPhysObjRef(sync, primary);
    if (sync.IsReading())
    {
        std::set<PhysObj*> seen;
        for (RefPtr<PhysObj>& obj : selection)
            if (!obj || !seen.insert(obj.Get()).second)
                ThrowOakException("Undo selection holds an empty or repeated object");
        if (primary && seen.count(primary.Get()) == 0)
            ThrowOakException("Undo primary is not selected");
        uint32_t z = 0;
        uint32_t w = 0;
        mLevel->GetRandomState(z, w);
        mLevel->AdoptContentOf(*fresh);
        mLevel->SetRandomState(z, w);
        mSelection = selection;
    }
    SetPrimary(primary.Get());
    UpdatePanelSelection();
}

void LevelEditor::PerformUndo()
{
    if (IsUndoEmpty() || !mLevel)
        return;
    DataSync read;
    read.SetReaderFromSync(mUndo);
    try
    {
        SyncUndoSnapshot(read);
    }
    catch (const OakException& e)
    {
        // The level stays as it was: the snapshot was read into a fresh level.
        MessageBox(LarkString(e.what()), "PerformUndo Error", 0);
    }
    RefreshPanel();
}

}
