/*
 * Fits the general profile manager to the game. The factory given to the base makes every profile
 * a BulwarkProfile, which lets the typed getters cast down, and the dialog hooks build the game's
 * name dialog and player list. A file-wide flag, set around the duel's rename, switches the name
 * dialog's text line. AddKnownNames reads the shared challenge score file directly, so its
 * players' names are known before that list is loaded.
 */
#include "progress/MyProfileMgr.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/MyProfileUserDialog.h"
#include "profiles/ProfileNameDialog.h"
#include "progress/BulwarkProfile.h"
#include "progress/ChallengeScores.h"

#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "streams/Buffer.h"
#include "widgets/EditWidget.h"

namespace Lark
{

namespace
{
// One flag for the whole program rather than per manager; CreateNameDialog reads it when it builds
// a dialog.
bool gDuelRename = false;
}

MyProfileMgr::MyProfileMgr(LarkAppBase* app) : ProfileMgr(app, [] { return new BulwarkProfile(); }) {}

MyProfileMgr::~MyProfileMgr() = default;

void MyProfileMgr::SyncExtraData(DataSync& sync)
{
    (void)sync;
}

void MyProfileMgr::AddKnownNames(std::map<int32_t, LarkString>& names)
{
    Buffer bytes;
    // When the peek fails, the map is left as it was.
    if (!PeekPlayerFile(GetProfileFolder() + ChallengeScores::kFileName, bytes))
        return;
    // A list that does not read is kept aside and told by its own load.
    RefPtr<HighScoreList> scores = new HighScoreList();
    scores->ReadFrom(bytes);
    // Cast entries have id -1 and are skipped; emplace keeps a name already held for the same id.
    for (const HighScoreList::Entry& entry : scores->mEntries)
        if (entry.mPlayerId >= 0)
            names.emplace(entry.mPlayerId, entry.mPlayerName);
}

void MyProfileMgr::SetDuelRename(bool on)
{
    gDuelRename = on;
}

bool MyProfileMgr::IsDuelRename()
{
    return gDuelRename;
}

// Without a manager the dialog shows the shared texts, which the game fills
// from the string table.
ProfileNameDialogInterface* MyProfileMgr::CreateNameDialog(bool rename)
{
    auto* dialog = new ProfileNameDialog(rename, nullptr);
    if (gDuelRename)
        dialog->mLines = GetLocString(kDuelRenameText);
    // The position is kept; the height is the preferred height at the fixed width plus 20 pixels.
    dialog->Widget::Resize(dialog->mX, dialog->mY, kNameDialogWidth,
                           dialog->GetPreferredHeight(kNameDialogWidth) + 20);
    // Without the large font loaded, no pixel width check is added.
    if (FONT_ACME_LARGE != nullptr)
        dialog->mEdit->AddWidthCheckFont(FONT_ACME_LARGE, kMaxNamePixels);
    return dialog;
}

ProfileUserDialogInterface* MyProfileMgr::CreateUserDialog()
{
    return new MyProfileUserDialog(this);
}

// Every profile this manager holds comes from its factory.
BulwarkProfile* MyProfileMgr::GetCurrentProfile()
{
    return static_cast<BulwarkProfile*>(ProfileMgr::GetCurrentProfile());
}

BulwarkProfile* MyProfileMgr::FindProfileById(int32_t id, bool load)
{
    return static_cast<BulwarkProfile*>(ProfileMgr::FindProfileById(id, load));
}

BulwarkProfile* MyProfileMgr::GetProfile(size_t index) const
{
    // An index past the end gives null rather than failing.
    return index < mProfiles.size() ? static_cast<BulwarkProfile*>(mProfiles[index].Get()) : nullptr;
}

}
