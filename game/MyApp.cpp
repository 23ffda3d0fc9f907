#include "MyApp.h"

#include "common/PhysDrawing.h"
#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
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
// Loading screen: the bar's frame, logical pixels; the fill sits inside it
// at its own size.
constexpr int kBarX = 352;
constexpr int kBarY = 430;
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
    // The manifest's pictures and fonts are read at design size.
    mResourceManager->SetParamSubValue("images", "images");
    mResourceManager->SetParamSubValue("fonts", "fonts");
    // A manifest that cannot be read ends the run with its message.
    LoadResourceManifest();
    // The loading screen's own group comes first, on this thread, before
    // the loading thread owns the manager.
    if (!mResourceManager->LoadResources("Init") || !BindGroup("Init"))
    {
        ShowResourceError(true);
        return;
    }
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
    // A failed load has already asked for the shutdown that shows its error;
    // so has a failed "Init", which never showed the loading screen.
    if (mScreen != Screen::kLoading || !mResourceManager->IsGroupLoaded("LoadingThread"))
        return;
    if (!BindGroup("LoadingThread"))
    {
        ShowResourceError(true);
        return;
    }
    ShowTitleScreen();
}

bool MyApp::BindGroup(const char* group)
{
    return ExtractResourcesByName(*mResourceManager, group);
}

void MyApp::ShowLoadingScreen()
{
    mScreen = Screen::kLoading;
    mWidgetManager->MarkAllDirty();
}

void MyApp::StartTitleSound()
{
    if (mMusicInterface->LoadMusic(kTitleSong, kTitleMusicFile))
        mMusicInterface->FadeIn(kTitleSong, 0, kTitleMusicFadeStep, false);
}

void MyApp::ShowTitleScreen()
{
    PlaySample(SOUND_BUTTON_CLICK);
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
    g.DrawImageStretchWhole(IMAGE_MM_BACKGROUND, 0, 0, mWidth, mHeight);

    g.SetColor(Color(255, 255, 255));
    DrawCentred(g, FONT_HUGE, GetText("Credits_Title"), mWidth / 2, 330);

    // The bar: its frame, and the fill cut to the part loaded so far,
    // centred in the frame.
    const double progress = GetLoadingThreadProgress();
    Image* frame = IMAGE_LOADING_LOADINGBAR;
    Image* fill = IMAGE_LOADING_LOADINGBAR_FILL;
    g.DrawImage(frame, kBarX, kBarY);
    const int filled = int(fill->GetWidth() * progress);
    g.DrawImageSrc(fill, kBarX + (frame->GetWidth() - fill->GetWidth()) / 2,
                   kBarY + (frame->GetHeight() - fill->GetHeight()) / 2, Rect(0, 0, filled, fill->GetHeight()));
}

void MyApp::DrawTitleScreen(Graphics& g)
{
    DrawTitleScene(g);

    g.SetColor(Color(255, 255, 255));
    DrawCentred(g, FONT_HUGE, GetText("Credits_Title"), mWidth / 2, 290);

    // The menu to come, dimmed: nothing here can be chosen yet.
    const int count = int(sizeof(kMenuLabels) / sizeof(kMenuLabels[0]));
    g.SetColor(Color(35, 45, 60, 170));
    for (int i = 0; i < count; ++i)
        DrawCentred(g, FONT_ACME_MEDIUM, GetText(kMenuLabels[i]), mWidth * (2 * i + 1) / (2 * count), 752);
}

void MyApp::DrawTitleScene(Graphics& g)
{
    g.DrawImageStretchWhole(IMAGE_MM_BACKGROUND, 0, 0, mWidth, mHeight);
    // A wall of wood, stone and steel blocks, each in its first cell.
    Image* const blocks[] = {IMAGE_BLOCK_WOOD, IMAGE_BLOCK_STONE, IMAGE_BLOCK_STEEL};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 9; ++col)
        {
            Image* block = blocks[(row + col) % 3];
            g.DrawImageSrc(block, 107 + col * 90, 60 + row * 24, block->GetCellRect(0));
        }
    // The paddle turns slowly about the centre of the field.
    const float turn = float(mUpdateCount % 3600) * 0.00174533f;
    const float cx = 512.0f, cy = 480.0f;
    Image* paddle = IMAGE_PADDLE;
    const Rect paddleWhole(0, 0, paddle->GetWidth(), paddle->GetHeight());
    // Along its path: the matrix turns against the clock on the screen.
    TransformMatrix paddleTurn;
    paddleTurn.RotateRad(-turn);
    g.DrawImageMatrixSrc(paddle, paddleTurn, paddleWhole, cx + 120.0f * std::sin(turn),
                         cy - 120.0f * std::cos(turn));
    // A ring of balls, and one large ball in the middle.
    Image* ball = IMAGE_BALL;
    const int ballSize = ball->GetWidth();
    const Rect whole(0, 0, ball->GetWidth(), ball->GetHeight());
    for (int i = 0; i < 12; ++i)
    {
        const float a = float(i) * 0.5235988f - turn;
        g.DrawImageSrc(ball, int(cx + 220 * std::cos(a)) - ballSize / 2, int(cy + 220 * std::sin(a) * 0.55f), whole);
    }
    TransformMatrix spin;
    spin.RotateRad(turn * 3.0f);
    spin.Scale(3.0f, 3.0f);
    g.DrawImageMatrixSrc(ball, spin, whole, cx, cy);
    g.SetColor(Color(255, 255, 255, 160));
    g.DrawLine(40, 720, 984, 720);
}

}
