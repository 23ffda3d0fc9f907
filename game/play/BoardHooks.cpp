/*
 * Each call forwards to its hook in GameLogic::sHooks or gBoardShellHooks and does nothing when
 * that hook is unset. The board can therefore call these before any shell installs them.
 */
#include "play/BoardHooks.h"
#include "play/GameLogic.h"

namespace Lark
{

BoardShellHooks gBoardShellHooks;

void BoardQuitToMainMenu()
{
    if (GameLogic::sHooks.mQuitToMainMenu)
        GameLogic::sHooks.mQuitToMainMenu();
}

void BoardStartAgain()
{
    if (GameLogic::sHooks.mStartBoard)
        GameLogic::sHooks.mStartBoard(true);
}

void BoardShowOptionsDialog()
{
    if (gBoardShellHooks.mShowOptionsDialog)
        gBoardShellHooks.mShowOptionsDialog();
}

void BoardRestoreGameMusic()
{
    const GameLogic::AppHooks& hooks = GameLogic::sHooks;
    // Needs both music hooks; if either one is unset, the music stays as it is.
    if (hooks.mIsMusicPlaying && hooks.mPlayMusicTrack && hooks.mIsMusicPlaying(4))
        hooks.mPlayMusicTrack(2);
}

void BoardSuppressPowerupZoom()
{
    if (gBoardShellHooks.mSuppressPowerupZoom)
        gBoardShellHooks.mSuppressPowerupZoom();
}

void BoardShowReplayFileDialog(bool save)
{
    if (gBoardShellHooks.mShowReplayFileDialog)
        gBoardShellHooks.mShowReplayFileDialog(save);
}

}
