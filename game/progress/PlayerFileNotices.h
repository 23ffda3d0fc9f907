#pragma once

#include "files/UserFileReport.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace Lark
{

class LarkAppBase;

// Tells the player about the problems found with the player's own files
// (the settings, the profiles and their lists, the score lists): each
// report becomes a message in the game's words (string-table entries
// kTitleText and on), naming the file. The settings and the players are
// read before the game can show a dialog: their reports wait until the main
// menu is up (SetReady). The application's update shows them one at a time,
// each problem with a file once, until the file is saved well again (a
// problem that comes back after that is news); its button, Return or Escape
// answers one. Once the application shuts down, what its last saves report
// and what still waits is told at once by TellAtShutdown: only what was not
// told since the file's last good save. Main thread only.
class PlayerFileNotices : public DialogListener
{
public:
    static constexpr int kDialogId = 43;
    static constexpr int kWidth = 600;
    // The title, then one text per UserFileReport::Problem in its order up
    // to kRepaired.
    static constexpr int kTitleText = 1278;
    // The texts of UserFileReport::kListMissing, kPlayersAdded and
    // kNotWrittenNoCopy.
    static constexpr int kListMissingText = 1292;
    static constexpr int kPlayersAddedText = 1293;
    static constexpr int kNotWrittenNoCopyText = 1296;
    // What follows for play (UserFileReport::Then), after the problem's text.
    static constexpr int kPlayerNotKeptText = 1290;
    static constexpr int kPlayersFromFilesText = 1291;

    // app is not owned and outlives the notices.
    explicit PlayerFileNotices(LarkAppBase* app);
    ~PlayerFileNotices() override;
    PlayerFileNotices(const PlayerFileNotices&) = delete;
    PlayerFileNotices& operator=(const PlayerFileNotices&) = delete;

    void Add(const UserFileReport& report);
    // The file at path (as reports name it) was written whole: what was
    // told of it is told again should it happen again.
    void Saved(const std::string& path);
    // Dialogs can be shown from now on.
    void SetReady() { mReady = true; }
    // Shows the next waiting message when none is shown.
    void Update();
    // Tells every waiting message in one message box (which a headless run
    // answers at once), and prints it to stderr and the trace: for the
    // saves of a shutdown, after which no dialog is shown.
    void TellAtShutdown();
    bool IsShowing() const;
    size_t GetWaitingCount() const { return mWaiting.size(); }

    void DialogButtonDepress(int dialogId, int buttonId) override;

    // The message of a report, with the file (and where its damaged bytes
    // were kept) filled in, and what that means for play.
    static LarkString GetMessage(const UserFileReport& report);

private:
    class Keys;

    LarkAppBase* mApp;
    std::unique_ptr<Keys> mKeys; // the shown message's key widget
    std::deque<UserFileReport> mWaiting;
    std::set<std::pair<int, std::string>> mSeen; // problem and file, told or waiting
    bool mReady = false;
};

}
