/*
 * Tests the orb, paddle and second paddle screen transitions against TransitionApp, a host that
 * logs each host call in order. Start installs a transition as a full-screen widget, Run updates
 * it until it is removed, and RemoveTransition moves it into mRemoved. mRemoved is cleared only
 * after an Update returns, since a transition often removes itself during its own update. The
 * tests cover lengths, the coverage curve, sounds, the midpoint callback, queued dialog closes,
 * drawn pixels, and construction from an object with a member-function callback.
 */
#include "effects/TransitionHost.h"
#include "effects/TransitionScreen_Orb.h"
#include "effects/TransitionScreen_Paddle.h"
#include "effects/TransitionScreen_Paddle2.h"
#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/TestPlatform.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The game application as the transitions see it: every call they make is
// logged in order.
class TransitionApp : public LarkAppBase, public TransitionHost
{
public:
    std::vector<std::string> mLog;
    TransitionScreen* mTransition = nullptr;

    TransitionApp() : LarkAppBase([](LarkAppBase* app) { return new TestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
    }
    // A transition still running at the end is moved to mRemoved and deleted along with it.
    ~TransitionApp() override { RemoveTransition(); }

    // What the application's starter does.
    TransitionScreen* Start(TransitionScreen* transition)
    {
        // Removing the old one first is how a callback that calls Start replaces the transition
        // whose update is still running.
        RemoveTransition();
        mTransition = transition;
        transition->Resize(0, 0, 1024, 768);
        mWidgetManager->AddWidget(transition);
        return transition;
    }
    void RemoveTransition() override
    {
        if (mTransition == nullptr)
            return;
        // The update count at removal goes into the log, as in "remove@50".
        mLog.push_back("remove@" + std::to_string(mTransition->mUpdateCount));
        mWidgetManager->RemoveWidget(mTransition);
        // Deleted at the next safe point, as the application's deferred
        // deletion does: the transition may be inside its own update.
        mRemoved.emplace_back(mTransition);
        mTransition = nullptr;
    }
    void UpdateScreenTransitionFlags() override { mLog.push_back("flags"); }
    void PlaySample(int32_t id) override { mLog.push_back("sample " + std::to_string(id)); }
    bool DrawFrame(bool force) override
    {
        mLog.push_back(force ? "draw forced" : "draw");
        return true;
    }
    bool KillDialogObject(Dialog* dialog) override
    {
        mLog.push_back("close " + std::to_string(dialog->mId));
        return LarkAppBase::KillDialogObject(dialog);
    }
    // Runs n updates of the running transition (nothing once it is gone).
    void Run(int n)
    {
        // mTransition is checked on every pass, so Run stops once the transition removes itself.
        // If a callback swapped in a new one, the remaining updates go to that one.
        for (int i = 0; i < n && mTransition != nullptr; ++i)
        {
            mTransition->Update();
            // Safe point: Update has returned, so any transition it removed is no longer running.
            mRemoved.clear();
        }
    }
    std::vector<std::unique_ptr<TransitionScreen>> mRemoved;
};

// A sound id and picture globals set for one test.
class ScopedSound
{
public:
    // Both scoped classes keep a reference to the global and restore its saved value on
    // destruction.
    ScopedSound(int32_t& slot, int32_t value) : mSlot(slot), mSaved(slot) { slot = value; }
    ~ScopedSound() { mSlot = mSaved; }

private:
    int32_t& mSlot;
    int32_t mSaved;
};

class ScopedImage
{
public:
    ScopedImage(Image*& slot, Image* value) : mSlot(slot), mSaved(slot) { slot = value; }
    ~ScopedImage() { mSlot = mSaved; }

private:
    Image*& mSlot;
    Image* mSaved;
};

enum class Look
{
    kOrb,
    kPaddle,
    kPaddle2
};

// The trailing nullptr is reached only for a value outside the three enumerators.
TransitionScreen* Make(Look look, TransitionHost* app, TransitionScreen::Callback callback, bool sound)
{
    switch (look)
    {
    case Look::kOrb:
        return new TransitionScreen_Orb(app, std::move(callback), sound);
    case Look::kPaddle:
        return new TransitionScreen_Paddle(app, std::move(callback), sound);
    case Look::kPaddle2:
        return new TransitionScreen_Paddle2(app, std::move(callback), sound);
    }
    return nullptr;
}

Dialog* AddDialog(LarkAppBase& app, int id)
{
    // Added under its id with no buttons, so GetDialog(id) finds it until it is killed.
    Dialog* dialog = new Dialog(nullptr, nullptr, id, false, "head", "lines", "", Dialog::BUTTONS_NONE);
    dialog->Resize(100, 100, 300, 200);
    app.AddDialog(id, dialog);
    return dialog;
}

std::unique_ptr<MemoryImage> Canvas(int width, int height, uint32_t colour)
{
    auto image = std::make_unique<MemoryImage>(static_cast<GraphicsHost*>(nullptr));
    image->Create(width, height);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < width * height; ++i)
        bits[i] = colour;
    image->BitsChanged();
    return image;
}

uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x];
}

}

// Orb and paddle last 50 updates. Coverage rises as t / 19, holds at 1 until the midpoint 31, then
// falls as (50 - t) / 19, so t 32 gives 18/19 and 50 gives 0. Paddle2 lasts 75: it rises as t /
// 31, holds until 43, then t 50 gives 25/32. It has no in sound (-1). Outside the widget tree only
// the in sounds are logged: no draws, flags or removal.
TEST(TransitionScreen, LengthsSoundsAndCoverage)
{
    ScopedSound orbSound(SOUND_SCREENWIPE_ORB_IN, 41);
    ScopedSound paddleSound(SOUND_SCREENWIPE_PADDLE_IN, 42);
    struct Case
    {
        Look look;
        int total, fadeInEnd, midpoint, inSound;
        // coverage at t = 1, 19, 20, 31, 32, 50
        float coverage[6];
    };
    const Case cases[] = {
        {Look::kOrb, 50, 19, 31, 41, {1 / 19.0f, 1, 1, 1, 18 / 19.0f, 0}},
        {Look::kPaddle, 50, 19, 31, 42, {1 / 19.0f, 1, 1, 1, 18 / 19.0f, 0}},
        {Look::kPaddle2, 75, 31, 43, -1, {1 / 31.0f, 19 / 31.0f, 20 / 31.0f, 1, 1, 25 / 32.0f}},
    };
    const int times[6] = {1, 19, 20, 31, 32, 50};
    TransitionApp app;
    for (const Case& c : cases)
    {
        // Outside the widget tree, so it is not removed at its end.
        std::unique_ptr<TransitionScreen> transition(Make(c.look, &app, nullptr, true));
        EXPECT_EQ(transition->GetTotal(), c.total);
        EXPECT_EQ(transition->GetFadeInEnd(), c.fadeInEnd);
        EXPECT_EQ(transition->GetMidpoint(), c.midpoint);
        EXPECT_EQ(transition->GetInSound(), c.inSound);
        EXPECT_EQ(transition->GetOutSound(), -1);
        EXPECT_EQ(transition->mPriority, 1000);
        EXPECT_TRUE(transition->mHasTransparency);
        EXPECT_FLOAT_EQ(transition->GetCoverage(), 0.0f);
        int t = 0;
        for (int k = 0; k < 6; ++k)
        {
            while (t < times[k])
            {
                transition->Update();
                ++t;
            }
            // mUpdateCount counts every Update call, starting from 0.
            ASSERT_EQ(transition->mUpdateCount, t);
            EXPECT_NEAR(transition->GetCoverage(), c.coverage[k], 1e-6) << "look " << int(c.look) << " t " << t;
        }
    }
    EXPECT_EQ(app.mLog, (std::vector<std::string>{"sample 41", "sample 42"}));
}

// Whether or not the sound plays, the log has one draw before the callback at update 31, another
// after it, then flags and removal at 50. Run(100) stops there because mTransition is null.
TEST(TransitionScreen, CallbackRunsOnceAtTheMidpoint)
{
    ScopedSound orbSound(SOUND_SCREENWIPE_ORB_IN, 41);
    for (bool sound : {true, false})
    {
        TransitionApp app;
        int calls = 0;
        app.Start(Make(Look::kOrb, &app,
                       [&app, &calls] {
                           ++calls;
                           app.mLog.push_back("callback@" + std::to_string(app.mTransition->mUpdateCount));
                       },
                       sound));
        app.Run(100);
        EXPECT_EQ(calls, 1);
        std::vector<std::string> expected = {"draw", "callback@31", "draw", "flags", "remove@50"};
        if (sound)
            expected.insert(expected.begin(), "sample 41");
        EXPECT_EQ(app.mLog, expected);
        EXPECT_EQ(app.mTransition, nullptr);
    }
}

// The first callback runs at update 31 and starts paddle2, which has a total of 75. The old
// transition waits in mRemoved, and the new one reaches its own midpoint at 43.
TEST(TransitionScreen, CallbackThatStartsAnotherSwitch)
{
    // The callback replaces the running transition: the new one runs its
    // own course, and the old one neither calls back again nor removes the
    // new one.
    TransitionApp app;
    int first = 0;
    int second = 0;
    app.Start(Make(Look::kPaddle, &app,
                   [&] {
                       ++first;
                       app.Start(Make(Look::kPaddle2, &app, [&second] { ++second; }, false));
                   },
                   false));
    app.Run(31);
    EXPECT_EQ(first, 1);
    ASSERT_NE(app.mTransition, nullptr);
    EXPECT_EQ(app.mTransition->GetTotal(), 75);
    app.Run(200);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// After 30 updates dialog 7 is still open, and update 31 closes it before anything else is logged.
// A null entry is accepted without a log line. From the midpoint on, QueueDialogClose closes at
// once.
TEST(TransitionScreen, QueuedDialogsCloseAtTheMidpoint)
{
    TransitionApp app;
    int calls = 0;
    app.Start(Make(Look::kOrb, &app, [&calls] { ++calls; }, false));
    AddDialog(app, 7);
    AddDialog(app, 8);
    app.Run(5);
    app.mTransition->QueueDialogClose(app.GetDialog(7));
    app.mTransition->QueueDialogClose(nullptr);
    app.Run(25);
    EXPECT_NE(app.GetDialog(7), nullptr) << "closes only at the midpoint";
    app.Run(1);
    EXPECT_EQ(app.GetDialog(7), nullptr);
    EXPECT_EQ(app.mLog.front(), "close 7") << "closed before the next screen is built";
    // From the midpoint on a dialog closes at once.
    app.mTransition->QueueDialogClose(app.GetDialog(8));
    EXPECT_EQ(app.GetDialog(8), nullptr);
    EXPECT_EQ(calls, 1);
}

// Dialog 7 is killed and deleted after being queued, and a new dialog 7 is added. Forty updates
// pass the midpoint, yet the new dialog stays open and no "close 7" is logged.
TEST(TransitionScreen, AQueuedDialogClosedMeanwhileIsLeftAlone)
{
    // Dialog 7 closes before the midpoint and a new dialog 7 opens: the
    // midpoint neither reads the old one nor closes the new one.
    TransitionApp app;
    app.Start(Make(Look::kOrb, &app, nullptr, false));
    app.mTransition->QueueDialogClose(AddDialog(app, 7));
    app.Run(5);
    app.KillDialog(7);
    app.ProcessDeferredDeletions();
    Dialog* newer = AddDialog(app, 7);
    app.Run(40);
    EXPECT_EQ(app.GetDialog(7), newer);
    EXPECT_EQ(std::count(app.mLog.begin(), app.mLog.end(), "close 7"), 0);
}

// Removed at update 10: the callback never runs, but the queued dialog is still closed, after the
// removal entry.
TEST(TransitionScreen, RemovedBeforeTheMidpoint)
{
    TransitionApp app;
    int calls = 0;
    app.Start(Make(Look::kPaddle, &app, [&calls] { ++calls; }, false));
    AddDialog(app, 4);
    app.Run(10);
    app.mTransition->QueueDialogClose(app.GetDialog(4));
    app.RemoveTransition();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(app.GetDialog(4), nullptr) << "its queued dialogs still close";
    EXPECT_EQ(app.mLog, (std::vector<std::string>{"remove@10", "close 4"}));
}

// At coverage 0 every pixel stays white. At t = 25 coverage is 1: the screen is opaque black with
// the 20 by 20 orb unscaled around (50, 40), so x 40..59 and y 30..49 are red and (60, 40) is
// black.
TEST(TransitionScreen, OrbDrawsNothingUncoveredAndTheWholeOrbCovered)
{
    TransitionApp app;
    auto orb = Canvas(20, 20, 0xFFFF0000);
    ScopedImage orbImage(IMAGE_SW_BIGORB, orb.get());
    TransitionScreen* transition = app.Start(Make(Look::kOrb, &app, nullptr, false));
    transition->Resize(0, 0, 100, 80);
    auto dest = Canvas(100, 80, 0xFFFFFFFF);
    {
        Graphics g(dest.get());
        transition->Draw(&g);
    }
    for (int i = 0; i < 100 * 80; ++i)
        ASSERT_EQ(dest->GetBits()[i], 0xFFFFFFFFu) << "nothing at coverage 0";

    app.Run(25);
    {
        Graphics g(dest.get());
        transition->Draw(&g);
    }
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dest, 39, 40), 0xFF000000u);
    // The orb, unscaled: 20 x 20 about the centre (50, 40); a blit may
    // come out a shade darker.
    auto red = [&](int x, int y) { return (PixelAt(*dest, x, y) & 0xFFFFFF00u) >= 0xFFFE0000u; };
    EXPECT_TRUE(red(40, 30));
    EXPECT_TRUE(red(59, 49));
    EXPECT_EQ(PixelAt(*dest, 60, 40), 0xFF000000u);
}

// With no paddle image, only the dark fill is drawn. At coverage 10/19 the lower left and upper
// right quarters are dark and the other two are not. At t = 25 everything is opaque black.
TEST(TransitionScreen, PaddleWipesTwoOppositeQuarters)
{
    TransitionApp app;
    ScopedImage noPaddle(IMAGE_SW_BIGPADDLE, nullptr);
    TransitionScreen* transition = app.Start(Make(Look::kPaddle, &app, nullptr, false));
    transition->Resize(0, 0, 200, 160);
    // Coverage 10 / 19: the blades have passed the bottom and top middles.
    app.Run(10);
    auto dest = Canvas(200, 160, 0xFFFFFFFF);
    {
        Graphics g(dest.get());
        transition->Draw(&g);
    }
    auto dark = [&](int x, int y) { return (PixelAt(*dest, x, y) & 0xFF) < 200; };
    EXPECT_TRUE(dark(50, 120)) << "lower left: the first blade";
    EXPECT_TRUE(dark(150, 40)) << "upper right: the second blade";
    EXPECT_FALSE(dark(50, 40)) << "upper left";
    EXPECT_FALSE(dark(150, 120)) << "lower right";

    // Fully covered: opaque black everywhere.
    app.Run(15);
    {
        Graphics g(dest.get());
        transition->Draw(&g);
    }
    for (int i = 0; i < 200 * 160; ++i)
        ASSERT_EQ(dest->GetBits()[i], 0xFF000000u) << "pixel " << i;
}

// The band reaches y 40 at t 5. At t 20 the top half and the lower left quarter are black. At t 40
// all of it is black.
TEST(TransitionScreen, PaddleTwoSweepsTheLowerHalf)
{
    TransitionApp app;
    ScopedImage noPaddle(IMAGE_SW_BIGPADDLE, nullptr);
    TransitionScreen* transition = app.Start(Make(Look::kPaddle2, &app, nullptr, false));
    transition->Resize(0, 0, 200, 160);
    auto draw = [&] {
        auto dest = Canvas(200, 160, 0xFFFFFFFF);
        Graphics g(dest.get());
        transition->Draw(&g);
        return dest;
    };
    auto black = [](MemoryImage& image, int x, int y) { return PixelAt(image, x, y) == 0xFF000000u; };
    // t = 5: the band reaches y = 40.
    app.Run(5);
    auto band = draw();
    EXPECT_TRUE(black(*band, 100, 39));
    EXPECT_FALSE(black(*band, 100, 41));
    // t = 20: top half, and the lower left up to 10 / 21 of a half turn.
    app.Run(15);
    auto sweep = draw();
    EXPECT_TRUE(black(*sweep, 50, 40));
    EXPECT_TRUE(black(*sweep, 150, 40));
    EXPECT_TRUE(black(*sweep, 50, 120));
    EXPECT_FALSE(black(*sweep, 150, 120));
    // t = 40: everything.
    app.Run(20);
    auto covered = draw();
    EXPECT_TRUE(black(*covered, 150, 120));
    EXPECT_TRUE(black(*covered, 0, 159));
}

namespace
{
// An application class that is no TransitionHost, with the members the
// transitions call and a screen builder among its own members.
struct ShellLike
{
    // The transitions call these members by name although the struct is no TransitionHost.
    std::vector<std::string> mLog;
    void RemoveTransition() { mLog.push_back("remove"); }
    void UpdateScreenTransitionFlags() { mLog.push_back("flags"); }
    void OnTransitionDraw() { mLog.push_back("draw"); }
    void ShowNext() { mLog.push_back("next"); }
};
}

// After 50 updates the log holds the member callback, then flags and removal at the end, then the
// draw entry from the explicit Draw. The widget manager only hosts the transition.
TEST(TransitionScreen, TakesTheApplicationAndAMemberFunction)
{
    TransitionApp app; // the application base the transitions draw through
    ShellLike shell;
    TransitionScreen_Orb orb(&shell, &ShellLike::ShowNext, false);
    app.mWidgetManager->AddWidget(&orb);
    for (int i = 0; i < 50; ++i)
        orb.Update();
    auto dest = Canvas(4, 4, 0);
    Graphics g(dest.get());
    orb.Draw(&g);
    app.mWidgetManager->RemoveWidget(&orb);
    EXPECT_EQ(shell.mLog, (std::vector<std::string>{"next", "flags", "remove", "draw"}));

    // A null member pointer: 43 updates reach paddle2's midpoint but log nothing, so the log keeps
    // its 4 entries.
    TransitionScreen_Paddle2 none(&shell, static_cast<void (ShellLike::*)()>(nullptr), false);
    app.mWidgetManager->AddWidget(&none);
    for (int i = 0; i < 43; ++i)
        none.Update();
    app.mWidgetManager->RemoveWidget(&none);
    EXPECT_EQ(shell.mLog.size(), 4u) << "no callback, no flags";
}
