#pragma once

#include <string>

namespace Lark
{

class BulwarkProfile;
class StoryParser;

// What the story and credits screens need of the game application beyond
// the application base (reached through gLarkApp). The game application
// sits above this folder, so the screens never name its class: it is seen
// through AppScreenHost, and tests give a stand-in that records the calls.
class ScreenHost
{
public:
    virtual ~ScreenHost() = default;
    // Music track 1 to 4 (menu, game, boss, winning).
    virtual void PlayMusicTrack(int track, bool restart) = 0;
    virtual void ShowMapScreen(bool direct, bool skipChecks) = 0;
    virtual void QuitToMainMenu() = 0;
    // False when the tutorial was not started (its flag is set).
    virtual bool StartTutorial(int tutorial, bool force) = 0;
    virtual void ShowCreditsScreen(bool shortForm) = 0;
    // Null without a current player.
    virtual BulwarkProfile* GetCurrentProfile() = 0;
    // Null before the story was read.
    virtual const StoryParser* GetStoryParser() = 0;
    // Loads and binds a resource group of the manifest; false when it
    // failed (the application has then shown the error).
    virtual bool LoadResourceGroup(const std::string& group) = 0;
    virtual void DeleteResourceGroup(const std::string& group) = 0;
};

// Any application class with the members above, public, seen as a
// ScreenHost. The resource calls go through the application base.
template <class App> class AppScreenHost final : public ScreenHost
{
public:
    explicit AppScreenHost(App* app) : mApp(app) {}
    void PlayMusicTrack(int track, bool restart) override { mApp->PlayMusicTrack(track, restart); }
    void ShowMapScreen(bool direct, bool skipChecks) override { mApp->ShowMapScreen(direct, skipChecks); }
    void QuitToMainMenu() override { mApp->QuitToMainMenu(); }
    bool StartTutorial(int tutorial, bool force) override { return mApp->StartTutorial(tutorial, force); }
    void ShowCreditsScreen(bool shortForm) override { mApp->ShowCreditsScreen(shortForm); }
    BulwarkProfile* GetCurrentProfile() override { return mApp->GetCurrentProfile(); }
    const StoryParser* GetStoryParser() override { return mApp->mStoryParser; }
    bool LoadResourceGroup(const std::string& group) override { return mApp->LoadScreenResources(group); }
    void DeleteResourceGroup(const std::string& group) override { mApp->DeleteScreenResources(group); }

private:
    App* mApp; // not owned
};

}
