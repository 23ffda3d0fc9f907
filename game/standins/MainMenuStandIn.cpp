/*
 * Draws a placeholder main menu (background pieces and a centred title) and maps input to
 * application calls. Escape asks the application to exit, and any mouse click starts a mission at
 * the current profile's level. Missing images or a missing font are skipped, so the screen still
 * draws.
 */
#include "standins/MainMenuStandIn.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "progress/BulwarkProfile.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Lark
{

namespace
{
// The escape character code, compared against the key values that KeyDown receives.
constexpr int kKeyEscape = 27;
}

MainMenu::MainMenu(MyApp* app) : mApp(app)
{
}

void MainMenu::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    // The main background starts at x=200, and the left piece is placed so that it ends exactly
    // there; a left piece 200 pixels wide starts at x=0.
    if (IMAGE_MM_BACKGROUND != nullptr)
        g->DrawImage(IMAGE_MM_BACKGROUND, 200, 0);
    if (IMAGE_MM_BACKGROUND_LEFT != nullptr)
        g->DrawImage(IMAGE_MM_BACKGROUND_LEFT, 200 - IMAGE_MM_BACKGROUND_LEFT->GetWidth(), 0);
    Font* font = FONT_HUGE_OUTLINE;
    // Without the font, the title is left out and only the background shows.
    if (font == nullptr)
        return;
    const LarkString title("Glimmerfall");
    g->SetFont(font);
    g->SetColor(Color(0x29, 0xBB, 0xF7));
    g->DrawString(title, (mWidth - font->StringWidth(title)) / 2, 300);
}

void MainMenu::KeyDown(int32_t key)
{
    if (key == kKeyEscape)
        mApp->RequestExit(true);
}

void MainMenu::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    (void)x, (void)y, (void)clickCode;
    BulwarkProfile* player = mApp->GetCurrentProfile();
    // With no current profile, the mission starts at level 0.
    mApp->StartMission(player != nullptr ? player->GetCurrentLevel() : 0);
}

}
