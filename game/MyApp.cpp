#include "MyApp.h"

#include "common/PhysDrawing.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"
#include "net/HTTPDemoBridge.h"
#include "resources/ResourceGroupLoading.h"
#include "resources/ResourceManager.h"
#include "sound/MusicInterface.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include "parse/Localizer.h"
#include "math/TransformMatrix.h"

#include <cmath>
#include <string>

namespace Lark
{

namespace
{
// Loading screen: the progress bar, logical pixels.
const Rect kProgressBar(262, 430, 500, 18);
// The title is drawn at twice the generated title font's size.
constexpr float kTitleScale = 2.0f;
// The menu that the title screen will offer, as its labels in the string
// table; shown dimmed until the menus exist.
const char* const kMenuLabels[] = {"Menu_Adventure", "Menu_Relax", "Menu_Duel",
                                   "Menu_Challenges", "Menu_Options", "Menu_Quit"};
}

// The whole screen, drawn by the application; marked dirty on every update,
// so that each update is followed by a frame.
class MyApp::ScreenWidget : public Widget
{
public:
    explicit ScreenWidget(MyApp* app) : mApp(app) { mFlagsAdd = FlagMarkDirty; }
    void Draw(Graphics* g) override { mApp->DrawCurrentScreen(*g); }

private:
    MyApp* mApp; // owns this widget
};

MyApp::MyApp()
{
    mCompanyName = "Glimmerfall Team";
    mProductName = "Glimmerfall";
    mRegistryKey = mCompanyName + "\\" + mProductName;
    mTitle = "Glimmerfall";
    mWidth = 1024;
    mHeight = 768;
    mColorDepth = 32;
    mDefault3D = true;
    InstallPhysDrawing();
    mScreenWidget = std::make_unique<ScreenWidget>(this);
    mScreenWidget->Resize(0, 0, mWidth, mHeight);
    mWidgetManager->AddWidget(mScreenWidget.get());
    mHTTPDemoBridge = std::make_unique<HTTPDemoBridge>(*this);
}

MyApp::~MyApp()
{
    mWidgetManager->RemoveWidget(mScreenWidget.get());
}

void MyApp::InitSettingsHook()
{
    // The game's wording of the framework's messages. The base has shown
    // why when the file is missing or does not parse.
    if (!LoadDefaultProperties())
        DoExit(1);
    // With error boxes: a broken table offers a retry, and a cancel ends
    // the run with status 1.
    if (!gLocalizer.Parse("properties/strings.xml", true))
        PopupError(gLocalizer.GetErrorText(), true);
}

void MyApp::InitHook()
{
    // A manifest that cannot be read ends the run with its message.
    LoadResourceManifest();
    // The loading screen's own group comes first, on this thread, before
    // the loading thread owns the manager.
    if (!mResourceManager->LoadResources("Init") || !FetchInitArt())
        ShowResourceError(true);
    ShowLoadingScreen();
    StartTitleSound();
}

void MyApp::LoadingThreadProc()
{
    // The records of "LoadingThread" belong to this thread until the main
    // loop has seen it done; the main thread reads only the two counters.
    const bool loaded = LoadResourceGroups(*mResourceManager, {"LoadingThread"}, mLoadingTotal, mLoadingDone,
                                           [this] { return mShuttingDown.load(); });
    // A load stopped by a shutdown is no error. A real one is shown by the
    // main thread, which then ends the run with status 1.
    if (!loaded && mResourceManager->HadError())
        ShowResourceError(true);
}

void MyApp::RebuildUIResources()
{
    // A failed load has already asked for the shutdown that shows its error.
    if (!mResourceManager->IsGroupLoaded("LoadingThread"))
        return;
    if (!FetchLoadingThreadArt())
    {
        ShowResourceError(true);
        return;
    }
    ShowTitleScreen();
}

bool MyApp::FetchInitArt()
{
    try
    {
        mArt.mLoadingBackground = mResourceManager->GetImageThrow("IMAGE_LOADING_BACKGROUND");
        mArt.mOrb = mResourceManager->GetImageThrow("IMAGE_ORB");
        mArt.mSmallFont = mResourceManager->GetFontThrow("FONT_SMALL");
        mArt.mTitleFont = mResourceManager->GetFontThrow("FONT_TITLE");
        mArt.mChimeSound = mResourceManager->GetSoundThrow("SOUND_CHIME");
    }
    catch (const ResourceManagerException&)
    {
        return false;
    }
    return true;
}

bool MyApp::FetchLoadingThreadArt()
{
    try
    {
        mArt.mPaddle = mResourceManager->GetImageThrow("IMAGE_PADDLE");
        mArt.mBlocks = mResourceManager->GetImageThrow("IMAGE_BLOCKS");
        mArt.mBodyFont = mResourceManager->GetFontThrow("FONT_BODY");
        mArt.mClickSound = mResourceManager->GetSoundThrow("SOUND_CLICK");
        mArt.mBounceSound = mResourceManager->GetSoundThrow("SOUND_BOUNCE");
    }
    catch (const ResourceManagerException&)
    {
        return false;
    }
    return true;
}

void MyApp::ShowLoadingScreen()
{
    mScreen = Screen::kLoading;
    mWidgetManager->MarkAllDirty();
}

void MyApp::StartTitleSound()
{
    PlaySample(mArt.mChimeSound);
    if (mMusicInterface->LoadMusic(kTitleSong, kTitleMusicFile))
        mMusicInterface->FadeIn(kTitleSong, 0, kTitleMusicFadeStep, false);
}

void MyApp::ShowTitleScreen()
{
    PlaySample(mArt.mClickSound);
    mScreen = Screen::kTitle;
    mWidgetManager->MarkAllDirty();
}

void MyApp::DrawCurrentScreen(Graphics& g)
{
    if (mScreen == Screen::kLoading)
        DrawLoadingScreen(g);
    else if (mScreen == Screen::kTitle)
        DrawTitleScreen(g);
}

LarkString MyApp::GetText(const std::string& id)
{
    const int number = gLocalizer.GetIndexById(id);
    return number >= 0 ? gLocalizer.GetString(number) : LarkString(id);
}

void MyApp::DrawCentred(Graphics& g, Font* font, const LarkString& text, int x, int y)
{
    if (font == nullptr)
        return;
    g.SetFont(font);
    g.DrawString(text, x - font->StringWidth(text) / 2, y);
}

void MyApp::DrawLoadingScreen(Graphics& g)
{
    MemoryImage* background = mArt.mLoadingBackground;
    g.DrawImageStretch(background, Rect(0, 0, mWidth, mHeight),
                       Rect(0, 0, background->GetWidth(), background->GetHeight()));

    g.SetColor(Color(255, 255, 255));
    g.PushScale(kTitleScale, kTitleScale, mWidth / 2.0f, 330.0f);
    DrawCentred(g, mArt.mTitleFont, GetText("Credits_Title"), mWidth / 2, 330);
    g.PopTransform();

    // The bar: a dim track, the loaded part in the orbs' blue, a thin
    // frame; the orb rides on the loaded part's end.
    const double progress = GetLoadingThreadProgress();
    const int filled = int(kProgressBar.mWidth * progress);
    g.SetColor(Color(10, 20, 50, 200));
    g.FillRectR(kProgressBar);
    g.SetColor(Color(90, 160, 255));
    g.FillRect(kProgressBar.mX, kProgressBar.mY, filled, kProgressBar.mHeight);
    g.SetColor(Color(200, 220, 255, 160));
    g.DrawRectR(kProgressBar);
    MemoryImage* orb = mArt.mOrb;
    g.DrawImageSrc(orb, kProgressBar.mX + filled - orb->GetWidth() / 2,
                   kProgressBar.mY + kProgressBar.mHeight / 2 - orb->GetHeight() / 2,
                   Rect(0, 0, orb->GetWidth(), orb->GetHeight()));

    g.SetColor(Color(200, 220, 255));
    DrawCentred(g, mArt.mSmallFont, LarkString(std::to_string(int(progress * 100.0)) + "%"), mWidth / 2,
                kProgressBar.mY + kProgressBar.mHeight + 30);
}

void MyApp::DrawTitleScreen(Graphics& g)
{
    DrawTitleScene(g);

    g.SetColor(Color(255, 255, 255));
    g.PushScale(kTitleScale, kTitleScale, mWidth / 2.0f, 290.0f);
    DrawCentred(g, mArt.mTitleFont, GetText("Credits_Title"), mWidth / 2, 290);
    g.PopTransform();

    // The menu to come, dimmed: nothing here can be chosen yet.
    const int count = int(sizeof(kMenuLabels) / sizeof(kMenuLabels[0]));
    g.SetColor(Color(170, 180, 210, 150));
    for (int i = 0; i < count; ++i)
        DrawCentred(g, mArt.mBodyFont, GetText(kMenuLabels[i]), mWidth * (2 * i + 1) / (2 * count), 752);
}

void MyApp::DrawTitleScene(Graphics& g)
{
    // A night sky in bands.
    for (int band = 0; band < 48; ++band)
    {
        g.SetColor(Color(10 + band / 2, 14 + band, 40 + band * 2));
        g.FillRect(0, band * 16, mWidth, 16);
    }
    // A wall of blocks from the sheet of four materials.
    MemoryImage* blocks = mArt.mBlocks;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 12; ++col)
            g.DrawImageStretch(blocks, Rect(104 + col * 70, 60 + row * 34, 62, 26),
                               blocks->GetCellRect((row + col) % 4));
    // The paddle turns slowly about the centre of the field.
    const float turn = float(mUpdateCount % 3600) * 0.00174533f;
    const float cx = 512.0f, cy = 480.0f;
    MemoryImage* paddle = mArt.mPaddle;
    const Rect paddleWhole(0, 0, paddle->GetWidth(), paddle->GetHeight());
    // Along its path: the matrix turns against the clock on the screen.
    TransformMatrix paddleTurn;
    paddleTurn.Scale(1.8f, 1.4f);
    paddleTurn.RotateRad(-turn);
    g.DrawImageMatrixSrc(paddle, paddleTurn, paddleWhole, cx + 120.0f * std::sin(turn),
                         cy - 120.0f * std::cos(turn));
    // A ring of orbs, and one large orb in the middle.
    MemoryImage* orb = mArt.mOrb;
    const int orbSize = orb->GetWidth();
    const Rect whole(0, 0, orb->GetWidth(), orb->GetHeight());
    for (int i = 0; i < 12; ++i)
    {
        const float a = float(i) * 0.5235988f - turn;
        g.DrawImageSrc(orb, int(cx + 220 * std::cos(a)) - orbSize / 2, int(cy + 220 * std::sin(a) * 0.55f), whole);
    }
    TransformMatrix spin;
    spin.RotateRad(turn * 3.0f);
    spin.Scale(2.0f, 2.0f);
    g.DrawImageMatrixSrc(orb, spin, whole, cx, cy);
    g.DrawImageStretch(orb, Rect(40, 660, 944, 40), whole);
    g.SetColor(Color(255, 255, 255, 160));
    g.DrawLine(40, 720, 984, 720);
}

}
