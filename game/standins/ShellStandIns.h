#pragma once
// STAND-INS until the shell's own screens land (screen transitions, the
// loading screen, the story file): the least of each that start-up and the
// screen switches reach, under the real names and constructors. Replaced by
// the real classes when their branch merges; only the application's files
// include this.
#include "MyApp.h"
#include "widgets/Widget.h"

#include "parse/OakParser.h"

#include <vector>

namespace Lark
{

class Dialog;

// A full-window cover whose midpoint builds the next screen (see
// MyApp::StartTransition). Its clock is its own update count.
class TransitionScreen : public Widget
{
public:
    TransitionScreen(MyApp* app, MyApp::ScreenCallback callback, bool sound, int total, int fadeInEnd,
                     int midpoint, int32_t inSound);
    ~TransitionScreen() override;

    void Update() override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    // Before the midpoint the dialog waits for it; after, it closes at once.
    void QueueDialogClose(Dialog* dialog);
    // 0..1: how much of the window is covered.
    float GetCoverage() const;

    MyApp* mApp; // not owned
    MyApp::ScreenCallback mCallback;
    std::vector<Dialog*> mDialogsToClose;
    int mFadeInEnd;
    int mMidpoint;
    bool mSound;
    int32_t mInSound;
    int mTotal;

private:
    void CloseQueuedDialogs();
};

class TransitionScreen_Orb : public TransitionScreen
{
public:
    TransitionScreen_Orb(MyApp* app, MyApp::ScreenCallback callback, bool sound);
};

class TransitionScreen_Paddle : public TransitionScreen
{
public:
    TransitionScreen_Paddle(MyApp* app, MyApp::ScreenCallback callback, bool sound);
};

class TransitionScreen_Paddle2 : public TransitionScreen
{
public:
    TransitionScreen_Paddle2(MyApp* app, MyApp::ScreenCallback callback, bool sound);
};

// The first screen: starts the loading thread on its first update, shows
// black until "Init" is bound, then the menu background and a bar, and hands
// over to MyApp::OnLoadingDone.
class LoadingScreen : public Widget
{
public:
    explicit LoadingScreen(MyApp* app);
    ~LoadingScreen() override;
    void Update() override;
    void Draw(Graphics* g) override;

    MyApp* mApp; // not owned
    int mProgressCounter = 0;
};

// The story: parsed and kept; its panels join with the real parser.
class StoryParser : public OakParser
{
public:
    void HandleDocument() override;
};

}
