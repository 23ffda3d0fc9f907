#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "graphics/SharedImageRef.h"
#include "text/LarkString.h"
#include "widgets/ButtonListener.h"
#include "widgets/TouchScrollListener.h"
#include "widgets/Widget.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class ButtonWidget;
class DialogButton;
class Font;
class Image;
class MemoryImage;
class ScreenHost;
class TouchScrollWidget;

// The credits, rolling upwards: titles, headings, names and paragraphs from
// numbered entries of the string table, and a gallery of credited people,
// each with a framed picture made of images (or one of the game's
// characters). It rolls by itself at 20 pixels a second and can be dragged,
// wheeled or moved with the arrow keys. One gallery picture hides a toggle
// of the player's hat option. Content coordinates are design pixels from
// the top of the roll; the scroll position is the content y at the top of
// the screen. Main thread only.
class CreditsScreen : public Widget, public ButtonListener, public TouchScrollListener
{
public:
    static constexpr int kBackButtonId = 0;
    static constexpr int kHatButtonId = 1;
    static constexpr float kStartScroll = -665.0f;
    static constexpr float kRollPerUpdate = 0.2f;
    static constexpr int kFirstListedEntry = 1166;
    static constexpr int kSongEndedMessage = 25;

    // A gallery picture: the parts drawn in its box, or a drawn character.
    class CreditImage
    {
    public:
        struct Part
        {
            Image* mImage; // not owned; the screen's cache keeps it
            Rect mSource;
            Rect mDest;
        };
        // The image of a file name under "images/", or null.
        using ImageLookup = std::function<Image*(const std::string& file)>;

        CreditImage() = default;
        virtual ~CreditImage();
        CreditImage(const CreditImage&) = delete;
        CreditImage& operator=(const CreditImage&) = delete;

        // From the attributes of string-table entry n.
        void Load(int entry, const ImageLookup& lookup);
        void DropCache();

        int mSourceX = 0;
        int mSourceY = 0;
        int mSourceWidth = 0;
        int mSourceHeight = 0;
        std::unique_ptr<MemoryImage> mCached;
        std::vector<Part> mParts;
        int mX = 0;
        int mY = 0;
        int mWidth = 0;
        int mHeight = 0;
        int mHat = 0;  // 0 none, 1 the toggle entry, other a plain hat
        int mSide = 0; // 1 faces one way, other values the other
        int mOrb = 0;  // 0 a picture of parts; 1, 2 or 3 a character
        float mScale = 1.0f;
    };

    struct Entry
    {
        int mX = 0;
        int mY = 0;
        int mWidth = 0;
        int mHeight = 0;
        int mLineSpacing = -1;
        int mJustification = 0;
        Color mColor = Color(255, 255, 255);
        int mOutlineColor = 0; // 0xRRGGBB of the "outline" layer; 0 leaves it
        Font* mFont = nullptr; // not owned; none: no text
        CreditImage mPicture;
        LarkString mText;
        bool mUnderline = false;
    };

    // Takes the host (owned). The short form (from the options) shows only
    // the title and the listed entries.
    CreditsScreen(ScreenHost* host, bool shortForm);
    ~CreditsScreen() override;

    void Build(bool resetScroll);
    // Moves the roll; false when it hit either end (and was clamped there).
    bool ScrollBy(float delta);
    bool TouchScrollBy(float pixels) override { return ScrollBy(pixels); }
    void ButtonDepress(int id) override;
    void ToggleHatOption();
    void UpdateHatEntry();

    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void RefreshAll() override;
    void HandleMessage(int id, AppMessage* message) override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void MouseWheel(int32_t steps) override;

    // Tests install a look-up of their own; by default the application's
    // shared images, kept in the screen's cache.
    CreditImage::ImageLookup mImageLookup;
    // Tests say whether the application counts as active.
    std::function<bool()> mIsActive;

    int mCursor = 0;
    ScreenHost* mHost; // owned
    int mMinScroll = int(kStartScroll);
    std::list<Entry> mEntries;
    int mMaxScroll = 0;
    std::map<std::string, SharedImageRef> mImageCache; // keys lower-cased
    bool mShortForm;
    float mScroll = kStartScroll;
    TouchScrollWidget* mScroller = nullptr; // child
    ButtonWidget* mHatButton = nullptr;     // child
    DialogButton* mBackButton = nullptr;    // child
    LarkString mHatDescription;

private:
    Entry& AddTitle(const LarkString& text, bool underline, bool big);
    Entry& AddText(const LarkString& text, int justification, int spacing, const Color& color, Font* font);
    void AddPictured(int entry);
    void BuildHeader();
    Entry& Append(int x, int width, const LarkString& text, Font* font, int spacing, int justification,
                  const Color& color);
    void PlaceHatButton();
    // Through the picture's cached image with the 800 x 600 art, else directly.
    void DrawPicture(Graphics* g, CreditImage& picture);
    // The frame, then the character or the parts, clipped to the box.
    void DrawPictureDirect(Graphics* g, const CreditImage& picture);
    Image* LookUpImage(const std::string& file);
};

}
