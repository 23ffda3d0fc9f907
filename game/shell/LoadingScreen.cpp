/*
 * Runs the start-up screen. It begins with an optional run of black frames, then shows entries
 * read from the app's PartnerImageN parameters ("file,updates"). Each entry is either a loaded
 * picture faded in and out or the animated maker logo with its sounds. Then comes the loading
 * picture, whose bar tracks the loading thread this screen starts. Update advances the counters
 * mStartDelay, mEntryCounter and mProgressCounter, and Draw reads the same counters to choose and
 * animate what it paints. The screen hands over through OnLoadingDone, or ends the process through
 * the load-failure popup.
 */
#include "shell/LoadingScreen.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "files/FileUtil.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/ImageLoader.h"
#include "debug/Trace.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "platform/Platform.h"
#include "resources/ResourceManager.h"
#include "text/StringUtil.h"
#include "threads/MutexLock.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Lark
{

namespace
{
// The cursor is shown once per run, by the first loading screen that
// updates.
bool gLoadingCursorShown = false;

// The number of updates an entry lasts when its parameter gives no positive time after the comma.
constexpr int32_t kDefaultEntryLength = 200;
constexpr int32_t kPartnerFade = 30;   // updates of fading in and out
constexpr int32_t kBarY = 710;
constexpr int32_t kBarFillX = 16;      // from the bar's left edge
constexpr int32_t kBarFillY = 727;
constexpr int32_t kCaptionY = 700;
constexpr int32_t kCaptionText = 9;
constexpr uint32_t kCaptionColor = 0x29BBF7;
constexpr uint32_t kCaptionOutline = 0xFF0B2B52;

float Clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}
}

LoadingScreen::LoadingScreen(LoadingScreenHost* app) : LoadingScreen(app, nullptr)
{
}

// When an owned host is passed, it is used in place of app and lives as long as the screen.
LoadingScreen::LoadingScreen(LoadingScreenHost* app, std::unique_ptr<LoadingScreenHost> ownedHost)
    : mOwnedHost(std::move(ownedHost)), mApp(mOwnedHost != nullptr ? mOwnedHost.get() : app)
{
    // This screen starts the loading thread, after its logos.
    gLarkApp->mStartLoadingThreadAtStart = false;
    gLarkApp->mYieldToLoadingThread = false;
    // FSDelay (default 150 updates) of black frames applies only when the platform's display check
    // returns true.
    if (gLarkApp->mPlatform->CheckDisplayState())
        mStartDelay = gLarkApp->GetIntegerWithDefault("FSDelay", 150);
    // The first entry is looked up here, so the first Update already knows whether an entry is
    // shown.
    NextEntry();
}

LoadingScreen::~LoadingScreen()
{
    if (gLarkApp != nullptr && gLarkApp->mResourceManager != nullptr)
        gLarkApp->mResourceManager->DeleteResources("LoadingScreen");
    RemoveAllWidgets(false, false);
    delete mPartnerImage;
}

bool LoadingScreen::NextEntry()
{
    delete mPartnerImage;
    mPartnerImage = nullptr;
    mPartnerPath.clear();
    mEntryLength = 0;
    mEntryCounter = 0;
    mMakerLogo = false;
    // The number advances even when no parameter is found, so every later call also returns false.
    ++mEntryNumber;
    const std::string text =
        gLarkApp->GetNarrowString("PartnerImage" + std::to_string(mEntryNumber), std::string());
    if (text.empty())
        return false;
    const size_t comma = text.find(',');
    const std::string file = text.substr(0, comma);
    // The text after the comma is read with atoi: "logo.png,120" lasts 120 updates; no comma, a
    // non-number, or zero or less gives 200.
    const int32_t time = comma == std::string::npos ? 0 : std::atoi(text.c_str() + comma + 1);
    mEntryLength = time > 0 ? time : kDefaultEntryLength;
    // The name is compared in lower case, so any capitalisation of _morvi selects the animated
    // logo instead of a picture.
    if (StringToLower(file) == "_morvi")
        mMakerLogo = true;
    else
        LoadPartnerImage(file);
    MarkDirty();
    gLarkApp->ClearUpdateBacklog(false);
    return true;
}

void LoadingScreen::LoadPartnerImage(const std::string& file)
{
    // The name comes from the parameters file: it may not leave
    // "properties/". A refused or missing picture leaves the entry black.
    std::string path;
    if (!ConfinePath("properties", file, path))
    {
        TracePrintf("Loading screen: partner picture outside properties/ refused: %s\n", file.c_str());
        return;
    }
    // The picture may lie loose on disk beside a pack file.
    const bool onlyListed = gImageOnlyListedFiles.exchange(false);
    ImageLoadParams request(path);
    mPartnerImage = gLarkApp->GetImageFromFile(request);
    gImageOnlyListedFiles = onlyListed;
    if (mPartnerImage != nullptr)
        mPartnerPath = path;
}

void LoadingScreen::Update()
{
    Widget::Update();
    if (mStartDelay > 0)
    {
        // While the delay runs nothing else happens: no cursor, no entries and no loading thread.
        --mStartDelay;
        return;
    }
    if (!gLoadingCursorShown)
    {
        gLoadingCursorShown = true;
        gLarkApp->mPlatform->SetCursorVisible(true);
    }
    // Entries come before loading: UpdateLoading is reached only once NextEntry has found no
    // further entry and left mEntryLength at 0.
    if (mEntryLength > 0)
    {
        UpdateEntry();
        return;
    }
    UpdateLoading();
}

void LoadingScreen::UpdateEntry()
{
    ++mEntryCounter;
    if (mMakerLogo)
    {
        MarkDirty();
        // The logo's sounds fire at fixed counts: whooshes at 10 and 40 while the maker and games
        // images slide in, the boing at 60 as the bounce starts, and music track 1 at 100.
        if (mEntryCounter == 10 || mEntryCounter == 40)
            gLarkApp->PlaySample(SOUND_MORVI_WHOOSH);
        else if (mEntryCounter == 60)
            gLarkApp->PlaySample(SOUND_MORVI_BOING);
        else if (mEntryCounter == 100)
            mApp->PlayMusicTrack(1, false);
    }
    else if (mEntryCounter < kPartnerFade + 6 || mEntryCounter >= mEntryLength - kPartnerFade)
    {
        MarkDirty();
    }
    if (mEntryCounter < mEntryLength)
        return;
    // If the entries run out before the thread has finished, mEntryLength is now 0 and the next
    // Update carries on in UpdateLoading.
    if (!NextEntry() && gLarkApp->mLoadingThreadCompleted)
    {
        if (mApp->HasLoadFailed())
            ShowLoadFailure();
        else
            mApp->OnLoadingDone();
    }
}

void LoadingScreen::UpdateLoading()
{
    // The thread is started on the first loading update, and yielding stays off until the bar is
    // up.
    if (!gLarkApp->mLoadingThreadStarted)
    {
        gLarkApp->StartLoadingThread();
        gLarkApp->mYieldToLoadingThread = false;
    }
    if (!gLarkApp->mLoadingThreadCompleted)
    {
        if (mApp->IsInitGroupLoaded())
        {
            // The main loop gives the loading thread time only once the
            // bar has appeared.
            if (mProgressCounter > 39)
                gLarkApp->mYieldToLoadingThread = true;
            // The counter drives DrawLoadingPicture: 1 to 19 fade the background in from black,
            // from 20 the bar slides in over 20 updates, and yielding begins once the counter has
            // passed 39, as the slide ends.
            ++mProgressCounter;
            MarkDirty();
        }
        return;
    }
    if (mApp->HasLoadFailed())
    {
        ShowLoadFailure();
        return;
    }
    // A frame is drawn before OnLoadingDone hands over.
    gLarkApp->DrawFrame(false);
    mApp->OnLoadingDone();
}

void LoadingScreen::ShowLoadFailure()
{
    // A thread that asked for the shutdown has its error shown by the main
    // loop as it completes it (status 1 as well).
    if (mFailureShown || gLarkApp->mShuttingDown.load() || gLarkApp->mShutdownFromThread.load())
        return;
    // Set before the popup, so no later update shows it again.
    mFailureShown = true;
    LarkString error;
    {
        MutexLock lock(gLarkApp->mCritSect);
        // The thread's error text is swapped out under the app's lock, which leaves the shared
        // text empty.
        std::swap(error, gLarkApp->mThreadErrorText);
    }
    if (error.IsEmpty())
        error = "The game's resources could not be loaded.";
    // Ends the process with status 1, writing no settings.
    gLarkApp->PopupError(error, true);
}

void LoadingScreen::Draw(Graphics* g)
{
    if (mStartDelay > 0)
    {
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
        return;
    }
    if (mEntryLength <= 0)
        DrawLoadingPicture(g);
    else if (mMakerLogo)
        DrawMakerLogo(g);
    else
        DrawPartnerEntry(g);
}

void LoadingScreen::DrawLoadingPicture(Graphics* g)
{
    if (mProgressCounter == 0)
    {
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
        return;
    }
    DrawBackground(g, kBackgroundOffset);
    if (mProgressCounter > 19)
    {
        DrawLoadingBar(g, mProgressCounter - 20, true);
        return;
    }
    // The black cover fades from 255 to 0 over counts 1 to 19: count 10 gives 255 - 127 = 128.
    g->SetColor(Color(0, 0, 0, 255 - mProgressCounter * 255 / 20));
    g->FillRect(0, 0, mWidth, mHeight);
}

void LoadingScreen::DrawPartnerEntry(Graphics* g)
{
    const int32_t t = mEntryCounter;
    const int32_t length = mEntryLength;
    int32_t alpha = 255;
    // With fade 30 and length 200, update 15 gives alpha 127, updates 30 to 170 are fully shown,
    // 185 gives 127 and 200 gives 0.
    if (t < kPartnerFade)
        alpha = std::min(255, t * 255 / kPartnerFade);
    else if (t > length - kPartnerFade)
        alpha = (length - t) * 255 / kPartnerFade;
    // Black beneath: a picture with transparent parts, or none at all, shows
    // black rather than the last frame.
    g->SetColor(Color::Black);
    g->FillRect(0, 0, mWidth, mHeight);
    if (mPartnerImage == nullptr || alpha <= 0)
        return;
    const int32_t w = mPartnerImage->GetWidth();
    const int32_t h = mPartnerImage->GetHeight();
    // A picture of screen size is drawn as it is; any other is stretched to fill the screen about
    // its centre, with linear blending for that draw only.
    if (w == mWidth && h == mHeight)
    {
        g->DrawImage(mPartnerImage, 0, 0);
    }
    else if (w > 0 && h > 0)
    {
        LazyTransform scale;
        scale.Scale(float(mWidth) / float(w), float(mHeight) / float(h));
        const bool linear = g->GetLinearBlend();
        g->SetLinearBlend(true);
        g->DrawImageTransformF(mPartnerImage, scale, float(mWidth) / 2.0f, float(mHeight) / 2.0f);
        g->SetLinearBlend(linear);
    }
    // The fade is a black fill over the picture with opacity 255 minus alpha.
    if (alpha < 255)
    {
        g->SetColor(Color(0, 0, 0, 255 - alpha));
        g->FillRect(0, 0, mWidth, mHeight);
    }
}

void LoadingScreen::DrawMakerLogo(Graphics* g)
{
    const int32_t t = mEntryCounter;
    const int32_t length = mEntryLength;
    // The grey background fades in over 30 updates and out over the last 20: with length 200,
    // update 190 gives 9 × 255 / 20 = 114.
    int32_t grey = t < 30 ? t * 255 / 30 : 255;
    if (t > length - 21)
        grey = std::max(0, (length - 1 - t) * 255 / 20);
    g->SetColor(Color(grey, grey, grey));
    g->FillRect(0, 0, mWidth, mHeight);

    const int32_t bounce = InterpolateInt2(t - 60, 0, 32, 0, 10, 10);
    const int32_t tilt = InterpolateInt2(t - 60, 0, -20, 0, 10, 10);
    if (t > length - 20)
    {
        // Over the last 20 updates the images are colourised with a falling alpha of (length - 10
        // - t) × 25.5; from 10 updates before the end they are not drawn at all.
        const int32_t left = (length - 10 - t) * 255;
        if (left < 10)
            return;
        g->SetColor(Color(255, 255, 255, left / 10));
        g->SetColorizeImages(true);
    }
    Image* maker = IMAGE_LOADING_MORVI_MORVI;
    Image* games = IMAGE_LOADING_MORVI_GAMES;
    Image* person = IMAGE_LOADING_MORVI_PERSON;
    if (maker != nullptr)
    {
        const float o = Clamp01(float(t) / 15.0f);
        // The maker image slides from just off the left edge to x 184 over the first 15 updates.
        g->DrawImage(maker, int32_t(-float(maker->GetWidth()) * (1.0f - o) + 184.0f * o), 238);
    }
    const int32_t makerWidth = maker != nullptr ? maker->GetWidth() : 0;
    const int32_t makerHeight = maker != nullptr ? maker->GetHeight() : 0;
    if (games != nullptr)
    {
        const float p = Clamp01(float(t - 30) / 15.0f);
        // The games image slides from the right edge to x 504 over updates 30 to 45, just below
        // the maker image.
        const int32_t x = int32_t(float(mWidth) * (1.0f - p) + 504.0f * p);
        const int32_t y = makerHeight + 232;
        if (tilt != 0)
            g->DrawImageRotated(games, x, y, double(tilt) * 3.14159265358979323846 / 180.0);
        else
            g->DrawImage(games, x, y);
    }
    if (person != nullptr)
    {
        const float q = Clamp01(float(t - 50) / 10.0f);
        const float h = float(person->GetHeight());
        // The person image drops from just above the screen until its bottom rests at makerHeight
        // + 230, over updates 50 to 60, shifted by bounce.
        const float y = float(bounce) + (1.0f - q) * -h + q * (float(makerHeight) + 230.0f - h);
        g->DrawImage(person, makerWidth + 171, int32_t(y));
    }
    g->SetColorizeImages(false);
}

void LoadingScreen::DrawBackground(Graphics* g, int32_t x)
{
    if (IMAGE_MM_BACKGROUND_LEFT != nullptr)
        g->DrawImage(IMAGE_MM_BACKGROUND_LEFT, x - IMAGE_MM_BACKGROUND_LEFT->GetWidth(), 0);
    if (IMAGE_MM_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_MM_BACKGROUND, x, 0);
}

void LoadingScreen::DrawLoadingBar(Graphics* g, int32_t t, bool loading)
{
    Image* bar = IMAGE_LOADING_LOADINGBAR;
    Image* fill = IMAGE_LOADING_LOADINGBAR_FILL;
    Font* font = FONT_HUGE_OUTLINE;
    if (bar == nullptr || fill == nullptr)
        return;
    const LarkString& caption = GetLocString(kCaptionText);
    const int32_t barWidth = bar->GetWidth();
    const int32_t textWidth = font != nullptr ? font->StringWidth(caption) : 0;
    // The bar is centred on the 1024-pixel design width, with its caption centred over the bar.
    int32_t x = (1024 - barWidth) / 2;
    int32_t textX = x + (barWidth - textWidth) / 2;
    int32_t alpha = 255;
    int32_t fillWidth = kBarFillWidth;
    if (loading)
    {
        // While loading, the bar slides in from the right and the caption in from the left over
        // the first 20 steps, and the fill width is the thread's progress times kBarFillWidth.
        if (t < 20)
        {
            x = InterpolateInt(t, 1024, x, 20);
            textX = InterpolateInt(t, -textWidth, textX, 20);
        }
        g->DrawImage(bar, x, kBarY);
        fillWidth = int32_t(gLarkApp->GetLoadingThreadProgress() * kBarFillWidth);
    }
    else
    {
        // Otherwise the bar and its full fill fade out over 20 steps, drawn colourised.
        alpha = InterpolateInt(t, 255, 0, 20);
        if (alpha < 1)
            return;
        g->SetColor(Color(255, 255, 255, alpha));
        g->SetColorizeImages(true);
        g->DrawImage(bar, x, kBarY);
    }
    if (fillWidth > 0)
        g->DrawImageBoxWhole(Rect(x + kBarFillX, kBarFillY, fillWidth, fill->GetHeight()), fill);
    g->SetColorizeImages(false);
    if (font == nullptr)
        return;
    font->SetLayerColorInt("outline", kCaptionOutline);
    g->SetFont(font);
    // The caption colour's red, green and blue bytes are split out and paired with the bar's
    // alpha, so the caption fades with the bar.
    g->SetColor(Color((kCaptionColor >> 16) & 0xFF, (kCaptionColor >> 8) & 0xFF, kCaptionColor & 0xFF, alpha));
    g->DrawString(caption, textX, kCaptionY);
}

}
