#pragma once
// The network profile list's dialogs: the label (rename) dialog and the
// list of remembered addresses, on the framework's profile dialogs.

#include "profiles/ProfileNameDialog.h"
#include "profiles/ProfileUserDialog.h"
#include "widgets/CheckboxListener.h"

#include "core/RefPtr.h"

#include <vector>

namespace Lark
{

class NetProfile;
class NetProfileMgr;
class SimpleCheckbox;

// The rename dialog edits a profile's label; the profile keeps its address
// as its name. Without a target (a new entry) it is the plain name dialog.
class NetProfileNameDialog : public ProfileNameDialog
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kMaxLabelPixels = 420;

    RefPtr<NetProfile> mTarget; // the profile renamed; null for a new one

    NetProfileNameDialog(bool rename, NetProfileMgr* manager);
    ~NetProfileNameDialog() override;

    // Ok with a target: a non-empty cleaned text becomes its typed label.
    void ButtonDepress(int32_t id) override;
    // With a target its address, so that the rename keeps the address.
    LarkString GetName() override;
    void Draw(Graphics* g) override;
};

// The remembered addresses: 700 x 500 with two sort choices (most recent,
// by label). Embedded in the connect dialog it fills that dialog's list
// instead (at most 10 lines, most recent first) and is never shown.
class NetProfileUserDialog : public ProfileUserDialog, public CheckboxListener
{
public:
    static constexpr int kEmbeddedLines = 10;

    NetProfileMgr* mNetManager;            // not owned
    ListWidget* mTargetList;               // mList, or the embedding dialog's list; not owned
    bool mEmbedded;
    std::vector<RefPtr<NetProfile>> mShown; // the profiles in display order
    SimpleCheckbox* mRecentBox = nullptr;  // children
    SimpleCheckbox* mLabelBox = nullptr;

    // embeddedList: the combo box list of the embedding dialog, or null.
    NetProfileUserDialog(NetProfileMgr* manager, ListWidget* embeddedList);
    ~NetProfileUserDialog() override;

    void FillList(const std::vector<RefPtr<Profile>>& profiles) override;
    void ReplaceSelectedLine(const LarkString& text) override;
    LarkString RemoveSelectedLine() override;
    void CheckboxChecked(int id, bool checked) override;
    void ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    NetProfile* GetItem(int32_t line);
};

}
