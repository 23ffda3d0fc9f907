#include "play/GameLogic.h"
#include "MyApp.h"
#include "common/SoundMgr.h"
#include "levels/LevelInstance.h"
#include "objects/GameObj.h"
#include "play/Board.h"
#include "play/ReplayEvent.h"
#include "ParticleSystem.h"
#include "core/OakException.h"
#include "dialogs/DoOverDialog.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

bool gInGameSnapshot = false;

GameLogic::GameLogic(Board* board) : mBoard(board)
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
    stamped.Apply(this);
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
    if (!mLevel)
        return false;
    GameSnapshotScope snapshot;
    mLevel->SyncPlayState(sync);
    return true;
}

bool GameLogic::RestoreSnapshot(DataSync& sync)
{
    if (!mLevel)
        return false;
    GameSnapshotScope snapshot;
    try
    {
        mLevel->SyncPlayState(sync);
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

namespace Lark
{

// Stand-in bodies of the mode base's slots the board calls.

void GameLogic::Update()
{
    if (mLevel)
        mLevel->Update();
}

int GameLogic::GetUpdatesPerFrame()
{
    return mLevel ? mLevel->GetFastForwardSteps() : 1;
}

void GameLogic::DrawLevel(Graphics* g)
{
    if (mLevel)
        mLevel->Draw(g);
}

void GameLogic::DrawOverlay(Graphics* g)
{
    if (ParticleSystem* particles = GetParticleMgr())
        particles->Draw(g);
    if (mLevel)
        mLevel->DrawOverlays(g);
}

}
