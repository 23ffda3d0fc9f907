// Every screen and dialog of the game opened in turn in the real program, in
// a real window (Xvfb), on the build's data set, in one walk drawn through
// OpenGL and in another drawn in software: each is drawn once more with
// every run of text recorded (a text written into a picture, a banner or a
// panel kept as a picture, where the picture shows it), photographed (into
// GLIMMER_SCREENSHOT_DIR when it is set) and checked for what a program can
// see: no text with an unfilled placeholder (anything the step drew, also
// into a picture shown before the photograph) or a count past its total, no
// text cut at the edge of its clip, its picture or the screen, no two texts
// drawn over each other, every control and text inside its dialog's frame
// and no two controls over each other, every button with a label or a
// picture that shows something, no two buttons of a row alike in look or
// tool-tip, every tool-tip wide enough for its words, the texts that stand
// for a known string where that string belongs, names and labels that stand
// out from their background, on a stage map the marker of every open
// city, every arrow of an open hint where it points, a lesson bubble's
// icon inside its bubble, and the pace marks on the ball row while the hint
// that tells of them is open.
#include "MyApp.h"

#include "ParticleSystem.h"
#include "common/DisplayMode.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/PowerupBits.h"
#include "common/ResourceIds.h"
#include "dialogs/ControlDialog.h"
#include "dialogs/EndLevelDialog.h"
#include "dialogs/HelpDialog.h"
#include "dialogs/PowerupButton.h"
#include "dialogs/PowerupDialog.h"
#include "dialogs/ReplayFileDialog.h"
#include "dialogs/StageMapButton.h"
#include "dialogs/TrophyDialog.h"
#include "effects/BonusBallTextParticle.h"
#include "effects/LevelUpParticle.h"
#include "files/PathUtil.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageDrawnObserver.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextDrawnObserver.h"
#include "imagecodecs/ImageLoader.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "math/Matrix3.h"
#include "net/DuelModeSelectDialog.h"
#include "net/NetAddressSource.h"
#include "net/NetChatOverlay.h"
#include "net/NetConnectDialog.h"
#include "net/NetMgr.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/BubbleText.h"
#include "play/DuelLogic.h"
#include "play/GameLogic.h"
#include "play/InterfaceMgr.h"
#include "play/MissionLogic.h"
#include "play/ReplayDetails.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "progress/ProfileRecord.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "registry/Registry.h"
#include "scenery/BackgroundMgr.h"
#include "screens/CreditsScreen.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "sound/MusicInterface.h"
#include "support/GameWindowTest.h"
#include "support/WidgetTreeChecks.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"
#include "widgets/Listbox.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabelButton.h"
#include "widgets/SimpleOptionsDialog.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Lark;
using GameTest::Inside;
using GameTest::OverlapArea;

namespace
{

// A walk that loses its way quits after this many updates (the walk runs
// ten updates for one of real time).
constexpr int kGiveUpUpdates = 1000000;
// Updates a step waits for its screen or dialog before it gives up.
constexpr int kStepTimeout = 50000;
// Updates between a screen standing ready and its picture (dialogs grow or
// slide in, screens fade).
constexpr int kSettle = 60;

// Faults the walk finds on screens that are being mended on their own
// branches: a finding of a step whose name starts with the entry's step
// and that holds the entry's words is listed apart and lets the walk pass.
// An entry that no longer matches any finding fails the walk, so the list
// is emptied as the screens are mended.
struct KnownFault
{
    const char* step;
    const char* finding;
};
const std::vector<KnownFault> kKnownFaults = {};

// One run of text as a screen drew it.
struct DrawnText
{
    std::string text;
    bool onScreen = false; // drawn onto the window's picture, not into an image of its own
    bool placed = false;   // its box below is where it shows
    Rect box;              // screen pixels, ascent to descent
    Rect clip;             // the clip rectangle it was drawn with
    uint32_t colour = 0;   // 0xAARRGGBB
    bool picture = false;  // written into a picture first, which then showed here
};

std::vector<DrawnText>* gRecording = nullptr;
Image* gScreen = nullptr;
// Every text drawn since the step began, wherever it went (the screen, or
// a picture kept and shown later: a dialog's appearing picture, a cached
// bar): what a player may have seen of the step.
std::set<std::string>* gStepTexts = nullptr;

namespace TextPictures
{
bool Keeps(const Image* picture);
void Remember(Image* picture, const DrawnText& text);
}

// The pixels a text inks, from its baseline's left end (empty for a font
// that inks nothing).
bool gMeasuringInk = false;
Rect InkBox(Font* font, const LarkString& text)
{
    gMeasuringInk = true;
    CalcBoundsImage bounds(false);
    {
        Graphics measure(&bounds);
        CalcBoundsImage::PrepareGraphics(&measure);
        measure.SetFont(font);
        measure.DrawString(text, 0, 0);
    }
    gMeasuringInk = false;
    return bounds.GetBoundsRect();
}

void RecordText(Graphics& g, const LarkString& text, int x, int y)
{
    if (text.IsEmpty() || gMeasuringInk)
        return;
    if (gStepTexts != nullptr)
        gStepTexts->insert(text.ToUTF8());
    if (g.mFont == nullptr)
        return;
    DrawnText d;
    d.text = text.ToUTF8();
    d.onScreen = g.mDestImage == gScreen;
    d.placed = d.onScreen;
    const int left = x + int(std::lround(g.mTransX));
    const int baseline = y + int(std::lround(g.mTransY));
    d.box = Rect(left, baseline - g.mFont->GetAscent(), g.mFont->StringWidth(text),
                 g.mFont->GetAscent() + g.mFont->GetDescent());
    // A picture made to fit a text (a banner) fits its ink, not its line's
    // ascent and descent: there the ink is what must show whole.
    const bool kept = !d.onScreen && TextPictures::Keeps(g.mDestImage);
    if (kept)
    {
        const Rect ink = InkBox(g.mFont, text);
        if (ink.mWidth > 0 && ink.mHeight > 0)
            d.box = Rect(left + ink.mX, baseline + ink.mY, ink.mWidth, ink.mHeight);
    }
    // Scaled, turned or zoomed text: where its box lands on the screen.
    g.TransformRect(d.box);
    d.clip = g.mClipRect;
    d.colour = g.mDrawColor.ToInt();
    if (kept)
        TextPictures::Remember(g.mDestImage, d);
    if (gRecording != nullptr)
        gRecording->push_back(d);
}

// Texts written into pictures (a banner made once and drawn for a while, a
// panel kept as a picture while it does not change, a dialog sliding in as
// a picture) are followed to where the picture shows: each picture's texts
// are remembered, their boxes and clips in its pixels, for as long as the
// picture lives; a copy of the picture onto the screen in a photographed
// frame records them where they land, and a copy into another picture makes
// them that picture's. A text written where another stood replaces it.
namespace TextPictures
{

std::mutex gLock;
std::map<const Image*, std::vector<DrawnText>> gTexts;
std::thread::id gDrawingThread;

Rect MapRect(const Matrix3& m, const Rect& r)
{
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int corner = 0; corner < 4; ++corner)
    {
        float x = 0, y = 0;
        m.TransformPoint(float(r.mX + (corner & 1 ? r.mWidth : 0)),
                         float(r.mY + (corner & 2 ? r.mHeight : 0)), x, y);
        left = corner == 0 ? x : std::min(left, x);
        right = corner == 0 ? x : std::max(right, x);
        top = corner == 0 ? y : std::min(top, y);
        bottom = corner == 0 ? y : std::max(bottom, y);
    }
    const int x = int(std::floor(left)), y = int(std::floor(top));
    return Rect(x, y, int(std::ceil(right)) - x, int(std::ceil(bottom)) - y);
}

// Called with the lock held.
void Add(const Image* picture, const DrawnText& text)
{
    std::vector<DrawnText>& texts = gTexts[picture];
    const int area = text.box.mWidth * text.box.mHeight;
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [&](const DrawnText& old)
                               {
                                   const int smaller = std::min(area, old.box.mWidth * old.box.mHeight);
                                   return OverlapArea(old.box, text.box) * 2 > smaller;
                               }),
                texts.end());
    texts.push_back(text);
}

// Measuring contexts draw into a picture of no size; the loading thread's
// pictures are not the screens'.
bool Keeps(const Image* picture)
{
    return picture != nullptr && picture->mWidth > 0 && picture->mHeight > 0 &&
           std::this_thread::get_id() == gDrawingThread;
}

void Remember(Image* picture, const DrawnText& text)
{
    std::lock_guard<std::mutex> lock(gLock);
    Add(picture, text);
}

void Drawn(Graphics& g, Image* image, const Rect& src, const Matrix3& toDest)
{
    if (std::this_thread::get_id() != gDrawingThread)
        return;
    std::lock_guard<std::mutex> lock(gLock);
    const auto found = gTexts.find(image);
    if (found == gTexts.end())
        return;
    const bool onScreen = g.mDestImage == gScreen;
    if (!onScreen && (g.mDestImage->mWidth <= 0 || g.mDestImage->mHeight <= 0))
        return;
    const std::vector<DrawnText> texts = found->second;
    for (const DrawnText& t : texts)
    {
        if (OverlapArea(t.box, src) == 0)
            continue;
        DrawnText shown = t;
        shown.picture = true;
        shown.onScreen = onScreen;
        shown.placed = onScreen;
        shown.box = MapRect(toDest, t.box);
        // Cut where the picture was cut, where the copy is clipped, and
        // by the part of the picture copied.
        shown.clip = Rect::Intersection(MapRect(toDest, Rect::Intersection(t.clip, src)), g.mClipRect);
        if (!onScreen)
            Add(g.mDestImage, shown);
        else if (gRecording != nullptr)
            gRecording->push_back(shown);
    }
}

void Released(const Image* image)
{
    std::lock_guard<std::mutex> lock(gLock);
    gTexts.erase(image);
}

// For the life of a walk: every text and every copy of a picture is seen.
class Following
{
public:
    explicit Following(Image* screen)
    {
        gScreen = screen;
        gDrawingThread = std::this_thread::get_id();
        gTextDrawnObserver = RecordText;
        gImageDrawnObserver = Drawn;
        gImageReleasedObserver = Released;
    }
    ~Following()
    {
        gTextDrawnObserver = nullptr;
        gImageDrawnObserver = nullptr;
        gImageReleasedObserver = nullptr;
        std::lock_guard<std::mutex> lock(gLock);
        gTexts.clear();
    }
};

}

// Relative luminance of an 0xRRGGBB colour, as the contrast ratio wants it.
double Luminance(uint32_t rgb)
{
    auto channel = [](uint32_t v)
    {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}

double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour behind a text: the median luminance of a ring of pixels just
// outside its box (the glyphs themselves stay out of it).
uint32_t BackgroundAround(const std::vector<uint32_t>& pixels, int width, int height, const Rect& box)
{
    std::vector<std::pair<double, uint32_t>> ring;
    auto take = [&](int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
        {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
            ring.emplace_back(Luminance(p), p);
        }
    };
    for (int x = box.mX - 3; x < box.mX + box.mWidth + 3; ++x)
    {
        take(x, box.mY - 3);
        take(x, box.mY + box.mHeight + 2);
    }
    for (int y = box.mY; y < box.mY + box.mHeight; ++y)
    {
        take(box.mX - 4, y);
        take(box.mX + box.mWidth + 3, y);
    }
    if (ring.empty())
        return 0;
    std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
    return ring[ring.size() / 2].second;
}

// A picture of the size, every pixel clear, to draw something alone on.
void MakeClear(MemoryImage& picture, int width, int height)
{
    picture.Create(width, height);
    uint32_t* bits = picture.GetBits();
    std::fill(bits, bits + size_t(width) * size_t(height), 0u);
    picture.BitsChanged();
}

// The largest share of a picture's inner pixels (their place in the
// picture and colour) that the photograph shows where place puts them, the
// whole picture shifted by up to slack pixels either way; a pixel counts as
// shown when each channel lies within tolerance of the picture's.
double ShareShown(const std::vector<uint32_t>& pixels, int width, int height,
                  const std::vector<std::pair<Point, uint32_t>>& inner,
                  const std::function<Point(const Point&)>& place, int slack, int tolerance)
{
    double best = 0.0;
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx)
        {
            int found = 0;
            for (const auto& [p, colour] : inner)
            {
                const Point at = place(p);
                const int x = at.mX + dx, y = at.mY + dy;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const uint32_t shown = pixels[size_t(y) * size_t(width) + size_t(x)];
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(int((shown >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <=
                                       tolerance;
                found += near;
            }
            best = std::max(best, double(found) / double(inner.size()));
        }
    return best;
}

// Where the arrows of the open hints show: each arrow's picture, drawn
// alone, is searched a few pixels around the place the window shows it at
// (window pixels, 0xAARRGGBB, row by row); an arrow of which most inner
// pixels are not found there does not show.
std::vector<std::string> HintArrowsNotShown(WidgetManager* manager, const std::vector<Dialog*>& dialogs,
                                            const std::vector<uint32_t>& pixels, int width, int height)
{
    std::vector<std::string> findings;
    for (Dialog* d : dialogs)
    {
        auto* hint = dynamic_cast<TutorialDialog*>(d);
        if (hint == nullptr)
            continue;
        const Point at = hint->GetAbsPos();
        for (const TutorialDialog::ArrowPlace& arrow : hint->GetArrowPlaces())
        {
            const int w = arrow.mImage->GetWidth(), h = arrow.mImage->GetHeight();
            MemoryImage alone(nullptr);
            MakeClear(alone, w, h);
            {
                Graphics g(&alone);
                g.DrawImage(arrow.mImage, 0, 0);
            }
            const uint32_t* look = alone.GetBits();
            auto opaque = [&](int x, int y)
            {
                return x >= 0 && y >= 0 && x < w && y < h &&
                       (look[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0xFF;
            };
            // The inner pixels: opaque and among opaque ones, clear of the
            // edge a scaled drawing blends.
            std::vector<std::pair<Point, uint32_t>> inner;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (opaque(x, y) && opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) &&
                        opaque(x, y + 1))
                        inner.emplace_back(Point(x, y), look[size_t(y) * size_t(w) + size_t(x)]);
            if (inner.empty())
                continue;
            int left = at.mX + arrow.mRect.mX, top = at.mY + arrow.mRect.mY;
            int right = left + arrow.mRect.mWidth, bottom = top + arrow.mRect.mHeight;
            manager->LogicalToMouse(left, top);
            manager->LogicalToMouse(right, bottom);
            const double sx = double(right - left) / w, sy = double(bottom - top) / h;
            const double best = ShareShown(
                pixels, width, height, inner,
                [&](const Point& p)
                { return Point(left + int((p.mX + 0.5) * sx), top + int((p.mY + 0.5) * sy)); },
                2, 48);
            if (best < 0.6)
            {
                std::ostringstream s;
                s << "the arrow of hint " << hint->mTextId << " does not show at (" << left << ", " << top
                  << "): " << int(best * 100) << "% of it found";
                findings.push_back(s.str());
            }
        }
    }
    return findings;
}

// What a step expects to find written in its picture.
struct Expect
{
    std::vector<std::string> texts; // each drawn somewhere on the screen
    // The texts whose colours and background the game sets: they must read.
    std::function<bool(const std::string&)> contrast;
    // The screen scrolls its texts through a window: a text cut at the
    // window's edge is on its way in or out.
    bool scrolls = false;
    std::vector<std::string> findings; // what the step's own checks found
    // A check of its own on the texts the screen drew, adding findings.
    std::function<void(const std::vector<DrawnText>&, std::vector<std::string>&)> drawn;
    // A check of its own on the picture taken (the window's pixels,
    // 0xAARRGGBB, row by row), adding findings.
    std::function<void(const std::vector<uint32_t>&, std::vector<std::string>&)> pictured;
};

class GalleryApp : public MyApp
{
public:
    struct Step
    {
        std::string name;
        std::function<void()> open;
        std::function<bool()> ready;
        std::function<Expect()> expect;
        std::function<void()> close;
        int settle = kSettle; // updates between standing ready and the picture
        // Steps to take next, made once this one is photographed (they
        // depend on what it shows); the last of them closes this step's
        // screen in its place.
        std::function<std::vector<Step>()> more = nullptr;
        int timeout = kStepTimeout; // updates to wait for the screen to stand ready
    };

    std::vector<Step> mSteps;
    std::vector<std::string> mFailures;
    std::vector<std::string> mShots;      // the pictures taken, in order
    std::string mShotPrefix = "Gallery_"; // the pictures' and text lists' file names begin so
    std::vector<std::string> mKnown;      // findings of kKnownFaults
    std::set<size_t> mKnownSeen;          // the entries of kKnownFaults that matched
    std::set<std::string> mStepTexts;     // drawn since the step opened (gStepTexts)
    int mUpdates = 0;
    bool mMusicAtFirstMenu = false;

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
        {
            mFailures.push_back("the walk ran out of time at step " + std::to_string(mStep));
            PushQuit();
        }
        if (mStep >= int(mSteps.size()) || mTransition != nullptr)
            return;
        Step& step = mSteps[size_t(mStep)];
        switch (mPhase)
        {
        case kOpen:
            if (mUpdates - mPhaseStart < 10)
                return;
            mStepTexts.clear();
            step.open();
            Enter(kWait);
            return;
        case kWait:
            if (!step.ready())
            {
                mReadyFor = 0;
                if (mUpdates - mPhaseStart > step.timeout)
                {
                    Fail(step, "never opened");
                    Enter(kClose);
                }
                return;
            }
            if (++mReadyFor < step.settle)
                return;
            Shoot(step);
            Enter(kClose);
            return;
        case kClose:
        {
            std::function<void()> close = step.close;
            std::vector<Step> more = step.more ? step.more() : std::vector<Step>();
            if (!more.empty())
            {
                more.back().close = close;
                close = nullptr;
            }
            // step is gone from here on: the list grows.
            mSteps.insert(mSteps.begin() + mStep + 1, more.begin(), more.end());
            if (close)
                close();
            ++mStep;
            mReadyFor = 0;
            Enter(kOpen);
            if (mStep == int(mSteps.size()))
                PushQuit();
            return;
        }
        }
    }

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    // A real click at (x, y) of the 1024 x 768 screen, wherever the window
    // shows that point.
    void ClickDesign(int x, int y)
    {
        mWidgetManager->LogicalToMouse(x, y);
        GameTest::ClickAt(Window(), x, y);
    }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    MapScreen* Map() { return static_cast<MapScreen*>(mMapScreen); }
    Board* GetBoard() { return static_cast<Board*>(mBoard); }
    bool MenuStands() { return Menu() != nullptr && Menu()->GetSlideCounter() == 0; }

private:
    enum Phase
    {
        kOpen,
        kWait,
        kClose
    };
    int mStep = 0;
    Phase mPhase = kOpen;
    int mPhaseStart = 0;
    int mReadyFor = 0;

    void Enter(Phase phase)
    {
        mPhase = phase;
        mPhaseStart = mUpdates;
    }

    void Fail(const Step& step, const std::string& what)
    {
        for (size_t k = 0; k < kKnownFaults.size(); ++k)
            if (step.name.rfind(kKnownFaults[k].step, 0) == 0 &&
                what.find(kKnownFaults[k].finding) != std::string::npos)
            {
                mKnownSeen.insert(k);
                mKnown.push_back(step.name + ": " + what);
                return;
            }
        mFailures.push_back(step.name + ": " + what);
    }

    void Shoot(const Step& step)
    {
        std::vector<DrawnText> texts;
        gRecording = &texts;
        gScreen = mWidgetManager->mScreenImage;
        DrawFrame(true);
        gRecording = nullptr;
        WaitForXServer(Window());
        const std::vector<uint32_t> pixels = GrabShownWindow(Window(), 0, 0, GetRealWidth(), GetRealHeight());
        const std::string file = mShotPrefix + step.name + ".png";
        KeepScreenshot(pixels, GetRealWidth(), GetRealHeight(), file.c_str());
        mShots.push_back(step.name);
        WriteTextList(mShotPrefix + step.name, texts);
        CheckTexts(step, texts, pixels);
        CheckTipGrounds(step, texts, pixels);
        CheckBonusLabel(step, texts);
        CheckDialogs(step);
        for (const std::string& f :
             HintArrowsNotShown(mWidgetManager, OpenDialogs(), pixels, GetRealWidth(), GetRealHeight()))
            Fail(step, f);
        for (const std::string& f : GameTest::CheckButtons(mWidgetManager))
            Fail(step, f);
        for (const std::string& f : GameTest::CheckToolTips(mWidgetManager))
            Fail(step, f);
    }

    void CheckTexts(const Step& step, const std::vector<DrawnText>& texts,
                    const std::vector<uint32_t>& pixels)
    {
        static const std::regex placeholder("%(s[0-9]?|d|u|i)");
        // "3 of 0": a count shown against a total of nothing.
        static const std::regex beyondTotal("\\b[1-9][0-9]* of 0\\b");
        // The texts' boxes and clips are the window's pixels (drawn in
        // software on a smaller window, the screen is scaled down to it).
        const Rect screen(0, 0, GetRealWidth(), GetRealHeight());
        const Expect expect = step.expect ? step.expect() : Expect();
        for (const std::string& finding : expect.findings)
            Fail(step, finding);
        if (expect.pictured)
        {
            std::vector<std::string> more;
            expect.pictured(pixels, more);
            for (const std::string& finding : more)
                Fail(step, finding);
        }
        // Whatever the step drew, on the screen or into a picture shown
        // before this one was taken (a dialog appearing, a cached bar).
        for (const std::string& text : mStepTexts)
            if (std::regex_search(text, placeholder))
                Fail(step, "unfilled placeholder in \"" + text + "\"");
        if (expect.drawn)
        {
            std::vector<std::string> more;
            expect.drawn(texts, more);
            for (const std::string& finding : more)
                Fail(step, finding);
        }
        const std::vector<Rect> dialogs = OpenDialogRects();
        // A tool-tip lies over everything: its lines cover what is under them.
        const std::set<std::string> tipTexts = GameTest::ShownTipTexts(mWidgetManager);
        auto fromTip = [&](const std::string& line)
        {
            for (const std::string& t : tipTexts)
                if (!line.empty() && t.find(line) != std::string::npos)
                    return true;
            return false;
        };
        // A text lies under a dialog drawn after it when the dialog covers it.
        // (Also a text wholly inside the dialog that neither the dialog nor
        // its controls write: drawn before it, beneath it.)
        std::vector<std::set<std::string>> dialogTexts;
        for (Dialog* d : OpenDialogs())
            dialogTexts.push_back(WrittenTexts(d));
        auto covered = [&](const DrawnText& under, const DrawnText& over)
        {
            for (size_t k = 0; k < dialogs.size() && k < dialogTexts.size(); ++k)
            {
                const Rect& d = dialogs[k];
                if (Inside(over.box, d, 0) && OverlapArea(under.box, d) > 0 &&
                    (!Inside(under.box, d, 0) || dialogTexts[k].count(under.text) == 0))
                    return true;
            }
            return false;
        };
        // A button's label must read on the button, whoever draws it: the
        // buttons of the front dialog, or of the screen when none is open.
        std::set<std::string> labels;
        std::vector<Widget*> widgets;
        const std::vector<Dialog*> open = OpenDialogs();
        if (open.empty())
            GameTest::VisibleWidgets(mWidgetManager, widgets);
        else
            GameTest::VisibleWidgets(open.back(), widgets);
        // A disabled button's label is drawn faded on purpose: where one
        // stands (window pixels), a text is let pass.
        std::vector<Rect> disabled;
        for (Widget* w : widgets)
            if (auto* b = dynamic_cast<ButtonWidget*>(w);
                b != nullptr && !b->mHideButton && !b->mLabel.IsEmpty())
            {
                labels.insert(b->mLabel.ToUTF8());
                if (!b->mDisabled)
                    continue;
                const Point at = b->GetAbsPos();
                int left = at.mX, top = at.mY, right = at.mX + b->mWidth, bottom = at.mY + b->mHeight;
                mWidgetManager->LogicalToMouse(left, top);
                mWidgetManager->LogicalToMouse(right, bottom);
                disabled.emplace_back(left, top, right - left, bottom - top);
            }
        auto faded = [&disabled](const DrawnText& t)
        {
            return std::any_of(disabled.begin(), disabled.end(),
                               [&t](const Rect& r) { return Inside(t.box, r, 1); });
        };
        std::vector<bool> found(expect.texts.size(), false);
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const DrawnText& t = texts[i];
            if (std::regex_search(t.text, beyondTotal))
                Fail(step, "\"" + t.text + "\" counts past its total");
            for (size_t k = 0; k < expect.texts.size(); ++k)
                found[k] = found[k] || (t.onScreen && t.text.find(expect.texts[k]) != std::string::npos);
            if (!t.placed)
                continue;
            if (!expect.scrolls && (!Inside(t.box, screen, 2) || !Inside(t.box, t.clip, 2)))
                Fail(step,
                     "\"" + t.text + "\"" + (t.picture ? " (a picture of it)" : "") + " is cut at the edge");
            // A picture keeps what was written into it, whatever it shows
            // now: its texts count for where they stand, not for overlaps
            // or colours.
            if (t.picture)
                continue;
            for (size_t j = i + 1; j < texts.size(); ++j)
            {
                const DrawnText& u = texts[j];
                if (!u.placed || u.picture || u.text == t.text || covered(t, u) || fromTip(u.text))
                    continue;
                const int smaller = std::min(t.box.mWidth * t.box.mHeight, u.box.mWidth * u.box.mHeight);
                if (smaller > 0 && OverlapArea(t.box, u.box) * 10 > smaller * 3)
                    Fail(step, "\"" + t.text + "\" and \"" + u.text + "\" are drawn over each other");
            }
            if (((expect.contrast && expect.contrast(t.text)) || labels.count(t.text) != 0) && !faded(t))
            {
                const uint32_t back = BackgroundAround(pixels, GetRealWidth(), GetRealHeight(), t.box);
                const double ratio = Contrast(t.colour & 0xFFFFFF, back);
                if (ratio < 3.0)
                {
                    std::ostringstream s;
                    s << "\"" << t.text << "\" stands out only " << ratio << ":1 from its background";
                    Fail(step, s.str());
                }
            }
        }
        for (size_t k = 0; k < expect.texts.size(); ++k)
            if (!found[k])
                Fail(step, "\"" + expect.texts[k] + "\" is not written on the screen");
    }

    // A tool-tip fully shown hides what lies under it: where a text drawn
    // beneath it (a dialog's line, a name of the score list) crosses its
    // ground, the photograph shows the ground's own colour, clear of the
    // tip's words and picture.
    void CheckTipGrounds(const Step& step, const std::vector<DrawnText>& texts,
                         const std::vector<uint32_t>& pixels)
    {
        const int width = GetRealWidth(), height = GetRealHeight();
        const std::set<std::string> tipTexts = GameTest::ShownTipTexts(mWidgetManager);
        auto toWindow = [this](const Rect& logical)
        {
            int left = logical.mX, top = logical.mY;
            int right = logical.mX + logical.mWidth, bottom = logical.mY + logical.mHeight;
            mWidgetManager->LogicalToMouse(left, top);
            mWidgetManager->LogicalToMouse(right, bottom);
            return Rect(left, top, right - left, bottom - top);
        };
        auto within = [](const Rect& r, int x, int y)
        { return x >= r.mX && y >= r.mY && x < r.mX + r.mWidth && y < r.mY + r.mHeight; };
        std::vector<Widget*> widgets;
        GameTest::VisibleWidgets(mWidgetManager, widgets);
        for (Widget* w : widgets)
        {
            auto* button = dynamic_cast<ButtonWidget*>(w);
            ToolTipHelper* tip = button != nullptr ? GameTest::TipOf(button) : nullptr;
            if (tip == nullptr || tip->GetAlpha() < 255 || tip->mHeight == 0)
                continue;
            const Point at = button->GetAbsPos();
            int x = 0, y = 0;
            ToolTipHelper::PlaceBox(at.mX, at.mY, button->mWidth, button->mHeight, tip->mWidth, tip->mHeight, x, y);
            // The ground inside its rim; the picture's column is the tip's own.
            const int left = tip->mPicture != nullptr ? 8 + tip->mPictureRect.mWidth + 8 : 6;
            const Rect ground = toWindow(Rect(x + left, y + 6, tip->mWidth - left - 6, tip->mHeight - 12));
            std::vector<Rect> own;
            std::vector<const DrawnText*> under;
            for (const DrawnText& t : texts)
            {
                if (!t.placed || OverlapArea(t.box, ground) == 0)
                    continue;
                // The tip's own lines (its texts, wrapped).
                if (std::any_of(tipTexts.begin(), tipTexts.end(),
                                [&t](const std::string& tipText) { return tipText.find(t.text) != std::string::npos; }))
                    own.emplace_back(t.box.mX - 2, t.box.mY - 2, t.box.mWidth + 4, t.box.mHeight + 4);
                else
                    under.push_back(&t);
            }
            auto isGround = [&](int px, int py)
            {
                return px >= 0 && py >= 0 && px < width && py < height && within(ground, px, py) &&
                       std::none_of(own.begin(), own.end(), [&](const Rect& r) { return within(r, px, py); });
            };
            // The ground's colour in each row (its bands run across): the
            // one most of the row shows.
            std::map<int, uint32_t> rowColour;
            for (int py = ground.mY; py < ground.mY + ground.mHeight; ++py)
            {
                std::map<uint32_t, int> counts;
                for (int px = ground.mX; px < ground.mX + ground.mWidth; ++px)
                    if (isGround(px, py))
                        ++counts[pixels[size_t(py) * size_t(width) + size_t(px)] & 0xFFFFFF];
                if (!counts.empty())
                    rowColour[py] = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b)
                                                     { return a.second < b.second; })->first;
            }
            for (const DrawnText* text : under)
            {
                const Rect& box = text->box;
                int through = 0;
                for (int py = box.mY; py < box.mY + box.mHeight; ++py)
                    for (int px = box.mX; px < box.mX + box.mWidth; ++px)
                    {
                        if (!isGround(px, py) || rowColour.count(py) == 0)
                            continue;
                        const uint32_t colour = rowColour[py];
                        const uint32_t p = pixels[size_t(py) * size_t(width) + size_t(px)];
                        for (int shift : {0, 8, 16})
                            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 12)
                            {
                                ++through;
                                break;
                            }
                    }
                if (through > 2)
                    Fail(step, "the tip \"" + GameTest::TipText(tip) + "\" lets \"" + text->text +
                                   "\" show through its ground (" + std::to_string(through) + " pixels)");
            }
        }
    }

    // The bonus meter's label stands inside the meter's back and clear of
    // the fill, whichever fill the meter shows (the full fill's picture is
    // where the fill may reach): on every board, both duel meters too.
    void CheckBonusLabel(const Step& step, const std::vector<DrawnText>& texts)
    {
        Board* board = GetBoard();
        if (board == nullptr || board->GetLogic() == nullptr || IMAGE_INT_BONUSBAR == nullptr ||
            IMAGE_INT_BONUSBAR_BACK == nullptr)
            return;
        // A picture drawn at a design point (its size in design pixels too),
        // in window pixels.
        auto placed = [this](int x, int y, Image* image)
        {
            int right = x + image->GetWidth(), bottom = y + image->GetHeight();
            mWidgetManager->LogicalToMouse(x, y);
            mWidgetManager->LogicalToMouse(right, bottom);
            return Rect(x, y, right - x, bottom - y);
        };
        const std::string label = GetLocString(18).ToUTF8();
        for (const DrawnText& t : texts)
        {
            if (t.text != label || !t.placed)
                continue;
            for (int meterX : {926, 300})
            {
                const Rect back = placed(meterX, 5, IMAGE_INT_BONUSBAR_BACK);
                if (OverlapArea(t.box, back) == 0)
                    continue;
                if (!Inside(t.box, back, 0))
                    Fail(step, "\"" + label + "\" sticks out of the bonus meter's back");
                if (OverlapArea(t.box, placed(meterX + 3, 7, IMAGE_INT_BONUSBAR)) > 0)
                    Fail(step, "the bonus meter's fill covers \"" + label + "\"");
            }
        }
    }

    // Beside each picture, when pictures are kept: the texts drawn, in
    // order, with their boxes, for a reader checking what the test saw.
    static void WriteTextList(const std::string& name, const std::vector<DrawnText>& texts)
    {
        const char* folder = std::getenv("GLIMMER_SCREENSHOT_DIR");
        if (folder == nullptr || *folder == 0)
            return;
        std::ofstream out(std::string(folder) + "/" + name + ".txt");
        for (const DrawnText& t : texts)
            out << (t.picture    ? "(picture) "
                    : t.onScreen ? ""
                                 : "(image) ")
                << t.box.mX << "," << t.box.mY << " " << t.box.mWidth << "x" << t.box.mHeight << " #"
                << std::hex << t.colour << std::dec << " " << t.text << "\n";
    }

    std::vector<Dialog*> OpenDialogs()
    {
        std::vector<Dialog*> dialogs;
        std::function<void(WidgetContainer*)> walk = [&](WidgetContainer* c)
        {
            for (Widget* w : c->mChildren)
            {
                if (!w->mVisible)
                    continue;
                if (auto* d = dynamic_cast<Dialog*>(w))
                    dialogs.push_back(d);
                walk(w);
            }
        };
        walk(mWidgetManager);
        return dialogs;
    }

    // The open dialogs' rectangles in the window's pixels, as the texts'
    // boxes are.
    std::vector<Rect> OpenDialogRects()
    {
        std::vector<Rect> rects;
        for (Dialog* d : OpenDialogs())
        {
            const Point at = d->GetAbsPos();
            int left = at.mX, top = at.mY, right = at.mX + d->mWidth, bottom = at.mY + d->mHeight;
            mWidgetManager->LogicalToMouse(left, top);
            mWidgetManager->LogicalToMouse(right, bottom);
            rects.emplace_back(left, top, right - left, bottom - top);
        }
        return rects;
    }

    // Every control of every open dialog lies inside the dialog.
    // What a dialog (or a control) writes itself (its title and lines, not
    // its controls' labels), in its own coordinates: drawn alone into a
    // picture of its size.
    static std::vector<DrawnText> OwnTexts(Widget* d)
    {
        std::vector<DrawnText> texts;
        MemoryImage picture(nullptr);
        picture.Create(std::max(1, d->mWidth), std::max(1, d->mHeight));
        Graphics g(&picture);
        Image* const screen = gScreen;
        gRecording = &texts;
        gScreen = &picture;
        d->Draw(&g);
        gScreen = screen;
        gRecording = nullptr;
        return texts;
    }

    // Every text a dialog and its shown controls write.
    static std::set<std::string> WrittenTexts(Dialog* d)
    {
        std::set<std::string> texts;
        std::function<void(Widget*)> walk = [&](Widget* w)
        {
            for (const DrawnText& t : OwnTexts(w))
                texts.insert(t.text);
            for (Widget* child : w->mChildren)
                if (child->mVisible)
                    walk(child);
        };
        walk(d);
        return texts;
    }

    // How many pixels of box (in its parent's coordinates) the control's own
    // drawing covers; a control that draws nothing there (a pager over the
    // dialog's pages) covers none.
    static int PaintedOver(Widget* control, const Rect& box)
    {
        const Rect c(control->mX, control->mY, control->mWidth, control->mHeight);
        if (OverlapArea(c, box) == 0)
            return 0;
        const std::vector<uint32_t> bits = GameTest::DrawAlone(control);
        int painted = 0;
        for (int y = std::max(box.mY, c.mY); y < std::min(box.mY + box.mHeight, c.mY + c.mHeight); ++y)
            for (int x = std::max(box.mX, c.mX); x < std::min(box.mX + box.mWidth, c.mX + c.mWidth); ++x)
                painted += bits[size_t(y - c.mY) * size_t(control->mWidth) + size_t(x - c.mX)] !=
                           GameTest::kUnpainted;
        return painted;
    }

    // Every control and every text a dialog writes itself stands inside
    // the dialog's frame; no control lies over such a text or over another
    // control. (The replay panel is laid out one pixel shorter than its
    // buttons: one pixel is let pass.)
    void CheckDialogs(const Step& step)
    {
        for (Dialog* d : OpenDialogs())
        {
            const Rect inner = GameTest::InnerFrame(d);
            const std::string which = "dialog " + std::to_string(d->mId);
            auto describe = [&](const Rect& r)
            {
                std::ostringstream s;
                s << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << " x " << r.mHeight << ")";
                return s.str();
            };
            const std::vector<DrawnText> written = OwnTexts(d);
            for (const DrawnText& t : written)
            {
                // The header stands in the frame's top band, where titles go.
                Rect frame = inner;
                if (t.text == d->mHeader.ToUTF8())
                {
                    frame.mHeight += frame.mY;
                    frame.mY = 0;
                }
                if (t.onScreen && t.box.mWidth > 0 && !Inside(t.box, frame, 1))
                    Fail(step, "\"" + t.text + "\" of " + which + " at " + describe(t.box) +
                                   " leaves the frame's inside " + describe(inner));
            }
            for (Widget* child : d->mChildren)
            {
                if (!child->mVisible || child->mWidth <= 0 || child->mHeight <= 0)
                    continue;
                const Rect control(child->mX, child->mY, child->mWidth, child->mHeight);
                for (const DrawnText& t : written)
                {
                    const int area = t.box.mWidth * t.box.mHeight;
                    if (area > 0 && PaintedOver(child, t.box) * 10 > area * 3)
                        Fail(step, "\"" + t.text + "\" lies under a control of " + which);
                }
                // A hover area draws nothing: what shows there is the
                // dialog's own drawing (the power-up choice's view icon in
                // the frame's corner).
                auto* button = dynamic_cast<ButtonWidget*>(child);
                const bool hoverArea = button != nullptr && button->mHideButton;
                if (!hoverArea && !Inside(control, inner, 1))
                    Fail(step, "a control of " + which + " at " + describe(control) +
                                   " leaves the frame's inside " + describe(inner));
            }
            for (const std::string& f : GameTest::CheckControlsApart(d))
                Fail(step, f);
        }
    }
};

// This machine as a player's connection dialog sees it once its address
// lookup has answered: a home network's address and a public one (the
// documentation ranges), with no network used.
class QuietAddressSource : public NetAddressSource
{
public:
    bool HasConnection() override { return true; }
    NetAddr GetLocalAddr() override { return Addr(0xC0A80114u); } // 192.168.1.20
    int GetLocalPort() override { return kPort; }
    bool IsStunRunning() override { return false; }
    NetAddr GetStunAddr() override { return Addr(0xCB007107u); } // 203.0.113.7
    void StartStun(const std::string&, bool) override {}

protected:
    static constexpr uint16_t kPort = 22660;
    static NetAddr Addr(uint32_t ip)
    {
        NetAddr addr;
        addr.SetIPAndPort(ip, kPort);
        return addr;
    }
};

// A machine on no network: no local address it could give a friend.
class NoNetworkAddressSource : public QuietAddressSource
{
public:
    NetAddr GetLocalAddr() override { return NetAddr(); }
};

// The walk is made twice: drawn through OpenGL ("Is3D" 1), and drawn in
// software ("Is3D" 0), which on this display means the 800 x 600 window
// and art.
class Gallery : public GameTest::GameWindowTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        GameTest::GameWindowTest::SetUp();
        if (IsSkipped())
            return;
        const std::string folder = mHome->Path() + "/Morvi Games/Glimmerfall";
        std::filesystem::create_directories(folder);
        SetBaseFolder("");
        RegistryRelease();
        RegistryLoad(folder + "/registry.bin");
        const uint8_t value[4] = {uint8_t(GetParam() ? 1 : 0), 0, 0, 0};
        RegistryWriteValue("SOFTWARE\\Morvi\\Glimmerfall", "Is3D", 4, value, 4);
        RegistrySave();
        RegistryRelease();
        gDisplayMode = 1;
        SetImageFolderPrefix("");
    }

    void TearDown() override
    {
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        GameTest::GameWindowTest::TearDown();
    }
};

std::string Loc(int id)
{
    return GetLocString(id).ToUTF8();
}

// What a replay saved now would name: the player and, for a mission, the
// mission.
void CheckReplayNames(Board* board, int mission, Expect& e)
{
    ReplayDetails details;
    details.Fill(board, false, true);
    if (details.mPlayerName.ToUTF8() != "Gallery")
        e.findings.push_back("a replay would name its player \"" + details.mPlayerName.ToUTF8() + "\"");
    if (mission >= 0 && details.mMissionIndex != mission)
        e.findings.push_back("a replay would name mission " + std::to_string(details.mMissionIndex));
}

// A trophy's name or description (their colours are the trophy screen's own).
bool TrophyText(const std::string& text)
{
    for (int id = 459; id <= 700; ++id)
    {
        const LarkString& entry = GetLocString(id);
        const std::string pattern = entry.ToUTF8();
        const size_t hole = pattern.find("%s1");
        if (hole == std::string::npos
                ? text == pattern
                : text.size() >= pattern.size() - 3 && text.compare(0, hole, pattern, 0, hole) == 0 &&
                      text.compare(text.size() - (pattern.size() - hole - 3), std::string::npos, pattern,
                                   hole + 3, std::string::npos) == 0)
            return true;
    }
    return false;
}

// The box around what was painted (alpha from 32 up) into a picture that
// began clear.
Rect PaintedBox(MemoryImage& picture)
{
    const uint32_t* bits = picture.GetBits();
    int left = picture.mWidth, top = picture.mHeight, right = -1, bottom = -1;
    for (int y = 0; y < picture.mHeight; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
            if ((bits[size_t(y) * size_t(picture.mWidth) + size_t(x)] >> 24) >= 32)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect(0, 0, 0, 0) : Rect(left, top, right - left + 1, bottom - top + 1);
}

// Where a picture paints (alpha from 32 up), in its own pixels: a pane
// drawn with clear margins shows only there.
Rect PaintedPart(Image* image)
{
    if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return Rect(0, 0, 0, 0);
    MemoryImage picture(nullptr);
    MakeClear(picture, image->GetWidth(), image->GetHeight());
    Graphics g(&picture);
    g.DrawImage(image, 0, 0);
    return PaintedBox(picture);
}

// Where a dialog's own drawing (its frame, title and lines) paints, in its
// coordinates, over a picture that reaches past the dialog to its lowest
// and rightmost control: a frame drawn shorter than the dialog's rectangle
// (an image of it made before it grew) shows here.
Rect DrawnFrame(Dialog* d)
{
    int width = d->mWidth, height = d->mHeight;
    for (Widget* child : d->mChildren)
    {
        width = std::max(width, child->mX + child->mWidth);
        height = std::max(height, child->mY + child->mHeight);
    }
    MemoryImage picture(nullptr);
    MakeClear(picture, std::max(1, width), std::max(1, height));
    Graphics g(&picture);
    d->Draw(&g);
    return PaintedBox(picture);
}

// The world map's "Your Progress" block: its panes, as they show on the
// screen, lie apart, and a text that touches a pane stands wholly on it.
void CheckProgressBlock(GalleryApp& app, const std::vector<DrawnText>& texts,
                        std::vector<std::string>& findings)
{
    if (app.Map() == nullptr)
        return;
    const std::vector<Rect> panes = app.Map()->GetStatisticsPanes();
    Image* const pictures[] = {IMAGE_MAP_STATSGLASS_LEFT, IMAGE_MAP_STATSGLASS_RIGHT,
                               IMAGE_MAP_STATSGLASS_TOP, IMAGE_MAP_STATSBOX};
    const char* const names[] = {"left glass", "right glass", "top glass", "label box"};
    std::vector<Rect> shown;
    for (size_t k = 0; k < panes.size() && k < 4; ++k)
    {
        const Rect part = PaintedPart(pictures[k]);
        // In the window's pixels, as the texts' boxes are.
        int left = panes[k].mX + part.mX, top = panes[k].mY + part.mY;
        int right = left + part.mWidth, bottom = top + part.mHeight;
        app.mWidgetManager->LogicalToMouse(left, top);
        app.mWidgetManager->LogicalToMouse(right, bottom);
        shown.emplace_back(left, top, right - left, bottom - top);
    }
    auto describe = [](const Rect& r)
    {
        std::ostringstream s;
        s << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << " x " << r.mHeight << ")";
        return s.str();
    };
    // The small art's panes, scaled to the window, may meet across a
    // pixel's seam.
    auto seam = [](const Rect& r) { return Rect(r.mX + 1, r.mY + 1, r.mWidth - 2, r.mHeight - 2); };
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (OverlapArea(seam(shown[i]), seam(shown[j])) > 0)
                findings.push_back(std::string("the progress block's ") + names[i] + " " +
                                   describe(shown[i]) + " and " + names[j] + " " + describe(shown[j]) +
                                   " overlap");
    for (const DrawnText& t : texts)
        for (size_t k = 0; k < shown.size(); ++k)
            if (t.placed && OverlapArea(t.box, shown[k]) > 0 && !Inside(t.box, shown[k], 2))
                findings.push_back("\"" + t.text + "\" at " + describe(t.box) +
                                   " runs over the edge of the progress block's " + names[k] + " " +
                                   describe(shown[k]));
}

// The stage map shows the marker of every open city where its button
// stands, as the button paints it (cell 0, grey while locked; the lit cell
// when the pointer rests on it): most of the marker's inner pixels are
// found on the screen there, give or take the pixels the small art and
// the window's scale round positions by.
void CheckMapMarkers(GalleryApp& app, const std::vector<uint32_t>& pixels, std::vector<std::string>& findings)
{
    MapScreen* map = app.Map();
    if (map == nullptr || map->GetStage() < 0)
        return;
    const int width = app.GetRealWidth(), height = app.GetRealHeight();
    int open = 0;
    for (int i = 0; i < 11; ++i)
    {
        StageMapButton* city = map->GetCityButton(i);
        if (city == nullptr || !city->mVisible || city->mIcon == nullptr)
            continue;
        ++open;
        Image* icon = city->mIcon;
        const int w = icon->GetCellWidth(), h = icon->GetCellHeight();
        const Point at = city->GetAbsPos();
        int cx = at.mX + city->mWidth / 2, cy = at.mY + city->mHeight / 2;
        app.mWidgetManager->LogicalToMouse(cx, cy);
        double best = 0.0;
        for (int cell = 0; cell < std::min(2, icon->mCols * icon->mRows); ++cell)
        {
            MemoryImage alone(nullptr);
            MakeClear(alone, w, h);
            Graphics g(&alone);
            if (city->mStatus == StageMapButton::kStatusLocked && cell == 0)
            {
                g.SetColorizeImages(true);
                g.SetColor(Color(0x80, 0x80, 0x80));
            }
            g.DrawImageSrc(icon, 0, 0, icon->GetCellRect(cell));
            const uint32_t* look = alone.GetBits();
            // The inner pixels: opaque, clear of the rim.
            std::vector<std::pair<Point, uint32_t>> inner;
            const double radius = std::min(w, h) * 0.3;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const uint32_t p = look[size_t(y) * size_t(w) + size_t(x)];
                    if ((p >> 24) == 0xFF && std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) <= radius)
                        inner.emplace_back(Point(x - w / 2, y - h / 2), p);
                }
            if (inner.empty())
                continue;
            best = std::max(best, ShareShown(
                                      pixels, width, height, inner,
                                      [&](const Point& o) { return Point(cx + o.mX, cy + o.mY); }, 3, 40));
        }
        // A missing marker leaves the land or a path there: next to none of
        // it is found. A marker shown is found whole in the large window; in
        // the small one, painted at a fraction of a pixel, about half of it
        // (the selected city's, drawn by its button over the picture, is
        // scaled once more).
        if (best < 0.35)
        {
            std::ostringstream s;
            s << "the marker of open city " << i << " does not show at (" << cx << ", " << cy
              << "): " << int(best * 100) << "% of it found";
            findings.push_back(s.str());
        }
    }
    if (open == 0)
        findings.push_back("the stage map shows no open city");
}

// A design rectangle in the window's pixels.
Rect WindowRect(GalleryApp& app, const Rect& r)
{
    int left = r.mX, top = r.mY, right = r.mX + r.mWidth, bottom = r.mY + r.mHeight;
    app.mWidgetManager->LogicalToMouse(left, top);
    app.mWidgetManager->LogicalToMouse(right, bottom);
    return Rect(left, top, right - left, bottom - top);
}

// The map's information panel stands whole wherever a mission is chosen,
// whatever hint stands over the map: its ground and its thumbnail frame,
// each drawn alone, are found in the photograph where the panel lies (their
// inner pixels, a sample of them, clear of the open dialogs that may lie
// over them). What the panel writes and shows on them (titles, medals,
// figures, the level strip) covers a part; a ground left out or faded to
// let the map through leaves next to none of it.
void CheckMapPanel(GalleryApp& app, const std::vector<uint32_t>& pixels, std::vector<std::string>& findings)
{
    MapScreen* map = app.Map();
    if (map == nullptr || map->GetStage() < 0 || map->GetMission() == nullptr ||
        map->GetSlideCounter() != 0 || map->GetSwitchCounter() != 0 || map->GetLevelUpCounter() != 0)
        return;
    const int width = app.GetRealWidth(), height = app.GetRealHeight();
    // What lies over the panel on purpose: the open dialogs, and the level
    // strip inside the frame.
    std::vector<Rect> over;
    for (Dialog* d : app.mDialogList)
    {
        const Point at = d->GetAbsPos();
        over.push_back(WindowRect(app, Rect(at.mX, at.mY, d->mWidth, d->mHeight)));
    }
    if (Listbox* list = map->GetLevelList(); list != nullptr && list->mVisible)
    {
        const Point at = list->GetAbsPos();
        over.push_back(WindowRect(app, Rect(at.mX, at.mY, list->mWidth, list->mHeight)));
    }
    const struct
    {
        Image* image;
        Rect place;
        const char* name;
    } parts[] = {{IMAGE_MAP_LEVELINFO_BACKGROUND, map->GetPanelRect(), "ground"},
                 {IMAGE_MAP_LEVELINFO_THUMBNAIL_BORDER, map->GetPanelFrameRect(), "thumbnail frame"}};
    for (const auto& part : parts)
    {
        if (part.image == nullptr)
        {
            findings.push_back(std::string("the map's panel has no ") + part.name);
            continue;
        }
        const int w = part.image->GetWidth(), h = part.image->GetHeight();
        MemoryImage alone(nullptr);
        MakeClear(alone, w, h);
        {
            Graphics g(&alone);
            g.DrawImage(part.image, 0, 0);
        }
        const uint32_t* look = alone.GetBits();
        auto opaque = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < h &&
                   (look[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0xFF;
        };
        int left = part.place.mX, top = part.place.mY;
        int right = left + part.place.mWidth, bottom = top + part.place.mHeight;
        app.mWidgetManager->LogicalToMouse(left, top);
        app.mWidgetManager->LogicalToMouse(right, bottom);
        const double sx = double(right - left) / w, sy = double(bottom - top) / h;
        auto place = [&](const Point& p)
        { return Point(left + int((p.mX + 0.5) * sx), top + int((p.mY + 0.5) * sy)); };
        std::vector<std::pair<Point, uint32_t>> inner;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
            {
                if (!opaque(x, y) || !opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1) ||
                    !opaque(x, y + 1))
                    continue;
                const Point at = place(Point(x, y));
                if (std::any_of(over.begin(), over.end(),
                                [&at](const Rect& r)
                                { return OverlapArea(Rect(at.mX - 3, at.mY - 3, 7, 7), r) > 0; }))
                    continue;
                inner.emplace_back(Point(x, y), look[size_t(y) * size_t(w) + size_t(x)]);
            }
        if (inner.size() < 20)
            continue;
        const double best = ShareShown(pixels, width, height, inner, place, 2, 40);
        if (best < 0.5)
        {
            std::ostringstream s;
            s << "the map's panel " << part.name << " does not show at (" << left << ", " << top
              << "): " << int(best * 100) << "% of it found";
            findings.push_back(s.str());
        }
    }
}

// The best result's medal on the map's panel shows whole: drawn alone at
// its size, nearly all its inner pixels are found where it stands.
void CheckBestResultMedal(GalleryApp& app, const std::vector<uint32_t>& pixels,
                          std::vector<std::string>& findings)
{
    MapScreen* map = app.Map();
    const Rect place = map != nullptr ? map->GetBestResultMedalRect() : Rect(0, 0, 0, 0);
    Image* medal = map != nullptr ? map->GetBestResultMedal() : nullptr;
    if (medal == nullptr || place.mWidth <= 0)
    {
        findings.push_back("the map's panel shows no best result");
        return;
    }
    const Rect shown = WindowRect(app, place);
    const int w = std::max(1, shown.mWidth), h = std::max(1, shown.mHeight);
    MemoryImage alone(nullptr);
    MakeClear(alone, w, h);
    {
        Graphics g(&alone);
        g.DrawImageStretchWhole(medal, 0, 0, w, h);
    }
    const uint32_t* look = alone.GetBits();
    auto opaque = [&](int x, int y)
    { return x >= 0 && y >= 0 && x < w && y < h && (look[size_t(y) * size_t(w) + size_t(x)] >> 24) == 0xFF; };
    std::vector<std::pair<Point, uint32_t>> inner;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (opaque(x, y) && opaque(x - 1, y) && opaque(x + 1, y) && opaque(x, y - 1) && opaque(x, y + 1))
                inner.emplace_back(Point(x, y), look[size_t(y) * size_t(w) + size_t(x)]);
    const double best = ShareShown(
        pixels, app.GetRealWidth(), app.GetRealHeight(), inner,
        [&shown](const Point& p) { return Point(shown.mX + p.mX, shown.mY + p.mY); }, 1, 40);
    if (inner.empty() || best < 0.85)
    {
        std::ostringstream s;
        s << "the best result's medal does not show whole at (" << shown.mX << ", " << shown.mY
          << "): " << int(best * 100) << "% of it found";
        findings.push_back(s.str());
    }
}

// No text the screen writes lies over the best result's medal.
void CheckBestResultClear(GalleryApp& app, const std::vector<DrawnText>& texts,
                          std::vector<std::string>& findings)
{
    MapScreen* map = app.Map();
    if (map == nullptr || map->GetBestResultMedalRect().mWidth <= 0)
        return;
    const Rect medal = WindowRect(app, map->GetBestResultMedalRect());
    const Rect inside(medal.mX + 1, medal.mY + 1, medal.mWidth - 2, medal.mHeight - 2);
    for (const DrawnText& t : texts)
        if (t.placed && OverlapArea(t.box, inside) > 0)
            findings.push_back("\"" + t.text + "\" is written over the best result's medal");
}

// The pictures a help page draws, as its drawing copies them: the picture,
// the part copied and where it lands.
struct PlacedPicture
{
    Image* image;
    Rect src;
    Matrix3 toDest;
};
std::vector<PlacedPicture>* gPlacedPictures = nullptr;
void RecordPicture(Graphics&, Image* image, const Rect& src, const Matrix3& toDest)
{
    // The help's built-in pictures; the fonts' glyphs are pictures too.
    const Image* const pictures[] = {IMAGE_MOUSE,
                                     IMAGE_PADDLEDEMO,
                                     IMAGE_PC_WATERBALL_IDLE,
                                     IMAGE_REPLAY_ICON_PLAY,
                                     IMAGE_REPLAY_ICON_PAUSE,
                                     IMAGE_REPLAY_ICON_NEXT,
                                     IMAGE_REPLAY_ICON_PREV,
                                     IMAGE_REPLAY_ICON_REWIND,
                                     IMAGE_REPLAY_ICON_FILE,
                                     IMAGE_REPLAY_ICON_SLOWMO,
                                     IMAGE_REPLAY_ICON_CLOSE};
    if (gPlacedPictures != nullptr && std::find(std::begin(pictures), std::end(pictures), image) != std::end(pictures))
        gPlacedPictures->push_back({image, src, toDest});
}

// No picture of the open help page lies over a line of its text, at any
// point of the pictures' animations (the page is drawn alone, once for
// every fifth update of the longest cycle): a pixel the picture paints
// (alpha above a quarter) inside a line's box covers the line.
void CheckHelpPictures(GalleryApp& app, std::vector<std::string>& findings)
{
    auto* help = dynamic_cast<HelpDialog*>(app.GetDialog(HelpDialog::kDialogId));
    if (help == nullptr)
        return;
    const int page = help->GetCurrentPage();
    const int updates = help->mUpdateCount;
    std::set<std::string> reported;
    MemoryImage picture(nullptr);
    picture.Create(help->mPageArea.mWidth, help->mPageArea.mHeight);
    for (int t = 0; t <= 400; t += 5)
    {
        help->mUpdateCount = t;
        std::vector<DrawnText> texts;
        std::vector<PlacedPicture> pictures;
        {
            Graphics g(&picture);
            Image* const screen = gScreen;
            const ImageDrawnObserver observer = gImageDrawnObserver;
            gScreen = &picture;
            gRecording = &texts;
            gPlacedPictures = &pictures;
            gImageDrawnObserver = RecordPicture;
            help->DrawTouchScrollPage(&g, 0, page);
            gImageDrawnObserver = observer;
            gPlacedPictures = nullptr;
            gRecording = nullptr;
            gScreen = screen;
        }
        for (const PlacedPicture& p : pictures)
        {
            auto* image = dynamic_cast<MemoryImage*>(p.image);
            const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
            if (bits == nullptr)
                continue;
            const Matrix3 back = p.toDest.Inverse();
            const Rect landed = TextPictures::MapRect(p.toDest, p.src);
            for (const DrawnText& text : texts)
            {
                const Rect over = Rect::Intersection(landed, text.box);
                int covered = 0;
                for (int y = over.mY; y < over.mY + over.mHeight; ++y)
                    for (int x = over.mX; x < over.mX + over.mWidth; ++x)
                    {
                        float sx = 0, sy = 0;
                        back.TransformPoint(float(x) + 0.5f, float(y) + 0.5f, sx, sy);
                        const int px = int(std::floor(sx)), py = int(std::floor(sy));
                        if (px >= p.src.mX && py >= p.src.mY && px < p.src.mX + p.src.mWidth &&
                            py < p.src.mY + p.src.mHeight && px < image->GetPixelWidth() &&
                            py < image->GetPixelHeight() &&
                            (bits[size_t(py) * size_t(image->GetPixelWidth()) + size_t(px)] >> 24) > 64)
                            ++covered;
                    }
                if (covered > 0 && reported.insert(text.text).second)
                {
                    std::ostringstream finding;
                    finding << "a picture of help page " << page + 1 << " covers " << covered
                            << " pixels of \"" << text.text << "\" at update " << t;
                    findings.push_back(finding.str());
                }
            }
        }
    }
    help->mUpdateCount = updates;
}

// A step for each button under root that has a tool-tip: the pointer
// rests on the button until its tip stands fully shown.
std::vector<GalleryApp::Step> TipSteps(GalleryApp& app, const std::string& prefix, Widget* root,
                                       const std::function<bool(ButtonWidget*)>& skip = nullptr)
{
    std::vector<GalleryApp::Step> steps;
    if (root == nullptr)
        return steps;
    std::vector<Widget*> widgets;
    GameTest::VisibleWidgets(root, widgets);
    for (Widget* w : widgets)
    {
        auto* button = dynamic_cast<ButtonWidget*>(w);
        if (button == nullptr || GameTest::TipOf(button) == nullptr ||
            GameTest::TipText(GameTest::TipOf(button)).empty() || (skip && skip(button)))
            continue;
        GalleryApp::Step step;
        step.name = prefix + "_tip" + std::to_string(steps.size() + 1);
        step.open = [&app, button]
        {
            const Point at = button->GetAbsPos();
            int x = at.mX + button->mWidth / 2;
            int y = at.mY + button->mHeight / 2;
            app.mWidgetManager->LogicalToMouse(x, y);
            GameTest::MovePointerTo(app.Window(), x, y);
        };
        step.ready = [button]
        {
            ToolTipHelper* tip = GameTest::TipOf(button);
            return tip->GetAlpha() == 255 && tip->mHeight > 0;
        };
        step.settle = 2;
        // Twice the tip's delay and fade-in is time enough.
        step.timeout = 200;
        steps.push_back(step);
    }
    return steps;
}

// The stages before the player's, whose cities are all done, one after
// the other back to the first: a marker at each city, and nothing on the
// picture beside the path. The cities they select are given back: the
// player's level stays what the walk set.
void AddFinishedStageSteps(GalleryApp& app)
{
    auto level = std::make_shared<int>(-1);
    for (int stage : {1, 0})
        app.mSteps.push_back(
            {"map_stage" + std::to_string(stage + 1),
             [&app, level]
             {
                 if (BulwarkProfile* p = app.GetCurrentProfile(); p != nullptr && *level < 0)
                     *level = p->GetCurrentLevel();
                 // The pointer rests on the frame, clear of any tip.
                 GameTest::MovePointerTo(app.Window(), 2, app.GetRealHeight() / 2);
                 if (app.Map() != nullptr)
                     app.Map()->ButtonDepress(MapScreen::kPreviousButtonId);
             },
             [&app, stage]
             {
                 return app.Map() != nullptr && app.Map()->GetStage() == stage &&
                        app.Map()->GetSwitchCounter() == 0 && app.Map()->GetSlideCounter() == 0;
             },
             [&app, stage]
             {
                 Expect e;
                 e.texts = {Loc(739 + stage)};
                 e.pictured = [&app](const std::vector<uint32_t>& pixels, std::vector<std::string>& findings)
                 {
                     CheckMapMarkers(app, pixels, findings);
                     CheckMapPanel(app, pixels, findings);
                 };
                 return e;
             },
             [&app, level]
             {
                 if (BulwarkProfile* p = app.GetCurrentProfile(); p != nullptr && *level >= 0)
                     p->SetCurrentLevel(*level);
             }});
}

// The level-up award of the board's game, or null.
LevelUpParticle* AwardOnBoard(GalleryApp& app)
{
    GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
    return game != nullptr && game->GetBackground() != nullptr
               ? dynamic_cast<LevelUpParticle*>(game->GetBackground()->FindLevelUpSequence())
               : nullptr;
}

// The duel decided on the board the walk stands on: its award lands the
// medal below the tally, with the medal's label.
void AddDuelAwardStep(GalleryApp& app)
{
    auto duel = [&app]() -> DuelLogic*
    { return app.GetBoard() != nullptr ? dynamic_cast<DuelLogic*>(app.GetBoard()->GetLogic()) : nullptr; };
    auto award = [&app] { return AwardOnBoard(app); };
    app.mSteps.push_back({"duel_award",
                          [&app, duel]
                          {
                              app.KillAllDialogs();
                              if (DuelLogic* game = duel())
                                  game->EndDuel();
                          },
                          [&app, award]
                          {
                              if (app.GetDialog(TrophyDialog::kDialogId) != nullptr)
                                  app.KillDialog(TrophyDialog::kDialogId);
                              LevelUpParticle* shown = award();
                              return shown != nullptr &&
                                     shown->mAge >= shown->GetTimeline().mButtonsStart + 45;
                          },
                          [award]
                          {
                              Expect e;
                              e.texts = {Loc(390)};
                              LevelUpParticle* shown = award();
                              if (shown == nullptr || shown->GetMedalProgress() < 1.0f ||
                                  shown->GetMedalX() != 512.0f || shown->GetMedalY() != 410.0f)
                                  e.findings.push_back("the duel's medal has not landed at (512, 410)");
                              return e;
                          },
                          nullptr});
}

// A new player's second mission in the real game: before its first shot
// the hint with the mission's medal targets (numbers filled in before the
// first picture of it), then its "More..." page; after the win the award's
// two hints, each closed by a click on its button; then the won mission
// stays won: no shot starts on it and no out-of-balls notice opens.
void AddMissionHintSteps(GalleryApp& app)
{
    constexpr int kMission = 1;
    constexpr int kTargetsFlag = 14;
    constexpr int kTargetsText = 1036;
    constexpr int kAwardHintText = 1029;
    constexpr int kPaceMission = 2;
    constexpr int kPaceFlag = 36;
    constexpr int kPaceText = 1037;
    auto& s = app.mSteps;
    auto hint = [&app] { return dynamic_cast<TutorialDialog*>(app.GetDialog(TutorialDialog::kDialogId)); };
    auto mission = [&app]() -> MissionLogic*
    { return app.GetBoard() != nullptr ? dynamic_cast<MissionLogic*>(app.GetBoard()->GetLogic()) : nullptr; };
    auto award = [&app] { return AwardOnBoard(app); };
    auto click = [&app](Widget* button)
    {
        if (button != nullptr)
            GameTest::ClickWidgetCentre(app.Window(), app.mWidgetManager, button);
    };
    // The shots taken when the mission was won, and updates since a round
    // was last won.
    auto shotsAtWin = std::make_shared<int>(-1);
    auto sinceWin = std::make_shared<int>(0);
    s.push_back({"mission_hint_targets",
                 [&app]
                 {
                     BulwarkProfile* p = app.GetCurrentProfile();
                     p->ClearFlag(kTargetsFlag);
                     p->ClearFlag(LevelUpParticle::kHintFlag);
                     p->SetCurrentLevel(kMission);
                     app.StartMission(kMission);
                 },
                 [&app, hint, mission]
                 {
                     if (Dialog* choice = app.GetDialog(PowerupDialog::kDialogId))
                     {
                         choice->ButtonDepress(1000);
                         return false;
                     }
                     return mission() != nullptr && hint() != nullptr && hint()->mTextId == kTargetsText;
                 },
                 [hint]
                 {
                     Expect e;
                     if (TutorialDialog* shown = hint();
                         shown == nullptr || shown->GetSubstitutions().size() != 3)
                         e.findings.push_back("the targets' hint carries no medal targets");
                     return e;
                 },
                 nullptr});
    s.push_back({"mission_hint_targets_more",
                 [hint, click] { click(hint() != nullptr ? hint()->mMoreButton : nullptr); },
                 [hint] { return hint() != nullptr && hint()->mMorePages > 0; }, [] { return Expect(); },
                 nullptr});
    s.push_back({"mission_award_hint1",
                 [hint, click, shotsAtWin]
                 {
                     *shotsAtWin = -1;
                     click(hint() != nullptr ? hint()->mYesButton : nullptr);
                 },
                 [&app, hint, mission, award, sinceWin, shotsAtWin]
                 {
                     if (app.GetDialog(TrophyDialog::kDialogId) != nullptr)
                         app.KillDialog(TrophyDialog::kDialogId);
                     MissionLogic* game = mission();
                     if (game == nullptr)
                         return false;
                     if (award() != nullptr)
                         return hint() != nullptr && hint()->mTextId == kAwardHintText;
                     // Each round won as it stands ready.
                     LevelInstance* level = game->GetLevel();
                     if (++*sinceWin > 100 && game->GetTransition() == nullptr && level != nullptr &&
                         level->GetPlayState() != LevelInstance::kShotInPlay && app.GetDialogCount() == 0)
                     {
                         *sinceWin = 0;
                         game->OnLevelEnd();
                         game->OnLevelComplete();
                         *shotsAtWin = game->GetShotsTakenCount();
                     }
                     return false;
                 },
                 [] { return Expect(); }, nullptr});
    s.push_back({"mission_award_hint2",
                 [hint, click] { click(hint() != nullptr ? hint()->mYesButton : nullptr); },
                 [hint] { return hint() != nullptr && hint()->mTextId >= 1030 && hint()->mTextId <= 1034; },
                 [] { return Expect(); }, nullptr});
    s.push_back({"mission_award_hints_closed",
                 [hint, click] { click(hint() != nullptr ? hint()->mYesButton : nullptr); },
                 [&app, award]
                 {
                     LevelUpParticle* shown = award();
                     return app.GetDialog(TutorialDialog::kDialogId) == nullptr && shown != nullptr &&
                            shown->mAge >= shown->GetTimeline().mButtonsStart + 45;
                 },
                 [&app, mission, shotsAtWin]
                 {
                     Expect e;
                     if (app.GetDialog(MissionLogic::kOutOfBallsDialog) != nullptr)
                         e.findings.push_back("the won mission says it is out of balls");
                     MissionLogic* game = mission();
                     if (game == nullptr || game->GetShotsTakenCount() != *shotsAtWin)
                         e.findings.push_back("a shot started on the won mission");
                     BulwarkProfile* p = app.GetCurrentProfile();
                     if (p == nullptr || !p->TestFlag(LevelUpParticle::kHintFlag))
                         e.findings.push_back("the award's hints will come again");
                     return e;
                 },
                 [&app]
                 {
                     // Back where the rest of the walk expects the player.
                     if (BulwarkProfile* p = app.GetCurrentProfile())
                     {
                         p->SetAllHintFlags();
                         p->SetCurrentLevel(25);
                     }
                 }});
    // The third mission's first shot: the hint about the pace marks opens
    // while the display shows them on the ball row.
    s.push_back({"mission_hint_pace",
                 [&app]
                 {
                     BulwarkProfile* p = app.GetCurrentProfile();
                     p->ClearFlag(kPaceFlag);
                     p->SetCurrentLevel(kPaceMission);
                     app.StartMission(kPaceMission);
                 },
                 [&app, hint, mission]
                 {
                     if (Dialog* choice = app.GetDialog(PowerupDialog::kDialogId))
                     {
                         choice->ButtonDepress(1000);
                         return false;
                     }
                     return mission() != nullptr && hint() != nullptr && hint()->mTextId == kPaceText;
                 },
                 [mission]
                 {
                     Expect e;
                     MissionLogic* game = mission();
                     auto* display =
                         game != nullptr ? dynamic_cast<InterfaceMgr*>(game->GetDisplay()) : nullptr;
                     int gold = -1;
                     int silver = -1;
                     if (display != nullptr)
                         display->GetPaceMarks(gold, silver);
                     if (gold < 0)
                         e.findings.push_back("the pace hint is open while no pace mark shows");
                     return e;
                 },
                 [&app]
                 {
                     app.KillAllDialogs();
                     if (BulwarkProfile* p = app.GetCurrentProfile())
                     {
                         p->SetAllHintFlags();
                         p->SetCurrentLevel(25);
                     }
                 }});
}

void AddSteps(GalleryApp& app)
{
    auto& s = app.mSteps;
    auto none = [] { return Expect(); };
    auto killDialogs = [&app] { app.KillAllDialogs(); };

    // A first start asks for the player's name.
    s.push_back({"name_entry", [] {}, [&app] { return app.MenuStands() && app.GetDialog(1) != nullptr; },
                 none, [] { GameTest::TypeLine("Gallery"); }});
    s.push_back({"main_menu", [] {},
                 [&app] {
                     return app.MenuStands() && app.GetCurrentProfile() != nullptr &&
                            app.GetDialogCount() == 0;
                 },
                 [&app]
                 {
                     app.mMusicAtFirstMenu = app.mCurrentTrack == 1 && app.mMusicInterface != nullptr &&
                                             app.mMusicInterface->IsPlaying(1);
                     Expect e;
                     e.texts = {Loc(212), Loc(213)};
                     return e;
                 },
                 [&app]
                 {
                     // Far enough for every screen to have something to show.
                     BulwarkProfile* p = app.GetCurrentProfile();
                     if (p == nullptr)
                         return;
                     p->SetAllHintFlags();
                     p->SetRankUpPending(false);
                     p->SetLevelsReached(30);
                     p->SetCurrentLevel(25);
                 }});
    s.push_back({"quit_dialog",
                 [&app]
                 { GameTest::ClickWidgetCentre(app.Window(), app.mWidgetManager, app.Menu()->GetButton(7)); },
                 [&app] { return app.GetDialog(MainMenu::kQuitDialogId) != nullptr; },
                 []
                 {
                     Expect e;
                     e.texts = {Loc(222)};
                     return e;
                 },
                 killDialogs});
    s.push_back({"options", [&app] { app.ShowOptionsDialog(); },
                 [&app] { return app.GetDialog(32) != nullptr; }, none, killDialogs});
    // Full Screen ticked (a click, as a player ticks it) brings its own
    // choices into the dialog; nothing changes until OK.
    auto ticked = std::make_shared<bool>(false);
    s.push_back(
        {"options_full_screen",
         [&app, ticked]
         {
             *ticked = false;
             app.ShowOptionsDialog();
         },
         [&app, ticked]
         {
             auto* options = dynamic_cast<SimpleOptionsDialog*>(app.GetDialog(32));
             if (options == nullptr || options->mFullScreenBox == nullptr)
                 return false;
             if (!*ticked)
                 GameTest::ClickWidgetCentre(app.Window(), app.mWidgetManager, options->mFullScreenBox);
             *ticked = true;
             return options->mFullScreenBox->IsChecked();
         },
         [&app]
         {
             // The choices it brought stand on the frame as drawn.
             Expect e;
             Dialog* options = app.GetDialog(32);
             if (options == nullptr)
                 return e;
             const Rect frame = DrawnFrame(options);
             for (Widget* child : options->mChildren)
             {
                 const Rect control(child->mX, child->mY, child->mWidth, child->mHeight);
                 if (child->mVisible && child->mWidth > 0 && child->mHeight > 0 && !Inside(control, frame, 0))
                 {
                     std::ostringstream s;
                     s << "a control of dialog 32 at (" << control.mX << ", " << control.mY << ", "
                       << control.mWidth << " x " << control.mHeight << ") stands off its drawn frame ("
                       << frame.mX << ", " << frame.mY << ", " << frame.mWidth << " x " << frame.mHeight
                       << ")";
                     e.findings.push_back(s.str());
                 }
             }
             return e;
         },
         killDialogs});
    s.push_back({"controls",
                 [&app]
                 {
                     auto* controls = new ControlDialog(app.GetCurrentProfile());
                     controls->Move((1024 - controls->mWidth) / 2, 40);
                     app.AddDialogObject(controls);
                 },
                 [&app] { return app.GetDialog(ControlDialog::kDialogId) != nullptr; },
                 []
                 {
                     Expect e;
                     for (int id = 152; id <= 165; ++id)
                         e.texts.push_back(Loc(id));
                     return e;
                 },
                 killDialogs});
    // The longest hint of the dialog, the option's, under the pointer: its
    // lines stand between the option and the dialog's buttons.
    auto controls = [&app] { return dynamic_cast<ControlDialog*>(app.GetDialog(ControlDialog::kDialogId)); };
    s.push_back({"controls_option_hint",
                 [&app]
                 {
                     auto* dialog = new ControlDialog(app.GetCurrentProfile());
                     dialog->Move((1024 - dialog->mWidth) / 2, 40);
                     app.AddDialogObject(dialog);
                     Widget* option = dialog->GetOptionBox();
                     const Point at = option->GetAbsPos();
                     int x = at.mX + option->mWidth / 2;
                     int y = at.mY + option->mHeight / 2;
                     app.mWidgetManager->LogicalToMouse(x, y);
                     GameTest::MovePointerTo(app.Window(), x, y);
                 },
                 [controls] { return controls() != nullptr && controls()->GetHintId() == 172; },
                 [] { return Expect(); },
                 [&app, killDialogs]
                 {
                     GameTest::MovePointerTo(app.Window(), 2, app.GetRealHeight() / 2);
                     killDialogs();
                 }});
    for (int page = 0; page < HelpDialog::kFixedPageCount; ++page)
    {
        s.push_back({"help_page" + std::to_string(page + 1),
                     [&app, page]
                     {
                         app.ShowHelpDialog(false);
                         if (auto* help = dynamic_cast<HelpDialog*>(app.GetDialog(HelpDialog::kDialogId)))
                             help->ShowPage(page);
                     },
                     [&app] { return app.GetDialog(HelpDialog::kDialogId) != nullptr; },
                     [&app]
                     {
                         Expect e;
                         CheckHelpPictures(app, e.findings);
                         return e;
                     },
                     killDialogs});
    }
    s.push_back({"replay_browser", [&app] { app.ShowReplayFileDialog(false); },
                 [&app] { return app.GetDialog(ReplayFileDialog::kDialogId) != nullptr; }, none,
                 killDialogs});
    s.push_back(
        {"duel_mode_choice",
         [&app]
         {
             // As the menu opens it when network duels are on.
             auto* dialog = new DuelModeSelectDialog(&app);
             dialog->Resize((1024 - DuelModeSelectDialog::kWidth) / 2, 100, DuelModeSelectDialog::kWidth,
                            dialog->GetPreferredHeight(DuelModeSelectDialog::kWidth));
             app.AddDialog(DuelModeSelectDialog::kDialogId, dialog);
         },
         [&app] { return app.GetDialog(DuelModeSelectDialog::kDialogId) != nullptr; }, none, killDialogs});
    // The address entry as the session manager opens it, on a machine that
    // knows its addresses as the source says.
    auto connectStep = [&app, killDialogs](const std::string& name, std::function<NetAddressSource*()> source,
                                           std::vector<std::string> texts)
    {
        return GalleryApp::Step{
            name,
            [&app, source]
            {
                auto* dialog = new NetConnectDialog(&app, std::unique_ptr<NetAddressSource>(source()),
                                                    app.mNetMgr->GetNetProfiles());
                dialog->Resize((1024 - dialog->mWidth) / 2, 20, dialog->mWidth, dialog->mHeight);
                app.AddDialog(19, dialog);
            },
            [&app] { return app.GetDialog(19) != nullptr; },
            [texts]
            {
                Expect e;
                e.texts = texts;
                return e;
            },
            killDialogs};
    };
    s.push_back(connectStep("net_connect", [] { return new QuietAddressSource(); },
                            {"203.0.113.7:22660", "192.168.1.20:22660"}));
    // On a machine on no network the local line names the port only.
    s.push_back(connectStep("net_connect_no_network", [] { return new NoNetworkAddressSource(); },
                            {"203.0.113.7:22660", "(Local Port: 22660)"}));
    s.push_back({"credits", [&app] { app.ShowCreditsScreen(false); },
                 [&app] { return app.mCreditsScreen != nullptr; },
                 []
                 {
                     Expect e;
                     e.scrolls = true;
                     return e;
                 },
                 nullptr, 600});
    // The gallery of the cast, rolled to the picture with the hat toggle:
    // framed characters beside their names (with the 800 x 600 art, each
    // drawn once into a picture of its own).
    s.push_back({"credits_cast",
                 [&app]
                 {
                     auto* credits = dynamic_cast<CreditsScreen*>(app.mCreditsScreen);
                     if (credits == nullptr)
                         return;
                     for (const CreditsScreen::Entry& entry : credits->mEntries)
                         if (entry.mPicture.mHat == 1)
                             credits->ScrollBy(float(entry.mPicture.mY - 300) - credits->mScroll);
                 },
                 [&app] { return app.mCreditsScreen != nullptr; },
                 []
                 {
                     Expect e;
                     e.scrolls = true;
                     return e;
                 },
                 nullptr});
    // The story's captions and speech bubbles; its heading carries an
    // outline of its own.
    s.push_back({"story", [&app] { app.ShowStoryScreen(1, 0); },
                 [&app] { return app.mStoryScreen != nullptr; },
                 []
                 {
                     Expect e;
                     const std::string heading = GetLocStringFormatted(357, LarkString("2")).ToUTF8();
                     e.contrast = [heading](const std::string& text) { return text != heading; };
                     return e;
                 },
                 nullptr});
    s.push_back({"trophies", [&app] { app.ShowTrophyScreen(); },
                 [&app] { return app.mFameScreen != nullptr; },
                 []
                 {
                     Expect e;
                     e.contrast = TrophyText;
                     return e;
                 },
                 nullptr});
    s.push_back({"map_stage", [&app] { app.ShowMapScreen(true, true); },
                 [&app]
                 {
                     return app.Map() != nullptr && app.Map()->GetSlideCounter() == 0 &&
                            app.Map()->GetStage() == 2 && app.Map()->GetCity() >= 0;
                 },
                 [&app]
                 {
                     Expect e;
                     e.texts = {Loc(739 + 2), GetLocStringFormatted(738, LarkString("3")).ToUTF8()};
                     e.pictured =
                         [&app](const std::vector<uint32_t>& pixels, std::vector<std::string>& findings)
                     {
                         CheckMapMarkers(app, pixels, findings);
                         CheckMapPanel(app, pixels, findings);
                     };
                     return e;
                 },
                 nullptr, kSettle, [&app] { return TipSteps(app, "map_stage", app.Map()); }});
    AddFinishedStageSteps(app);
    s.push_back(
        {"map_world",
         [&app]
         {
             if (app.Map() != nullptr)
                 app.Map()->ButtonDepress(1006);
         },
         [&app]
         { return app.Map() != nullptr && app.Map()->GetStage() < 0 && app.Map()->GetSlideCounter() == 0; },
         [&app]
         {
             Expect e;
             e.texts = {Loc(706), Loc(708), Loc(718), Loc(719), Loc(720), Loc(721)};
             e.drawn = [&app](const std::vector<DrawnText>& texts, std::vector<std::string>& findings)
             { CheckProgressBlock(app, texts, findings); };
             return e;
         },
         nullptr, kSettle,
         [&app]
         {
             // The power-up row belongs to the stage view: the world view keeps it but does not show it.
             return TipSteps(app, "map_world", app.Map(),
                             [](ButtonWidget* b) { return dynamic_cast<PowerupButton*>(b) != nullptr; });
         }});
    s.push_back({"level_select", [&app] { app.ShowLevelScreen("", 2); },
                 [&app] { return app.mLevelScreen != nullptr; }, none, nullptr});
    // The power-up choice before a level, and its Play button.
    auto powerupsOpen = [&app]
    { return app.GetBoard() != nullptr && app.GetDialog(PowerupDialog::kDialogId) != nullptr; };
    auto playPowerups = [&app]
    {
        if (Dialog* d = app.GetDialog(PowerupDialog::kDialogId))
            d->ButtonDepress(1000);
    };
    s.push_back({"relax_powerups", [&app] { app.StartRelax(app.mLevelParser->GetMission(4)->GetLevel(1)); },
                 powerupsOpen,
                 []
                 {
                     Expect e;
                     // The dialog names the level on the board: mission 4's second level.
                     e.texts = {Loc(283), GetRankTitle(13).ToUTF8()};
                     return e;
                 },
                 playPowerups, kSettle,
                 [&app]
                 { return TipSteps(app, "relax_powerups", app.GetDialog(PowerupDialog::kDialogId)); }});
    s.push_back({"relax_board", [] {},
                 [&app] { return app.GetBoard() != nullptr && app.GetDialogCount() == 0; },
                 [&app]
                 {
                     Expect e;
                     CheckReplayNames(app.GetBoard(), -1, e);
                     return e;
                 },
                 nullptr});
    s.push_back({"editor",
                 [&app]
                 {
                     app.mDebugKeys = true;
                     PushKey(true, SDLK_e, KMOD_LCTRL);
                     PushKey(false, SDLK_e, KMOD_LCTRL);
                 },
                 [&app]
                 {
                     Widget* editor = app.GetBoard() != nullptr ? app.GetBoard()->GetLevelEditor() : nullptr;
                     return editor != nullptr && editor->mManager != nullptr;
                 },
                 none,
                 [&app]
                 {
                     PushKey(true, SDLK_e, KMOD_LCTRL);
                     PushKey(false, SDLK_e, KMOD_LCTRL);
                     app.mDebugKeys = false;
                 }});
    // A win stores its record, which may earn a trophy: its dialog stands
    // over the award (and holds the board) until the player closes it.
    auto dismissTrophies = [&app]
    {
        if (app.GetDialog(TrophyDialog::kDialogId) != nullptr)
            app.KillDialog(TrophyDialog::kDialogId);
    };
    s.push_back({"level_up_award",
                 [&app]
                 {
                     // As the level reports the last orb: its end (the
                     // records are kept there), then the win.
                     if (app.GetBoard() != nullptr && app.GetBoard()->GetLogic() != nullptr)
                     {
                         app.GetBoard()->GetLogic()->OnLevelEnd();
                         app.GetBoard()->GetLogic()->OnLevelComplete();
                     }
                 },
                 [&app, dismissTrophies]
                 {
                     dismissTrophies();
                     GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
                     auto* award =
                         game != nullptr && game->GetBackground() != nullptr
                             ? dynamic_cast<LevelUpParticle*>(game->GetBackground()->FindLevelUpSequence())
                             : nullptr;
                     return award != nullptr && award->mAge >= award->GetTimeline().mButtonsStart + 45;
                 },
                 none, nullptr});
    s.push_back({"mission_board", [&app] { app.StartMission(25); },
                 [&app]
                 {
                     return app.GetBoard() != nullptr && app.GetBoard()->GetLogic() != nullptr &&
                            app.GetBoard()->GetLogic()->GetMode() == GameLogic::kModeMission &&
                            app.GetBoard()->GetLogic()->GetTransition() == nullptr &&
                            app.GetDialogCount() == 0;
                 },
                 [&app]
                 {
                     Expect e;
                     CheckReplayNames(app.GetBoard(), 25, e);
                     return e;
                 },
                 nullptr});
    auto logic = [&app] { return app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr; };
    s.push_back({"do_over",
                 [logic]
                 {
                     if (GameLogic* game = logic())
                         game->OpenDoOverDialog();
                 },
                 [&app] { return app.GetDialog(10) != nullptr; }, none, killDialogs});
    s.push_back({"replay_panel",
                 [logic]
                 {
                     if (GameLogic* game = logic())
                         game->ShowReplayDialog();
                 },
                 [&app] { return app.GetDialog(35) != nullptr; }, none, killDialogs});
    // One shot played (a real click launches it), then the panel again:
    // now it has a shot to show.
    s.push_back({"mission_after_shot", [&app] { app.ClickDesign(700, 250); },
                 [logic]
                 {
                     GameLogic* game = logic();
                     LevelInstance* level = game != nullptr ? game->GetLevel() : nullptr;
                     return level != nullptr && level->GetShotsTaken() > 0 &&
                            level->GetPlayState() != LevelInstance::kShotInPlay;
                 },
                 none, nullptr});
    s.push_back({"replay_panel_shots",
                 [logic]
                 {
                     if (GameLogic* game = logic())
                         game->ShowReplayDialog();
                 },
                 [&app] { return app.GetDialog(35) != nullptr; }, none, killDialogs});
    // The do-over the level asks for itself after a real shot that left
    // orbs standing, with the power-up given: its pictures are the board
    // as the shot began and as it ended.
    auto level = [logic]
    {
        GameLogic* game = logic();
        return game != nullptr ? game->GetLevel() : nullptr;
    };
    s.push_back({"do_over_after_shot", [] {},
                 [&app, level]
                 {
                     if (app.GetDialog(10) != nullptr)
                         return true;
                     LevelInstance* shown = level();
                     if (shown != nullptr && shown->GetPlayState() == LevelInstance::kWaitingForShot &&
                         app.GetDialogCount() == 0)
                     {
                         shown->SetPowerups(kPowerupDoOver);
                         app.ClickDesign(700, 250);
                     }
                     return false;
                 },
                 [level]
                 {
                     Expect e;
                     LevelInstance* shown = level();
                     if (shown == nullptr || shown->GetDoOverImage(0) == nullptr ||
                         shown->GetDoOverImage(1) == nullptr)
                         e.findings.push_back("the do-over dialog shows no pictures of the shot");
                     return e;
                 },
                 [level]
                 {
                     if (LevelInstance* shown = level())
                         shown->CloseDoOverDialog(true);
                 }});
    s.push_back({"trophy_dialog",
                 [&app]
                 {
                     app.mTrophyMgr->mNewTrophies.clear();
                     for (int i : {0, 8, 16})
                         if (TrophyInfo* t = app.mTrophyMgr->GetTrophy(i))
                             app.mTrophyMgr->mNewTrophies.push_back(RefPtr<TrophyInfo>(t));
                     TrophyDialog::Open(&app, app.mTrophyMgr);
                 },
                 [&app] { return app.GetDialog(41) != nullptr; },
                 []
                 {
                     // The trophies turn past like pages: the next one peeks in.
                     Expect e;
                     e.contrast = TrophyText;
                     e.scrolls = true;
                     return e;
                 },
                 [&app]
                 {
                     app.KillAllDialogs();
                     app.mTrophyMgr->mNewTrophies.clear();
                 }});
    // The last ball gone: the mission offers its try again, the challenge
    // its end with the score list.
    auto loseRun = [&app]
    {
        auto* mission =
            app.GetBoard() != nullptr ? dynamic_cast<MissionLogic*>(app.GetBoard()->GetLogic()) : nullptr;
        if (mission == nullptr)
            return;
        mission->SetShots(mission->GetBallAllowance(), 1);
        mission->PrepareNextShot();
    };
    s.push_back({"out_of_balls", loseRun, [&app] { return app.GetDialog(33) != nullptr; },
                 []
                 {
                     Expect e;
                     e.texts = {Loc(98)};
                     return e;
                 },
                 killDialogs});
    s.push_back(
        {"challenge_powerups", [&app] { app.StartBoard(true); }, powerupsOpen, none, playPowerups, kSettle,
         [&app] { return TipSteps(app, "challenge_powerups", app.GetDialog(PowerupDialog::kDialogId)); }});
    s.push_back({"challenge_board", [] {},
                 [&app] { return app.GetBoard() != nullptr && app.GetDialogCount() == 0; }, none, nullptr});
    // The options' End Challenge asks before the run is given up.
    s.push_back({"challenge_question",
                 [&app]
                 {
                     if (app.GetBoard() != nullptr)
                         app.GetBoard()->ShowChallengeRestartDialog(true);
                 },
                 [&app] { return app.GetDialog(Board::kChallengeRestartDialog) != nullptr; },
                 []
                 {
                     Expect e;
                     e.texts = {Loc(30), Loc(147)};
                     return e;
                 },
                 killDialogs});
    s.push_back({"challenge_end", loseRun,
                 [&app]
                 {
                     auto* end = dynamic_cast<EndLevelDialog*>(app.GetDialog(EndLevelDialog::kDialogId));
                     return end != nullptr && !end->IsSliding();
                 },
                 none, killDialogs, kSettle,
                 [&app]
                 { return TipSteps(app, "challenge_end", app.GetDialog(EndLevelDialog::kDialogId)); }});
    s.push_back({"duel_powerups",
                 [&app]
                 {
                     // As the menu's Duel button does.
                     app.PrepareDuelProfiles();
                     app.StartDuel(nullptr);
                 },
                 powerupsOpen, none, playPowerups, kSettle,
                 [&app] { return TipSteps(app, "duel_powerups", app.GetDialog(PowerupDialog::kDialogId)); }});
    s.push_back({"duel_board", [] {},
                 [&app]
                 { return app.GetBoard() != nullptr && app.GetDialog(PowerupDialog::kDialogId) == nullptr; },
                 [&app]
                 {
                     Expect e;
                     ReplayDetails details;
                     details.Fill(app.GetBoard(), false, true);
                     if (details.mPlayerName.IsEmpty() || details.mSecondPlayerName.IsEmpty())
                         e.findings.push_back("a replay of the duel would not name both players");
                     // Both players' names stand on the board, readable.
                     const std::string first = details.mPlayerName.ToUTF8();
                     const std::string second = details.mSecondPlayerName.ToUTF8();
                     // Drawn in software, the board's top bar is a picture
                     // made when it changes, not in the frame photographed:
                     // the names are looked for in the OpenGL walk.
                     if (app.Is3DAccelerated())
                         e.texts = {first, second};
                     e.contrast = [first, second](const std::string& text)
                     { return text == first || text == second; };
                     return e;
                 },
                 nullptr});
    // A network duel's chat over the duel board: the tips shown as the game
    // starts, then a line from the other player. (Without a connection the
    // board is a local duel's: its top bar is the same.) The box must keep
    // clear of the names and scores of the top bar.
    auto chat = [&app] { return app.mNetMgr->GetChatOverlay(); };
    auto removeChat = [&app] { app.mNetMgr->RemoveChatOverlay(); };
    s.push_back({"duel_chat_tips",
                 [&app]
                 {
                     NetChatOverlay* overlay = app.mNetMgr->EnsureChatOverlay();
                     overlay->ClearLines();
                     overlay->Show(true, NetMgr::kGameStartChatUpdates);
                 },
                 [chat] { return chat() != nullptr && chat()->IsShown(); },
                 []
                 {
                     Expect e;
                     e.texts = {Loc(86)};
                     return e;
                 },
                 nullptr});
    s.push_back({"duel_chat_line",
                 [&app]
                 {
                     app.mNetMgr->EnsureChatOverlay()->AddLine(GetLocStringFormatted(
                         66, LarkString("Opponent"), LarkString("good luck, and no mercy!")));
                 },
                 [chat] { return chat() != nullptr && !chat()->GetLines().empty(); },
                 []
                 {
                     Expect e;
                     e.texts = {"good luck, and no mercy!"};
                     return e;
                 },
                 nullptr});
    // A busy chat fills its box, and the player types the next line below
    // it while the next-shot dialog waits: box and entry keep clear of the
    // top bar and of the dialog.
    s.push_back({"duel_chat_entry",
                 [&app]
                 {
                     NetChatOverlay* overlay = app.mNetMgr->EnsureChatOverlay();
                     for (int i = 1; i <= 8; ++i)
                         overlay->AddLine(GetLocStringFormatted(
                             66, LarkString(i % 2 ? "Opponent" : "Gallery"),
                             LarkString("line " + std::to_string(i) + " of a busy chat")));
                     overlay->SetEntryOpen(true);
                     PushText("typing the next one");
                 },
                 [chat]
                 {
                     return chat() != nullptr && chat()->IsEntryOpen() &&
                            chat()->GetEntry()->mText.ToUTF8() == "typing the next one";
                 },
                 [&app, chat]
                 {
                     Expect e;
                     e.texts = {"line 8 of a busy chat", "typing the next one"};
                     // The entry's cursor writes the text again clipped to
                     // its two pixels: not a text cut at an edge.
                     e.scrolls = true;
                     NetChatOverlay* overlay = chat();
                     Dialog* next = app.GetDialog(31);
                     if (overlay == nullptr || next == nullptr)
                         return e;
                     const Rect entry(overlay->GetEntry()->mX, overlay->GetEntry()->mY,
                                      overlay->GetEntry()->mWidth, overlay->GetEntry()->mHeight);
                     if (OverlapArea(entry, Rect(next->mX, next->mY, next->mWidth, next->mHeight)) > 0)
                     {
                         std::ostringstream s;
                         s << "the chat's entry at (" << entry.mX << ", " << entry.mY << ", " << entry.mWidth
                           << " x " << entry.mHeight << ") lies over the next-shot dialog at y " << next->mY;
                         e.findings.push_back(s.str());
                     }
                     return e;
                 },
                 removeChat});
    AddDuelAwardStep(app);
    // A won mission with no shot missed: the perfect, gold award with the
    // mission's new record.
    auto award = [&app] { return AwardOnBoard(app); };
    auto sinceWin = std::make_shared<int>(0);
    // Each round won as its level stands ready, one at a time; false while
    // the award has not yet come.
    auto winRounds = [&app, award, sinceWin, dismissTrophies]
    {
        dismissTrophies();
        GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
        LevelInstance* level = game != nullptr ? game->GetLevel() : nullptr;
        if (++*sinceWin > 100 && game->GetTransition() == nullptr && game->GetCelebrationFrame() == 0 &&
            level != nullptr && level->GetPlayState() != LevelInstance::kShotInPlay &&
            app.GetDialogCount() == 0)
        {
            *sinceWin = 0;
            game->OnLevelEnd();
            game->OnLevelComplete();
        }
        return false;
    };
    auto missionShown = [&app]
    {
        GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
        return game != nullptr && game->GetMode() == GameLogic::kModeMission;
    };
    // A won mission whose first round took two shots: gold, not perfect,
    // and the mission's first record.
    auto shotsTaken = std::make_shared<int>(0);
    s.push_back({"mission_award_gold",
                 [&app, shotsTaken]
                 {
                     *shotsTaken = 0;
                     app.StartMission(25);
                 },
                 [&app, award, missionShown, winRounds, shotsTaken, sinceWin, dismissTrophies]
                 {
                     if (!missionShown())
                         return false;
                     dismissTrophies();
                     if (LevelUpParticle* shown = award())
                         return shown->mAge >= shown->GetTimeline().mButtonsStart + 45;
                     GameLogic* game = app.GetBoard()->GetLogic();
                     LevelInstance* level = game->GetLevel();
                     if (*shotsTaken < 2)
                     {
                         // A real click shoots once the ball stands ready.
                         if (level != nullptr && level->GetShotsTaken() == *shotsTaken && ++*sinceWin > 100 &&
                             game->GetTransition() == nullptr && app.GetDialogCount() == 0 &&
                             level->GetPlayState() != LevelInstance::kShotInPlay)
                         {
                             *sinceWin = 0;
                             app.ClickDesign(700, 250);
                         }
                         if (level != nullptr && level->GetShotsTaken() > *shotsTaken)
                             *shotsTaken = level->GetShotsTaken();
                         return false;
                     }
                     return winRounds();
                 },
                 [award]
                 {
                     Expect e;
                     LevelUpParticle* shown = award();
                     if (shown == nullptr || shown->GetFacts().mPerfect || shown->GetFacts().mMedalRank != 0)
                         e.findings.push_back("the mission was not won gold without being perfect");
                     else if (shown->GetFacts().mCurrent == nullptr ||
                              !shown->GetFacts().mCurrent->HasResult())
                         e.findings.push_back("the gold mission left no record");
                     return e;
                 },
                 nullptr});
    s.push_back({"mission_award_perfect", [&app] { app.StartMission(25); },
                 [award, missionShown, winRounds, dismissTrophies]
                 {
                     if (!missionShown())
                         return false;
                     dismissTrophies();
                     if (LevelUpParticle* shown = award())
                         return shown->mAge >= shown->GetTimeline().mButtonsStart + 45;
                     return winRounds();
                 },
                 [award]
                 {
                     Expect e;
                     LevelUpParticle* shown = award();
                     if (shown == nullptr || !shown->GetFacts().mPerfect || shown->GetFacts().mMedalRank != 0)
                         e.findings.push_back("the mission was not won perfect and gold");
                     return e;
                 },
                 nullptr, kSettle,
                 // The award's buttons and their tips.
                 [&app] { return TipSteps(app, "mission_award_perfect", app.GetBoard()); }});
    // A won challenge level: its score flies to the middle, and the in-game
    // display shows the run's total.
    auto scored = std::make_shared<bool>(false);
    s.push_back(
        {"challenge_award",
         [&app, scored]
         {
             *scored = false;
             app.StartBoard(true);
         },
         [&app, award, winRounds, scored, dismissTrophies]
         {
             dismissTrophies();
             GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
             if (game == nullptr || game->GetMode() != GameLogic::kModeChallenge)
                 return false;
             if (Dialog* choice = app.GetDialog(PowerupDialog::kDialogId))
             {
                 choice->ButtonDepress(1000);
                 return false;
             }
             if (LevelUpParticle* shown = award())
             {
                 const LevelUpTimeline& t = shown->GetTimeline();
                 return shown->mAge >= std::max(t.mButtonsStart + 45, t.mChallengeScoreStart + 30);
             }
             if (!*scored)
                 if (auto* mission = dynamic_cast<MissionLogic*>(game))
                 {
                     mission->SetMissionScore(12345);
                     *scored = true;
                 }
             return winRounds();
         },
         [&app, award]
         {
             Expect e;
             LevelUpParticle* shown = award();
             GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
             auto* display = game != nullptr ? dynamic_cast<InterfaceMgr*>(game->GetDisplay()) : nullptr;
             if (shown == nullptr || !shown->GetFacts().mChallenge || shown->GetFacts().mChallengeScore <= 0)
                 e.findings.push_back("no challenge award with a score");
             else if (display == nullptr || !display->GetShowTotalScore())
                 e.findings.push_back("the in-game display does not show the run's total");
             return e;
         },
         nullptr});
    AddMissionHintSteps(app);
    s.push_back({"tutorial", [&app] { app.StartTutorial(0, true); },
                 [&app] { return app.GetBoard() != nullptr && app.GetDialogCount() > 0; }, none, nullptr,
                 kSettle,
                 [&app]
                 {
                     // Every message box the lesson shows, at the steps that show one.
                     std::vector<GalleryApp::Step> boxes;
                     for (int at : {2, 14, 15, 19, 20, 23, 24, 27})
                     {
                         GalleryApp::Step box;
                         box.name = "tutorial_box" + std::to_string(at);
                         box.open = [&app, at]
                         {
                             app.KillAllDialogs();
                             if (auto* tutorial = dynamic_cast<TutorialLogic*>(
                                     app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr))
                                 tutorial->GoToStep(at, false);
                         };
                         box.ready = [&app] { return app.GetDialog(TutorialDialog::kDialogId) != nullptr; };
                         boxes.push_back(box);
                     }
                     return boxes;
                 }});
    s.push_back({"back_to_menu", [&app] { app.QuitToMainMenu(); }, [&app] { return app.MenuStands(); }, none,
                 nullptr});
}

// Steps put in after the walk's step of that name.
void InsertAfter(GalleryApp& app, const std::string& name, const std::vector<GalleryApp::Step>& steps)
{
    auto& s = app.mSteps;
    const auto at =
        std::find_if(s.begin(), s.end(), [&](const GalleryApp::Step& step) { return step.name == name; });
    ASSERT_NE(at, s.end()) << "no step " << name;
    s.insert(at + 1, steps.begin(), steps.end());
}

// The hints that point, each opened as the game opens it: on the map the
// city hint, the stage buttons' hint, the power-up row's hint, the
// reminder on Play and a power-up announcement (pointing down at the row);
// on a mission's board the last ball's hint (pointing up at the next
// ball). The walk's check finds each arrow on the screen.
void AddHintArrowSteps(GalleryApp& app)
{
    auto hint = [&app] { return dynamic_cast<TutorialDialog*>(app.GetDialog(TutorialDialog::kDialogId)); };
    auto mapStands = [&app]
    {
        return app.Map() != nullptr && app.Map()->GetSlideCounter() == 0 && app.Map()->GetStage() >= 0 &&
               app.Map()->GetCity() >= 0;
    };
    auto closeMapHint = [&app]
    {
        app.KillDialog(TutorialDialog::kDialogId);
        if (app.Map() != nullptr)
            app.Map()->UpdateTutorialLocks();
    };
    // Whatever hint stands, the map's panel stands whole beneath it.
    auto panelShown = [&app]
    {
        Expect e;
        e.pictured = [&app](const std::vector<uint32_t>& pixels, std::vector<std::string>& findings)
        { CheckMapPanel(app, pixels, findings); };
        return e;
    };
    auto mapHint = [&app, hint, mapStands, closeMapHint, panelShown](const std::string& name, int textId)
    {
        return GalleryApp::Step{name, [] {},
                                [&app, hint, mapStands, textId]
                                {
                                    if (hint() == nullptr && mapStands())
                                        app.Map()->ShowTutorialDialog(textId);
                                    return hint() != nullptr && hint()->mTextId == textId;
                                },
                                panelShown, closeMapHint};
    };
    // A power-up's announcement, as the map makes it: anchored at the row.
    auto announcement = [&app, hint, mapStands, closeMapHint, panelShown](PowerupBits bit)
    {
        const int textId = TutorialDialog::PowerupTextId(bit);
        return GalleryApp::Step{"map_announcement_" + std::to_string(textId), [] {},
                                [&app, hint, mapStands, bit, textId]
                                {
                                    if (hint() == nullptr && mapStands())
                                        (new TutorialDialog(app.Map()->GetPowerupWidget(), bit))->Show();
                                    return hint() != nullptr && hint()->mTextId == textId;
                                },
                                panelShown, closeMapHint};
    };
    GalleryApp::Step reminder{
        "map_hint_reminder",
        [&app]
        {
            if (app.Map() != nullptr)
                app.Map()->ButtonDepress(MapScreen::kPlayButtonId);
        },
        [hint] { return hint() != nullptr && (hint()->mTextId == 730 || hint()->mTextId == 731); },
        panelShown, closeMapHint};
    // A mission that unlocks a power-up, reached and current, for a player
    // told of no power-up yet (the hint flags kept as they are): the map
    // announces it as it stands. The player's state comes back after.
    struct Kept
    {
        int reached = -1;
        int current = -1;
        PowerupBits selected = 0;
        std::vector<bool> flags;
    };
    auto kept = std::make_shared<Kept>();
    GalleryApp::Step announced{
        "map_powerup_announced",
        [&app, kept]
        {
            BulwarkProfile* p = app.GetCurrentProfile();
            if (p == nullptr)
                return;
            *kept = {p->GetLevelsReached(), p->GetCurrentLevel(), p->GetSelectedPowerups(), {}};
            for (int id = 0; id < BulwarkProfile::kFlagCount; ++id)
                kept->flags.push_back(p->TestFlag(id));
            p->ClearHintFlags();
            for (int id = 0; id < BulwarkProfile::kFlagCount; ++id)
                p->SetFlag(id, kept->flags[size_t(id)]);
            for (int mission = 1; mission < kept->reached; ++mission)
            {
                std::vector<PowerupBits> unlocked;
                app.mLevelParser->GetPowerupsUnlockedAt(mission, unlocked);
                if (!unlocked.empty())
                {
                    p->SetLevelsReached(mission);
                    p->SetCurrentLevel(mission);
                    break;
                }
            }
            app.ShowMapScreen(true, true);
        },
        [hint, mapStands] { return mapStands() && hint() != nullptr && hint()->mAnchorWidget != nullptr; },
        panelShown,
        [&app, kept, closeMapHint]
        {
            closeMapHint();
            BulwarkProfile* p = app.GetCurrentProfile();
            if (p == nullptr || kept->reached < 0)
                return;
            p->SetLevelsReached(kept->reached);
            p->SetCurrentLevel(kept->current);
            p->SetSelectedPowerups(kept->selected);
            p->SetAllHintFlags();
            for (int id = 0; id < BulwarkProfile::kFlagCount; ++id)
                p->SetFlag(id, kept->flags[size_t(id)]);
        }};
    GalleryApp::Step first = mapHint("map_hint_city", 727);
    first.open = [&app] { app.ShowMapScreen(true, true); };
    std::vector<GalleryApp::Step> mapSteps = {first, mapHint("map_hint_stage_buttons", 729),
                                              mapHint("map_hint_powerups", 1051)};
    // The other hints that may stand over the map.
    for (int textId : {725, 726, 728, 730, 731, 1048, 1049, 1050, 1052, 1053, 1054, 1055, 1056})
        mapSteps.push_back(mapHint("map_hint_" + std::to_string(textId), textId));
    for (PowerupBits bit :
         {kPowerupBorder, kPowerupGuide, kPowerupStickyPaddle, kPowerupKatamariBall, kPowerupMultiBall,
          kPowerupLaserBall, kPowerupBulletTime, kPowerupGrowPaddle, kPowerupTractorBeam,
          kPowerupExplosiveBall, kPowerupBoost, kPowerupChooseTwo, kPowerupShuffle})
        mapSteps.push_back(announcement(bit));
    // The player's best result of the chosen mission, a perfect one and one
    // counted in shots: the medal and the lines around it all read.
    auto bestResult = [&app, mapStands](const std::string& name, bool perfect)
    {
        auto kept = std::make_shared<ProfileRecord>();
        auto id = std::make_shared<std::string>();
        return GalleryApp::Step{
            name,
            [&app, perfect, kept, id]
            {
                BulwarkProfile* p = app.GetCurrentProfile();
                MissionInfo* mission = app.Map() != nullptr ? app.Map()->GetMission() : nullptr;
                if (p == nullptr || mission == nullptr)
                    return;
                *id = mission->GetId();
                ProfileRecord* record = p->FindMissionRecord(*id, true);
                kept->CopyFrom(*record);
                record->mBestShots = mission->GetTarget(0);
                record->mBestScore = 98765;
                record->mPerfectCount = perfect ? 1 : 0;
                app.ShowMapScreen(true, true);
            },
            [&app, mapStands] { return mapStands() && app.Map()->GetBestResultMedalRect().mWidth > 0; },
            [&app, perfect]
            {
                Expect e;
                if (perfect)
                    e.texts = {Loc(716)};
                e.pictured = [&app](const std::vector<uint32_t>& pixels, std::vector<std::string>& findings)
                {
                    CheckBestResultMedal(app, pixels, findings);
                    CheckMapPanel(app, pixels, findings);
                };
                e.drawn = [&app](const std::vector<DrawnText>& texts, std::vector<std::string>& findings)
                { CheckBestResultClear(app, texts, findings); };
                return e;
            },
            [&app, kept, id]
            {
                if (BulwarkProfile* p = app.GetCurrentProfile(); p != nullptr && !id->empty())
                    p->FindMissionRecord(*id, true)->CopyFrom(*kept);
            }};
    };
    mapSteps.push_back(bestResult("map_best_result_perfect", true));
    mapSteps.push_back(bestResult("map_best_result_shots", false));
    mapSteps.push_back(reminder);
    mapSteps.push_back(announced);
    // The second stage entered for the first time, as the game enters it:
    // the stage's last mission just won, the map plays the level-up, moves
    // on to the new stage and shows the hint about the story and world-map
    // buttons. The player's state comes back after.
    auto before = std::make_shared<Kept>();
    GalleryApp::Step newStage{
        "map_new_stage_hint",
        [&app, before]
        {
            BulwarkProfile* p = app.GetCurrentProfile();
            if (p == nullptr)
                return;
            *before = {
                p->GetLevelsReached(), p->GetCurrentLevel(), p->GetSelectedPowerups(), {p->TestFlag(8)}};
            p->SetLevelsReached(11);
            p->SetCurrentLevel(11);
            p->ClearFlag(8);
            p->mMapReturn = true;
            app.ShowMapScreen(false, true);
        },
        [&app, hint, mapStands]
        {
            return mapStands() && app.Map()->GetStage() == 1 && app.Map()->GetLevelUpCounter() == 0 &&
                   app.Map()->GetSwitchCounter() == 0 && hint() != nullptr && hint()->mTextId == 729;
        },
        [&app, panelShown]
        {
            // The panel stands whole; only its pointer and title lines dim
            // under this hint, which points away from them.
            Expect e = panelShown();
            if (app.Map()->GetPanelTextAlpha(255) == 255)
                e.findings.push_back("the panel's title lines are not dimmed under the story hint");
            return e;
        },
        [&app, before, closeMapHint]
        {
            closeMapHint();
            BulwarkProfile* p = app.GetCurrentProfile();
            if (p == nullptr || before->reached < 0)
                return;
            p->SetLevelsReached(before->reached);
            p->SetCurrentLevel(before->current);
            p->SetSelectedPowerups(before->selected);
            if (before->flags[0])
                p->SetFlag(8, true);
        }};
    mapSteps.push_back(newStage);
    InsertAfter(app, "trophies", mapSteps);

    GalleryApp::Step lastBall{"mission_last_ball",
                              [&app]
                              {
                                  auto* mission =
                                      app.GetBoard() != nullptr
                                          ? dynamic_cast<MissionLogic*>(app.GetBoard()->GetLogic())
                                          : nullptr;
                                  BulwarkProfile* p = app.GetCurrentProfile();
                                  if (mission == nullptr || p == nullptr)
                                      return;
                                  p->ClearFlag(32);
                                  p->mHintCounter = 0;
                                  mission->SetShots(mission->GetBallAllowance() - 1, 1);
                                  mission->PrepareNextShot();
                              },
                              [hint] { return hint() != nullptr && hint()->mTextId == 1052; }, nullptr,
                              [&app] { app.KillAllDialogs(); }};
    InsertAfter(app, "trophy_dialog", {lastBall});

    // The lesson's bubbles with an icon, one of one line (the mouse) and one
    // of more (the turning paddle): the icon stands inside its bubble.
    auto tutorial = [&app]
    {
        return dynamic_cast<TutorialLogic*>(app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr);
    };
    auto bubbleStep = [&app, tutorial](const std::string& name, int step, int textId)
    {
        return GalleryApp::Step{
            name,
            [&app, tutorial, step]
            {
                app.KillAllDialogs();
                if (TutorialLogic* lesson = tutorial())
                    lesson->GoToStep(step, false);
            },
            [tutorial, textId]
            {
                TutorialLogic* lesson = tutorial();
                BubbleText* bubble = lesson != nullptr ? lesson->GetBubble() : nullptr;
                return bubble != nullptr && lesson->GetHintId() == textId && bubble->mAge >= 20;
            },
            [tutorial]
            {
                Expect e;
                TutorialLogic* lesson = tutorial();
                BubbleText* bubble = lesson != nullptr ? lesson->GetBubble() : nullptr;
                const Rect icon = lesson != nullptr ? lesson->GetBubbleIconRect() : Rect();
                if (bubble == nullptr || icon.mHeight <= 0)
                    e.findings.push_back("the bubble shows no icon");
                else if (!Inside(icon, Rect(bubble->mX, bubble->mY, bubble->mWidth, bubble->mHeight), 0))
                {
                    std::ostringstream s;
                    s << "the bubble's icon (" << icon.mX << ", " << icon.mY << ", " << icon.mWidth << " x "
                      << icon.mHeight << ") sticks out of its bubble (" << bubble->mX << ", " << bubble->mY
                      << ", " << bubble->mWidth << " x " << bubble->mHeight << ")";
                    e.findings.push_back(s.str());
                }
                return e;
            },
            nullptr};
    };
    InsertAfter(
        app, "tutorial",
        {bubbleStep("tutorial_bubble_mouse", 9, 1067), bubbleStep("tutorial_bubble_paddle", 3, 1058)});
}

// The smaller things a player meets on the screens: the banner of a ball
// given back, popping up at the screen's right edge and at rest there; the
// duel's winner marked under the name; the grey characters of the cast.
void AddLookSteps(GalleryApp& app)
{
    auto display = [&app]() -> InterfaceMgr*
    {
        GameLogic* game = app.GetBoard() != nullptr ? app.GetBoard()->GetLogic() : nullptr;
        return game != nullptr ? dynamic_cast<InterfaceMgr*>(game->GetDisplay()) : nullptr;
    };
    auto bannerAge = [display]()
    {
        ParticleSystem* particles = display() != nullptr ? display()->GetParticles() : nullptr;
        for (int i = 0; particles != nullptr && i < particles->GetCount(); ++i)
            if (auto* banner = dynamic_cast<BonusBallTextParticle*>(particles->GetParticle(i)))
                return banner->mAge;
        return -1;
    };
    // Photographed as it has turned upright, still larger than at rest, and
    // at rest.
    GalleryApp::Step pop{"bonus_ball_banner_pop",
                         [display]
                         {
                             // A ball given back, as the level gives it.
                             if (InterfaceMgr* shown = display())
                             {
                                 shown->OnBallRefunded();
                                 shown->Reset();
                             }
                         },
                         [bannerAge] { return bannerAge() >= 20; },
                         nullptr,
                         nullptr,
                         1};
    GalleryApp::Step rest{
        "bonus_ball_banner", [] {}, [bannerAge] { return bannerAge() >= 60; }, nullptr, nullptr, 1};
    InsertAfter(app, "relax_board", {pop, rest});

    // The duel decided for the player at turn, who cleared the level.
    auto duel = [&app]() -> DuelLogic*
    { return app.GetBoard() != nullptr ? dynamic_cast<DuelLogic*>(app.GetBoard()->GetLogic()) : nullptr; };
    auto sinceEnd = std::make_shared<int>(0);
    GalleryApp::Step won{"duel_won",
                         [&app, duel, sinceEnd]
                         {
                             *sinceEnd = 0;
                             app.KillDialog(DuelLogic::kNextShotDialog);
                             if (DuelLogic* game = duel())
                             {
                                 game->OnLevelEnd();
                                 game->OnLevelComplete();
                                 game->EndDuel();
                             }
                         },
                         [&app, duel, sinceEnd]
                         {
                             if (app.GetDialog(TrophyDialog::kDialogId) != nullptr)
                                 app.KillDialog(TrophyDialog::kDialogId);
                             DuelLogic* game = duel();
                             if (game == nullptr || !game->IsDuelOver())
                                 return false;
                             BackgroundMgr* background = game->GetBackground();
                             auto* award =
                                 background != nullptr
                                     ? dynamic_cast<LevelUpParticle*>(background->FindLevelUpSequence())
                                     : nullptr;
                             return award != nullptr ? award->mAge >= award->GetTimeline().mButtonsStart + 45
                                                     : ++*sinceEnd > 300;
                         },
                         [duel]
                         {
                             Expect e;
                             DuelLogic* game = duel();
                             if (game == nullptr || game->GetWinner() < 0)
                                 e.findings.push_back("the duel has no winner");
                             else
                                 e.texts = {game->GetPlayerName(game->GetWinner()).ToUTF8()};
                             return e;
                         },
                         nullptr};
    InsertAfter(app, "duel_chat_entry", {won});

    // Every grey character of the cast (the minion's picture), each rolled
    // to the middle of the screen.
    auto scrollToGrey = [&app](size_t which)
    {
        auto* credits = dynamic_cast<CreditsScreen*>(app.mCreditsScreen);
        if (credits == nullptr)
            return;
        size_t seen = 0;
        for (const CreditsScreen::Entry& entry : credits->mEntries)
            if (entry.mPicture.mOrb == 2 && seen++ == which)
            {
                credits->ScrollBy(float(entry.mPicture.mY - 300) - credits->mScroll);
                return;
            }
    };
    auto greyStep = [&app, scrollToGrey](size_t which)
    {
        GalleryApp::Step step{"credits_grey_cast" + std::to_string(which + 1),
                              [scrollToGrey, which] { scrollToGrey(which); },
                              [&app] { return app.mCreditsScreen != nullptr; },
                              []
                              {
                                  Expect e;
                                  e.scrolls = true;
                                  return e;
                              },
                              nullptr};
        return step;
    };
    GalleryApp::Step firstGrey = greyStep(0);
    firstGrey.more = [&app, greyStep]()
    {
        std::vector<GalleryApp::Step> rest;
        size_t count = 0;
        if (auto* credits = dynamic_cast<CreditsScreen*>(app.mCreditsScreen))
            for (const CreditsScreen::Entry& entry : credits->mEntries)
                count += entry.mPicture.mOrb == 2 ? 1 : 0;
        for (size_t k = 1; k < count; ++k)
            rest.push_back(greyStep(k));
        return rest;
    };
    InsertAfter(app, "credits_cast", {firstGrey});
}

}

// The walk photographs some forty screens and dialogs and then every
// tool-tip of the power-up rows and the map and every message box of the
// lesson (about a hundred pictures), each given time to settle, in one
// start of the program; it takes about five minutes under ASan with Mesa's
// software OpenGL, and about as long drawn in software.
TEST_P(Gallery, EveryScreenAndDialogReadsWell)
{
    GalleryApp app;
    app.mShotPrefix = GetParam() ? "Gallery_" : "Gallery_software_";
    AddSteps(app);
    gStepTexts = &app.mStepTexts;
    AddLookSteps(app);
    AddHintArrowSteps(app);
    app.Init();
    TextPictures::Following following(app.mWidgetManager->mScreenImage);
    // Many updates between draws: the screens settle without being drawn
    // at every step of their animations.
    app.mSpeed = 10.0;
    app.Start();
    app.Shutdown();
    gStepTexts = nullptr;
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_EQ(app.Is3DAccelerated(), GetParam());
    EXPECT_EQ(app.mShots.size(), app.mSteps.size());
    EXPECT_TRUE(app.mMusicAtFirstMenu) << "the menu's track plays when the menu first stands";
    std::ostringstream all;
    for (const std::string& f : app.mFailures)
        all << "\n  " << f;
    EXPECT_TRUE(app.mFailures.empty()) << app.mFailures.size() << " findings:" << all.str();
    for (size_t k = 0; k < kKnownFaults.size(); ++k)
        EXPECT_TRUE(app.mKnownSeen.count(k) != 0)
            << "known fault no longer found, take it off the list: " << kKnownFaults[k].step << ": "
            << kKnownFaults[k].finding;
    for (const std::string& f : app.mKnown)
        std::cout << "known fault: " << f << "\n";
}

INSTANTIATE_TEST_SUITE_P(Drawn, Gallery, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "In3D" : "InSoftware"; });
