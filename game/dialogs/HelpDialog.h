#pragma once

#include "graphics/Rect.h"
#include "widgets/SimpleDialog.h"

#include <functional>
#include <string>
#include <vector>

namespace Lark
{

class DialogButton;
class TouchScrollHelper;

// The game's help: a book of pages written wholly in the string table.
// Entries 1091 to 1154 whose id names start with "Page" open a page; each
// entry of a page is a block of word-wrapped text placed by its attributes
// ("x", "y" absolute or "+n" / "+bn" relative to the previous block,
// "width", "spacing", "color", "font", "justify", "return", "li", "ri"),
// optionally with a built-in picture ("image", "imgx", "imgy"). Dialog 13,
// 768 x 665; its page area is dialog coordinates. Main thread only.
class HelpDialog : public SimpleDialog
{
public:
    static constexpr int kDialogId = 13;
    static constexpr int kPreviousId = 0;
    static constexpr int kNextId = 1;
    static constexpr int kFirstEntry = 1091;
    static constexpr int kLastEntry = 1154;
    static constexpr int kFixedPageCount = 7;

    // One laid-out block of a page, page-area coordinates.
    struct Block
    {
        int mEntry = 0;
        int mX = 0;
        int mY = 0;
        int mWidth = 0;
        int mLineSpacing = 0; // "spacing" + the font's step
        int mColor = 0;       // 0 white, 1 cyan
        int mFont = 0;        // 0 medium, 1 medium plus, 2 label
        int mJustify = -1;
        int mEmptyLine = -1;
        std::vector<int> mLeftIndents;
        std::vector<int> mRightIndents;
        std::string mImage;
        int mImageX = 0;
        int mImageY = 0;
        int mHeight = 0; // as drawn
    };
    // The drawn height of a block's text.
    using MeasureFn = std::function<int(const Block& block)>;

    // The first entries of the first seven pages.
    static int FirstEntryOfPage(int page);
    // "+bN": previous bottom + N; "+N": previous + N; "N": N; empty: fallback.
    static int ReadPosition(const std::string& value, int fallback, int previous, int previousBottom);
    // The blocks of the page that starts at that entry, each placed after the
    // one before (measured by `measure`).
    static std::vector<Block> LayoutPage(int firstEntry, int pageWidth, const MeasureFn& measure);

    HelpDialog();
    ~HelpDialog() override;

    void ShowKeyboardPage();
    void ShowReplayHelp();
    void ShowPage(int page);

    int GetPageCount() const { return int(mPages.size()); }
    int GetCurrentPage() const;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void DrawTouchScrollPage(Graphics* g, int32_t scrollerId, int32_t page) override;
    void KeyChar(uint16_t character) override;
    void ButtonDepress(int id) override;

    Rect mPageArea{64, 110, 640, 365};
    bool mSinglePage = false;
    bool mAnimating = false; // the last drawing showed an animated picture
    int mReplayPage = 0;
    int mKeyboardPage = 0;
    std::vector<int> mPages;                  // page numbers, one per page found
    std::vector<int> mSubPages;               // all 0
    TouchScrollHelper* mPageHolder = nullptr; // child
    DialogButton* mPrevious = nullptr;        // child
    DialogButton* mNext = nullptr;            // child

private:
    void BuildLayout();
    void ScanPages();
    void DrawPageContent(Graphics* g, int firstEntry);
    void DrawPicture(Graphics* g, const std::string& name, int x, int y);
};

}
