#pragma once
// What the board asks of the game shell. The shell installs its answers
// in GameLogic::sHooks (main menu, a fresh board, music); the options
// dialog, the replay file browser and the power-up zoom switch are the
// board's own hooks below, until the shell's screens land. Without a hook
// a call does nothing.
#include <functional>

namespace Lark
{

class MyApp;

struct BoardShellHooks
{
    std::function<void()> mShowOptionsDialog;
    // The replay file browser: for saving (true) or in its load mode.
    std::function<void(bool save)> mShowReplayFileDialog;
    // The next power-up dialog opens without zooming.
    std::function<void()> mSuppressPowerupZoom;
    // The trophy dialog over the board when trophies were just earned.
    std::function<void()> mShowTrophyDialog;
};
extern BoardShellHooks gBoardShellHooks;

void BoardQuitToMainMenu();
// A fresh start of the board's game.
void BoardStartAgain();
void BoardShowOptionsDialog();
// Track 2 again when track 4 (the restart choice's music) plays.
void BoardRestoreGameMusic();
void BoardSuppressPowerupZoom();
void BoardShowReplayFileDialog(bool save);

}
