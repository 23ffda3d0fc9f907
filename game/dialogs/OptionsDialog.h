#pragma once
#include "core/RefPtr.h"
#include "widgets/SimpleOptionsDialog.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Lark
{

class Board;
class GameLogic;
class BulwarkProfile;
class MyApp;

// The game's options dialog (dialog 32), and during a game its pause menu:
// the framework's volumes, full screen, 3D, main menu, help, credits and
// OK, plus the background contrast, the voice-chat volume with its two
// level meters (only while a voice chat exists), the picture proportions,
// the control scheme, and the buttons of the game mode played (watch the
// replay, restart, the map, power-ups, end of a challenge). Buttons that
// would throw a game in progress away ask first (dialog 5) unless the
// player switched the warning off (profile flag 33). The application
// answers OK, the main menu and the other closing buttons as its listener.
class OptionsDialog : public SimpleOptionsDialog
{
public:
    static constexpr int kDialogId = 32;
    static constexpr int kConfirmDialogId = 5;
    static constexpr int kHintsDialogId = 6;
    static constexpr int kMessageDialogId = 16;
    static constexpr int kMinWidth = 512;
    // Space and Escape close at most once in this many milliseconds.
    static constexpr uint32_t kKeyCloseGapMs = 1000;
    enum
    {
        ID_CONTRAST = 8,
        ID_VOICE = 9,
        ID_CONTROLS = 10,
        ID_WIDESCREEN = 12,
        ID_HIGHRES = 13,
        ID_POWERUPS = 15,
        ID_REPLAY = 17,
        ID_MAP = 18,
        ID_HINTS = 19,
        ID_END_CHALLENGE = 20,
        ID_RESTART = 21
    };

    // What the dialog reaches of a voice chat; the voice chat installs them
    // at start-up (NetVOIP::InstallOptionsHooks). Without them no voice
    // chat exists and the voice slider and meters stay hidden.
    struct VoiceChatHooks
    {
        std::function<bool()> mExists;
        std::function<float()> mGetVolume;
        std::function<void(float volume)> mSetVolume;
        // 0 playback, 1 recording; 0..1.
        std::function<float(int meter)> mLevel;
        std::function<void(bool on)> mSetMonitoring;
        // The test sound at the voice volume, past the master volume.
        std::function<void(float volume)> mPlayTestSound;
    };
    static VoiceChatHooks sVoice;
    // The millisecond clock of the key close (tests set their own).
    static std::function<uint32_t()> sClock;
    // When the last close by key happened (shared by all options dialogs).
    static uint32_t sLastKeyClose;
    static bool sKeyClosed;

    // What the dialog is opened on; the application fills it from itself.
    struct Context
    {
        Board* mBoard = nullptr;              // null: none
        BulwarkProfile* mProfile = nullptr;   // the player whose settings are shown
        bool mMainMenuExists = false;
        bool mDebugMode = false;
        // The high-resolution art fits a window; the desktop is wide.
        bool mHighResWindowed = true;
        bool mWideScreen = false;
    };

    // app may be null (tests): then the context says what there is.
    OptionsDialog(MyApp* app, int modeValue);
    OptionsDialog(MyApp* app, int modeValue, const Context& context);
    ~OptionsDialog() override;

    int GetModeValue() const { return mModeValue; }
    // The player whose settings the dialog shows and changes.
    BulwarkProfile* GetProfile() const { return mProfile.Get(); }
    int GetPendingConfirmation() const { return mPendingConfirm; }
    // The child with a button or box id of the table (null: not made).
    Widget* GetControl(int id) const;
    bool IsControlShown(int id) const;
    float GetMeterLevel(int meter) const { return mMeters[meter]; }
    // The colour of a meter at a level (voice volume 0: grey).
    static uint32_t MeterColor(float level, bool volumeZero);

    // Whether the leave-game action of button id goes ahead now; otherwise
    // it is held back (the mode handles it, or the question opened).
    bool ConfirmLeave(int id);
    void FitSize();
    void Layout();

    void ButtonDepress(int id) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void CheckboxChecked(int id, bool checked) override;
    void SliderVal(int id, double value) override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    GameLogic* Logic() const;
    void Build();
    void MakeButton(DialogButton*& button, int id, int textId);
    void UpdateWideBox();
    void ApplyContrast();
    void CloseByKey();
    void UpdateMeters();
    void DrawMeters(Graphics* g);
    void OpenControlDialog();
    void AskHints();
    int PlaceRow(const std::vector<DialogButton*>& row, int y);
    int LabelWidth(Widget* widget) const;
    bool VoiceVisible() const;

    MyApp* mApp; // not owned; may be null
    Context mContext;
    RefPtr<BulwarkProfile> mProfile;
    int mModeValue;
    int mPendingConfirm = -1;
    float mMeters[2] = {0.0f, 0.0f};
    bool mFullScreenForced = false;
    bool mOkPlaced = false;

    Slider* mContrastSlider = nullptr;
    Slider* mVoiceSlider = nullptr;
    SimpleLabel* mContrastLabel = nullptr;
    SimpleLabel* mVoiceLabel = nullptr;
    SimpleCheckbox* mWideBox = nullptr;
    SimpleCheckbox* mHighResBox = nullptr;
    DialogButton* mControlsButton = nullptr;
    DialogButton* mReplayButton = nullptr;
    DialogButton* mRestartButton = nullptr;
    DialogButton* mMapButton = nullptr;
    DialogButton* mPowerupsButton = nullptr;
    DialogButton* mEndChallengeButton = nullptr;
    DialogButton* mHintsButton = nullptr;
};

}
