// GameLogic: what the mode reads and asks of its board, and the sounds and
// message boxes that go through it.
#include "play/GameLogic.h"
#include "MyApp.h"
#include "common/SoundMgr.h"
#include "common/SoundPlayParams.h"
#include "levels/LevelInstance.h"
#include "objects/GameObj.h"
#include "play/Board.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

// Returns the app given to this logic, or the global app when none was given. Either may still be
// null, so callers check the result before using it.
LarkAppBase* GameLogic::GetAppBase() const
{
    return mApp != nullptr ? static_cast<LarkAppBase*>(mApp) : gLarkApp;
}

// ---- The board's state. A mode without a board has control, no settle
// count and one step per frame.

bool GameLogic::BoardHasControl() const
{
    // A missing board counts as having control, so input paths gated on this still run.
    return mBoard == nullptr || mBoard->HasControl();
}

void GameLogic::ResetBoardMouseSettle()
{
    if (mBoard != nullptr)
        mBoard->ResetMouseSettle();
}

int GameLogic::GetBoardMouseSettle() const
{
    return mBoard != nullptr ? mBoard->GetMouseSettle() : 0;
}

bool GameLogic::BoardIsSlowMotion() const
{
    return mBoard != nullptr && mBoard->GetSlowMotion();
}

void GameLogic::RecomputeBoardSteps()
{
    if (mBoard != nullptr)
        mBoard->RequestStepsRecompute();
}

void GameLogic::ReleaseBoardReplayState()
{
    if (mBoard == nullptr)
        return;
    // Brings back the dialog that StartReplayPlayback kept with KeepTopDialog(2). It then clears
    // any auto-pause or slow motion that playback left on the board.
    mBoard->RestoreKeptDialog(2);
    mBoard->SetAutoPaused(false);
    mBoard->SetSlowMotion(false);
    // Focus returns to the board only when no dialog is open. This way a dialog that stays up
    // keeps the keyboard.
    if (GetAppBase() != nullptr && GetAppBase()->mDialogList.empty() && GetAppBase()->mWidgetManager != nullptr &&
        GetAppBase()->mWidgetManager->mFocusWidget != mBoard)
        GetAppBase()->mWidgetManager->SetFocus(mBoard);
}

int GameLogic::GetBoardUpdatesPerFrame() const
{
    return mBoard != nullptr ? mBoard->GetStepsPerFrame() : 1;
}

int GameLogic::ShowError(const LarkString& text, const LarkString& title, int flags)
{
    // The board's message box is used first, then the app's MsgBox. With neither available the
    // result is 1, the same as a first-button answer; ReplaySyncCheck reads that as "Ok".
    if (mBoard != nullptr)
        return mBoard->MessageBox(text, title, flags);
    LarkAppBase* app = GetAppBase();
    return app != nullptr ? app->MsgBox(text, title, flags) : 1;
}

// ---- Sounds.

void GameLogic::PlaySoundRequest(const SoundPlayParams& params)
{
    // Sounds go through the board's SoundMgr, so without a board there is nowhere to play them.
    // They are also muted while a path is simulated or sounds are suppressed.
    if (gSimulatingPath || gSuppressSounds || mBoard == nullptr)
        return;
    SoundPlayParams request = params;
    // A negative gap means "use the default". For example, PlaySound(id, -1) plays with a repeat
    // gap of 4. The copy keeps the caller's params unchanged.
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

void GameLogic::StampSoundTime(int soundId)
{
    // Stamps the sound as played without playing it. Without a board this does nothing.
    if (mBoard != nullptr)
        mBoard->GetSoundMgr()->MarkPlayed(soundId);
}

}
