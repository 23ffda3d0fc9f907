// The command line, the choice of the demo file, reading and writing it, and
// the keys that steer a playback. The command stream itself is recorded and
// replayed in LarkAppBaseDemoStream.cpp.
#include "app/LarkAppBase.h"

#include "app/DemoFile.h"
#include "platform/Platform.h"

#include "files/FileUtil.h"
#include "math/MersenneTwister.h"
#include "files/PathUtil.h"
#include "debug/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <sys/stat.h>

namespace Lark
{

namespace
{
// The longest identity a refusal message repeats from a file.
const size_t kMaxShownIdentity = 255;

// The user-data folder in front of a relative name; an absolute path (or a
// drive-letter path) is used as given.
std::string InDataFolder(const std::string& name)
{
    bool absolute = !name.empty() && IsPathSeparator(name[0]);
    bool driveLetter = name.size() >= 2 && (name[1] == ':' || (name.size() >= 3 && name[2] == '\\'));
    if (absolute || driveLetter)
        return name;
    return GetAppDataDir() + name;
}

// The option's number, clamped to the int32 range; 0 for text that is not
// a number.
int32_t OptionNumber(const std::string& value)
{
    long long n = std::strtoll(value.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

// The numbered demo selection: the number as given less one, 0 below 1.
int32_t DemoIndex(const std::string& value)
{
    int32_t n = OptionNumber(value);
    return n < 1 ? 0 : n - 1;
}
}

void LarkAppBase::ParseCommandLine()
{
    mCommandLineParsed = true;
    std::string line = mPlatform->GetCommandLine();
    // Skip the program's name: a quoted part up to its closing quote, else
    // everything up to the first blank.
    size_t end;
    if (!line.empty() && line[0] == '"')
    {
        end = line.find('"', 1);
        if (end == std::string::npos)
            return;
        ++end;
    }
    else
    {
        end = line.find(' ');
    }
    if (end == std::string::npos || end >= line.size())
        return;
    size_t start = line.find(' ', end);
    if (start == std::string::npos)
        return;
    ParseCommandLineString(line.substr(start + 1));
}

void LarkAppBase::ParseCommandLineString(const std::string& text)
{
    std::string name;
    std::string value;
    bool inValue = false;
    bool quoted = false;
    auto endPair = [&]() {
        if (!name.empty())
            HandleCmdLineParam(name, value);
        name.clear();
        value.clear();
        inValue = false;
    };
    for (char c : text)
    {
        if ((c == ' ' || c == '\t') && !quoted)
        {
            endPair();
        }
        else if (c == '"')
        {
            quoted = !quoted;
            if (!quoted)
                endPair();
        }
        else if (c == '=' && !inValue)
        {
            inValue = true;
        }
        else
        {
            // An '=' after the first one belongs to the value (a path may
            // hold one).
            (inValue ? value : name) += c;
        }
    }
    endPair();
}

void LarkAppBase::HandleCmdLineParam(const std::string& name, const std::string& value)
{
    // An option that takes a value must carry it after '=': "-changedir
    // build/data" would otherwise start from the working folder and then
    // stop on the folder as an unknown option.
    const char* form = name == "-changedir"  ? "-changedir=<folder>"
                       : name == "-demofile" ? "-demofile=<file>"
                                             : nullptr;
    if (form != nullptr && value.empty())
    {
        LarkString text = GetStringWithDefault("COMMANDLINE_PARAM_NEEDS_VALUE",
                                               "This start-up option needs its value after '=': ");
        text.AppendStdString(form);
        PopupError(text, false);
        DoExit(1);
    }
    if (name == "-play" || name == "-playnum")
    {
        mPlayback = true;
        mRecording = false;
        if (name == "-playnum")
            mPlayNumber = DemoIndex(value);
    }
    else if (name == "-record" || name == "-recnum")
    {
        mRecording = true;
        mPlayback = false;
        if (name == "-recnum")
            mRecordNumber = DemoIndex(value);
    }
    else if (name == "-demofile")
    {
        mDemoFileName = InDataFolder(value);
    }
    else if (name == "-screensaver")
    {
        mScreenSaverMode = true;
    }
    else if (name == "-changedir")
    {
        mStartDir = value;
    }
    else if (name == "-crash")
    {
        // Accepted for the launchers that pass it; it changes nothing here.
    }
    else
    {
        LarkString text = GetStringWithDefault("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ");
        text.AppendStdString(name);
        PopupError(text, false);
        DoExit(1);
    }
}

void LarkAppBase::PlaceDemoFileInDataFolder()
{
    // The working folder is the resource folder by now, and a demo written
    // there would land among the game's data. "-demofile" already put the
    // folder in front when it was known; the default name gets it here,
    // after the settings hooks have settled the folder.
    mDemoFileName = InDataFolder(mDemoFileName);
}

void LarkAppBase::SelectRecordDemoFile(int32_t)
{
    // The newest existing demo's number; this system keeps no numbered
    // series, so the count always starts at 0.
    int32_t last = 0;
    mDemoFileName = InDataFolder(mDemoBaseName + std::to_string(last + 1) + ".dmo");
}

void LarkAppBase::SelectPlaybackDemoFile(int32_t number)
{
    int32_t last = 0;
    int64_t index = int64_t(last) - std::max(number, 0);
    mDemoFileName = InDataFolder(mDemoBaseName + std::to_string(index) + ".dmo");
}

bool LarkAppBase::ReadDemoFile(std::string& error)
{
    std::vector<uint8_t> bytes;
    switch (ReadRegularFile(mDemoFileName, DemoFile::kMaxFileBytes, bytes))
    {
    case FileReadResult::kRead:
        break;
    case FileReadResult::kMissing:
        error = "Demo file not found: " + mDemoFileName;
        return false;
    case FileReadResult::kNotAFile:
    case FileReadResult::kFailed:
        error = "Demo file cannot be read: " + mDemoFileName;
        return false;
    case FileReadResult::kTooLarge:
        error = "Invalid demo file. " + mDemoFileName + ": the file is too large";
        return false;
    }

    DemoFile file;
    std::string reason;
    if (!file.Parse(bytes.data(), bytes.size(), reason))
    {
        error = "Invalid demo file. " + mDemoFileName + ": " + reason;
        return false;
    }
    if (file.mIdentity != mProductVersion)
    {
        error = "This demo file appears to be for '" + file.mIdentity.substr(0, kMaxShownIdentity) + "' (" +
                mDemoFileName + ")";
        return false;
    }

    mRandomSeed = file.mSeed;
    SeedRandom(mRandomSeed);
    mDemoMarks = file.mMarks;
    mDemoEndUpdate = file.mEndUpdate;
    mDemoBuffer.Clear();
    if (!file.mStream.empty())
        mDemoBuffer.SetDataBytes(file.mStream.data(), file.mStream.size());
    mDemoBuffer.SeekFront();
    mDemoNextUpdate = 0;
    mDemoHeaderConsumed = true;
    mDemoCommandCount = 0;
    mDemoFileLoaded = true;
    return true;
}

void LarkAppBase::WriteDemoFile()
{
    // A recording whose stream outgrew the buffer stopped recording but
    // still writes what it holds.
    bool stopped = !mRecording && !mPlayback && mDemoBuffer.GetDataLenBits() != 0;
    if (!mRecording && !stopped)
        return;
    DemoFile file;
    file.mSeed = mRandomSeed;
    file.mIdentity = mProductVersion;
    file.mMarks = mDemoMarks;
    file.mEndUpdate = mUpdateCount;
    const uint8_t* data = mDemoBuffer.GetDataPtr();
    if (data != nullptr)
        file.mStream.assign(data, data + mDemoBuffer.GetDataLen());
    std::vector<uint8_t> bytes = file.Serialise();
    // Written to a temporary file and renamed, so an earlier demo of the
    // same name survives a failed write.
    if (!WriteBytesToFileMakeDirs(mDemoFileName, bytes.data(), long(bytes.size())))
    {
        TracePrintf("Demo file could not be written: %s\n", mDemoFileName.c_str());
        std::fprintf(stderr, "Demo file could not be written: %s\n", mDemoFileName.c_str());
    }
}

void LarkAppBase::DemoPlaybackKey(int32_t character)
{
    // Seconds before the end that the digit keys run to.
    static const int32_t kSecondsBeforeEnd[] = {120, 90, 60, 30, 10, 5};
    switch (character)
    {
    case '+': mSpeed *= 1.5; break;
    case '-': mSpeed /= 1.5; break;
    case '=': mSpeed = 1.0; break;
    case '0': mDemoTargetUpdate = mDemoEndUpdate; break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        mDemoTargetUpdate = mDemoEndUpdate - kSecondsBeforeEnd[character - '4'] * 1000 / mUpdatePeriod;
        break;
    case 'M':
    case 'm': mDemoFastForward = true; break;
    case 'N':
    case 'n':
        mDemoTargetUpdate = mUpdateCount + 1;
        mDemoStepDraw = true;
        break;
    case 'P':
    case 'p':
        mDemoHold = !mDemoHold;
        mLastTimerTick = GetClockMs();
        mTimeAccum = 0;
        break;
    case 'S':
    case 's': ToggleDemoSound(); break;
    default: break;
    }
}

void LarkAppBase::ToggleDemoSound()
{
    if (GetMusicVolume() != 0)
    {
        mSavedMusicVolume = mMusicVolume;
        SetMusicVolume(0);
    }
    else
    {
        SetMusicVolume(mSavedMusicVolume);
    }
    if (GetSfxVolume() != 0)
    {
        mSavedSfxVolume = mSfxVolume;
        SetSfxVolume(0);
    }
    else
    {
        SetSfxVolume(mSavedSfxVolume);
    }
}

}
