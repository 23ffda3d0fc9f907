#pragma once

#include "widgets/CheckboxListener.h"
#include "widgets/DialogListener.h"
#include "widgets/SimpleDialog.h"
#include "widgets/SliderListener.h"

#include <cstdint>

namespace Lark
{

class DialogButton;
class Localizer;
class SimpleCheckbox;
class SimpleLabel;
class Slider;

// The framework's options dialog: music and sound volume sliders that act
// at once (the test sample sounds when the sound slider is let go), full
// screen and 3D check boxes, and optional back, help and credits buttons.
// Its texts are English defaults until LoadTexts replaces them.
class SimpleOptionsDialog : public SimpleDialog, public SliderListener, public CheckboxListener, public DialogListener
{
public:
    enum
    {
        ID_BACK = 0,
        ID_FULL_SCREEN = 1,
        ID_3D = 2,
        ID_MUSIC = 3,
        ID_SOUND = 4,
        ID_HELP = 5,
        ID_CREDITS = 6
    };
    static constexpr int kTextCount = 14;
    static LarkString sTexts[kTextCount];

    DialogButton* mBackButton = nullptr;    // children, all nine
    DialogButton* mHelpButton = nullptr;
    DialogButton* mCreditsButton = nullptr;
    SimpleCheckbox* mFullScreenBox = nullptr;
    SimpleCheckbox* m3DBox = nullptr;
    Slider* mMusicSlider = nullptr;
    Slider* mSoundSlider = nullptr;
    SimpleLabel* mMusicLabel = nullptr;
    SimpleLabel* mSoundLabel = nullptr;
    int32_t mTestSound = -1;
    int32_t mTestSoundCountdown = 0;
    bool mAltDisplayAtStart = false;
    bool mCloseOnOk = true;
    bool mApplyScreenMode = true;

    SimpleOptionsDialog(int32_t id, bool showBackButton);
    ~SimpleOptionsDialog() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetPreferredHeight(int32_t width) override;
    void ButtonDepress(int id) override;

    void SliderVal(int id, double value) override;
    void CheckboxChecked(int id, bool checked) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    bool IsFullScreenChecked();
    bool Is3DChecked();
    void ApplyScreenMode(bool force);

    // Texts 0..13 from string-table entries first..last (the game: 121..134).
    static void LoadTexts(const Localizer& table, int32_t first, int32_t last);
    static bool IsAltDisplayActive();

private:
    void ShowMessage(int32_t headerText, int32_t linesText);
};

}
