#pragma once

#include "widgets/CheckboxListener.h"
#include "widgets/SimpleDialog.h"

namespace Lark
{

class DialogButton;
class SimpleCheckbox;

// The audio set-up dialog: two test buttons and a two-way choice of check
// boxes. Nothing here is stored or applied, and the options dialog offers
// it only while IsSupported answers true, which it never does on this
// platform. Dialog 2, 700 wide. Main thread only.
class AudioConfigDialog : public SimpleDialog, public CheckboxListener
{
public:
    static constexpr int kDialogId = 2;
    static constexpr int kTestDefaultId = 0;
    static constexpr int kTestAlternateId = 1;
    static constexpr int kFirstChoiceId = 2;
    static constexpr int kSecondChoiceId = 3;

    static bool IsSupported() { return false; }

    AudioConfigDialog();
    ~AudioConfigDialog() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ButtonPress(int id) override;
    void CheckboxChecked(int id, bool checked) override;

    int mCountdown = 0;                      // 0 off; counts updates up to 498
    DialogButton* mTestDefault = nullptr;    // child
    DialogButton* mTestAlternate = nullptr;  // child
    SimpleCheckbox* mFirstChoice = nullptr;  // child
    SimpleCheckbox* mSecondChoice = nullptr; // child
};

}
