#include "MyApp.h"

#include "common/DisplayMode.h"
#include "common/GameHelpers.h"
#include "common/LeaderboardMgr.h"
#include "common/PhysDrawing.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "dialogs/PowerupWidgetHooks.h"
#include "dialogs/ReplayDialog.h"
#include "dialogs/TrophyDialog.h"
#include "effects/LevelUpParticle.h"
#include "effects/ParticleEmitters.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "net/HTTPDemoBridge.h"
#include "net/NetMgr.h"
#include "objects/GameObjectFactory.h"
#include "play/BoardHooks.h"
#include "play/CurrentPlayerLink.h"
#include "play/ReplayFactsFillers.h"
#include "play/GameLogic.h"
#include "play/GamePad.h"
#include "play/RelaxSetup.h"
#include "play/ReplayDetails.h"
#include "play/TutorialDialog.h"
#include "scenery/BackgroundMgr.h"
#include "shell/ServiceLayer.h"
#include "shell/SkuMgr.h"
#include "progress/BulwarkProfile.h"
#include "progress/ChallengeScores.h"
#include "progress/MyProfileMgr.h"
#include "progress/PlayerFileNotices.h"
#include "progress/ProgressServices.h"
#include "progress/TrophyMgr.h"
#include "net/NetVOIP.h"
#include "profiles/HighScoreList.h"
#include "shell/StoryParser.h"

#include "PhysObj.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/x3d/X3DSettings.h"
#include "imagecodecs/ImageLoader.h"
#include "platform/Platform.h"
#include "resources/ResourceManager.h"
#include "sound/MusicInterface.h"
#include "widgets/DialogSkin.h"
#include "widgets/SimpleDialog.h"
#include "widgets/WidgetManager.h"

#include "core/OakException.h"
#include "files/PakFile.h"
#include "text/StringFormat.h"

#include <algorithm>

namespace Lark
{

namespace
{
// Key codes as the platform delivers them.
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyF1 = 112;
// A fraction setting is stored as an integer times this.
constexpr double kFractionScale = 100000.0;
}

MyApp::MyApp()
{
    Construct();
}

MyApp::MyApp(const PlatformFactory& makePlatform) : LarkAppBase(makePlatform)
{
    Construct();
}

void MyApp::Construct()
{
    SkuMgr::CreateDesktop();
    ResetPendingScreen();
    mCompanyName = "Morvi";
    mCompanyFullName = "Morvi Games";
    mProductName = "Glimmerfall";
    mRegistryKey = "Morvi\\Glimmerfall";
    // Framework defaults the game does without: shared texture pages,
    // pre-scaled font layers, palettized and cached manifest entries, and
    // the "_<name>" alpha pictures.
    gX3DSharedTexturesWanted = false;
    gImageFontPreScaledImages = false;
    gResourceDefaultPalettize = false;
    gResourceFontsUseCache = false;
    SetImageTryUnderscoreAlpha(false);
    gPhysObjFactory = CreateGameObject;
    InstallPhysDrawing();
    mWidth = 1024;
    mHeight = 768;
    mColorDepth = 32;
    mDefault3D = true;
    mScreenSlots = {&mBoard,       &mCreditsScreen, &mFameScreen, &mLevelScreen,
                    &mLoadingScreen, &mMainMenu,    &mMapScreen,  &mStoryScreen};
    mGamePad = new GamePad();
    mLeaderboardMgr = new LeaderboardMgr(this);
    mLevelParser = new LevelParser();
    mLevelParser->mProgressHook = [this](int mode) { return GetMaxProfileProgress(mode, false); };
    mNetMgr = new NetMgr(this);
    mProfileMgr = new MyProfileMgr(this);
    AddRefCount(mProfileMgr);
    mStoryParser = new StoryParser();
    mTrophyMgr = new TrophyMgr(this);
    mTrophyMgr->mBoardExists = [this] { return mBoard != nullptr; };
    // What the player-progress code reaches of the game, until exit.
    GetProgressServices().mApp = this;
    GetProgressServices().mLevels = mLevelParser;
    GetProgressServices().mLeaderboard = mLeaderboardMgr;
    // Replay headers name relax and duel games after their level's rank.
    gReplayLevelList = mLevelParser;
    // The version text is empty here, so the title ends in a blank.
    mTitle = FormatLarkString("Glimmer Fall %s", "");
    mProfileMgr->mTopmostOnly = true;
    mWindowScaleFactor = 0.6f;
    mResizable = true;
    mAllowMaximizeFullScreen = false;
    mHTTPDemoBridge = std::make_unique<HTTPDemoBridge>(*this);
    mPlayerFileNotices = std::make_unique<PlayerFileNotices>(this);
    InstallGameHooks();
}

MyApp::~MyApp()
{
    // The game's own shutdown steps run here when main did not ask for
    // them; the base's destructor would reach only its own.
    Shutdown();
    ProcessDeferredDeletions();
    RemoveGameHooks();
    GetProgressServices() = ProgressServices();
    if (gReplayLevelList == mLevelParser)
        gReplayLevelList = nullptr;
    delete mLeaderboardMgr;
    delete mLevelParser;
    delete mNetMgr;
    // Counted: a dialog may still hold it.
    ReleaseRefCount(mProfileMgr);
    delete mStoryParser;
    delete mTrophyMgr;
    mLeaderboardMgr = nullptr;
    mLevelParser = nullptr;
    mNetMgr = nullptr;
    mProfileMgr = nullptr;
    mStoryParser = nullptr;
    mTrophyMgr = nullptr;
    SkuMgr::Destroy();
}

void MyApp::InstallGameHooks()
{
    BackgroundMgr::sHooks.mPlayMusicTrack = [this](int track) { PlayMusicTrack(track, false); };
    BackgroundMgr::sHooks.mMusicChangePending = [this] { return mMusicDelay > 0; };
    InstallLevelUpHooks();
    InstallLevelUpNetServices(this);
    ToolTipHelper::sScreenTransitionRunning = [this] { return mTransition != nullptr; };
    // A hint on top holds the tips back, but for the hint dialog's own few
    // texts.
    ToolTipHelper::sTipsAllowed = [this] { return TutorialDialog::AllowsOtherPopups(this); };
    GameLogic::AppHooks& game = GameLogic::sHooks;
    game.mQuitToMainMenu = [this] { QuitToMainMenu(); };
    game.mStartBoard = [this](bool fresh) { StartBoard(fresh); };
    game.mPlayMusicTrack = [this](int track) { PlayMusicTrack(track, false); };
    game.mMusicChangePending = [this] { return mMusicDelay > 0; };
    game.mIsMusicPlaying = [this](int track) { return mMusicInterface != nullptr && mMusicInterface->IsPlaying(track); };
    game.mLastModalCloseUpdate = [this] { return mLastModalCloseUpdate; };
    game.mGamePad = mGamePad.Get();
    game.mShowReplayHelp = [this](GameLogic*) { ShowReplayHelpDialog(); };
    gBoardShellHooks.mSuppressPowerupZoom = [this] { mPowerupDialogNoSlideOnce = true; };
    gBoardShellHooks.mShowOptionsDialog = [this] { ShowOptionsDialog(); };
    gBoardShellHooks.mShowReplayFileDialog = [this](bool save) { ShowReplayFileDialog(save); };
    game.mMakeReplayDialog = [](Board* board) -> Dialog* { return new ReplayDialog(board); };
    InstallHintDialogHooks();
    InstallPowerupWidgetHooks(this);
    // The game modes read the current player's settings, power-ups and flags.
    InstallCurrentPlayerLink(this);
    // A saved replay's header names its player, mission and power-ups.
    InstallReplayFactsFillers(this);
    gBoardShellHooks.mShowTrophyDialog = [this] { TrophyDialog::Open(this, mTrophyMgr); };
    game.mCheckTrophies = [this](GameLogic*, int mode, bool debug) {
        mTrophyMgr->CheckTrophies(GetCurrentProfile(), mode, debug);
    };
    game.mHasNewTrophies = [this] { return !mTrophyMgr->mNewTrophies.empty(); };
    InstallSubsystemHooks();
    // The game modes' hooks and the makers of saved missions, relax games
    // and duels, so that the replay browser loads any of them in a fresh
    // run, before any game has been played.
    InstallRelaxModes(this);
}

void MyApp::RemoveGameHooks()
{
    RemoveSubsystemHooks();
    RemovePowerupWidgetHooks();
    gBoardShellHooks.mShowTrophyDialog = nullptr;
    GameLogic::sHooks.mCheckTrophies = nullptr;
    GameLogic::sHooks.mHasNewTrophies = nullptr;
    BackgroundMgr::sHooks.mPlayMusicTrack = nullptr;
    BackgroundMgr::sHooks.mMusicChangePending = nullptr;
    RemoveLevelUpHooks();
    ToolTipHelper::sScreenTransitionRunning = nullptr;
    ToolTipHelper::sTipsAllowed = nullptr;
    GameLogic::AppHooks& game = GameLogic::sHooks;
    game.mQuitToMainMenu = nullptr;
    game.mStartBoard = nullptr;
    game.mPlayMusicTrack = nullptr;
    game.mMusicChangePending = nullptr;
    game.mIsMusicPlaying = nullptr;
    game.mLastModalCloseUpdate = nullptr;
    game.mGamePad = nullptr;
    game.mShowReplayHelp = nullptr;
    gBoardShellHooks.mSuppressPowerupZoom = nullptr;
    gBoardShellHooks.mShowOptionsDialog = nullptr;
    gBoardShellHooks.mShowReplayFileDialog = nullptr;
    game.mMakeReplayDialog = nullptr;
    RemoveCurrentPlayerLink(this);
    RemoveReplayFactsFillers();
    if (gPhysObjFactory == CreateGameObject)
        gPhysObjFactory = nullptr;
}

bool MyApp::UpdateWhenMinimized()
{
    return mNetMgr->IsConnected();
}

void MyApp::UpdateFrames()
{
    LarkAppBase::UpdateFrames();
    mNetMgr->Update();
    mGamePad->Update();
    mPlayerFileNotices->Update();
    MusicTick();
    if (gPropertiesReloaded)
    {
        mNetMgr->ReapplyConnectionSettings();
        gPropertiesReloaded = false;
    }
}

void MyApp::ShutdownHook()
{
    mNetMgr->Disconnect(true);
    RemoveAllScreens();
    RemoveTransition();
    UnloadParticleEmitters();
    ClearGlobalDialogSkin();
    mResourceManager->DeleteResources("");
    ClearGameGlobalMaps();
}

void MyApp::SuspendHook()
{
    mPlatform->SetFloatHint(0.5f);
}

void MyApp::PreShutdownSave()
{
    for (RefPtr<BulwarkProfile>& profile : mDuelProfiles)
        if (profile)
            profile->SaveIfDirty();
    mProfileMgr->SaveProfiles();
    if (mChallengeScores)
        mChallengeScores->SaveIfDirty();
    mNetMgr->SaveNetProfiles();
    // No dialog comes any more: what these saves could not keep is told
    // now, or the player would never hear of it.
    mPlayerFileNotices->TellAtShutdown();
}

void MyApp::ReadFromRegistry()
{
    LarkAppBase::ReadFromRegistry();
    SkuMgr::sInstance->ReadSettings();
    ServiceLayer::OnSettingsRead();
    NetVOIP::ReadVolumeSetting(this);
    ReadGameSettings();
}

void MyApp::ReadGameSettings()
{
    bool highRes = true;
    mHighResSettingStored = RegistryReadBoolean("HighRes", highRes);
    int value = 0;
    if (RegistryReadInteger("AutoSaveNum", value))
        mAutoSaveNum = value;
    if (RegistryReadInteger("BackgroundContrast", value))
        gBackgroundContrast = float(std::clamp(value / kFractionScale, 0.0, 1.0));

    mCanUseHighRes = CanUseHighRes();
    const bool expectedHighRes = highRes || IsLargeDisplay();
    mFullScreenWanted = !mWindowed;
    ChooseResolution(32, true, mFullScreenWanted, false);
    // The art differs from what the stored window size was made for: the
    // base picks its default size instead.
    if ((GetDisplayMode() == 1) != expectedHighRes)
    {
        mPreferredWidth = 0;
        mPreferredHeight = 0;
    }
}

void MyApp::WriteToRegistry()
{
    // A run that failed leaves the settings as the last good run wrote them.
    if (GetExitStatus() != 0)
        return;
    LarkAppBase::WriteToRegistry();
    SkuMgr::sInstance->WriteSettings();
    ServiceLayer::OnSettingsWritten();
    NetVOIP::WriteVolumeSetting(this);
    WriteGameSettings();
}

void MyApp::WriteGameSettings()
{
    RegistryWriteBoolean("HighRes", GetDisplayMode() == 1);
    RegistryWriteInteger("AutoSaveNum", mAutoSaveNum);
    RegistryWriteInteger("BackgroundContrast", int(gBackgroundContrast * kFractionScale));
}

Dialog* MyApp::NewDialog(int id, bool modal, const LarkString& title, const LarkString& header,
                         const LarkString& footer, int buttonMode)
{
    auto* dialog = new SimpleDialog(id, modal, title, header, footer, buttonMode);
    const int width = std::max(600, int(dialog->mWidth));
    dialog->Resize((mWidth - width) / 2, 100, width, dialog->GetPreferredHeight(width));
    return dialog;
}

void MyApp::PreWindowHook() {}

void MyApp::HandleAppMessage(int type, AppMessage* message)
{
    LarkAppBase::HandleAppMessage(type, message);
    SkuMgr::sInstance->HandleAppMessage(type, message);
}

void MyApp::Mute(bool automatic)
{
    LarkAppBase::Mute(automatic);
    // Before the other player's hello the sound effects stay audible; the
    // music stays muted.
    if (mNetMgr->IsConnected() && !mNetMgr->HasReceivedHello())
    {
        const int count = mMuteCount;
        mMuteCount = 0;
        SetSfxVolume(mSfxVolume);
        mMuteCount = count;
    }
}

void MyApp::ModalClose()
{
    mLastModalCloseUpdate = mUpdateCount;
}

void MyApp::DialogButtonDepress(int dialogId, int buttonId)
{
    if (dialogId == 32)
        OnOptionsDialogClosed(buttonId);
    else
        KillDialog(dialogId);
}

void MyApp::RequestExit(bool exit)
{
    if (exit)
        Shutdown();
    else if (mBoard != nullptr)
        QuitToMainMenu();
}

bool MyApp::DebugKeyDown(int key)
{
    if (!(mDebugSwitch && IsDebugMode()))
        return LarkAppBase::DebugKeyDown(key);
    const bool control = mWidgetManager->mKeyDown[kKeyControl];
    if (control && key == 'J')
    {
        mMusicInterface->SetPositionFromEnd(mCurrentTrack, 1000000);
        return true;
    }
    if (key == kKeyF1)
    {
        if (!mWidgetManager->mKeyDown[kKeyShift])
        {
            LoadStringsAndDefinitions();
            mWidgetManager->MarkAllDirty();
        }
        else if (mLoadingThreadCompleted)
        {
            RebindResourceIds(*mResourceManager, true);
            LoadParticleEmitters();
            InstallDialogSkin();
            ClearUpdateBacklog(false);
        }
        gPropertiesReloaded = true;
        return true;
    }
    if (control && key >= '0' && key <= '9')
        return true;
    return LarkAppBase::DebugKeyDown(key);
}

bool MyApp::ControllerInput(int key, int character, bool down)
{
    return mNetMgr->HandleKey(key, character, down);
}

void MyApp::PreInitHook()
{
    // Without the pack file the data is read from disk. A damaged one stops
    // the start (Init shows the error, which names the file).
    const char* const pack = "pak/Glimmerfall.pak";
    try
    {
        OpenPakFile(pack, 0);
    }
    catch (const OakException& e)
    {
        ThrowOakException("Damaged data pack %s: %s", pack, e.mMessage.ToUTF8().c_str());
    }
}

}
