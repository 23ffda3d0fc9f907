#pragma once

#include "shell/LoadingScreenHost.h"

#include "widgets/Widget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class Graphics;
class MemoryImage;

// The program's first screen. Shown at the end of start-up with only the
// resource group "LoadingScreen" loaded, it waits while a full-screen
// display settles ("FSDelay" updates), shows the logos named by the
// parameters "PartnerImage1", "PartnerImage2", ... ("file" or "file,time":
// a picture under "properties/", or "_morvi" for the maker's animated
// logo; time in updates, 200 when absent), then starts the loading thread
// and shows the menu background with a loading bar until everything is
// loaded, and hands over to the application's main menu. The main menu
// also draws its background and bar while it slides in.
//
// Main thread only; the loading thread's progress is read through the
// application base's atomic counters and the host's flags.
class LoadingScreen : public Widget
{
public:
    // The background's left edge while loading, and the bar's fill at full
    // progress, logical pixels.
    static constexpr int32_t kBackgroundOffset = 200;
    static constexpr int32_t kBarFillWidth = 275;

    explicit LoadingScreen(LoadingScreenHost* app);
    // The game application itself.
    template <class App>
    explicit LoadingScreen(App* app) : LoadingScreen(nullptr, std::make_unique<AppLoadingScreenHost<App>>(app))
    {
    }
    ~LoadingScreen() override;

    void Update() override;
    void Draw(Graphics* g) override;
    void KeyChar(uint16_t) override {}

    // Reads the next "PartnerImage%d" entry; false when there is none.
    bool NextEntry();
    // IMAGE_MM_BACKGROUND_LEFT with its right edge at x, IMAGE_MM_BACKGROUND
    // from x, both at the top.
    static void DrawBackground(Graphics* g, int32_t x);
    static int32_t GetBackgroundOffset() { return kBackgroundOffset; }
    // The bar and its caption, t updates into the bar's animation: sliding
    // in and filling with the loading progress while loading, fading out
    // full when not.
    static void DrawLoadingBar(Graphics* g, int32_t t, bool loading);

    int32_t GetStartDelay() const { return mStartDelay; }
    int32_t GetProgressCounter() const { return mProgressCounter; }
    int32_t GetEntryNumber() const { return mEntryNumber; }
    int32_t GetEntryLength() const { return mEntryLength; }
    int32_t GetEntryCounter() const { return mEntryCounter; }
    bool IsMakerLogo() const { return mMakerLogo; }
    MemoryImage* GetPartnerImage() const { return mPartnerImage; }
    // The path the current partner entry was loaded from ("" for none).
    const std::string& GetPartnerPath() const { return mPartnerPath; }

private:
    LoadingScreen(LoadingScreenHost* app, std::unique_ptr<LoadingScreenHost> ownedHost);

    void UpdateEntry();
    void UpdateLoading();
    // A load that failed on the loading thread: its error is shown once and
    // the run ends as a failure (never a bar forever).
    void ShowLoadFailure();
    void LoadPartnerImage(const std::string& file);
    void DrawLoadingPicture(Graphics* g);
    void DrawPartnerEntry(Graphics* g);
    void DrawMakerLogo(Graphics* g);

    std::unique_ptr<LoadingScreenHost> mOwnedHost;
    LoadingScreenHost* mApp; // the game application, or mOwnedHost's adapter of it
    int32_t mStartDelay = 0;      // updates
    int32_t mProgressCounter = 0; // updates since "Init" was bound, while loading
    bool mMakerLogo = false;
    MemoryImage* mPartnerImage = nullptr; // owned
    std::string mPartnerPath;
    int32_t mEntryCounter = 0; // updates into the current entry
    int32_t mEntryNumber = 0;  // of the last "PartnerImage%d" read
    int32_t mEntryLength = 0;  // updates; 0 while no entry shows
    bool mFailureShown = false;
};

}
