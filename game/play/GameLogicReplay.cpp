// GameLogic: the command stream, shots, replay playback, sync checks and
// snapshots.
#include "play/GameLogic.h"
#include "MyApp.h"
#include "ParticleSystem.h"
#include "core/OakException.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "play/GameDisplay.h"
#include "play/PlayerProfileLink.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "play/ReplaySyncCheck.h"
#include "play/SyncSaveVersion.h"
#include "scenery/BackgroundMgr.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"
#include "debug/Trace.h"
#include "streams/DataWriter.h"
#include "text/StringFormat.h"
#include "widgets/Dialog.h"

namespace Lark
{

// When set, Sync handles only the version. Reading then gives a fresh, empty level, and the game
// is rebuilt from the file's replays.
bool gGameFileBody = false;
ReplayControlFactory gReplayControlFactory = nullptr;

namespace
{

// The replay speed a file or a peer can ask for is bounded, so that no
// stream can stall the loop with millions of steps per frame.
constexpr int kMaxReplaySpeed = 100;
// Number of updates mReplaySpeedHold is set to after a rewind. Update counts it down by one each
// frame.
constexpr int kRewindSpeedHold = 100;
constexpr int kReplayDialogId = 35;
constexpr int kReplayHelpFlag = 29;

}

bool GameLogic::IsReplayPlayback() const
{
    return mReplayMgr->GetMode() == ReplayControl::kPlaying;
}

void GameLogic::ApplyReplayEvent(const ReplayEvent& event)
{
    // Only recording stamps the event with the current update and stores it. The event is applied
    // in every mode, so live play and recording share one path.
    if (mReplayMgr->GetMode() == ReplayControl::kRecording)
    {
        ReplayEvent stamped = event;
        stamped.mUpdate = GetUpdateCount();
        mReplayMgr->AddEvent(stamped);
    }
    event.Apply(this);
}

bool GameLogic::OnShotStart()
{
    mStarted = true;
    // A shot started during playback is not recorded over the replay it came from.
    if (!IsReplayPlayback())
        mReplayMgr->StartRecording();
    return true;
}

bool GameLogic::OnShotEnd()
{
    // Returns false only when a played-back shot ends. That case also resets the replay speed and
    // restarts the music if a change is pending.
    switch (mReplayMgr->GetMode())
    {
    case ReplayControl::kRecording:
        mReplayMgr->StopRecording();
        return true;
    case ReplayControl::kPlaying:
        if (sHooks.mMusicChangePending && sHooks.mMusicChangePending())
            PlayMusic();
        ResetReplaySpeed();
        return false;
    default:
        return true;
    }
}

void GameLogic::ResetReplaySpeed()
{
    mReplaySpeed = 0;
    mReplaySpeedHold = 0;
    RecomputeBoardSteps();
}

void GameLogic::SetReplaySpeed(int steps)
{
    // Values below 2 mean normal speed (0), and values above 100 are capped. For example, 1 gives
    // 0 and 250 gives 100.
    if (steps < 2)
        mReplaySpeed = 0;
    else
        mReplaySpeed = steps > kMaxReplaySpeed ? kMaxReplaySpeed : steps;
}

void GameLogic::CreateReplayDetails()
{
    mReplayMgr->CreateDetails();
}

void GameLogic::CheckSync(const char* label, float a, float b)
{
    ReplaySyncCheck(this, a, b, label);
}

void GameLogic::StartReplayPlayback()
{
    // A finished level gets its replay details built before playback if it has none yet.
    if (mLevelEnded && !mReplayMgr->HasDetails())
        CreateReplayDetails();
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
    if (mDisplay)
        mDisplay->ClearParticles();
    // The top dialog is kept only when entering playback, not when restarting it.
    // ReleaseBoardReplayState restores it.
    if (!IsReplayPlayback() && mBoard != nullptr)
        mBoard->KeepTopDialog(2);
    // If the manager refuses playback, the particles are already cleared and the dialog kept, but
    // nothing else starts.
    if (!mReplayMgr->StartPlayback())
        return;
    ShowReplayDialog();
    PlayMusic();
    PlayerProfileLink* profile = GetActiveProfile();
    // The help is shown once per profile. The flag is set before the hook runs.
    if (!profile->TestFlag(kReplayHelpFlag))
    {
        profile->SetFlag(kReplayHelpFlag, true);
        if (sHooks.mShowReplayHelp)
            sHooks.mShowReplayHelp(this);
    }
}

void GameLogic::StopReplayPlayback()
{
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
    if (IsReplayPlayback())
        mReplayMgr->StopPlayback();
    if (GetAppBase() != nullptr)
        GetAppBase()->KillDialog(kReplayDialogId);
    ResetBoardMouseSettle();
    ReleaseBoardReplayState();
    PlayMusic();
}

void GameLogic::StepReplay(int delta)
{
    if (!IsReplayPlayback())
        return;
    // The background's render cache is held for the duration of the step. Particles are cleared
    // because a step jumps the game state.
    BackgroundMgr::CacheRenderGuard hold(*mBackground);
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
    mReplayMgr->Step(delta);
}

void GameLogic::RewindReplay()
{
    if (!IsReplayPlayback())
        return;
    BackgroundMgr::CacheRenderGuard hold(*mBackground);
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Clear(0);
    mReplayMgr->Rewind();
    mReplaySpeedHold = kRewindSpeedHold;
}

void GameLogic::RestoreLastReplayStart()
{
    mReplayMgr->RestoreLastReplayStart();
}

void GameLogic::ShowReplayDialog()
{
    if (GetAppBase() == nullptr || GetAppBase()->GetDialog(kReplayDialogId) != nullptr || !sHooks.mMakeReplayDialog)
        return;
    Dialog* dialog = sHooks.mMakeReplayDialog(mBoard);
    if (dialog == nullptr)
        return;
    // Centred on the 1024-unit-wide screen at the top. For example, a width of 400 gives x = 312.
    dialog->Move((1024 - dialog->mWidth) / 2, 0);
    GetAppBase()->AddDialog(kReplayDialogId, dialog);
    AddWidget(dialog);
}

void GameLogic::Sync(DataSync& sync)
{
    SyncSaveVersion(sync);
    if (gGameFileBody)
    {
        // The replays of the file rebuild the game.
        if (sync.IsReading())
            mLevel = new LevelInstance(this);
        return;
    }
    // Reading must follow the same order as writing: version, level play state, background, then
    // display.
    if (!mLevel)
        mLevel = new LevelInstance(this);
    mLevel->SyncPlayState(sync);
    mBackground->Sync(sync);
    if (mDisplay)
        mDisplay->Sync(sync);
}

void GameLogic::SaveSnapshot(DataSync& sync)
{
    InGameSnapshotScope snapshot;
    // The writer memory is sized before the write, and reference counts are cleared once the
    // snapshot is written.
    sync.SetWriterMemory(1024);
    Sync(sync);
    sync.ClearRefCounts();
}

bool GameLogic::RestoreSnapshot(DataSync& data)
{
    // An empty snapshot returns false without touching the game.
    if (data.GetWriter() == nullptr || data.GetWriter()->GetLength() == 0)
        return false;
    InGameSnapshotScope snapshot;
    DataSync sync;
    sync.SetReaderFromSync(data);
    try
    {
        Sync(sync);
        // AfterSync runs only when bytes remain after Sync has read its part.
        if (sync.GetReader()->GetBytesLeft() > 0)
            AfterSync(sync);
    }
    catch (const OakException& e)
    {
        // A failed read is reported through the board when there is one, and the restore returns
        // false.
        if (mBoard != nullptr)
            mBoard->ShowLoadError(LarkString(e.what()));
        return false;
    }
    if (GetAppBase() != nullptr)
        GetAppBase()->ClearUpdateBacklog(false);
    return true;
}

// ---- The sync check.

void ReplaySyncCheck(GameLogic* logic, float a, float b, const char* label)
{
    ReplayControl* replays = logic->GetReplayMgr();
    if (replays->GetMode() == ReplayControl::kRecording)
    {
        LevelInstance* level = logic->GetLevel();
        if (level == nullptr)
            return;
        // While recording, the pair is inserted at the level's in-play update count. Inside an
        // update it is one less, so the check lands on the update being run.
        int update = level->GetUpdatesInPlay() - (level->IsInUpdate() ? 1 : 0);
        replays->InsertSyncEvent(ReplayEvent::Init(ReplayEvent::kSyncCheck, a, b), update);
        return;
    }
    if (!logic->IsReplayPlayback())
        return;
    // During playback the values are compared pairwise from gSyncCheckIndex. With fewer than two
    // values left, the check is skipped and the index stays put.
    if (gSyncCheckIndex < 0 || static_cast<size_t>(gSyncCheckIndex) + 2 > gSyncCheckValues.size())
        return;
    float expectedA = gSyncCheckValues[gSyncCheckIndex];
    float expectedB = gSyncCheckValues[gSyncCheckIndex + 1];
    gSyncCheckIndex += 2;
    // NaN compares unequal to everything, itself included.
    if (a == expectedA && b == expectedB)
        return;
    // For example, "Sync Error (120 update)".
    std::string title = FormatString("Sync Error (%d update)", logic->GetUpdateCount());
    std::string text = FormatString("%s\r\n%f\r\n%f\r\n\r\n%f\r\n%f", label != nullptr ? label : "",
                                    static_cast<double>(a), static_cast<double>(expectedA),
                                    static_cast<double>(b), static_cast<double>(expectedB));
    if (gSyncErrorShown)
    {
        // The player already answered one of this playback: the rest go to
        // the trace only.
        TracePrintf("%s: %s\n", title.c_str(), text.c_str());
        return;
    }
    // "Ok" ends the boxes of this playback; "Cancel" asks to see the next
    // mismatch too.
    if (logic->ShowError(LarkString(text.c_str()), LarkString(title.c_str()), 1) == 1)
        gSyncErrorShown = true;
}

}
