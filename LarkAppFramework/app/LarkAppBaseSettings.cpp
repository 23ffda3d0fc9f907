// The application's settings in the registry emulation, under
// "SOFTWARE\<registry key>": typed reads and writes for every part of the
// program, the framework's own keys, the accelerated-drawing setting kept
// at exit, and whole-file reads and writes. Every access passes through the
// demo layer, so a recorded run replays the same answers.
#include "app/LarkAppBase.h"

#include "app/UserDataMgr.h"

#include "graphics/NativeDisplay.h"
#include "platform/Platform.h"

#include "streams/Buffer.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "registry/Registry.h"

#include <algorithm>
#include <cstring>

namespace Lark
{

namespace
{
// Type codes stored with every value. Each typed read checks the code, so a value written by one
// typed write reads as missing through a read of another type, such as an integer read of a string
// value.
const uint32_t kTypeString = 1;
const uint32_t kTypeBinary = 3;
const uint32_t kTypeInteger = 4;
// Read buffers of the typed reads, in bytes: a string value longer than
// kStringBufferSize - 1 characters reads as missing.
const uint32_t kStringBufferSize = 1023;
// Buffer for the wide-text read: 2046 bytes hold 1023 UTF-16 units.
const uint32_t kLarkStringBufferSize = 2046;

// Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void PutInt32(uint8_t* bytes, int32_t value)
{
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(v >> (8 * i));
}

// Inverse of PutInt32. Going through uint32_t keeps the sign, so FF FF FF FF reads back as -1.
int32_t GetInt32(const uint8_t* bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(bytes[i]) << (8 * i);
    return int32_t(v);
}

// Volumes are stored in whole percent, cut towards 0. The small offset keeps
// a volume that is a whole percent (0.57, held as 0.5699999...) from losing
// a percent at every save.
int32_t VolumeToPercent(double volume)
{
    // Example: 0.57 gives 57, 0.999 gives 99 and 1.0 gives 100.
    return int32_t(volume * 100.0 + 1e-6);
}

double PercentToVolume(int32_t percent)
{
    // Clamped to 0..1: a stored 150 reads as 1.0, -5 as 0.0, and 57 as 0.57.
    return std::min(1.0, std::max(0.0, percent / 100.0));
}
}

// Splits name at its last backslash: the part before becomes a subkey under the application's key,
// and the part after is the value name. "Video\Width" gives the value "Width" in the subkey
// "Video"; a name without a backslash names a value directly under the application's key.
std::string LarkAppBase::SettingsKeyPath(const std::string& name, std::string& valueName) const
{
    std::string key = RemoveTrailingSeparator("SOFTWARE\\" + mRegistryKey);
    size_t separator = name.rfind('\\');
    if (separator == std::string::npos)
    {
        valueName = name;
        return key;
    }
    valueName = name.substr(separator + 1);
    return key + "\\" + name.substr(0, separator);
}

// Answers false and writes nothing while the registry key is empty, as ReadFromRegistry leaves it
// when the strings give none.
bool LarkAppBase::RegistryWrite(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    if (mRegistryKey.empty())
        return false;
    std::string valueName;
    std::string key = SettingsKeyPath(name, valueName);
    return DemoSyncResult(
        DEMO_SETTING_WRITE,
        [&]() { return RegistryWriteValue(key, valueName, int(type), data, int(length)); }, true);
}

// *length is in-out: the buffer's capacity on entry, the bytes copied on return. buffer and type
// may be null; with a null buffer nothing is copied, but *length still reports the count. A null
// length answers false.
bool LarkAppBase::RegistryRead(const std::string& name, uint32_t* type, uint8_t* buffer, uint32_t* length)
{
    if (mRegistryKey.empty() || length == nullptr)
        return false;
    std::string valueName;
    std::string key = SettingsKeyPath(name, valueName);
    uint32_t capacity = *length;
    uint32_t foundType = 0;
    std::vector<uint8_t> bytes;
    bool found =
        DemoSyncSettingRead(foundType, bytes,
                            [&](uint32_t& outType, std::vector<uint8_t>& outBytes)
                            {
                                std::vector<uint8_t> read(capacity);
                                int readType = 0;
                                int readLength = int(capacity);
                                if (!RegistryReadValue(key, valueName, &readType, read.data(), &readLength))
                                    return false;
                                // The length the registry reports is clamped to 0..capacity: a
                                // negative one leaves no bytes, and a larger one is cut to the
                                // buffer that was read.
                                read.resize(std::min<size_t>(size_t(std::max(readLength, 0)), read.size()));
                                outType = uint32_t(readType);
                                outBytes.swap(read);
                                return true;
                            });
    if (!found)
        return false;
    // Never more than the caller's capacity, however many bytes the demo layer hands back.
    uint32_t count = std::min<uint32_t>(capacity, uint32_t(bytes.size()));
    if (count > 0 && buffer != nullptr)
        std::memcpy(buffer, bytes.data(), count);
    if (type != nullptr)
        *type = foundType;
    *length = count;
    return true;
}

bool LarkAppBase::RegistryWriteString(const std::string& name, const std::string& value)
{
    // Stored without a terminating zero: "abc" writes 3 bytes.
    return RegistryWrite(name, kTypeString, reinterpret_cast<const uint8_t*>(value.data()),
                         uint32_t(value.size()));
}

bool LarkAppBase::RegistryWriteLarkString(const std::string& name, const LarkString& value)
{
    // Narrow text and empty text go out as a string value; only non-empty wide text is stored as
    // binary.
    if (!value.IsWide() || value.IsEmpty())
        return RegistryWriteString(name, value.ToStdString());
    // Wide text keeps every character: UTF-16 units, little-endian.
    LarkString wide = value;
    const uint8_t* units = reinterpret_cast<const uint8_t*>(wide.GetUTF16Data());
    // Two bytes per unit: 5 characters store 10 bytes.
    return RegistryWrite(name, kTypeBinary, units, uint32_t(wide.Length()) * 2);
}

bool LarkAppBase::RegistryWriteInteger(const std::string& name, int value)
{
    uint8_t bytes[4];
    PutInt32(bytes, value);
    return RegistryWrite(name, kTypeInteger, bytes, 4);
}

bool LarkAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    // Booleans are stored as the integers 1 and 0, so RegistryReadInteger reads them as well.
    return RegistryWriteInteger(name, value ? 1 : 0);
}

bool LarkAppBase::RegistryWriteData(const std::string& name, const uint8_t* data, uint32_t length)
{
    return RegistryWrite(name, kTypeBinary, data, length);
}

bool LarkAppBase::RegistryReadString(const std::string& name, std::string& value)
{
    uint8_t buffer[kStringBufferSize];
    uint32_t length = sizeof(buffer);
    uint32_t type = 0;
    if (!RegistryRead(name, &type, buffer, &length) || type != kTypeString)
        return false;
    const char* text = reinterpret_cast<const char*>(buffer);
    // strnlen stops at the first zero byte or at the read length. A value stored without a
    // terminator therefore ends at its length, and one with an embedded zero is cut there.
    value.assign(text, strnlen(text, length));
    return true;
}

bool LarkAppBase::RegistryReadLarkString(const std::string& name, LarkString& value)
{
    uint8_t buffer[kLarkStringBufferSize];
    uint32_t length = sizeof(buffer);
    uint32_t type = 0;
    // Takes both forms RegistryWriteLarkString writes: string values as narrow text, binary values
    // as UTF-16 units.
    if (!RegistryRead(name, &type, buffer, &length))
        return false;
    const char* bytes = reinterpret_cast<const char*>(buffer);
    if (type == kTypeString)
    {
        value = LarkString(std::string(bytes, strnlen(bytes, length)));
        return true;
    }
    if (type == kTypeBinary)
    {
        // An odd byte count drops its last byte: 7 bytes give 3 units.
        value = LarkString(bytes, int(length / 2) * 2, true);
        return true;
    }
    return false;
}

bool LarkAppBase::RegistryReadInteger(const std::string& name, int& value)
{
    uint8_t buffer[4];
    uint32_t length = sizeof(buffer);
    uint32_t type = 0;
    // Anything but exactly four bytes under the integer type reads as missing, and value is then
    // left unchanged.
    if (!RegistryRead(name, &type, buffer, &length) || type != kTypeInteger || length != 4)
        return false;
    value = GetInt32(buffer);
    return true;
}

bool LarkAppBase::RegistryReadBoolean(const std::string& name, bool& value)
{
    int number = 0;
    if (!RegistryReadInteger(name, number))
        return false;
    value = number != 0;
    return true;
}

bool LarkAppBase::RegistryReadData(const std::string& name, uint8_t* buffer, uint32_t* length)
{
    uint32_t type = 0;
    // The type is checked after the copy: for a value of another type, buffer and *length are
    // already filled although false is answered.
    return RegistryRead(name, &type, buffer, length) && type == kTypeBinary;
}

bool LarkAppBase::RegistryGetValueNames(const std::string& subKey, std::vector<std::string>& names)
{
    if (mRegistryKey.empty())
        return false;
    // subKey is appended whole, not split at backslashes as value names are.
    std::string key =
        RemoveTrailingSeparator(RemoveTrailingSeparator("SOFTWARE\\" + mRegistryKey) + "\\" + subKey);
    return DemoSyncValueNames(
        names, [&](std::vector<std::string>& out) { return Lark::RegistryGetValueNames(key, out); }, true);
}

bool LarkAppBase::RegistryEraseKey(const LarkString& name)
{
    if (mRegistryKey.empty())
        return false;
    // name is a subkey path under the application's key; it is not split as in SettingsKeyPath.
    std::string key = RemoveTrailingSeparator("SOFTWARE\\" + mRegistryKey) + "\\" + name.ToStdString();
    return DemoSyncResult(
        DEMO_KEY_ERASE, [&]() { return RegistryDeleteKey(key); }, true);
}

void LarkAppBase::RegistryEraseValue(const LarkString& name)
{
    if (mRegistryKey.empty())
        return;
    std::string valueName;
    std::string key = SettingsKeyPath(name.ToStdString(), valueName);
    // Goes straight to RegistryDeleteValue, with no demo synchronisation and no result for the
    // caller.
    RegistryDeleteValue(key, valueName);
}

void LarkAppBase::ReadFromRegistry()
{
    // Set before the key check, so it holds even when no registry key is configured.
    mSettingsRead = true;
    // The string table's "RegistryKey" entry overrides the key set in code, which serves as its
    // default. An empty result turns every settings access off.
    mRegistryKey = GetStringWithDefault("RegistryKey", LarkString(mRegistryKey)).ToStdString();
    if (mRegistryKey.empty())
        return;
    int value = 0;
    if (RegistryReadInteger("MusicVolume", value))
        mMusicVolume = PercentToVolume(value);
    if (RegistryReadInteger("SfxVolume", value))
        mSfxVolume = PercentToVolume(value);
    if (mRememberMute && RegistryReadInteger("Muted", value))
        mMuteCount = std::max(value, 0);
    if (RegistryReadInteger("ScreenMode", value))
        mWindowed = value == 0;
    if (RegistryReadInteger("WSStretch", value))
        mWidescreenStretch = value != 0;
    // A missing or mistyped value leaves the field as it was, so its current value serves as the
    // default.
    RegistryReadInteger("PreferredX", mPreferredX);
    RegistryReadInteger("PreferredY", mPreferredY);
    RegistryReadInteger("PreferredWidth", mPreferredWidth);
    RegistryReadInteger("PreferredHeight", mPreferredHeight);
    if (RegistryReadInteger("CustomCursors", value))
        SetCustomCursors(value != 0);
    if (RegistryReadInteger("WaitForVSync", value))
        mWaitForVSync = value != 0;
    if (RegistryReadInteger("InProgress", value))
        mCleanExit = value == 0;
    // Cleared by the shutdown save: still set at the next start, it tells
    // that this run did not end cleanly. The registry file is otherwise
    // written only at exit, so the mark is saved now, or a crash would
    // leave no trace of it.
    if (!mScreenSaverMode && RegistryWriteInteger("InProgress", 1) && !mPlayback)
        RegistrySave();
}

void LarkAppBase::WriteToRegistry()
{
    if (mRegistryKey.empty())
        return;
    RegistryWriteInteger("MusicVolume", VolumeToPercent(mMusicVolume));
    RegistryWriteInteger("SfxVolume", VolumeToPercent(mSfxVolume));
    if (mRememberMute)
        RegistryWriteInteger("Muted", mMuteCount > mAutoMuteCount ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mWindowed ? 0 : 1);
    RegistryWriteInteger("WSStretch", mWidescreenStretch ? 1 : 0);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("PreferredWidth", mPreferredWidth);
    RegistryWriteInteger("PreferredHeight", mPreferredHeight);
    RegistryWriteInteger("CustomCursors", mCustomCursors ? 1 : 0);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteInteger("WaitForVSync", mWaitForVSync ? 1 : 0);
}

// Answers true only when the player was asked. With a stored choice, or a display that recommends
// 3D, the current state is stored without a question. Otherwise only a 3D state that is on leads
// to the question; answering No turns it off and stores nothing, so the question comes again next
// time.
bool LarkAppBase::StoreAccelerationSetting()
{
    if (!mDisplay3DChanged || mDisplay == nullptr)
        return false;
    int stored = 0;
    // Only whether a value is stored matters; its number goes unused.
    if (RegistryReadInteger("Is3D", stored) || mDisplay->Is3DRecommended())
    {
        RegistryWriteInteger("Is3D", mDisplay->mIs3D ? 1 : 0);
        return false;
    }
    if (!mDisplay->mIs3D)
        return false;
    // Switched on this run without a stored choice: the player decides
    // whether it stays on.
    LarkString title(mDisplayName);
    title.AppendCString(" ");
    title.Append(GetStringWithDefault("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation"));
    LarkString text = GetStringWithDefault(
        "HARDWARE_ACCEL_SWITCHED_ON", "Hardware Acceleration was switched on during this session.\r\n"
                                      "If this resulted in slower performance, it should be switched off.\r\n"
                                      "Would you like to keep Hardware Acceleration switched on?");
    // Asked through the platform directly, without the BeginPopup/EndPopup bracket that MsgBox
    // puts around its box.
    int answer = mPlatform->MsgBox(text, title, 0x20 | Platform::MSGBOX_YESNO, 1);
    mDisplay->mIs3D = answer == Platform::ANSWER_YES;
    if (mDisplay->mIs3D)
        RegistryWriteInteger("Is3D", 1);
    return true;
}

void LarkAppBase::SetCustomCursors(bool on)
{
    // The new setting takes effect at once through UpdateCursor.
    mCustomCursors = on;
    UpdateCursor();
}

bool LarkAppBase::WriteBytesToFile(const std::string& path, const void* data, uint32_t length, bool skipDemo)
{
    auto live = [&]()
    {
        // Through a temporary file renamed over the old one: a failed write
        // leaves the old file. Writing nothing still makes the file, but
        // counts as not written.
        bool written = WriteBytesToFileMakeDirs(path, data, long(length));
        return written && length > 0;
    };
    // With skipDemo the file is written at once, outside the demo layer.
    if (skipDemo)
        return live();
    return DemoSyncResult(DEMO_FILE_WRITE, live, true);
}

bool LarkAppBase::WriteBufferToFile(const std::string& path, const Buffer& buffer)
{
    return WriteBytesToFile(path, buffer.GetDataPtr(), uint32_t(buffer.GetDataLen()), true);
}

bool LarkAppBase::ReadBufferFromFile(const std::string& path, Buffer& buffer, bool skipDemo,
                                     uint64_t maxBytes)
{
    // Through the file layer: the pack file first, then the disk. An empty
    // file reads as missing.
    auto live = [&](Buffer& out) { return ReadFileToBuffer(path, out, maxBytes); };
    if (skipDemo)
        return live(buffer);
    return DemoSyncFileRead(buffer, live);
}

bool LarkAppBase::ReadUserFile(const std::string& name, Buffer& buffer, bool skipDemo)
{
    // Both user-file calls pass name and skipDemo on to mUserDataMgr unchanged.
    return mUserDataMgr->ReadFile(name, buffer, nullptr, skipDemo);
}

bool LarkAppBase::WriteUserFile(const std::string& name, const void* data, uint32_t length, bool skipDemo)
{
    return mUserDataMgr->WriteFile(name, data, length, skipDemo);
}

}
