// Desktop services of the SDL platform: the screens' geometry and density,
// message boxes, the clipboard and links.
#include "platform/PlatformSDL.h"

#include "app/LarkAppBase.h"
#include "graphics/fonts/SysFont.h"

#include "text/AsciiChar.h"
#include "text/LarkString.h"
#include "text/UTF8.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Lark
{

namespace
{
// The size reported when nothing can be measured: no screens, no readable display modes, or a work
// area no larger than the frame insets. Callers then get a size that fits any window.
const int kNeutralScreenSize = 10000;
// Dots per inch of a screen drawn at scale 1.
const float kBaseDpi = 96.0f;

// Each display SDL reports, as full and usable rectangles. A display whose bounds cannot be read
// is left out, and one without usable bounds counts its full rectangle as usable.
std::vector<PlatformSDL::ScreenRects> QueryScreens()
{
    std::vector<PlatformSDL::ScreenRects> screens;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect full;
        SDL_Rect usable;
        if (SDL_GetDisplayBounds(i, &full) != 0)
            continue;
        if (SDL_GetDisplayUsableBounds(i, &usable) != 0)
            usable = full;
        PlatformSDL::ScreenRects rects;
        rects.mFull = Rect(full.x, full.y, full.w, full.h);
        rects.mUsable = Rect(usable.x, usable.y, usable.w, usable.h);
        screens.push_back(rects);
    }
    return screens;
}

// GLIMMER_HEADLESS counts as set unless it is empty or "0".
bool IsHeadlessVariableOn(const char* value)
{
    // Null, "" and "0" leave it off; "1", "yes" or any other text turns it on.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// Video drivers that show nothing on any screen.
bool IsScreenlessDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool Contains(const Rect& rect, int x, int y)
{
    // Half-open: with a screen at (0, 0, 1920, 1080), x = 1920 lies outside it and belongs to a
    // screen that starts at 1920.
    return x >= rect.mX && y >= rect.mY && x < rect.mX + rect.mWidth && y < rect.mY + rect.mHeight;
}

// A box that nobody sees still leaves its text where a developer looks.
void ReportUnseenBox(const LarkString& text, const LarkString& title, int answer, const char* why)
{
    // why is the reason the box went unseen: a fixed phrase or SDL's error text. Title and text
    // are written as UTF-8.
    std::fprintf(stderr, "Glimmerfall message (%s, answered %d): %s: %s\n", why, answer,
                 ToStorableUTF8(title).c_str(), ToStorableUTF8(text).c_str());
}

bool IsUrlSafe(unsigned char c)
{
    // Bytes up to 0x20 (controls and the blank) and from 0x7F on (DEL and every byte of a
    // multi-byte UTF-8 character) are unsafe, as are the listed punctuation marks.
    if (c <= 0x20 || c >= 0x7F)
        return false;
    return std::strchr("\"<>\\^`{|}", c) == nullptr;
}

// "scheme:" with a letter first, then letters, digits, '+', '-' or '.'.
bool HasUrlScheme(const std::string& link)
{
    size_t colon = link.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
    {
        const uint32_t c = AsciiCode(link[i]);
        const bool letter = IsAsciiAlpha(c);
        if (i == 0 ? !letter : !(letter || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}
}

Rect PlatformSDL::GetScreenWorkArea()
{
    // SDL_GetWindowDisplayIndex gives a negative index on failure, which ChooseWorkArea treats
    // like having no window.
    int windowScreen = mWindow != nullptr ? SDL_GetWindowDisplayIndex(mWindow) : -1;
    return ChooseWorkArea(QueryScreens(), windowScreen, mApp->mPreferredX, mApp->mPreferredY);
}

bool PlatformSDL::IsPreferredPositionOnScreen(const LarkAppBase& app)
{
    // -1 marks that no position is stored, so there is nothing to find on a screen.
    if (app.mPreferredX == -1)
        return false;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect bounds;
        SDL_Point point = {app.mPreferredX, app.mPreferredY};
        // SDL_PointInRect is half-open as well, so a position on a screen's right or bottom edge
        // does not count for that screen.
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds))
            return true;
    }
    return false;
}

Rect PlatformSDL::ChooseWorkArea(const std::vector<ScreenRects>& screens, int windowScreen, int x, int y)
{
    // Preference order: the window's screen, then the screen holding the point, then the first
    // screen.
    if (screens.empty())
        return Rect();
    if (windowScreen >= 0 && size_t(windowScreen) < screens.size())
        return screens[windowScreen].mUsable;
    // With no stored position, the origin is looked up instead, and y is ignored.
    if (x == -1)
    {
        x = 0;
        y = 0;
    }
    for (const ScreenRects& screen : screens)
    {
        if (Contains(screen.mFull, x, y))
            return screen.mUsable;
    }
    // A point that no screen holds falls back to the first screen.
    return screens[0].mUsable;
}

void PlatformSDL::LargestModeSize(const std::vector<std::pair<int, int>>& modes, int& width, int& height)
{
    // Width and height are maxima taken separately: modes 1920 x 1080 and 1600 x 1200 give 1920 x
    // 1200, which need not be any single mode.
    width = 0;
    height = 0;
    for (const std::pair<int, int>& mode : modes)
    {
        width = std::max(width, mode.first);
        height = std::max(height, mode.second);
    }
    // A single zero in either maximum makes both fall back to the neutral size.
    if (width <= 0 || height <= 0)
    {
        width = kNeutralScreenSize;
        height = kNeutralScreenSize;
    }
}

void PlatformSDL::GetScreenSize(bool windowed, int& width, int& height)
{
    // Windowed, the content area is the work area less the frame. A 1920 x 1040 work area with 2 x
    // 30 insets gives 1918 x 1010.
    if (windowed)
    {
        Rect area = GetScreenWorkArea();
        width = area.mWidth - mFrameInsetWidth;
        height = area.mHeight - mFrameInsetHeight;
        // Without a screen there is nothing to fit the window to.
        if (width <= 0 || height <= 0)
        {
            width = kNeutralScreenSize;
            height = kNeutralScreenSize;
        }
        return;
    }
    std::vector<std::pair<int, int>> modes;
    // Full screen, only the modes of display 0 count. A mode that cannot be read is skipped.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.emplace_back(mode.w, mode.h);
    }
    LargestModeSize(modes, width, height);
}

bool PlatformSDL::IsHighDPIDisplay()
{
    // The desktop here gives no scale factor, only the density: a screen
    // counts as high density from 1.5 times the base density on, where
    // desktops draw at twice the size.
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
    {
        float dpi = 0;
        // The threshold is 1.5 x 96 = 144 horizontal dots per inch. One such display is enough,
        // and a display whose density cannot be read does not count.
        if (SDL_GetDisplayDPI(i, nullptr, &dpi, nullptr) == 0 && dpi >= 1.5f * kBaseDpi)
            return true;
    }
    return false;
}

bool PlatformSDL::IsHeadless()
{
    // The variable wins first. Before video starts there is no current driver, so the requested
    // SDL_VIDEODRIVER is judged instead.
    if (IsHeadlessVariableOn(std::getenv("GLIMMER_HEADLESS")))
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = std::getenv("SDL_VIDEODRIVER");
    return IsScreenlessDriver(driver);
}

bool PlatformSDL::IsUnaskedScreenlessDriver(const char* driver, const char* videoDriverVariable,
                                            const char* headlessVariable)
{
    // SDL_VIDEODRIVER=dummy counts as asked, so a deliberately screenless run is not stopped.
    const bool driverAsked = videoDriverVariable != nullptr && videoDriverVariable[0] != '\0';
    return IsScreenlessDriver(driver) && !driverAsked && !IsHeadlessVariableOn(headlessVariable);
}

std::vector<PlatformSDL::MsgBoxButton> PlatformSDL::MsgBoxButtonsFor(int buttons)
{
    // Only the low four bits choose the set; MsgBox reads the next four for the icon. In every set
    // the last button is both the default and the escape button. MSGBOX_OK and unknown codes give
    // a single OK button that answers Cancel.
    switch (buttons & 0xF)
    {
    case MSGBOX_OKCANCEL: return {{"Ok", ANSWER_OK, false, false}, {"Cancel", ANSWER_CANCEL, true, true}};
    case MSGBOX_ABORTRETRYIGNORE:
        return {{"Abort", ANSWER_ABORT, false, false},
                {"Retry", ANSWER_RETRY, false, false},
                {"Ignore", ANSWER_IGNORE, true, true}};
    case MSGBOX_YESNOCANCEL:
        return {{"Yes", ANSWER_YES, false, false},
                {"No", ANSWER_NO, false, false},
                {"Cancel", ANSWER_CANCEL, true, true}};
    case MSGBOX_YESNO: return {{"Yes", ANSWER_YES, false, false}, {"No", ANSWER_NO, true, true}};
    case MSGBOX_RETRYCANCEL: return {{"Retry", ANSWER_RETRY, false, false}, {"Cancel", ANSWER_CANCEL, true, true}};
    default: return {{"OK", ANSWER_CANCEL, true, true}};
    }
}

int PlatformSDL::DefaultMsgBoxAnswer(int buttons)
{
    // The default is always the last button. Its answer goes through MsgBoxResult, so a plain OK
    // box still gives Cancel here.
    for (const MsgBoxButton& button : MsgBoxButtonsFor(buttons))
    {
        if (button.mDefault)
            return MsgBoxResult(buttons, button.mAnswer);
    }
    return ANSWER_CANCEL;
}

int PlatformSDL::MsgBoxResult(int buttons, int buttonAnswer)
{
    // A plain OK box answers Cancel whatever closed it: callers of OK boxes
    // have always seen 2.
    int set = buttons & 0xF;
    // Codes past the retry/cancel set are treated like a plain OK box.
    if (set == MSGBOX_OK || set > MSGBOX_RETRYCANCEL)
        return ANSWER_CANCEL;
    // A closed box (-1) or an answer outside the set matches no button and gives Cancel.
    for (const MsgBoxButton& button : MsgBoxButtonsFor(buttons))
    {
        if (button.mAnswer == buttonAnswer)
            return buttonAnswer;
    }
    return ANSWER_CANCEL;
}

int PlatformSDL::MsgBox(const LarkString& text, const LarkString& title, int buttons, int)
{
    // This check comes before the headless one, so a worker thread always gets Cancel, never the
    // default button.
    if (!IsMainThread())
    {
        // Only the main thread may show windows; a worker's box is answered
        // Cancel at once.
        ReportUnseenBox(text, title, ANSWER_CANCEL, "not on the main thread");
        return ANSWER_CANCEL;
    }
    // The same fallback answers both a headless run and a box SDL fails to show.
    int fallback = DefaultMsgBoxAnswer(buttons);
    if (IsHeadless())
    {
        ReportUnseenBox(text, title, fallback, "headless");
        return fallback;
    }

    std::vector<MsgBoxButton> choices = MsgBoxButtonsFor(buttons);
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    for (const MsgBoxButton& choice : choices)
    {
        // The button id is the answer itself, so the id SDL returns maps straight back through
        // MsgBoxResult.
        SDL_MessageBoxButtonData data = {};
        if (choice.mDefault)
            data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (choice.mEscape)
            data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.buttonid = choice.mAnswer;
        data.text = choice.mLabel;
        sdlButtons.push_back(data);
    }
    // The strings are kept in locals so the c_str pointers stay valid until SDL_ShowMessageBox
    // returns.
    std::string titleText = ToStorableUTF8(title);
    std::string messageText = ToStorableUTF8(text);
    SDL_MessageBoxData box = {};
    // 0x10 in the second four bits picks the error icon; any other value gives the information
    // icon. Left-to-right keeps the order of MsgBoxButtonsFor.
    box.flags = ((buttons & 0xF0) == 0x10 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // May be null with no window; SDL then shows the box without a parent.
    box.window = mWindow;
    box.title = titleText.c_str();
    box.message = messageText.c_str();
    box.numbuttons = int(sdlButtons.size());
    box.buttons = sdlButtons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
    {
        ReportUnseenBox(text, title, fallback, SDL_GetError());
        return fallback;
    }
    return MsgBoxResult(buttons, pressed);
}

void PlatformSDL::SetClipboard(const LarkString& text)
{
    // A clipboard that cannot take the text leaves it as it was.
    SDL_SetClipboardText(ToStorableUTF8(text).c_str());
}

LarkString PlatformSDL::GetClipboard()
{
    // SDL allocates the text, which is freed once it has been narrowed. A null result gives an
    // empty string.
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return LarkString();
    LarkString result = NarrowClipboardText(text);
    SDL_free(text);
    return result;
}

LarkString PlatformSDL::NarrowClipboardText(const char* utf8)
{
    LarkString result;
    if (utf8 == nullptr)
        return result;
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(utf8);
    size_t remaining = std::strlen(utf8);
    // The limit counts output characters, not bytes. The decoder sees at most 8 bytes at a time.
    // "é" (C3 A9) decodes to 233 and stays, while "€" decodes to 0x20AC and becomes '?'.
    while (remaining > 0 && result.Length() < kClipboardMaxChars)
    {
        uint32_t code = 0;
        int used = DecodeUTF8Char(int(std::min<size_t>(remaining, 8)), cursor, code);
        if (used == 0)
        {
            // A broken byte stands for one unknown character.
            code = '?';
            ++cursor;
            used = 1;
        }
        remaining -= size_t(used);
        result.AppendChar(code <= 255 ? code : uint32_t('?'));
    }
    return result;
}

std::string PlatformSDL::EscapeLinkForOpener(const std::string& utf8)
{
    // An empty link has nothing to open.
    if (utf8.empty() || utf8[0] == '-')
        return std::string();
    // A path without a scheme is returned unchanged, blanks included.
    if (!HasUrlScheme(utf8))
        return utf8;
    static const char kHex[] = "0123456789ABCDEF";
    std::string url;
    // Bytes are escaped one at a time: "é" becomes %C3%A9 and a blank becomes %20. '%', ':', '/',
    // '?' and '#' are safe, so escapes and URL structure already present pass through unchanged.
    for (unsigned char c : utf8)
    {
        if (IsUrlSafe(c))
        {
            url += char(c);
            continue;
        }
        url += '%';
        url += kHex[c >> 4];
        url += kHex[c & 15];
    }
    return url;
}

// The folder is ignored; GLIMMER_VERSION comes from the build.
std::string PlatformSDL::GetProductVersion(const std::string&)
{
    // The build's own version (the project version of the build files): an
    // installation here carries no version resource to read it from.
    return GLIMMER_VERSION;
}

Font* PlatformSDL::CreateSysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    // When no replacement comes back, the metrics-only SysFont itself is returned. Otherwise the
    // SysFont is deleted here and the replacement is returned in its place.
    SysFont* font = new SysFont(face, pointSize, bold, italic, underline);
    Font* replacement = SysFont::MakeReplacementFont(font);
    if (replacement == nullptr)
        return font;
    delete font;
    return replacement;
}

}
