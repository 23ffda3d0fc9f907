// The demo command stream: recording what enters the program and replaying
// it at the same update numbers.
//
// Each command is a header (update delta 4 bits, form 1 bit, id 5 bits in
// the long form or 1 bit in the short form) and its payload, bit-packed in
// mDemoBuffer. Input commands (mouse, keys, focus, window, loading done,
// display) are replayed by ProcessDemoInput; the results of outside reads
// and writes are taken by the operation that asks for them, at the same
// point of the replayed run. A stream that holds something else at that
// point is out of step, and the program stops with a message.
#include "app/LarkAppBase.h"

#include "platform/Platform.h"
#include "widgets/WidgetManager.h"

#include "files/FileUtil.h"
#include "files/PakInterface.h"
#include "debug/Trace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Lark
{

namespace
{
// Mouse moves of at most this many logical pixels on both axes use the
// short form.
const int32_t kShortMoveLimit = 31;
// Positions in the long form are signed 12-bit fields.
const int32_t kMinPosition = -2048;
const int32_t kMaxPosition = 2047;
// Room kept free in the stream for a command's header and small fields.
const size_t kCommandSlack = 64;

int64_t BitsLeft(const Buffer& stream)
{
    return int64_t(stream.GetDataLenBits()) - stream.GetReadBitPos();
}

bool OnMainThread(LarkAppBase& app)
{
    return app.mMainThreadId == 0 || app.mPlatform->GetCurrentThreadId() == app.mMainThreadId;
}

// Recording stops, keeping what it holds, when a command would not fit.
bool HasRoom(LarkAppBase& app, size_t payloadBytes)
{
    size_t used = size_t(app.mDemoBuffer.GetDataLen());
    if (payloadBytes <= Buffer::kMaxBytes - kCommandSlack && used + payloadBytes + kCommandSlack <= Buffer::kMaxBytes)
        return true;
    TracePrintf("Demo recording stopped at update %d: the stream is full\n", int(app.mUpdateCount));
    app.mRecording = false;
    return false;
}

void TraceCommand(LarkAppBase& app, bool shortForm, int32_t id)
{
    if (app.mDemoCommandTrace)
        app.mDemoCommandTrace(app.mDemoNextUpdate, shortForm, id);
}

void WriteLongHeader(LarkAppBase& app, int32_t id)
{
    app.DemoWriteUpdateDelta();
    app.mDemoBuffer.WriteNumBits(0, 1);
    app.mDemoBuffer.WriteNumBits(uint32_t(id), 5);
    TraceCommand(app, false, id);
}

void WriteShortHeader(LarkAppBase& app, int32_t id)
{
    app.DemoWriteUpdateDelta();
    app.mDemoBuffer.WriteNumBits(1, 1);
    app.mDemoBuffer.WriteNumBits(uint32_t(id), 1);
    TraceCommand(app, true, id);
}

// Reads the next header into the decoding fields; false, leaving the read
// position, when the rest of the stream cannot hold one (the padding of its
// last byte) or the update numbers would overflow.
bool ReadHeader(LarkAppBase& app)
{
    Buffer& stream = app.mDemoBuffer;
    int64_t left = BitsLeft(stream);
    if (left < 6 || app.mDemoNextUpdate > INT32_MAX - 15)
        return false;
    int32_t pos = stream.GetReadBitPos();
    int32_t delta = stream.ReadNumBits(4, false);
    bool shortForm = stream.ReadNumBits(1, false) != 0;
    if (!shortForm && left < 10)
    {
        stream.SetReadBitPos(pos);
        return false;
    }
    app.mDemoCommand = stream.ReadNumBits(shortForm ? 1 : 5, false);
    app.mDemoShortForm = shortForm;
    app.mDemoCommandBitPos = pos;
    app.mDemoNextUpdate += delta;
    app.mDemoHeaderConsumed = false;
    ++app.mDemoCommandCount;
    TraceCommand(app, shortForm, app.mDemoCommand);
    return true;
}

// Whether a header is read and waiting (false once the stream is used up).
bool HeaderPending(LarkAppBase& app)
{
    return !app.mDemoHeaderConsumed || ReadHeader(app);
}

bool StreamEnded(LarkAppBase& app)
{
    return !HeaderPending(app);
}

bool IsInputCommand(LarkAppBase& app)
{
    if (app.mDemoShortForm)
        return true;
    switch (app.mDemoCommand)
    {
    case LarkAppBase::DEMO_MOUSE_POS:
    case LarkAppBase::DEMO_FOCUS:
    case LarkAppBase::DEMO_MINIMIZE:
    case LarkAppBase::DEMO_KEY_DOWN:
    case LarkAppBase::DEMO_KEY_UP:
    case LarkAppBase::DEMO_CHAR:
    case LarkAppBase::DEMO_QUIT:
    case LarkAppBase::DEMO_MOUSE_ENTER:
    case LarkAppBase::DEMO_MOUSE_LEAVE:
    case LarkAppBase::DEMO_LOADING_DONE:
    case LarkAppBase::DEMO_WHEEL:
    case LarkAppBase::DEMO_DISPLAY:
    case LarkAppBase::DEMO_EMPTY: return true;
    default: return false;
    }
}

[[noreturn]] void OutOfStep(LarkAppBase& app, const std::string& what)
{
    std::string text = "Demo playback is out of step at update " + std::to_string(app.mUpdateCount) + " of " +
                       app.mDemoFileName + ": " + what;
    app.mPlayback = false;
    app.PopupError(text, false);
    app.DoExit(1);
}

std::string CommandName(LarkAppBase& app)
{
    return std::string(app.mDemoShortForm ? "short " : "") + "command " + std::to_string(app.mDemoCommand);
}

// Playback of an outside access: true when the stream's next command is
// the expected one at this update (its header is then consumed and its
// payload follows); false when the demo has ended. Anything else stops the
// program.
bool TakeCommand(LarkAppBase& app, int32_t command)
{
    if (app.mQuitRequested || !HeaderPending(app))
        return false;
    if (app.mUpdateCount != app.mDemoNextUpdate)
        OutOfStep(app, "expected command " + std::to_string(command) + ", found none before update " +
                           std::to_string(app.mDemoNextUpdate));
    if (app.mDemoShortForm || app.mDemoCommand != command)
        OutOfStep(app, "expected command " + std::to_string(command) + ", found " + CommandName(app));
    app.mDemoHeaderConsumed = true;
    return true;
}

// A 32-bit length of a payload in units of unitBits, checked against what
// the stream still holds.
uint32_t ReadLength(LarkAppBase& app, int unitBits)
{
    Buffer& stream = app.mDemoBuffer;
    if (BitsLeft(stream) < 32)
        OutOfStep(app, "the stream ends inside a command");
    uint32_t length = uint32_t(stream.ReadLong());
    if (int64_t(length) * unitBits > BitsLeft(stream))
        OutOfStep(app, "a recorded length of " + std::to_string(length) + " runs past the end of the stream");
    return length;
}

void ReadBytes(LarkAppBase& app, uint32_t length, std::vector<uint8_t>& bytes)
{
    bytes.resize(length);
    if (length != 0)
        app.mDemoBuffer.ReadBytes(bytes.data(), length);
}

bool Recording(LarkAppBase& app)
{
    return app.mRecording && OnMainThread(app);
}

bool Replaying(LarkAppBase& app)
{
    return app.mPlayback && OnMainThread(app);
}
}

void LarkAppBase::DemoWriteUpdateDelta()
{
    int32_t delta = std::max(mUpdateCount - mDemoNextUpdate, 0);
    while (delta > 15)
    {
        mDemoBuffer.WriteNumBits(15, 4);
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(DEMO_EMPTY, 5);
        mDemoNextUpdate += 15;
        delta -= 15;
        ++mDemoCommandCount;
        TraceCommand(*this, false, DEMO_EMPTY);
    }
    mDemoBuffer.WriteNumBits(uint32_t(delta), 4);
    mDemoNextUpdate = mUpdateCount;
    ++mDemoCommandCount;
}

void LarkAppBase::DemoRecordEvent(const QueuedEvent& event)
{
    if (!mRecording || !HasRoom(*this, 0))
        return;
    int32_t kind = event.mKind;
    if (kind >= EVENT_LBUTTON_DOWN && kind <= EVENT_MOUSE_MOVE)
    {
        // Positions are recorded as the widgets see them, so a replay in a
        // window of another size gives the same input.
        int32_t x = event.mX;
        int32_t y = event.mY;
        mWidgetManager->MouseToLogical(x, y);
        x = std::clamp(x, kMinPosition, kMaxPosition);
        y = std::clamp(y, kMinPosition, kMaxPosition);
        int32_t dx = x - mDemoMouseX;
        int32_t dy = y - mDemoMouseY;
        if (std::abs(dx) > kShortMoveLimit || std::abs(dy) > kShortMoveLimit)
        {
            WriteLongHeader(*this, DEMO_MOUSE_POS);
            mDemoBuffer.WriteNumBits(uint32_t(x), 12);
            mDemoBuffer.WriteNumBits(uint32_t(y), 12);
        }
        else if (dx != 0 || dy != 0)
        {
            WriteShortHeader(*this, 0);
            mDemoBuffer.WriteNumBits(uint32_t(dx), 6);
            mDemoBuffer.WriteNumBits(uint32_t(dy), 6);
        }
        if (kind != EVENT_MOUSE_MOVE)
        {
            static const int32_t kClickCodes[] = {1, -1, 3, 2, -2, 1, -1, 3};
            WriteShortHeader(*this, 1);
            mDemoBuffer.WriteNumBits(kind <= EVENT_RBUTTON_DOUBLE ? 1 : 0, 1);
            mDemoBuffer.WriteNumBits(uint32_t(kClickCodes[kind - EVENT_LBUTTON_DOWN]), 3);
        }
        mDemoMouseX = x;
        mDemoMouseY = y;
        return;
    }
    switch (kind)
    {
    case EVENT_MINIMIZE:
        WriteLongHeader(*this, DEMO_MINIMIZE);
        mDemoBuffer.WriteBoolean(event.mKey == 0);
        break;
    case EVENT_KEY_DOWN:
    case EVENT_ALT_KEY_DOWN:
        WriteLongHeader(*this, DEMO_KEY_DOWN);
        mDemoBuffer.WriteNumBits(uint32_t(event.mKey), 8);
        break;
    case EVENT_KEY_UP:
    case EVENT_ALT_KEY_UP:
        WriteLongHeader(*this, DEMO_KEY_UP);
        mDemoBuffer.WriteNumBits(uint32_t(event.mKey), 8);
        break;
    case EVENT_CHAR:
        WriteLongHeader(*this, DEMO_CHAR);
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(uint32_t(event.mKey), 16);
        break;
    case EVENT_QUIT: WriteLongHeader(*this, DEMO_QUIT); break;
    case EVENT_WHEEL:
        WriteLongHeader(*this, DEMO_WHEEL);
        mDemoBuffer.WriteNumBits(uint32_t(std::clamp(event.mKey / 120, -128, 127)), 8);
        break;
    case EVENT_FOCUS:
        WriteLongHeader(*this, DEMO_FOCUS);
        mDemoBuffer.WriteNumBits(event.mKey != 0 ? 1 : 0, 1);
        break;
    default: break;
    }
}

void LarkAppBase::DemoRecordCommand(int32_t command)
{
    if (!mRecording || !HasRoom(*this, 0))
        return;
    WriteLongHeader(*this, command);
}

void LarkAppBase::DemoNoteDisplay(int32_t refreshRate)
{
    mRefreshRate = refreshRate;
    if (!mRecording || !HasRoom(*this, 0))
        return;
    WriteLongHeader(*this, DEMO_DISPLAY);
    mDemoBuffer.WriteBoolean(mWindowed);
    mDemoBuffer.WriteByte(uint8_t(refreshRate));
}

void LarkAppBase::ReadDemoDisplayHeader()
{
    if (!mPlayback)
        return;
    // A recording whose platform noted no display has no such command; the
    // stream then goes on as it is.
    if (!HeaderPending(*this) || mUpdateCount != mDemoNextUpdate || mDemoShortForm || mDemoCommand != DEMO_DISPLAY)
        return;
    mDemoHeaderConsumed = true;
    mWindowed = mDemoBuffer.ReadBoolean();
    mRefreshRate = mDemoBuffer.ReadByte();
}

bool LarkAppBase::DemoReadCommandHeader()
{
    if (!HeaderPending(*this))
    {
        // Past the end of a demo file the run has ended where the recording
        // did: no further update runs.
        return mDemoFileLoaded && mUpdateCount >= mDemoEndUpdate;
    }
    return mUpdateCount == mDemoNextUpdate;
}

void LarkAppBase::ProcessDemoInput()
{
    if (!mPlayback)
        return;
    while (!mShuttingDown && HeaderPending(*this) && mUpdateCount == mDemoNextUpdate)
    {
        if (!IsInputCommand(*this))
        {
            // The result of an outside access: the operation takes it when
            // it runs. The only one that runs outside an update or an input
            // is the completion of the loading thread, which waits for the
            // live thread.
            if (mDemoLoadingCompleted && !mLoadingThreadCompleted)
                return;
            OutOfStep(*this, "found " + CommandName(*this) + " where input was expected");
        }
        mDemoHeaderConsumed = true;
        ReplayDemoInput();
    }
    if (!mShuttingDown && mDemoFileLoaded && StreamEnded(*this) && mUpdateCount >= mDemoEndUpdate)
    {
        // The recording ended here; a complete one has already replayed its
        // quit.
        Shutdown();
    }
}

void LarkAppBase::ReplayDemoInput()
{
    if (mDemoShortForm)
    {
        ReplayDemoMouse();
        return;
    }
    switch (mDemoCommand)
    {
    case DEMO_MOUSE_POS: ReplayDemoMouse(); break;
    case DEMO_FOCUS:
        mHasFocus = mDemoBuffer.ReadNumBits(1, false) != 0;
        DispatchFocus();
        break;
    case DEMO_MINIMIZE: SetMinimized(mDemoBuffer.ReadBoolean()); break;
    case DEMO_KEY_DOWN: mWidgetManager->KeyDown(mDemoBuffer.ReadNumBits(8, false)); break;
    case DEMO_KEY_UP: mWidgetManager->KeyUp(mDemoBuffer.ReadNumBits(8, false)); break;
    case DEMO_CHAR:
    {
        bool wide = mDemoBuffer.ReadNumBits(1, false) != 0;
        mWidgetManager->KeyChar(uint32_t(mDemoBuffer.ReadNumBits(wide ? 16 : 8, false)));
        break;
    }
    case DEMO_QUIT: Shutdown(); break;
    case DEMO_MOUSE_ENTER:
        mMouseInWindow = true;
        UpdateCursor();
        break;
    case DEMO_MOUSE_LEAVE:
        mWidgetManager->MouseExit(mDemoMouseX, mDemoMouseY);
        mMouseInWindow = false;
        UpdateCursor();
        break;
    case DEMO_LOADING_DONE: mDemoLoadingCompleted = true; break;
    case DEMO_WHEEL: mWidgetManager->MouseWheel(mDemoBuffer.ReadNumBits(8, true)); break;
    case DEMO_DISPLAY:
        mWindowed = mDemoBuffer.ReadBoolean();
        mRefreshRate = mDemoBuffer.ReadByte();
        break;
    default: break; // DEMO_EMPTY fills a gap
    }
}

void LarkAppBase::ReplayDemoMouse()
{
    if (mDemoShortForm && mDemoCommand == 1)
    {
        bool down = mDemoBuffer.ReadNumBits(1, false) != 0;
        int32_t code = mDemoBuffer.ReadNumBits(3, true);
        // As a live click does, a replayed one ends a pause.
        SetPaused(false);
        if (down)
            mWidgetManager->MouseDown(mDemoMouseX, mDemoMouseY, code);
        else
            mWidgetManager->MouseUp(mDemoMouseX, mDemoMouseY, code);
        return;
    }
    if (mDemoShortForm)
    {
        mDemoMouseX += mDemoBuffer.ReadNumBits(6, true);
        mDemoMouseY += mDemoBuffer.ReadNumBits(6, true);
        mForceDraw = true;
    }
    else
    {
        mDemoMouseX = mDemoBuffer.ReadNumBits(12, true);
        mDemoMouseY = mDemoBuffer.ReadNumBits(12, true);
    }
    int32_t rawX = mDemoMouseX;
    int32_t rawY = mDemoMouseY;
    mWidgetManager->LogicalToMouse(rawX, rawY);
    mWidgetManager->SetRawMousePos(rawX, rawY);
    mWidgetManager->MouseMove(mDemoMouseX, mDemoMouseY);
}

bool LarkAppBase::DemoSyncResult(int32_t command, const std::function<bool()>& live, bool whenEnded)
{
    if (Replaying(*this))
    {
        if (!TakeCommand(*this, command))
            return whenEnded;
        return mDemoBuffer.ReadNumBits(1, false) != 0;
    }
    bool result = live();
    if (Recording(*this) && HasRoom(*this, 0))
    {
        WriteLongHeader(*this, command);
        mDemoBuffer.WriteNumBits(result ? 1 : 0, 1);
    }
    return result;
}

bool LarkAppBase::DemoSyncSettingRead(uint32_t& type, std::vector<uint8_t>& data,
                                      const std::function<bool(uint32_t&, std::vector<uint8_t>&)>& live)
{
    if (Replaying(*this))
    {
        if (!TakeCommand(*this, DEMO_SETTING_READ) || mDemoBuffer.ReadNumBits(1, false) == 0)
            return false;
        if (BitsLeft(mDemoBuffer) < 32)
            OutOfStep(*this, "the stream ends inside a command");
        type = uint32_t(mDemoBuffer.ReadLong());
        ReadBytes(*this, ReadLength(*this, 8), data);
        return true;
    }
    bool found = live(type, data);
    if (Recording(*this) && HasRoom(*this, found ? data.size() : 0))
    {
        WriteLongHeader(*this, DEMO_SETTING_READ);
        mDemoBuffer.WriteNumBits(found ? 1 : 0, 1);
        if (found)
        {
            mDemoBuffer.WriteLong(int32_t(type));
            mDemoBuffer.WriteLong(int32_t(data.size()));
            mDemoBuffer.WriteBytes(data.data(), data.size());
        }
    }
    return found;
}

bool LarkAppBase::DemoSyncValueNames(std::vector<std::string>& names,
                                     const std::function<bool(std::vector<std::string>&)>& live, bool whenEnded)
{
    if (Replaying(*this))
    {
        names.clear();
        if (!TakeCommand(*this, DEMO_VALUE_NAMES))
            return whenEnded;
        if (mDemoBuffer.ReadNumBits(1, false) == 0)
            return false;
        // Each name takes at least its 16-bit length.
        uint32_t count = ReadLength(*this, 16);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (BitsLeft(mDemoBuffer) < 16)
                OutOfStep(*this, "the stream ends inside a command");
            uint16_t length = uint16_t(mDemoBuffer.ReadShort());
            if (int64_t(length) * 8 > BitsLeft(mDemoBuffer))
                OutOfStep(*this, "a recorded name runs past the end of the stream");
            std::string name(length, '\0');
            if (length != 0)
                mDemoBuffer.ReadBytes(&name[0], length);
            names.push_back(std::move(name));
        }
        return true;
    }
    bool found = live(names);
    size_t bytes = 0;
    bool fit = true;
    for (const std::string& name : names)
    {
        bytes += name.size() + 2;
        fit = fit && name.size() <= size_t(Buffer::kMaxStringLength);
    }
    if (Recording(*this) && found && !fit)
    {
        // The stream's string field cannot hold the name (the buffer refuses
        // it); the recording ends here, as it does when the stream is full.
        TracePrintf("Demo recording stopped at update %d: a value name is too long\n", int(mUpdateCount));
        mRecording = false;
    }
    if (Recording(*this) && HasRoom(*this, found ? bytes : 0))
    {
        WriteLongHeader(*this, DEMO_VALUE_NAMES);
        mDemoBuffer.WriteNumBits(found ? 1 : 0, 1);
        if (found)
        {
            mDemoBuffer.WriteLong(int32_t(names.size()));
            for (const std::string& name : names)
                mDemoBuffer.WriteString(name);
        }
    }
    return found;
}

bool LarkAppBase::DemoSyncFileRead(Buffer& data, const std::function<bool(Buffer&)>& live)
{
    if (Replaying(*this))
    {
        if (!TakeCommand(*this, DEMO_FILE_READ) || mDemoBuffer.ReadNumBits(1, false) == 0)
            return false;
        std::vector<uint8_t> bytes;
        ReadBytes(*this, ReadLength(*this, 8), bytes);
        data.Clear();
        if (!bytes.empty())
            data.SetDataBytes(bytes.data(), bytes.size());
        return true;
    }
    bool found = live(data);
    size_t length = found ? size_t(data.GetDataLen()) : 0;
    if (Recording(*this) && HasRoom(*this, length))
    {
        WriteLongHeader(*this, DEMO_FILE_READ);
        mDemoBuffer.WriteNumBits(found ? 1 : 0, 1);
        if (found)
        {
            mDemoBuffer.WriteLong(int32_t(length));
            if (length != 0)
                mDemoBuffer.WriteBytes(data.GetDataPtr(), length);
        }
    }
    return found;
}

void LarkAppBase::DemoSyncBuffer(Buffer& buffer)
{
    if (Replaying(*this))
    {
        if (!TakeCommand(*this, DEMO_BUFFER))
            return;
        std::vector<uint8_t> bytes;
        ReadBytes(*this, ReadLength(*this, 8), bytes);
        buffer.Clear();
        if (!bytes.empty())
            buffer.SetDataBytes(bytes.data(), bytes.size());
        return;
    }
    size_t length = size_t(buffer.GetDataLen());
    if (Recording(*this) && HasRoom(*this, length))
    {
        WriteLongHeader(*this, DEMO_BUFFER);
        mDemoBuffer.WriteLong(int32_t(length));
        if (length != 0)
            mDemoBuffer.WriteBytes(buffer.GetDataPtr(), length);
    }
}

void LarkAppBase::DemoSyncLarkString(LarkString& text)
{
    if (!mRecording && !mPlayback)
        return;
    Buffer buffer;
    bool wide = text.IsWide();
    buffer.WriteBoolean(wide);
    if (wide)
        buffer.WriteUTF8String(text);
    else
        buffer.WriteString(text.ToStdString());
    DemoSyncBuffer(buffer);
    buffer.SeekFront();
    wide = buffer.ReadBoolean();
    text = wide ? buffer.ReadUTF8String() : LarkString(buffer.ReadString());
}

void LarkAppBase::DemoRecordHTTPResult(int32_t transferId, int32_t result, const std::string& content)
{
    // Id, result and length: 9 bytes before the content.
    if (!Recording(*this) || !HasRoom(*this, content.size() + 9))
        return;
    WriteLongHeader(*this, DEMO_HTTP_RESULT);
    mDemoBuffer.WriteLong(transferId);
    mDemoBuffer.WriteByte(uint8_t(result));
    mDemoBuffer.WriteLong(int32_t(content.size()));
    mDemoBuffer.WriteBytes(content.data(), content.size());
}

bool LarkAppBase::DemoTakeHTTPResult(int32_t transferId, int32_t& result, std::string& content)
{
    // A transfer polls every update; only a result due now is its answer.
    if (!Replaying(*this) || mQuitRequested || !HeaderPending(*this) || mUpdateCount != mDemoNextUpdate ||
        mDemoShortForm || mDemoCommand != DEMO_HTTP_RESULT)
        return false;
    if (BitsLeft(mDemoBuffer) < 32 + 8)
        OutOfStep(*this, "the stream ends inside a command");
    int32_t start = mDemoBuffer.GetReadBitPos();
    if (mDemoBuffer.ReadLong() != transferId)
    {
        // Another transfer's result: it takes it when it polls.
        mDemoBuffer.SetReadBitPos(start);
        return false;
    }
    mDemoHeaderConsumed = true;
    result = mDemoBuffer.ReadByte();
    std::vector<uint8_t> bytes;
    ReadBytes(*this, ReadLength(*this, 8), bytes);
    content.assign(bytes.begin(), bytes.end());
    return true;
}

bool LarkAppBase::FileExists(const std::string& path, bool throughDemo)
{
    auto live = [&path]() {
        int64_t time = gPakInterface != nullptr ? gPakInterface->GetFileTime(path) : GetFileModTime(path);
        return time != 0;
    };
    if (!throughDemo)
        return live();
    return DemoSyncResult(DEMO_FILE_EXISTS, live, true);
}

bool LarkAppBase::RemoveFile(const std::string& path)
{
    if (mPlayback)
        return true;
    return Lark::RemoveFile(path);
}

void LarkAppBase::CopyToClipboard(const LarkString& text)
{
    if (!mPlayback)
        mPlatform->SetClipboard(text);
}

LarkString LarkAppBase::GetClipboard()
{
    LarkString text = mPlayback ? LarkString() : mPlatform->GetClipboard();
    DemoSyncLarkString(text);
    return text;
}

}
