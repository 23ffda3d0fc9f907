/*
 * Runs the free-play mode on top of GameLogic: choosing and switching level files, loading the
 * player's record, the end of a level and the mode's dialogs. A path comes from a pending name,
 * else from the next-level hook. SwitchToLevel and LoadLevel each load it into a new LevelInstance
 * and store a loaded path in gLastRelaxLevel, which UseLastLevelName turns back into a pending
 * name. The mode reaches the application only through the static hooks, so an empty hook turns its
 * step into a no-op. A positive celebration frame blocks mouse input and adds the celebration to
 * the drawing.
 */
#include "play/RelaxLogic.h"

#include "common/ImageMgr.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/InterfaceMgr.h"
#include "play/LevelTransition.h"
#include "play/ReplayControl.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"
#include "scenery/BackgroundMgr.h"
#include "streams/DataSync.h"
#include "app/LarkAppBase.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

std::string gLastRelaxLevel;
bool gKeyCommandActive = false;
// Default-constructed: every hook stays empty until the set-up code assigns it.
RelaxLogic::Hooks RelaxLogic::sHooks;

namespace
{

// The file name the level list knows a level by ("levels/a.bin" -> "a.bin").
std::string LevelFileName(const std::string& path)
{
    // Both separators count, so "levels\a.bin" also gives "a.bin"; a path without either comes
    // back whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Raises the key-command flag for a scope, restoring it afterwards.
class KeyCommandScope
{
public:
    // Keeps the earlier value, so nested scopes restore the outer one.
    KeyCommandScope() : mOld(gKeyCommandActive) { gKeyCommandActive = true; }
    ~KeyCommandScope() { gKeyCommandActive = mOld; }

private:
    bool mOld;
};

}

RelaxLogic::RelaxLogic(Board* board) : GameLogic(board)
{
    mMode = kModeRelax;
    // The display is an InterfaceMgr, which GetInterface relies on when it casts GetDisplay back.
    SetDisplay(new InterfaceMgr(this));
}

RelaxLogic::~RelaxLogic() = default;

InterfaceMgr* RelaxLogic::GetInterface() const
{
    return static_cast<InterfaceMgr*>(GetDisplay());
}

bool RelaxLogic::IsCelebrating() const
{
    return mBackground->GetCelebrationFrame() > 0;
}

BulwarkProfile* RelaxLogic::GetRecordProfile() const
{
    // An empty profile hook means no profile; LoadRecord, UpdateLevelRecord and SaveProfile then
    // skip their work.
    return sHooks.mProfile ? sHooks.mProfile() : nullptr;
}

// ---- Levels

bool RelaxLogic::PlayNextLevel()
{
    std::string path;
    // A pending name is used once and cleared, so the next call falls through to the level list.
    if (!mPendingLevelName.empty())
    {
        path = mPendingLevelName;
        mPendingLevelName.clear();
    }
    else if (sHooks.mNextLevel)
    {
        // The hook gets only the file name, e.g. "a.bin" for "levels/a.bin", the form the level
        // list uses to leave the current level out.
        const std::string current = mLevel ? LevelFileName(mLevel->GetFilePath()) : std::string();
        path = sHooks.mNextLevel(mMode, current);
    }
    // With neither source the path stays empty and SwitchToLevel is still tried with it; its
    // result is returned.
    return SwitchToLevel(path);
}

bool RelaxLogic::ReloadCurrentLevel()
{
    // Nothing to reload without a current level or when that level has no file path.
    if (!mLevel || mLevel->GetFilePath().empty())
        return false;
    const std::string path = mLevel->GetFilePath();
    return SwitchToLevel(path);
}

void RelaxLogic::LoadLevelFile(const std::string& path)
{
    mLevelEnded = false;
    mBackground->StopCelebration();
    mReplayMgr->Clear();
    // The image cache is kept only when the same file loads again; any other file, or no current
    // level, clears it.
    const bool sameFile = mLevel && mLevel->GetFilePath() == path;
    if (!sameFile && mBoard != nullptr && mBoard->GetImageCache() != nullptr)
        mBoard->GetImageCache()->Clear();
}

void RelaxLogic::ShowBoardLoadError(const LarkString& message)
{
    // The board replaces this game by a bare one: keep it alive until the
    // caller has returned.
    RefPtr<RelaxLogic> keep(this);
    if (mBoard != nullptr)
        mBoard->ShowLoadError(message);
}

bool RelaxLogic::SwitchToLevel(const std::string& path)
{
    // Runs before the load, so even a failed load has cleared the replays, the celebration and the
    // level-ended flag.
    LoadLevelFile(path);
    RefPtr<LevelInstance> level(new LevelInstance(this));
    // Until it is handed on, the new level lives only in this RefPtr: on failure it is released
    // and the previous level stays current.
    if (!level->Load(path))
    {
        ShowBoardLoadError(level->GetErrorText());
        return false;
    }
    // Only a path that loaded is remembered for UseLastLevelName.
    gLastRelaxLevel = path;
    RefPtr<LevelTransition> transition;
    // Slides only from an existing level to a different file outside a key command; loading
    // "a.bin" over "a.bin" installs the level at once.
    if (!gKeyCommandActive && mLevel && mLevel->GetFilePath() != path)
    {
        // In this branch the transition carries the new level; SetLevel is called directly only in
        // the other branch.
        transition = new LevelTransition(this, level.Get());
        transition->SetHorizontal(-1.0f);
        transition->SetDelay(0);
    }
    else
    {
        SetLevel(level.Get());
    }
    SetTransition(transition.Get());
    return true;
}

void RelaxLogic::ClearForNewLevel()
{
    // A full reset, then the replays and the whole image cache, unlike LoadLevelFile, which keeps
    // the cache for the same file.
    ResetState(true);
    mReplayMgr->Clear();
    if (mBoard != nullptr && mBoard->GetImageCache() != nullptr)
        mBoard->GetImageCache()->Clear();
}

bool RelaxLogic::LoadLevel(const std::string& path)
{
    ClearForNewLevel();
    RefPtr<LevelInstance> level(new LevelInstance(this));
    // Installed before loading, so a failed load still leaves this new level current while the
    // message box shows its error text.
    SetLevel(level.Get());
    if (!level->Load(path))
    {
        ShowError(level->GetErrorText(), LarkString("Level Load Error"), kLoadErrorBoxFlags);
        return false;
    }
    gLastRelaxLevel = path;
    // Record and interface are refreshed here because no transition runs whose OnTransitionDone
    // would do it.
    LoadRecord();
    if (GetInterface() != nullptr)
        GetInterface()->Rebuild();
    return true;
}

void RelaxLogic::NewLevel()
{
    ClearForNewLevel();
    // Nothing is loaded into this level.
    SetLevel(new LevelInstance(this));
}

bool RelaxLogic::LoadPreviewLevel(LevelInfo* info)
{
    if (info == nullptr)
        return false;
    RefPtr<LevelInstance> level(new LevelInstance(this));
    const bool loaded = level->Load(info->GetFilePath());
    // Installed whether or not it loaded; the return value alone reports the failure.
    SetLevel(level.Get());
    mBackground->UseRelaxBackground();
    return loaded;
}

// ---- Slots

void RelaxLogic::OnTransitionDone()
{
    GameLogic::OnTransitionDone();
    // A partial reset: only a full reset would also switch to the relax background.
    ResetState(false);
    LoadRecord();
    if (GetInterface() != nullptr)
        GetInterface()->Rebuild();
    PlayMusic();
    // The skip lasts for one transition only.
    if (mSkipPowerupChoice)
        mSkipPowerupChoice = false;
    else
    {
        ShowPowerupDialog(true);
        // Without a power-up choice the level goes on as if it was closed.
        LarkAppBase* app = GetAppBase();
        // While the power-up dialog is showing this returns, so StartShot is not called here.
        if (app != nullptr && app->GetDialog(kPowerupDialog) != nullptr)
            return;
    }
    if (mLevel)
        mLevel->StartShot();
}

void RelaxLogic::LoadRecord()
{
    BulwarkProfile* profile = GetRecordProfile();
    ProfileRecord* record = nullptr;
    if (profile != nullptr && mLevel && !mLevel->GetFilePath().empty())
        record = profile->FindLevelRecord(mLevel->GetFilePath(), false);
    if (record != nullptr)
    {
        mBestShots = record->mBestShots;
        mRecord.CopyFrom(*record);
    }
    else
    {
        mBestShots = -1;
        mRecord.Clear();
    }
}

bool RelaxLogic::GoToNextLevel()
{
    PlayNextLevel();
    return true;
}

void RelaxLogic::ResetState(bool full)
{
    GameLogic::ResetState(full);
    // Cleared here; LoadRecord fills it again from the profile.
    mBestShots = -1;
    mBackground->StopCelebration();
    if (full)
        mBackground->UseRelaxBackground();
}

bool RelaxLogic::KeyChar(int ch)
{
    // '{' steps back and '}' forward, only when developer keys are allowed; the key is used up
    // even without a hook.
    if ((ch == '{' || ch == '}') && AllowsDeveloperKeys())
    {
        // Makes any level switch inside the hook happen at once; the flag drops back when this
        // block ends.
        KeyCommandScope scope;
        if (sHooks.mLoadAdjacentLevel)
            sHooks.mLoadAdjacentLevel(this, ch == '{');
        return true;
    }
    return GameLogic::KeyChar(ch);
}

void RelaxLogic::Restart(bool full)
{
    ResetState(full);
    // A full restart, or a level without a file, draws a new level; otherwise the same file
    // reloads, which SwitchToLevel does without sliding.
    if (full || !mLevel || mLevel->GetFilePath().empty())
        PlayNextLevel();
    else
        ReloadCurrentLevel();
}

void RelaxLogic::DialogButtonDepress(int dialogId, int buttonId)
{
    LarkAppBase* app = GetAppBase();
    // The dialog is killed before its button is handled; only three ids act further.
    if (app != nullptr)
        app->KillDialog(dialogId);
    ResetBoardMouseSettle();
    switch (dialogId)
    {
    case kQuitConfirmDialog:
        GameLogic::DialogButtonDepress(dialogId, buttonId);
        break;
    case kHintDialog:
        StartShotAfterHint();
        break;
    case kOutOfBallsDialog:
        RestartGame();
        break;
    default:
        break;
    }
}

void RelaxLogic::DrawInterface(Graphics* g)
{
    // The celebration is drawn first, under the display.
    if (IsCelebrating())
        mBackground->DrawCelebration(g);
    if (GetDisplay() != nullptr)
        GetDisplay()->Draw(g);
}

int RelaxLogic::GetPaddleControlValue()
{
    // Paddle input reads 0 while a transition runs.
    return mTransition ? 0 : GameLogic::GetPaddleControlValue();
}

int RelaxLogic::GetMedalRank()
{
    LevelInfo* info = mLevel ? mLevel->GetLevelInfo() : nullptr;
    // Without level info the rank falls back to 2.
    return info != nullptr ? info->GetMedalForShots(mLevel->GetShotsTaken()) : 2;
}

int RelaxLogic::GetShotLimit()
{
    LevelInfo* info = mLevel ? mLevel->GetLevelInfo() : nullptr;
    // The level's target at index 2 is the shot limit; without level info the base limit applies.
    return info != nullptr ? info->GetTarget(2) : GameLogic::GetShotLimit();
}

bool RelaxLogic::PrepareNextShot()
{
    // Reaching the limit ends the level as lost: with a limit of 10, the call after the tenth shot
    // shows the out-of-balls notice and prepares no shot.
    if (mLevel && mLevel->GetShotsTaken() >= GetShotLimit())
    {
        mLevelEnded = true;
        mLevel->MarkComplete();
        PlaySound(SOUND_LOSE, -1);
        ShowOutOfBallsNotice();
        return false;
    }
    // The duel mode skips power-up hints; a hint dialog that opens holds the shot until its button
    // runs StartShotAfterHint.
    if (mMode != kModeDuel)
    {
        CheckPowerupHints();
        LarkAppBase* app = GetAppBase();
        if (app != nullptr && app->GetDialog(kHintDialog) != nullptr)
            return false;
    }
    if (GetInterface() != nullptr)
        GetInterface()->Reset();
    return true;
}

void RelaxLogic::ShowOutOfBallsNotice()
{
    LarkAppBase* app = GetAppBase();
    if (app == nullptr)
        return;
    TutorialDialog* notice = nullptr;
    try
    {
        // The constructor may throw OakException; it is caught, so play goes on with no notice.
        notice = new TutorialDialog(kOutOfBallsText, kOutOfBallsButtonText, -1);
    }
    catch (const OakException&)
    {
        // No dialog skin: nothing can be shown.
        return;
    }
    // This id sends the notice's button to RestartGame in DialogButtonDepress.
    notice->mId = kOutOfBallsDialog;
    notice->Show();
    notice->mDialogListener = this;
    // Focus is set only when a board and a widget manager exist.
    if (mBoard != nullptr && app->mWidgetManager != nullptr)
        app->mWidgetManager->SetFocus(notice);
}

void RelaxLogic::MouseDown(int button)
{
    if (IsCelebrating())
        return;
    GameLogic::MouseDown(button);
}

bool RelaxLogic::AcceptsInput()
{
    // Input is refused for the whole celebration.
    return !IsCelebrating() && GameLogic::AcceptsInput();
}

void RelaxLogic::OnBallRefunded()
{
    if (GetInterface() != nullptr)
        GetInterface()->OnBallRefunded();
}

void RelaxLogic::OnLevelComplete()
{
    // Winning checks the trophies and starts the celebration; the profile is saved later, in
    // OnLevelEnd.
    mLevelEnded = true;
    CheckTrophies();
    PlaySound(SOUND_PASSLEVEL, -1);
    mBackground->StartCelebration();
    if (GetInterface() != nullptr)
        GetInterface()->BeginLevelEnd();
}

void RelaxLogic::OnLevelEnd()
{
    mLevelEnded = true;
    if (mLevel)
        mLevel->RecordProfileResult(true);
    // The record saves itself when it changed; the trophies checked when
    // the level was won are kept as well.
    SaveProfile();
}

void RelaxLogic::UseLastLevelName()
{
    // Taking the name clears it, so a second call before a new load does nothing and PlayNextLevel
    // falls back to the level list.
    if (gLastRelaxLevel.empty())
        return;
    mPendingLevelName = gLastRelaxLevel;
    gLastRelaxLevel.clear();
}

void RelaxLogic::BeginPlay()
{
    ResetState(true);
    PlayNextLevel();
}

void RelaxLogic::Sync(DataSync& sync)
{
    GameLogic::Sync(sync);
    // After the base state come the level-ended flag, byte alignment and a 16-bit reserved field,
    // in this order; reading must follow it, and the reserved value read is dropped.
    sync.SyncBool(mLevelEnded);
    sync.AlignToByte();
    uint16_t reserved = 0;
    sync.SyncShort(reserved);
}

void RelaxLogic::Update()
{
    GameLogic::Update();
    if (GetInterface() != nullptr)
        GetInterface()->Update();
}

bool RelaxLogic::UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot)
{
    BulwarkProfile* profile = GetRecordProfile();
    // Without a profile or a path nothing is recorded and false is returned.
    if (profile == nullptr || path.empty())
        return false;
    return profile->RecordLevelResult(path, shots, score, oneShot);
}

void RelaxLogic::SaveProfile()
{
    if (BulwarkProfile* profile = GetRecordProfile())
        profile->SaveIfDirty();
}

}
