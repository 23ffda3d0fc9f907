/*
 * Tests SimpleOptionsDialog: its layout with and without the back button, live volume sliders and
 * the test sample, the messages the 3D and full-screen boxes raise, and loading its texts from a
 * Localizer. OptionsFixture gives the app a Fake3DDisplay whose two 3D answers each case sets. Its
 * destructor kills the message dialog (1000) and the options dialog (3), runs the deferred
 * deletions, and only then detaches the display.
 */
#include "widgets/SimpleOptionsDialog.h"

#include "graphics/NativeDisplay.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabel.h"
#include "widgets/Slider.h"

#include "parse/Localizer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Lark;

namespace
{
// Answers the two 3D questions from fields, so a case can pick any pair of answers.
class Fake3DDisplay : public NativeDisplay
{
public:
    bool mSupported = true;
    bool mRecommended = true;
    bool Is3DSupported() override { return mSupported; }
    bool Is3DRecommended() override { return mRecommended; }
};

// The options dialog on an application whose display answers the 3D
// questions as the test says.
struct OptionsFixture
{
    SkinTestApp mApp;
    Fake3DDisplay mDisplay;

    OptionsFixture() { mApp.mDisplay = &mDisplay; }
    ~OptionsFixture()
    {
        // Killing queues the dialogs, and ProcessDeferredDeletions frees them while the display is
        // still attached.
        mApp.KillDialog(1000);
        mApp.KillDialog(3);
        mApp.ProcessDeferredDeletions();
        mApp.mDisplay = nullptr;
    }
};
}

TEST(SimpleOptionsDialog, LayoutWithAndWithoutTheBackButton)
{
    OptionsFixture f;
    for (bool back : {true, false})
    {
        SimpleOptionsDialog d(3, back);
        EXPECT_EQ(d.mWidth, 400);
        // Without the back button, the dialog drops one button height plus the 10 gap: 240 - 34 =
        // 206.
        EXPECT_EQ(d.mHeight, back ? 240 : 240 - (24 + 10)) << back;
        EXPECT_EQ(d.mBackButton->mVisible, back);
        EXPECT_FALSE(d.mHelpButton->mVisible);
        EXPECT_FALSE(d.mCreditsButton->mVisible);
        EXPECT_TRUE(d.mYesButton->mLabel.EqualsCString("Ok"));
        EXPECT_TRUE(d.mHeader.EqualsCString("Options"));
        // The back button stands 10 above button 1000, in dialog coordinates.
        EXPECT_EQ(d.mBackButton->mX, d.mYesButton->mX - d.mX);
        EXPECT_EQ(d.mBackButton->mY + d.mBackButton->mHeight, d.mYesButton->mY - d.mY - 10);
        const int labelWidth = std::max(d.mMusicLabel->mWidth, d.mSoundLabel->mWidth);
        // The music slider starts 10 after the wider of the two labels and ends at the back
        // button's right edge.
        EXPECT_EQ(d.mMusicSlider->mX, d.mBackButton->mX + labelWidth + 10);
        EXPECT_EQ(d.mMusicSlider->mY, 50);
        EXPECT_EQ(d.mMusicSlider->mX + d.mMusicSlider->mWidth, d.mBackButton->mX + d.mBackButton->mWidth);
        EXPECT_EQ(d.mSoundSlider->mY, 50 + 24 + 10);
        // A label's bottom sits 8 above the bottom of its 24-tall slider.
        EXPECT_EQ(d.mMusicLabel->mY + d.mMusicLabel->mHeight, d.mMusicSlider->mY + 24 - 8);
        EXPECT_EQ(d.mFullScreenBox->mY, d.mSoundSlider->mY + 24 + 20);
        EXPECT_EQ(d.m3DBox->mX, d.mFullScreenBox->mX + d.mBackButton->mWidth / 2);
    }
}

// Music volume follows the slider at once. Sound volume does too, but test sample 17 waits until
// the left button is up, and then plays once, although the slider moved twice.
TEST(SimpleOptionsDialog, VolumesChangeLiveAndTheSampleFollowsTheRelease)
{
    OptionsFixture f;
    auto* d = new SimpleOptionsDialog(3, true);
    d->Resize(300, 200, d->mWidth, d->mHeight);
    f.mApp.AddDialog(3, d);
    d->mTestSound = 17;
    EXPECT_NEAR(d->mMusicSlider->mValue, 0.85, 1e-9);
    d->SliderVal(SimpleOptionsDialog::ID_MUSIC, 0.25);
    EXPECT_NEAR(f.mApp.GetMusicVolume(), 0.25, 1e-9);

    // While the left button is held the sample waits.
    f.mApp.mWidgetManager->mButtonState = WidgetManager::kLeftButton;
    d->SliderVal(SimpleOptionsDialog::ID_SOUND, 0.5);
    d->SliderVal(SimpleOptionsDialog::ID_SOUND, 0.4);
    EXPECT_NEAR(f.mApp.GetSfxVolume(), 0.4, 1e-9);
    for (int i = 0; i < 5; ++i)
        d->Update();
    EXPECT_TRUE(f.mApp.mSamples.empty());
    f.mApp.mWidgetManager->mButtonState = 0;
    d->Update();
    d->Update();
    EXPECT_EQ(f.mApp.mSamples, std::vector<int>{17}) << "once, after the release";
}

// Each case gets its own fixture, so no message dialog or box state carries over. Box 2 is the 3D
// box and 1 is full screen. An unsupported 3D setting shows "Not Supported" and unchecks the box.
// A supported but not recommended one warns and keeps it checked. Unchecking full screen while
// windowed mode has failed shows a message and puts the check back.
TEST(SimpleOptionsDialog, ThreeDAndFullScreenMessageMatrix)
{
    struct Case
    {
        const char* what;
        int box;
        bool checked;
        bool supported, recommended, windowedFailed;
        const char* header; // null: no message
        bool boxAfter;
    };
    const Case cases[] = {
        {"3D supported and recommended", 2, true, true, true, false, nullptr, true},
        {"3D supported, not recommended", 2, true, true, false, false, "Warning", true},
        {"3D not supported", 2, true, false, false, false, "Not Supported", false},
        {"3D unchecked", 2, false, false, false, false, nullptr, false},
        {"windowed unavailable", 1, false, true, true, true, "No Windowed Mode", true},
        {"windowed available", 1, false, true, true, false, nullptr, false},
        {"full screen checked", 1, true, true, true, true, nullptr, true},
    };
    // Each case gets a fresh fixture.
    for (const Case& c : cases)
    {
        OptionsFixture f;
        f.mDisplay.mSupported = c.supported;
        f.mDisplay.mRecommended = c.recommended;
        f.mApp.mWindowedFailed = c.windowedFailed;
        auto* d = new SimpleOptionsDialog(3, true);
        f.mApp.AddDialog(3, d);
        SimpleCheckbox* box = c.box == 2 ? d->m3DBox : d->mFullScreenBox;
        box->SetChecked(c.checked, true);
        Dialog* message = f.mApp.GetDialog(1000);
        EXPECT_EQ(message != nullptr, c.header != nullptr) << c.what;
        if (message != nullptr && c.header != nullptr)
        {
            EXPECT_TRUE(message->mHeader.EqualsCString(c.header)) << c.what;
            EXPECT_TRUE(message->mYesButton->mLabel.EqualsCString("Ok"));
            message->ButtonDepress(1000);
            EXPECT_EQ(f.mApp.GetDialog(1000), nullptr) << "the message's Ok closes it";
        }
        EXPECT_EQ(box->IsChecked(), c.boxAfter) << c.what;
    }
}

// LoadTexts takes ids from first to last, but never more than kTextCount (14). So 121..140 fills
// sTexts[0..13] with "text 121".."text 134", and a last below first changes nothing. sTexts is
// static, so the saved copy is put back at the end for other tests.
TEST(SimpleOptionsDialog, LoadTextsReplacesAtMostFourteen)
{
    FileTestFolder dir;
    std::string xml;
    for (int i = 0; i < 140; ++i)
        xml += "<String id=\"!\">text " + std::to_string(i) + "</String>\n";
    const std::string path = dir / "strings.xml";
    FileTestFolder::WriteFile(path, xml);
    Localizer table;
    ASSERT_TRUE(table.Parse(path, false));

    LarkString saved[SimpleOptionsDialog::kTextCount];
    std::copy(std::begin(SimpleOptionsDialog::sTexts), std::end(SimpleOptionsDialog::sTexts), saved);
    SimpleOptionsDialog::LoadTexts(table, 125, 120);
    EXPECT_TRUE(SimpleOptionsDialog::sTexts[0].EqualsCString("Options")) << "last below first: none";
    SimpleOptionsDialog::LoadTexts(table, 121, 140);
    EXPECT_TRUE(SimpleOptionsDialog::sTexts[0].EqualsCString("text 121"));
    EXPECT_TRUE(SimpleOptionsDialog::sTexts[13].EqualsCString("text 134"));
    std::copy(std::begin(saved), std::end(saved), SimpleOptionsDialog::sTexts);
}
