/*
 * Builds a scrolling credits roll as a list of Entry records laid out top to bottom from the
 * string table, with mCursor as the running content y. Build rebuilds the whole list, and the hat
 * entry is then updated from the profile. Update advances mScroll, which ScrollBy clamps to
 * mMinScroll..mMaxScroll, and places the invisible hat button. Draw translates by -mScroll, draws
 * the visible text and then the pictures, and paints the two black bars over the top and bottom.
 * Picture images are found through mImageLookup and kept in mImageCache.
 */
#include "screens/CreditsScreen.h"

#include "common/DisplayMode.h"
#include "common/GameDrawing.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/TiledDrawing.h"
#include "common/ToolTipHelper.h"
#include "progress/BulwarkProfile.h"
#include "screens/ScreenHost.h"

#include "app/LarkAppBase.h"
#include "graphics/CalcBoundsImageEx.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/TextBlock.h"
#include "graphics/x3d/X3DSettings.h"
#include "platform/KeyCodes.h"
#include "text/StringUtil.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/TouchScrollWidget.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kBackText = 1156;
constexpr int kHeaderTitle = 1157;
constexpr int kEndTitle = 1165;
constexpr int kCastTitle = 1227;
constexpr int kFirstCast = 1228;
constexpr int kLastCast = 1254;
constexpr int kHatOnText = 1258;
// Height of the black bars at the top and bottom. The scroller fills the 616 pixels between them:
// 76 + 616 + 76 = 768.
constexpr int kBarHeight = 76;
const Color kTitleColor(0x29, 0xBB, 0xF7);
const Color kHeadingColor(0x05, 0xB8, 0xF7);
const Color kWhite(255, 255, 255);

// Returns the word-wrapped height of text in the given width. A null font gives 0, so such an
// entry takes only its spacing.
int Measure(Font* font, int width, int lineSpacing, const LarkString& text)
{
    if (font == nullptr)
        return 0;
    TextBlock block(Rect(0, 0, width, 0));
    block.mLineSpacing = lineSpacing;
    int widest = 0;
    int height = 0;
    block.MeasureWithFont(font, text, widest, height);
    return height;
}

}

CreditsScreen::CreditImage::~CreditImage() = default;

void CreditsScreen::CreditImage::DropCache()
{
    mCached.reset();
}

void CreditsScreen::CreditImage::Load(int entry, const ImageLookup& lookup)
{
    // "scale" is a percentage, so 50 gives 0.5.
    mScale = float(GetLocAttrInt(entry, "scale", 100)) / 100.0f;
    mOrb = GetLocAttrInt(entry, "orb", 0);
    mParts.clear();
    // A non-zero orb draws a character in a 100 x 100 box instead of images.
    if (mOrb != 0)
    {
        mSide = GetLocAttrInt(entry, "side", 1);
        mHat = GetLocAttrInt(entry, "hat", 0);
        mWidth = 100;
        mHeight = 100;
    }
    else
    {
        // Reads image, image2 ... image99, stopping at the first missing name or image.
        for (int i = 1; i <= 99; ++i)
        {
            const std::string suffix = i == 1 ? std::string() : std::to_string(i);
            const std::string& file = GetLocAttrString(entry, "image" + suffix);
            Image* image = file.empty() || !lookup ? nullptr : lookup(file);
            if (image == nullptr)
                break;
            const int iw = image->GetWidth();
            const int ih = image->GetHeight();
            const int x = GetLocAttrInt(entry, "x" + suffix, 0);
            const int y = GetLocAttrInt(entry, "y" + suffix, 0);
            if (i == 1)
            {
                // The first image's crop is clamped inside it. For example, a 300-wide image with
                // x 250 and width 100 gives a crop width of 50.
                mSourceX = std::clamp(x, 0, iw);
                mSourceY = std::clamp(y, 0, ih);
                mSourceWidth = std::min(std::max(GetLocAttrInt(entry, "width", iw), 0), iw - mSourceX);
                mSourceHeight = std::min(std::max(GetLocAttrInt(entry, "height", ih), 0), ih - mSourceY);
                const int w = int(float(mSourceWidth) * mScale);
                const int h = int(float(mSourceHeight) * mScale);
                mParts.push_back(
                    {image, Rect(mSourceX, mSourceY, mSourceWidth, mSourceHeight), Rect(0, 0, w, h)});
                mWidth = w;
                mHeight = h;
            }
            else
            {
                // Later images are placed relative to the first crop's origin and scaled. For
                // example, x2 = 120 with mSourceX 100 at scale 0.5 gives a destination x of 10.
                mParts.push_back({image, Rect(0, 0, iw, ih),
                                  Rect(int(float(x - mSourceX) * mScale), int(float(y - mSourceY) * mScale),
                                       int(float(iw) * mScale), int(float(ih) * mScale))});
            }
        }
    }
    // Whatever was measured, the box ends 150 wide and at least 150 tall. A crop scaled to 120 x
    // 200 gives 150 x 200.
    mX = 0;
    mY = 0;
    mWidth = 150;
    mHeight = std::max(150, mHeight);
}

CreditsScreen::CreditsScreen(ScreenHost* host, bool shortForm) : mHost(host), mShortForm(shortForm)
{
    Resize(0, 0, 1024, 768);
    // The lookup must be set before Build, because AddPictured loads pictures through it.
    mImageLookup = [this](const std::string& file) { return LookUpImage(file); };
    mScroller = new TouchScrollWidget(this);
    mScroller->Resize(0, kBarHeight, 1024, 616);
    mScroller->mListener = this;
    AddWidget(mScroller);
    if (gDialogSkin)
    {
        mBackButton = gDialogSkin->CreateButton(kBackButtonId, this, GetLocString(kBackText), nullptr);
        // Places the back button 20 pixels from the right edge and 5 from the bottom.
        mBackButton->Move(1004 - mBackButton->mWidth, 763 - mBackButton->mHeight);
        AddWidget(mBackButton);
    }
    // The hat button has no art and starts hidden; PlaceHatButton moves it over the hat picture.
    mHatButton = new ButtonWidget(kHatButtonId, this);
    mHatButton->mHideButton = true;
    if (gDialogSkin)
        mHatButton->mSoundId = gDialogSkin->mClickSoundId;
    mHatButton->SetVisible(false);
    AddWidget(mHatButton);
    Build(true);
}

CreditsScreen::~CreditsScreen()
{
    // Child widgets are removed before the owned host is deleted.
    RemoveAllWidgets(true, false);
    delete mHost;
}

Image* CreditsScreen::LookUpImage(const std::string& file)
{
    // File names come from the string table: kept inside "images/".
    if (!IsPlainDataName(file) || gLarkApp == nullptr)
        return nullptr;
    // The lower-cased path is the cache key, so names differing only in case share one entry.
    const std::string path = ImagePath(file);
    return LoadCachedImage(mImageCache, StringToLower(path), path);
}

// Places the entry at mCursor and moves the cursor past it. For example, a cursor of 100, height
// 40 and spacing 20 moves it to 160. The measurement uses the entry's default line spacing.
CreditsScreen::Entry& CreditsScreen::Append(int x, int width, const LarkString& text, Font* font, int spacing,
                                            int justification, const Color& color)
{
    mEntries.emplace_back();
    Entry& entry = mEntries.back();
    entry.mX = x;
    entry.mY = mCursor;
    entry.mWidth = width;
    entry.mText = text;
    entry.mFont = font;
    entry.mJustification = justification;
    entry.mColor = color;
    entry.mHeight = Measure(font, width, entry.mLineSpacing, text);
    mCursor = entry.mY + entry.mHeight + spacing;
    return entry;
}

CreditsScreen::Entry& CreditsScreen::AddTitle(const LarkString& text, bool underline, bool big)
{
    Entry& entry = Append(0, 1024, text, big ? FONT_HUGE_OUTLINE : FONT_DIALOG_TITLE, 20, 0, kTitleColor);
    entry.mUnderline = underline;
    if (big)
        entry.mOutlineColor = 0x0B2B52;
    return entry;
}

CreditsScreen::Entry& CreditsScreen::AddText(const LarkString& text, int justification, int spacing,
                                             const Color& color, Font* font)
{
    // Body text spans x 40..984.
    return Append(40, 944, text, font != nullptr ? font : FONT_LABEL, spacing, justification, color);
}

// The name sits at x 260 with the picture centred in the 0..260 column, 20 below the name's top.
// The description follows the name in the list, which UpdateHatEntry relies on.
void CreditsScreen::AddPictured(int n)
{
    const int top = mCursor;
    Entry& name = Append(260, 744, GetLocString(n), FONT_DIALOG_TITLE, 0, -1, kTitleColor);
    name.mY = top;
    name.mPicture.Load(n, mImageLookup);
    CreditImage& picture = name.mPicture;
    picture.mY = top + 20;
    picture.mX = (260 - 150) / 2;
    const int pictureBottom = picture.mY + picture.mHeight;
    const int hat = picture.mHat;
    // The name was appended with spacing 0, so this sets a 10-pixel gap before the description.
    mCursor = name.mY + name.mHeight + 10;
    Entry& description = Append(260, 724, GetLocString(n + 1), FONT_LABEL, 0, -1, kWhite);
    if (hat == 1)
        mHatDescription = description.mText;
    // For example, with the name at 1000 and 30 tall, the description starts at 1040. If it is 80
    // tall (ending 1120) and the picture ends at 1170, the cursor becomes 1220.
    mCursor = std::max(description.mY + description.mHeight, pictureBottom) + 50;
}

void CreditsScreen::BuildHeader()
{
    AddTitle(GetLocString(kHeaderTitle), false, true);
    AddText(GetLocString(1158), -1, 20, Color(0x50, 0xC1, 0xFF), FONT_LABEL);
    for (int id = 1159; id <= 1163; ++id)
        AddText(GetLocString(id), -1, 20, kWhite, FONT_LABEL);
    mCursor += 50;
    AddTitle(GetLocString(kCastTitle), true, false);
    mCursor += 30;
    // Each person takes two ids, the name and id + 1 for the description, so 1228..1254 gives 14
    // people.
    for (int id = kFirstCast; id <= kLastCast; id += 2)
        AddPictured(id);
    mCursor += 10;
    AddTitle(GetLocString(1256), false, false);
    AddText(GetLocString(1257), -1, 10, kWhite, FONT_LABEL);
    mCursor += 50;
    AddText(GetLocString(1164), -1, 10, kWhite, FONT_LABEL);
    mCursor += 20;
}

// Rebuilds every entry. Without resetScroll, mScroll and mMinScroll keep their values, so a reload
// does not jump the roll.
void CreditsScreen::Build(bool resetScroll)
{
    mEntries.clear();
    mCursor = 0;
    if (resetScroll)
        mScroll = kStartScroll;
    if (mShortForm)
        AddTitle(LarkString("Glimmer Fall"), false, true);
    else
    {
        BuildHeader();
        // Must follow BuildHeader, because it edits the hat picture and the description entry
        // after it.
        UpdateHatEntry();
    }
    // Listed entries run from kFirstListedEntry up to the first empty string. "yadd" moves the
    // cursor even for unknown types, which add no entry.
    for (int k = kFirstListedEntry; !GetLocString(k).IsEmpty(); ++k)
    {
        const int type = GetLocAttrInt(k, "type", 0);
        mCursor += GetLocAttrInt(k, "yadd", 0);
        switch (type)
        {
        case 1:
            AddText(GetLocString(k), 0, 0, kHeadingColor, FONT_ACME_MEDIUM);
            break;
        case 2:
            AddText(GetLocString(k), 0, 5, kWhite, FONT_ACME_NORMAL);
            break;
        case 3:
            AddText(GetLocString(k), 0, 20, kWhite, FONT_ACME_NORMAL);
            break;
        case 4:
            AddText(GetLocString(k), -1, 20, kWhite, FONT_ACME_NORMAL);
            break;
        default:
            break;
        }
    }
    mCursor += 200;
    AddTitle(GetLocString(kEndTitle), false, true);
    // The roll stops when the content's end is 350 pixels below the top of the screen.
    mMaxScroll = mCursor - 350;
    if (resetScroll)
        mMinScroll = int(mScroll);
    if (gLarkApp != nullptr)
        gLarkApp->ClearUpdateBacklog(false);
}

// For example, with min -665 and scroll -600, a delta of -100 gives -700, which is clamped to
// -665, and the call returns false.
bool CreditsScreen::ScrollBy(float delta)
{
    mScroll += delta;
    if (mScroll <= float(mMinScroll))
    {
        mScroll = float(mMinScroll);
        return false;
    }
    if (mScroll >= float(mMaxScroll))
    {
        mScroll = float(mMaxScroll);
        return false;
    }
    return true;
}

void CreditsScreen::ButtonDepress(int id)
{
    if (id == kBackButtonId)
        mHost->QuitToMainMenu();
    else if (id == kHatButtonId)
        ToggleHatOption();
}

void CreditsScreen::ToggleHatOption()
{
    BulwarkProfile* profile = mHost->GetCurrentProfile();
    // Without a profile, neither the flag nor the hat entry changes.
    if (profile == nullptr)
        return;
    // The hat option is the profile's stored option flag (marks it changed).
    profile->SetSpareFlag(!profile->GetSpareFlag());
    UpdateHatEntry();
}

void CreditsScreen::UpdateHatEntry()
{
    BulwarkProfile* profile = mHost->GetCurrentProfile();
    if (profile == nullptr)
        return;
    // Only the first picture with mHat 1 is updated.
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
    {
        if (it->mPicture.mHat != 1)
            continue;
        const bool on = profile->GetSpareFlag();
        // Faces side 2 while the option is on. The cached image is dropped so the next draw picks
        // up the change.
        it->mPicture.mSide = on ? 2 : 1;
        it->mPicture.DropCache();
        auto next = std::next(it);
        if (next != mEntries.end())
            next->mText = on ? GetLocString(kHatOnText) : mHatDescription;
        return;
    }
}

void CreditsScreen::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    mHost->DeleteResourceGroup("story");
}

void CreditsScreen::PlaceHatButton()
{
    // Turns the content y into screen y by subtracting the scroll. The button shows only while the
    // box overlaps the 1024 x 768 screen.
    for (Entry& entry : mEntries)
    {
        const CreditImage& picture = entry.mPicture;
        if (picture.mHat != 1)
            continue;
        const int y = int(float(picture.mY) - mScroll);
        const bool shown =
            picture.mX <= 1023 && y <= 767 && picture.mX + picture.mWidth > 0 && y + picture.mHeight > 0;
        mHatButton->SetVisible(shown);
        if (shown)
            mHatButton->Resize(picture.mX, y, picture.mWidth, picture.mHeight);
    }
}

void CreditsScreen::Update()
{
    Widget::Update();
    if (gPropertiesReloaded)
        Build(false);
    const bool active =
        mIsActive ? mIsActive() : (gLarkApp != nullptr && gLarkApp->mHasFocus && !gLarkApp->mMinimized);
    // While inactive, the roll neither moves nor redraws.
    if (!active)
        return;
    // A touch index of 0 or more stops auto-rolling, which adds 0.2 per update until the maximum.
    const bool held = mScroller != nullptr && mScroller->mTouchIndex >= 0;
    if (!held && mScroll < float(mMaxScroll))
        mScroll += kRollPerUpdate;
    PlaceHatButton();
    MarkDirty();
}

void CreditsScreen::DrawPicture(Graphics* g, CreditImage& picture)
{
    // Only display mode 0 goes through the cached image.
    if (GetDisplayMode() != 0)
    {
        DrawPictureDirect(g, picture);
        return;
    }
    // With the small art the picture is drawn once into an image of its
    // own, measured first, with a pixel to spare on every side.
    if (!picture.mCached)
    {
        Rect bounds;
        {
            // The measuring pass sits in its own block, so the measuring context ends before the
            // real drawing.
            CalcBoundsImageEx measure(nullptr, gLarkApp != nullptr && gLarkApp->Is3DAccelerated());
            DrawPictureDirect(measure.GetContext(), picture);
            bounds = measure.GetBoundsRect();
        }
        // Empty bounds draw nothing and cache nothing, so measuring is tried again next frame.
        if (bounds.mWidth <= 0 || bounds.mHeight <= 0)
            return;
        auto cached = std::make_unique<MemoryImage>();
        cached->Create(bounds.mWidth + 2, bounds.mHeight + 2);
        Graphics cg(cached.get());
        // Shifts the drawing so the bounds' top-left lands at (1,1) inside the image, which is 2
        // pixels larger than the bounds.
        cg.Translate(1 - bounds.mX, 1 - bounds.mY);
        DrawPictureDirect(&cg, picture);
        picture.mCached = std::move(cached);
    }
    g->DrawImage(picture.mCached.get(), picture.mX - 9, picture.mY - 9);
}

void CreditsScreen::DrawPictureDirect(Graphics* g, const CreditImage& picture)
{
    // The frame reaches 4 pixels left and 3 above the box, and is 8 wider and taller.
    if (IMAGE_UI_DIALOG_INNERWINDOW != nullptr)
        g->DrawImageBoxWhole(Rect(picture.mX - 4, picture.mY - 3, picture.mWidth + 8, picture.mHeight + 8),
                             IMAGE_UI_DIALOG_INNERWINDOW);
    g->PushState();
    g->Translate(picture.mX, picture.mY + 1);
    g->ClipRect(0, 0, picture.mWidth, picture.mHeight);
    if (picture.mOrb != 0)
    {
        DrawTiledRect(g, IMAGE_RELAX_BG, -10, -10, picture.mWidth, picture.mHeight, nullptr);
        // Orb 3 draws the boss, 2 the zombie, and any other non-zero value the waterball.
        Image* body = picture.mOrb == 3
                          ? IMAGE_PC_BOSS_IDLE
                          : (picture.mOrb == 2 ? IMAGE_PC_ZOMBIE_IDLE : IMAGE_PC_WATERBALL_IDLE);
        if (body != nullptr)
        {
            // Side 1 uses the first row of cells; other sides use the middle row. The cell index
            // is row times columns.
            const int cell = picture.mSide == 1 ? 0 : std::max(1, body->mRows) / 2;
            const int bw = body->GetCellWidth();
            const int bh = body->GetCellHeight();
            const int bx = (picture.mWidth - bw) / 2;
            const int by = (picture.mHeight - bh) / 2 + (picture.mHat != 0 ? 12 : 0);
            g->DrawImageCell(body, bx, by, cell * std::max(1, body->mCols));
            Image* hat = picture.mHat == 1 ? IMAGE_PC_BOSS_HAT2 : IMAGE_PC_BOSS_HAT;
            if (picture.mHat != 0 && hat != nullptr)
                g->DrawImageCell(hat, bx + bw / 2 - hat->GetCellWidth() / 2,
                                 bh / 2 + by - hat->GetCellHeight() - 10, picture.mSide == 1 ? 29 : 21);
        }
    }
    else
    {
        for (const CreditImage::Part& part : picture.mParts)
        {
            // Parts whose destination size equals the source are copied unscaled; others are
            // stretched.
            if (part.mDest.mWidth == part.mSource.mWidth && part.mDest.mHeight == part.mSource.mHeight)
                g->DrawImageSrc(part.mImage, part.mDest.mX, part.mDest.mY, part.mSource);
            else
                g->DrawImageStretch(part.mImage, part.mDest, part.mSource);
        }
    }
    g->PopState();
}

void CreditsScreen::Draw(Graphics* g)
{
    g->SetColor(Color(0x06, 0x31, 0x31));
    g->FillRect(0, 0, mWidth, mHeight);
    const int top = int(mScroll);
    const int bottom = int(mScroll + 768.0f);
    g->PushState();
    g->Translate(0, -top);
    for (Entry& entry : mEntries)
    {
        // Draws only entries that have a font and overlap the content range top..bottom on screen.
        if (entry.mFont == nullptr || bottom < entry.mY || entry.mY + entry.mHeight < top)
            continue;
        if (entry.mOutlineColor != 0)
            entry.mFont->SetLayerColorInt("outline", 0xFF000000u | uint32_t(entry.mOutlineColor));
        g->SetFont(entry.mFont);
        g->SetColor(entry.mColor);
        int widest = 0;
        g->WriteWordWrapped(Rect(entry.mX, entry.mY, entry.mWidth, entry.mHeight), entry.mText,
                            entry.mLineSpacing, entry.mJustification, &widest);
        if (entry.mUnderline)
            DrawHighlight(g, entry.mX + (entry.mWidth - widest) / 2, entry.mY + entry.mHeight - 2, widest, 4);
    }
    // The pictures keep their own filtering on the accelerated layer.
    const bool filterException = gX3DPerImageFilterException;
    gX3DPerImageFilterException = false;
    for (Entry& entry : mEntries)
    {
        CreditImage& picture = entry.mPicture;
        if (picture.mWidth <= 0 || picture.mHeight <= 0)
            continue;
        // Pictures off screen drop their cached image, so only visible ones hold memory.
        if (picture.mY + picture.mHeight < top || picture.mY > bottom)
        {
            picture.DropCache();
            continue;
        }
        DrawPicture(g, picture);
    }
    gX3DPerImageFilterException = filterException;
    g->PopState();
    // The bars are drawn last so that content scrolls beneath them.
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, kBarHeight);
    g->FillRect(0, mHeight - kBarHeight, mWidth, kBarHeight);
}

void CreditsScreen::RefreshAll()
{
    Build(false);
}

void CreditsScreen::HandleMessage(int id, AppMessage* message)
{
    Widget::HandleMessage(id, message);
    if (id == kSongEndedMessage)
        mHost->PlayMusicTrack(1, true);
}

void CreditsScreen::KeyChar(uint16_t character)
{
    // These keys work only in debug mode.
    if (!IsDebugMode())
        return;
    switch (character)
    {
    case 'm':
        ScrollBy(-200.0f);
        break;
    case 'n':
        ScrollBy(200.0f);
        break;
    case 'q':
        mHost->QuitToMainMenu();
        break;
    case 'r':
        Build(true);
        break;
    default:
        break;
    }
}

void CreditsScreen::KeyDown(int32_t key)
{
    if (key == kKeyUp)
        ScrollBy(-200.0f);
    else if (key == kKeyDown)
        ScrollBy(200.0f);
    else
        Widget::KeyDown(key);
}

void CreditsScreen::MouseWheel(int32_t steps)
{
    // Positive steps scroll back: for example, 1 step moves the roll -100.
    ScrollBy(float(steps) * -100.0f);
}

}
