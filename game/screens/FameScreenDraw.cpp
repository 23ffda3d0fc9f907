// Drawing of the trophy screen: background and borders, star rings of the
// champion page, title and page pips, the eight slots and the information
// box.

#include "screens/FameScreen.h"

#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "progress/TrophyInfo.h"
#include "progress/TrophyMgr.h"
#include "ParticleSystem.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Skips a null image, so a missing resource draws nothing.
void DrawAt(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

// Stretches the whole image as a box over the rect, and skips it when null.
void DrawBox(Graphics* g, Image* image, const Rect& r)
{
    if (image != nullptr)
        g->DrawImageBoxWhole(r, image);
}

// Word-wrapped, centred text; the height it took.
int WriteCentred(Graphics* g, Font* font, uint32_t color, const Rect& r, const LarkString& text, int spacing,
                 bool draw)
{
    // Without a font the text takes no height and nothing is drawn.
    if (font == nullptr)
        return 0;
    g->SetFont(font);
    g->SetColor(Color::ColorFromInt(color));
    // Measuring sets the font and colour too, but uses only the rect's width.
    if (!draw)
        return Graphics::GetWordWrappedHeight(g, r.mWidth, text, spacing);
    return g->WriteWordWrapped(r, text, spacing, 0);
}

}

// Painted back to front: the info box and slots go over the background and title.
void FameScreen::Draw(Graphics* g)
{
    DrawBackground(g);
    DrawTitle(g);
    DrawPips(g);
    for (int slot = 0; slot < kSlots; ++slot)
        DrawSlot(g, slot);
    DrawInfoBox(g);
}

void FameScreen::DrawBackground(Graphics* g)
{
    // The star rings go between the background and the borders, so the borders cover their ends.
    DrawAt(g, IMAGE_FAME_BACKGROUND, 0, 0);
    if (mChampionMode)
        DrawStarRings(g);
    DrawAt(g, IMAGE_FAME_BORDER_TOP, 0, 0);
    // The left and right borders start below the top border's height. The bottom border is aligned
    // to the screen's bottom edge.
    const int top = IMAGE_FAME_BORDER_TOP != nullptr ? IMAGE_FAME_BORDER_TOP->mHeight : 0;
    if (IMAGE_FAME_BORDER_BOTTOM != nullptr)
        DrawAt(g, IMAGE_FAME_BORDER_BOTTOM, 0, mHeight - IMAGE_FAME_BORDER_BOTTOM->mHeight);
    DrawAt(g, IMAGE_FAME_BORDER_LEFT, 0, top);
    if (IMAGE_FAME_BORDER_RIGHT != nullptr)
        DrawAt(g, IMAGE_FAME_BORDER_RIGHT, mWidth - IMAGE_FAME_BORDER_RIGHT->mWidth, top);
}

// Six rings of 40 stars round the champion trophy, the outer ones turning
// slower.
void FameScreen::DrawStarRings(Graphics* g)
{
    Image* star = IMAGE_FAME_TITLE_FLAIR;
    if (star == nullptr)
        return;
    // The rings centre on the centre area, the champion trophy's place.
    const double cx = mCentreArea.mX + mCentreArea.mWidth / 2.0;
    const double cy = mCentreArea.mY + mCentreArea.mHeight / 2.0;
    // Stars turn with their angle only when the target image is drawn in 3D.
    const bool rotate = g->mDestImage != nullptr && g->mDestImage->IsDrawnIn3D();
    for (int ring = 4; ring <= 9; ++ring)
    {
        // Ring 4 turns about 0.0067 radians per update and ring 9 about 0.0025. Radii run from 260
        // to 585.
        const double speed = 0.01 + (0.000001 - 0.01) * ring / 12.0;
        const double radius = 65.0 * ring;
        for (int j = 0; j < 40; ++j)
        {
            const double a = 2 * kPi * j / 40 + mUpdateCount * speed;
            const float x = static_cast<float>(cx + std::cos(a) * radius);
            // Sine is subtracted because screen y grows downward.
            const float y = static_cast<float>(cy - std::sin(a) * radius);
            if (rotate)
                g->DrawImageRotatedCentreF(star, x - star->mWidth / 2.0f, y - star->mHeight / 2.0f, a);
            else
                g->DrawImageF(star, x - star->mWidth / 2.0f, y - star->mHeight / 2.0f);
        }
    }
}

void FameScreen::DrawTitle(Graphics* g)
{
    if (mManager != nullptr && FONT_HUGE_OUTLINE != nullptr)
    {
        // The shared font is scaled to 32 and gets its outline colour again on every draw.
        Font* font = GetScaledFont(FONT_HUGE_OUTLINE, 32);
        if (font != nullptr)
        {
            font->SetLayerColorInt("outline", 0x0B2B52);
            g->SetFont(font);
            g->SetColor(Color::ColorFromInt(0x29BBF7));
            const LarkString& caption = mManager->GetPageCaption(sCurrentPage);
            // The caption is centred horizontally at y 75.
            g->DrawString(caption, (mWidth - g->StringWidth(caption)) / 2, 75);
        }
    }
    // In champion mode the flair image serves as the stars, so it is not drawn beside the title.
    if (!mChampionMode && IMAGE_FAME_TITLE_FLAIR != nullptr)
    {
        DrawAt(g, IMAGE_FAME_TITLE_FLAIR, 40, 45);
        DrawAt(g, IMAGE_FAME_TITLE_FLAIR, mWidth - IMAGE_FAME_TITLE_FLAIR->mWidth - 40, 45);
    }
}

void FameScreen::DrawPips(Graphics* g)
{
    Image* pip = IMAGE_UI_PAGEPIP_SMALL;
    if (pip == nullptr)
        return;
    const int pages = GetPageCount();
    // Pip images are split into columns; cell 1 marks the current page and cell 0 the others.
    const int cellWidth = pip->mWidth / std::max(1, pip->mCols);
    // Pips are 12 px apart and centred. With 16 pages and width 1024, they run from x 422 to 602
    // around 512.
    const int firstX = (mWidth - 12 * pages + 12) / 2;
    for (int page = 0; page < pages; ++page)
        g->DrawImageCell(pip, firstX + 12 * page - cellWidth / 2, 95 - pip->mHeight / 2,
                         page == sCurrentPage ? 1 : 0);
}

void FameScreen::DrawSlot(Graphics* g, int slot)
{
    // Empty slots and slots without a button draw nothing, not even a border.
    if (!mSlots[slot] || mTrophyButtons[slot] == nullptr)
        return;
    TrophyInfo& trophy = *mSlots[slot];
    const Rect r = mTrophyButtons[slot]->GetRect();
    const bool earned = (sDevMask & (1 << slot)) != 0 || trophy.mEarned;
    DrawBox(g, IMAGE_FAME_TROPHYBORDER, r);
    // The highlight fades with the button's hover alpha and is drawn 12 px larger on each side.
    // The colorize setting is restored afterwards.
    const double over = mTrophyButtons[slot]->mOverAlpha;
    if (over > 0 && IMAGE_FAME_TROPHYBORDER_HIGHLIGHT != nullptr)
    {
        const bool colorize = g->GetColorizeImages();
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(over * 255)));
        DrawBox(g, IMAGE_FAME_TROPHYBORDER_HIGHLIGHT,
                Rect(r.mX - 12, r.mY - 12, r.mWidth + 24, r.mHeight + 24));
        g->SetColorizeImages(colorize);
    }
    // In champion mode an earned slot draws the champion over the whole centre area instead of its
    // own place.
    if (earned && mChampionMode)
    {
        DrawChampion(g, mCentreArea);
        return;
    }
    if (!earned)
    {
        DrawMissing(g, trophy, r);
        return;
    }
    MemoryImage* picture = mManager != nullptr ? trophy.GetImage(*mManager) : nullptr;
    if (picture != nullptr)
        g->DrawImage(picture, r.mX + (r.mWidth - picture->mWidth) / 2, r.mY + 200 - trophy.mPictureHeight);
}

// A trophy still to earn: its type's cut-out above its description.
void FameScreen::DrawMissing(Graphics* g, const TrophyInfo& trophy, const Rect& r)
{
    // The alternate layout shows the name in the label font. Otherwise the description is shown in
    // the medium font.
    const bool alt = UseAltTextLayout();
    Font* font = alt ? FONT_LABEL : FONT_MEDIUM;
    const int spacing = alt ? -1 : 18;
    const uint32_t color = alt ? 0x008080 : 0x87DEFF;
    const LarkString& text = alt ? trophy.mName : trophy.mDescription;
    const Rect area(r.mX + 20, 0, r.mWidth - 40, 0);
    // Measured first, so the text can be placed before it is drawn.
    const int h = WriteCentred(g, font, color, area, text, spacing, false);
    // Text starts 200 px down unless it would end closer than 10 px to the bottom. For a 268-tall
    // slot, a text taller than 58 px is moved up to end at 258.
    const int y = r.mHeight - 10 < h + 200 ? r.mY + r.mHeight - 10 - h : r.mY + 200;
    WriteCentred(g, font, color, Rect(area.mX, y, area.mWidth, 0), text, spacing, true);
    // The type is clamped to 1..7 and picks one of seven cut-out images with consecutive ids. The
    // cut-out sits 6 px above the text.
    Image* cutout = GetImageById(IMAGE_FAME_TROPHY1_CUTOUT_ID + std::max(1, std::min(7, trophy.mType)) - 1);
    if (cutout != nullptr)
        g->DrawImage(cutout, r.mX + (r.mWidth - cutout->mWidth) / 2, y - 6 - cutout->mHeight);
}

void FameScreen::DrawChampion(Graphics* g, const Rect& r)
{
    Image* big = IMAGE_TROPHY_BIGTROPHY;
    if (big == nullptr)
        return;
    if (mParticles)
    {
        // Particles draw through a copy clipped 5 px inside the area; g itself stays unclipped for
        // the trophy.
        Graphics clipped(*g);
        clipped.ClipRect(r.mX + 5, r.mY + 5, r.mWidth - 10, r.mHeight - 10);
        mParticles->Draw(&clipped);
    }
    const int x = r.mX + (r.mWidth - big->mWidth) / 2;
    const int y = r.mY + (r.mHeight - big->mHeight) / 2;
    g->DrawImage(big, x, y);
    if (FONT_LABEL_OUTLINE != nullptr)
    {
        FONT_LABEL_OUTLINE->SetLayerColorInt("outline", 0x42CAFD);
        // A 2000-wide rect centred on the area keeps the caption centred under the trophy.
        WriteCentred(g, FONT_LABEL_OUTLINE, 0x063131,
                     Rect(r.mX + r.mWidth / 2 - 1000, y + big->mHeight + 20, 2000, 0), GetLocString(701), -1, true);
    }
}

void FameScreen::DrawInfoBox(Graphics* g)
{
    if (mInfoText.IsEmpty() || mBackButton == nullptr || mPrevButton == nullptr)
        return;
    // With the default buttons the box starts at x 192 and is 653 wide, ending 10 px before the
    // previous button.
    const int x = mBackButton->mX + mBackButton->mWidth + 10;
    const Rect box(x, 678, mPrevButton->mX - 10 - x, 58);
    DrawBox(g, IMAGE_FAME_INFOBORDER, box);
    const Rect text(box.mX + 10, box.mY + 4, box.mWidth - 20, box.mHeight - 8);
    Font* font = FONT_MEDIUM;
    int spacing = 18;
    // The alternate layout tries the label font at spacing 24, and switches to the medium-plus
    // font at 20 if the text is too tall.
    if (UseAltTextLayout())
    {
        font = FONT_LABEL;
        spacing = 24;
        if (WriteCentred(g, font, 0xF0FAFE, text, mInfoText, spacing, false) > text.mHeight)
        {
            font = FONT_MEDIUM_PLUS;
            spacing = 20;
        }
    }
    // Measured again with the chosen font to centre vertically; a text taller than the area gets a
    // negative offset.
    const int h = WriteCentred(g, font, 0xF0FAFE, text, mInfoText, spacing, false);
    WriteCentred(g, font, 0xF0FAFE, Rect(text.mX, text.mY + (text.mHeight - h) / 2, text.mWidth, 0), mInfoText,
                 spacing, true);
}

}
