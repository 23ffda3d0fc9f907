// Start-up: the settings hook, the end of Init, the loading thread and the
// hand-over to the main menu.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/TuningTables.h"
#include "effects/ParticleEmitters.h"
#include "levels/LevelParser.h"
#include "objects/Material.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "shell/SkuMgr.h"
#include "shell/MainMenu.h"
#include "progress/BulwarkProfile.h"
#include "progress/ChallengeScores.h"
#include "progress/MyProfileMgr.h"
#include "progress/PlayerFileNotices.h"
#include "profiles/ProfileNameDialog.h"
#include "progress/ProgressServices.h"
#include "progress/TrophyMgr.h"
#include "dialogs/MyDialogSkin.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "shell/StoryParser.h"

#include "debug/StartupTiming.h"
#include "debug/Trace.h"
#include "graphics/ImageUtil.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcePrefetch.h"
#include "sound/MusicInterface.h"
#include "widgets/Dialog.h"
#include "widgets/SimpleOptionsDialog.h"

#include "parse/ParseErrorBox.h"
#include "text/StringFormat.h"

namespace Lark
{

namespace
{
// The music tracks by number.
const char* const kMusicFiles[] = {"music/interface.ogg", "music/game.ogg", "music/boss.ogg",
                                   "music/winning_b.ogg"};

// The framework's messages that the string table words.
struct FrameworkText
{
    const char* mId;
    int mText;
};
const FrameworkText kFrameworkTexts[] = {{"HARDWARE_ACCEL_NOT_WORKING", 207},
                                         {"HARDWARE_ACCEL_CONFIRMATION", 208},
                                         {"HARDWARE_ACCEL_SWITCHED_ON", 209},
                                         {"FATAL_ERROR", 210},
                                         {"PLEASE_SET_COLOR_DEPTH", 211}};

std::string WithoutTrailingSeparator(std::string path)
{
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}
}

void MyApp::InitSettingsHook()
{
    // The framework's own messages in the game's words, where the data set
    // has them; the parameters file is required.
    LoadProperties("properties/default.xml", false, false);
    if (!LoadProperties("properties/params.xml", true, false))
        DoExit(1);
    mWindowed = !GetBooleanWithDefault("FullScreen", false);
    mNetDuelEnabled = GetBooleanWithDefault("NetDuel", false);
    InitPaths();
    LoadStringsAndDefinitions();
    mDebugSwitch = GetBooleanWithDefault("Cheat", false);
    if (mDebugSwitch && GetBooleanWithDefault("DebugOn", false))
        mDebugKeys = true;
}

void MyApp::LoadStringsAndDefinitions()
{
    // No touch interface here: only the edition's conditions are defined.
    ClearLocDefines();
    SkuMgr::sInstance->AddStringDefines();
    LoadStringTable("properties/strings.xml");
    LoadTweakVariables("properties/vars.xml", false);
    SimpleOptionsDialog::LoadTexts(GetStringTable(), 121, 134);
    ProfileMgr::SetTexts(GetStringTable(), 174, 186);
    for (const FrameworkText& text : kFrameworkTexts)
        SetString(text.mId, GetLocString(text.mText));
    Dialog::SetButtonCaptions(GetLocString(2), GetLocString(3), GetLocString(0), GetLocString(1));
    ApplyColorNameTable();
    const LarkString& group = GetLocString(6);
    if (!group.IsEmpty() && group.CharAt(0) < 0x80)
        SetDigitGroupSeparator(char(group.CharAt(0)));
    // A broken story offers retry or cancel; cancel ends the run (status 1).
    mStoryParser->Parse("properties/story.xml", true);
    while (!mTrophyMgr->Init())
    {
        if (MsgBox(LarkString(mTrophyMgr->mErrorText), "TrophyMgr error", kParseErrorBoxButtons) == kParseErrorBoxCancel)
            DoExit(1);
        LoadStringTable("properties/strings.xml");
    }
}

void MyApp::InitHook()
{
    // The art and window for the stored settings. The windowed size before
    // the choice is put back unless the choice changed the display.
    const int savedWindowedWidth = mWindowedWidth;
    const int savedWindowedHeight = mWindowedHeight;
    const int keptWidth = mWindowedWidth >= 1 ? mWindowedWidth : GetRealWidth();
    const int keptHeight = mWindowedHeight >= 1 ? mWindowedHeight : GetRealHeight();
    const int realWidthBefore = GetRealWidth();
    const int realHeightBefore = GetRealHeight();
    const bool is3D = Is3DAccelerated();
    const int artBefore = GetDisplayMode();
    ChooseResolution(32, is3D, mFullScreenWanted, false);
    StartupMark("art resolution chosen");
    // Drawn in software, the screen is made at the real size: a choice that
    // changes that size needs the display made again, also when the kept
    // window already has the new size.
    const bool realChanged = GetRealWidth() != realWidthBefore || GetRealHeight() != realHeightBefore;
    const bool changed = is3D ? GetDisplayMode() != artBefore
                              : (realChanged || GetRealWidth() != keptWidth || GetRealHeight() != keptHeight);
    if (changed)
    {
        mPreferredWidth = 0;
        mPreferredHeight = 0;
        ResetScreenMode();
    }
    else
    {
        mWindowedWidth = savedWindowedWidth;
        mWindowedHeight = savedWindowedHeight;
    }

    SetProfileFolder("users/" + SkuMgr::sInstance->GetProfileFolderPrefix());
    for (int track = kTrackMenu; track <= kTrackWinning; ++track)
        mMusicInterface->LoadMusic(track, kMusicFiles[track - 1]);

    mResourceManager->SetParamSubValue("images", WithoutTrailingSeparator(ImagePath("")));
    mResourceManager->SetParamSubValue("fonts", "fonts");
    LoadResourceManifest();
    StartupMark("resource manifest read");
    if (!mResourceManager->LoadResources("LoadingScreen") || !ExtractLoadingScreenResources(*mResourceManager))
        ShowResourceError(true);
    StartupMark("group LoadingScreen loaded");

    // The desktop edition starts without a preset player name.
    ProfileNameDialog::SetMaxNameLength(MyProfileMgr::kMaxNameLength);
    mProfileMgr->LoadProfiles(LarkString());
    LoadChallengeScores();
    StartupMark("profiles and challenge scores read");
    ShowLoadingScreen();
    UpdateScreenScale();
}

void MyApp::LoadingThreadProc()
{
    static const char* const kGroups[] = {"Init", "LoadingThread"};
    mLoadingTotal.store(mResourceManager->GetNumResources(kGroups[0]) +
                        mResourceManager->GetNumResources(kGroups[1]));
    for (const char* group : kGroups)
    {
        bool stopped = false;
        if (LoadGroupOnThread(group, stopped))
            continue;
        if (stopped)
            return;
        // The main thread sees the flag before the shutdown that shows the
        // error, and the loading screen never hands over.
        mLoadFailed.store(true, std::memory_order_release);
        ShowResourceError(true);
        return;
    }
    // A missing emitter offers retry or cancel through the main thread;
    // cancel ends the run with status 1.
    LoadParticleEmitters();
    StartupMark("particle emitters read");
}

bool MyApp::LoadGroupOnThread(const std::string& group, bool& stopped)
{
    // Hand-over: the records of the group belong to this thread until the
    // base publishes mLoadingThreadDone (release/acquire); the main thread
    // reads only the atomic count, mLoadFailed and mInitGroupLoaded. The
    // ids of a group are bound here and published by mInitGroupLoaded
    // (release) for the loading screen, which reads it with acquire before
    // it draws from them.
    mResourceManager->StartLoadResources(group);
    // Pictures and fonts decode on worker threads ahead of this one, which
    // still takes and binds them in the manifest's order. Not while a demo
    // records or plays: its file reads keep one order. The workers stop
    // with the group, or here on every early way out.
    if (!mRecording && !mPlayback)
        mResourceManager->PrefetchCurrentGroup(ResourcePrefetch::SuitableWorkerCount());
    struct StopPrefetchOnExit
    {
        ResourceManager& mManager;
        ~StopPrefetchOnExit() { mManager.StopPrefetch(); }
    } stopPrefetch{*mResourceManager};
    while (mResourceManager->LoadNextResource())
    {
        if (mShuttingDown.load())
        {
            stopped = true;
            return false;
        }
        mLoadingDone.fetch_add(1);
    }
    StartupMark(group == "Init" ? "group Init loaded" : "group LoadingThread loaded");
    if (mShuttingDown.load())
    {
        stopped = true;
        return false;
    }
    if (mResourceManager->HadError())
        return false;
    mResourceManager->mLoadedGroups.insert(group);
    if (!ExtractResourcesByName(*mResourceManager, group))
        return false;
    mInitGroupLoaded.store(true, std::memory_order_release);
    GroupLoadedOnThread(group);
    return true;
}

void MyApp::RebuildUIResources()
{
    if (!HasLoadFailed())
        InstallDialogSkin();
}

void MyApp::InstallDialogSkin()
{
    gDialogSkin = new MyDialogSkin();
    if (FONT_TINY_SYS != nullptr)
    {
        SetDefaultSmallFont(FONT_TINY_SYS, false);
        SetDebugFont(FONT_TINY_SYS);
    }
    Material::LoadImageParams();
    ClearGameGlobalMaps();
    Board* board = static_cast<Board*>(mBoard);
    if (board != nullptr && board->GetLogic() != nullptr)
        board->GetLogic()->ReloadGraphics(true);
}

void MyApp::OnLoadingDone()
{
    mYieldToLoadingThread = false;
    StartupMark("loading screen hands over");
    LoadLevels();
    StartupMark("level list read");
    ShowMainMenu();
    StartupMark("main menu built");
    if (mMainMenu != nullptr)
        static_cast<MainMenu*>(mMainMenu)->StartSlideIn();
    // The menu's track otherwise starts only with the maker's logo, which a
    // run without that logo never shows; a track already playing goes on.
    PlayMusicTrack(1, false);
    // What went wrong with the settings or the player files while they were
    // read is told over the menu.
    mPlayerFileNotices->SetReady();
    // The start-up is over: a developer (and a script that starts the game
    // on damaged data) reads in the trace that it went well.
    TraceLine("Loading done: main menu shown");
}

void MyApp::LoadLevels()
{
    if (mLevelsLoaded)
        return;
    const char* const path = "levels/levels.xml";
    for (;;)
    {
        // A list that parses is taken even when it holds no level for a mode:
        // that mode says so when the player chooses it.
        if (mLevelParser->Parse(path, false))
        {
            mLevelsLoaded = true;
            return;
        }
        if (MsgBox(mLevelParser->GetErrorText(), "Levels.xml error", kParseErrorBoxButtons) == kParseErrorBoxCancel)
            DoExit(1);
    }
}

void MyApp::LoadChallengeScores()
{
    mChallengeScores = ChallengeScores::Load();
}

void MyApp::RecordChallengeScore(bool mark)
{
    BulwarkProfile* player = GetCurrentProfile();
    if (player == nullptr || !mChallengeScores)
        return;
    ChallengeScores::Record(*mChallengeScores, player, mChallengeScore, mChallengeNumber, mark);
}

}
