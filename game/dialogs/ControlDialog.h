#pragma once
#include "core/RefPtr.h"
#include "widgets/CheckboxListener.h"
#include "widgets/SimpleDialog.h"

#include <array>

namespace Lark
{

class BulwarkProfile;
class DialogButton;
class SimpleCheckbox;
class SimpleLabel;

// The control-scheme dialog (dialog 8): how the paddle follows the player,
// as one of five steering choices with an on/off option (together the
// profile's control scheme number) and one of five levels (the profile's
// control level). It edits the game profile it is given and writes both
// values back on OK; a hint explains the steering choice or the option
// under the mouse. It shows itself only while it is the top dialog, so
// that it steps aside for the help it opens.
class ControlDialog : public SimpleDialog, public CheckboxListener
{
public:
    static constexpr int kDialogId = 8;
    static constexpr int kChoiceCount = 5;
    static constexpr int kOptionBoxId = 10;
    static constexpr int kHelpButtonId = 11;
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 520;

    explicit ControlDialog(BulwarkProfile* profile);
    ~ControlDialog() override;

    // The steering choice and the option that show a stored scheme (a
    // scheme outside 0..9 shows choice 0, option off).
    static void SchemeToChoice(int scheme, int& choice, bool& option);
    // The scheme stored for a choice (-1: none checked gives 0).
    static int ChoiceToScheme(int choice, bool option);

    void ApplyProfile();
    void StoreChoices();
    // The first checked box of a group, -1 when none is.
    int GetSteeringChoice() const;
    int GetLevelChoice() const;
    bool GetOption() const;
    int GetHintId() const { return mHintId; }

    void CheckboxChecked(int id, bool checked) override;
    void ButtonDepress(int id) override;
    void Update() override;
    void Draw(Graphics* g) override;

    SimpleCheckbox* GetSteeringBox(int i) const { return mSteering[i]; }
    SimpleCheckbox* GetLevelBox(int i) const { return mLevels[i]; }
    SimpleCheckbox* GetOptionBox() const { return mOption; }
    DialogButton* GetHelpButton() const { return mHelpButton; }

private:
    static int FirstChecked(const std::array<SimpleCheckbox*, kChoiceCount>& group);
    void SelectInGroup(std::array<SimpleCheckbox*, kChoiceCount>& group, int index);

    RefPtr<BulwarkProfile> mProfile;
    std::array<SimpleCheckbox*, kChoiceCount> mSteering = {};
    SimpleCheckbox* mOption = nullptr;
    std::array<SimpleCheckbox*, kChoiceCount> mLevels = {};
    DialogButton* mHelpButton = nullptr;
    SimpleLabel* mLabels[2] = {nullptr, nullptr};
    int mHintId = -1;
};

}
