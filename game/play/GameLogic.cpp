#include "play/GameLogic.h"
#include "MyApp.h"
#include "common/SoundMgr.h"
#include "levels/LevelInstance.h"
#include "objects/GameObj.h"
#include "play/Board.h"
#include "play/ReplayDetails.h"
#include "play/ReplayEvent.h"
#include "play/ReplayMgr.h"
#include "play/SyncSaveVersion.h"
#include "levels/LevelInfo.h"
#include "ParticleSystem.h"
#include "core/OakException.h"
#include "dialogs/DoOverDialog.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

bool gInGameSnapshot = false;

GameLogic::GameLogic(Board* board) : mReplayMgr(new ReplayMgr(this)), mBoard(board)
{
    if (board != nullptr)
        mApp = board->GetApp();
}

GameLogic::~GameLogic() = default;

void GameLogic::SetLevel(LevelInstance* level)
{
    mLevel = level;
}

void GameLogic::GetMousePosition(int& x, int& y) const
{
    x = 512;
    y = 384;
    if (mApp == nullptr || mApp->mWidgetManager == nullptr)
        return;
    x = mApp->mWidgetManager->mLastMouseX;
    y = mApp->mWidgetManager->mLastMouseY;
}

bool GameLogic::IsTopDialog(int dialogId) const
{
    if (mApp == nullptr || mApp->mDialogList.empty())
        return false;
    return mApp->mDialogList.back()->mId == dialogId;
}

void GameLogic::PlaySoundRequest(const SoundPlayParams& params)
{
    if (gSimulatingPath || gSuppressSounds || mBoard == nullptr)
        return;
    SoundPlayParams request = params;
    if (request.mRepeatGap < 0)
        request.mRepeatGap = 4;
    mBoard->GetSoundMgr()->Play(request);
}

void GameLogic::PlaySound(int soundId, int repeatGap)
{
    PlaySoundRequest(SoundPlayParams(soundId, repeatGap));
}

void GameLogic::PlaySoundDelayed(int soundId, int delay, int repeatGap)
{
    PlaySoundRequest(SoundPlayParams::Delayed(soundId, delay, repeatGap));
}

void GameLogic::PlaySoundEx(int soundId, float pitch, int repeatGap)
{
    PlaySoundRequest(SoundPlayParams::Pitched(soundId, pitch, repeatGap));
}

void GameLogic::ApplyReplayEvent(const ReplayEvent& event)
{
    ReplayEvent stamped = event;
    stamped.mUpdate = GetUpdateCount();
    if (mReplayMgr->IsRecording())
        mReplayMgr->AddEvent(stamped);
    stamped.Apply(this);
}

bool GameLogic::IsReplayPlayback() const
{
    return mReplayMgr->IsPlayingBack();
}

bool GameLogic::OnShotStart()
{
    if (!IsReplayPlayback())
        mReplayMgr->BeginRecording();
    return true;
}

bool GameLogic::OnShotEnd()
{
    if (mReplayMgr->IsRecording())
    {
        mReplayMgr->StopRecording();
        return true;
    }
    if (IsReplayPlayback())
    {
        mReplaySpeed = 0;
        return false;
    }
    return true;
}

void GameLogic::Sync(DataSync& sync)
{
    SyncSaveVersion(sync);
    if (gSaveGameFileBody)
    {
        // A saved game's replays rebuild the level.
        if (sync.IsReading())
            mLevel = new LevelInstance(this);
        return;
    }
    if (!mLevel)
        mLevel = new LevelInstance(this);
    mLevel->SyncPlayState(sync);
}

bool GameLogic::IsLevelOver() const
{
    return mLevel && mLevel->GetPlayState() == LevelInstance::kLevelFinished;
}

void GameLogic::FillReplayFacts(ReplayGameFacts& facts) const
{
    facts.mMode = mMode;
    facts.mFinished = mFinished;
    facts.mLevelOver = IsLevelOver();
    facts.mHasDetails = mReplayDetails.Get() != nullptr;
    facts.mMedalRank = GetMedalRank();
    facts.mPowerups = static_cast<int>(const_cast<GameLogic*>(this)->GetActivePowerups());
    if (!mLevel)
        return;
    facts.mHasLevel = true;
    facts.mLevelShots = mLevel->GetShotsTaken();
    facts.mLevelScore = mLevel->GetScore();
    facts.mLevelRefunds = mLevel->GetRefunds();
    if (LevelInfo* info = mLevel->GetLevelInfo())
        facts.mBossLevel = info->IsBoss();
}

void GameLogic::SetReplayDetails(ReplayDetails* details)
{
    mReplayDetails = details;
}

int GameLogic::GetUpdateCount() const
{
    return mLevel ? mLevel->GetUpdatesInPlay() : 0;
}

int GameLogic::ShowResultText(bool second, int kind)
{
    (void)second;
    (void)kind;
    // Without its own text the result stays for the standard time.
    return 80;
}

namespace
{

// Objects write their snapshot-only state while it is set.
class GameSnapshotScope
{
public:
    GameSnapshotScope() : mOld(gInGameSnapshot) { gInGameSnapshot = true; }
    ~GameSnapshotScope() { gInGameSnapshot = mOld; }
    GameSnapshotScope(const GameSnapshotScope&) = delete;
    GameSnapshotScope& operator=(const GameSnapshotScope&) = delete;

private:
    bool mOld;
};

}

bool GameLogic::SaveSnapshot(DataSync& sync)
{
    GameSnapshotScope snapshot;
    sync.SetWriterMemory(1024);
    Sync(sync);
    sync.ClearRefCounts();
    return true;
}

bool GameLogic::RestoreSnapshot(DataSync& written)
{
    const DataWriter* writer = written.GetWriter();
    if (writer == nullptr || writer->GetLength() == 0)
        return false;
    GameSnapshotScope snapshot;
    DataSync read;
    read.SetReaderFromSync(written);
    try
    {
        Sync(read);
        if (read.GetReader()->GetBytesLeft() > 0)
            AfterSync(read);
    }
    catch (const OakException&)
    {
        // The level kept its state; the mode reports the failure.
        return false;
    }
    return true;
}

bool GameLogic::OpenDoOverDialog()
{
    if (mApp == nullptr || !mLevel)
        return false;
    return DoOverDialog::Open(mApp, this, mLevel.Get());
}

void GameLogic::AddWidget(Widget* widget)
{
    if (mBoard != nullptr)
        mBoard->AddWidget(widget);
}

ParticleSystem* GameLogic::GetParticleMgr() const
{
    return mBoard != nullptr ? mBoard->GetParticles() : nullptr;
}

bool GameLogic::AllowsDeveloperKeys() const
{
    // A mode without a board answers for the running application.
    LarkAppBase* app = mApp != nullptr ? static_cast<LarkAppBase*>(mApp) : gLarkApp;
    if (app == nullptr || !app->mDebugKeys)
        return false;
    return !IsReplayPlayback() && !IsNetworkDuel();
}

bool GameLogic::UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot)
{
    (void)path;
    (void)shots;
    (void)score;
    (void)oneShot;
    return false;
}

}
