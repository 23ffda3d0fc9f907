// The level editor's copy buffers: copying, cutting, pasting and stamping
// groups of objects, and the files that keep buffers 1 to 10 from one run
// to the next.
#include "editor/LevelEditor.h"

#include "PhysObj.h"
#include "editor/ObjectListStream.h"
#include "levels/LevelInstance.h"
#include "objects/GroupObj.h"

#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "debug/Trace.h"
#include "files/FileUtil.h"
#include "streams/Buffer.h"
#include "streams/DataWriter.h"
#include "text/StringFormat.h"
#include "widgets/WidgetManager.h"

#include <sys/stat.h>

namespace Lark
{

namespace
{
// Only buffers in this range are read from files at the first opening and written back to files
// after a copy; the others live in memory only.
constexpr int kFirstFileBuffer = 1;
constexpr int kLastFileBuffer = 10;

bool IsFileBuffer(int n)
{
    return n >= kFirstFileBuffer && n <= kLastFileBuffer;
}

// With an application object the write goes through it. Without one, the folders are made as
// needed and a zero-length write also counts as a failure.
bool WriteFileBytes(const std::string& path, const uint8_t* data, int length)
{
    if (gLarkApp != nullptr)
        return gLarkApp->WriteBytesToFile(path, data, uint32_t(length), true);
    return WriteBytesToFileMakeDirs(path, data, long(length)) && length > 0;
}
}

void LevelEditor::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    if (!mBuffersPending)
        return;
    // The first time only: later openings keep what the buffers hold now.
    mBuffersPending = false;
    // The editor folder is created before any buffer file in it is read, and before any is
    // written.
    MakeDirectoryTree(mEditorFolder);
    ReadCopyBufferFiles();
}

std::string LevelEditor::GetCopyBufferPath(int n) const
{
    // This relies on mEditorFolder ending in '/': a folder "ed/" and n 3 give "ed/CopyBuf3.bin".
    return FormatString("%sCopyBuf%d.bin", mEditorFolder.c_str(), n);
}

bool LevelEditor::IsCopyBufferEmpty(int n) const
{
    // An out-of-range number reads as empty, so PasteBuffer needs no range check of its own. A
    // buffer never written has no writer at all.
    if (n < 0 || n >= kCopyBufferCount)
        return true;
    const DataWriter* writer = mCopyBuffers[n].GetWriter();
    return writer == nullptr || writer->GetLength() == 0;
}

void LevelEditor::ReadCopyBufferFiles()
{
    for (int n = kFirstFileBuffer; n <= kLastFileBuffer; ++n)
    {
        const std::string path = GetCopyBufferPath(n);
        if (!FileExists(path))
            continue;
        Buffer bytes;
        // Only a plain file is read: the file layer would take a folder's
        // size for a file's.
        struct stat info;
        const bool plain = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        // The application's reader is used when there is one, otherwise the plain file reader.
        const bool read = plain && (gLarkApp != nullptr ? gLarkApp->ReadBufferFromFile(path, bytes, true)
                                                        : ReadFileToBuffer(path, bytes));
        // An empty file is treated like an unreadable one: the buffer stays empty.
        if (!read || bytes.GetDataLen() == 0)
        {
            TracePrintf("Copy buffer %d: %s could not be read\n", n, path.c_str());
            continue;
        }
        // A damaged file would otherwise fail only at the paste, in silence.
        try
        {
            std::vector<RefPtr<PhysObj>> objects;
            // The parse only checks the bytes. Its objects are thrown away, and the raw bytes are
            // what the buffer keeps.
            ReadObjectListBytes(bytes.GetDataPtr(), int(bytes.GetDataLen()), objects);
        }
        catch (const OakException& e)
        {
            TracePrintf("Copy buffer %d: %s is damaged (%s)\n", n, path.c_str(), e.what());
            continue;
        }
        // The writer is sized to the file's length, and the bytes are copied in unchanged for a
        // later paste to parse.
        mCopyBuffers[n].SetWriterMemory(int(bytes.GetDataLen()));
        mCopyBuffers[n].GetWriter()->WriteBytes(bytes.GetDataPtr(), int(bytes.GetDataLen()));
    }
}

void LevelEditor::CopyToBuffer(bool cut, int n)
{
    // A bad number or an empty selection does nothing, and the buffer keeps its old contents.
    if (n < 0 || n >= kCopyBufferCount || mSelection.empty())
        return;
    DataSync& buffer = mCopyBuffers[n];
    try
    {
        WriteObjectListStream(buffer, mSelection);
    }
    catch (const OakException& e)
    {
        // An object its own stream refuses: the buffer stays empty rather
        // than hold half a list, and nothing is cut.
        buffer.Reset();
        MessageBox(LarkString(FormatString("The selection could not be copied: %s", e.what())), "Copy", 0);
        return;
    }
    // A cut deletes only after the copy has succeeded.
    if (cut)
        DeleteSelection();
    if (!IsFileBuffer(n))
        return;
    const DataWriter* writer = buffer.GetWriter();
    const std::string path = GetCopyBufferPath(n);
    // A failed file write still leaves the copy usable in memory, as the message says.
    if (!WriteFileBytes(path, writer->GetData(), writer->GetLength()))
        MessageBox(LarkString(FormatString("Copy buffer %d could not be written to %s; it is kept until the program "
                                           "ends.",
                                           n, path.c_str())),
                   "Copy Buffer", 0);
}

void LevelEditor::PasteBuffer(bool toMouse, int n)
{
    if (IsCopyBufferEmpty(n) || !mLevel)
        return;
    std::vector<RefPtr<PhysObj>> objects;
    try
    {
        // Each paste reads the buffer anew, so pasting one buffer twice adds two separate sets of
        // objects.
        ReadObjectListStream(mCopyBuffers[n], objects);
    }
    catch (const OakException&)
    {
        return; // a buffer that cannot be read pastes nothing
    }
    if (objects.empty())
        return;
    // The reference becomes the primary and is the point moved to the mouse. It passes to any
    // object whose left edge lies left of the current reference's centre: for a first centre at x
    // 100, an object spanning 80..160 takes over, because 100 > 80.
    RefPtr<PhysObj> reference = objects.front();
    Vec2 centre = reference->GetCenter();
    bool anyGroup = false;
    for (RefPtr<PhysObj>& obj : objects)
    {
        if (centre.x > obj->mMinX)
        {
            reference = obj;
            centre = obj->GetCenter();
        }
        anyGroup = anyGroup || obj->GetClassType() == GroupObj::kClassType;
    }
    // A group together with other objects is refused, and nothing is added.
    if (anyGroup && objects.size() > 1)
    {
        MessageBox("You can only copy and paste one group object at a time.  Copy only the group object.  The other "
                   "objects will be copied automatically.",
                   "Error", 0);
        return;
    }
    Vec2 offset(0.0f, 0.0f);
    if (toMouse)
    {
        // The offset puts the reference's centre on the mouse's level point. With the mouse at
        // (400, 300) and the centre at (100, 50), every object moves by (300, 250), so their
        // spacing is kept.
        const IntPoint l = P800ToLevel(MouseP800());
        offset = Vec2(float(l.x) - centre.x, float(l.y) - centre.y);
    }
    for (RefPtr<PhysObj>& obj : objects)
    {
        if (toMouse)
            MoveObjectBy(obj.Get(), offset);
        mLevel->AddObject(obj.Get());
    }
    // A lone group brings its members in after it, and AddGroupMembers then puts the group after
    // them.
    if (objects.size() == 1 && objects.front()->GetClassType() == GroupObj::kClassType)
        AddGroupMembers(static_cast<GroupObj*>(objects.front().Get()));
    ClearSelection(true);
    mSelection = objects;
    SetPrimary(reference.Get());
    if (ShareEditorInt(objects))
        AssignNewEditorInt(objects);
    UpdatePanelSelection();
}

void LevelEditor::AddGroupMembers(GroupObj* group)
{
    if (!mLevel || group == nullptr)
        return;
    std::vector<RefPtr<PhysObj>> members;
    group->AppendMembersTo(members);
    for (RefPtr<PhysObj>& member : members)
    {
        // A member listed twice, or already in the level, joins it once.
        if (!member || mLevel->FindObjectNode(member.Get()) < mLevel->GetObjects().size())
            continue;
        mLevel->AddObject(member.Get());
        if (member->GetClassType() == GroupObj::kClassType)
            AddGroupMembers(static_cast<GroupObj*>(member.Get()));
    }
    mLevel->MoveObjectToEnd(group, true);
}

}
