/*
 * Shows a help box with its lines in three side-by-side columns. SetColumn picks the column that
 * AddLine appends to. Fit measures every column with the lines font and resizes the dialog around
 * them. Draw paints the columns below the base dialog's own content. Fit must run after the lines
 * are added, because Draw steps across the columns by the widths Fit stored.
 */
#include "widgets/SimpleHelpDialog.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>

namespace Lark
{

SimpleHelpDialog::SimpleHelpDialog(int32_t id, const LarkString& title)
    : SimpleDialog(id, true, title, LarkString(), "Ok", BUTTONS_FOOTER)
{
}

SimpleHelpDialog::~SimpleHelpDialog() = default;

void SimpleHelpDialog::SetColumn(int32_t column) { mColumn = std::clamp(column, 0, kColumnCount - 1); }

void SimpleHelpDialog::AddLine(const LarkString& text) { mColumns[mColumn].push_back(text); }

void SimpleHelpDialog::Fit(bool centre)
{
    EnsureFonts();
    size_t mostLines = 0;
    int32_t total = 0;
    for (int c = 0; c < kColumnCount; ++c)
    {
        int32_t widest = 0;
        for (const LarkString& line : mColumns[c])
            widest = std::max(widest, mLinesFont->StringWidth(line));
        // An empty column takes no width; a filled one gets 10 pixels beyond its widest line, e.g.
        // widest 120 gives 130.
        mColumnWidths[c] = mColumns[c].empty() ? 0 : widest + 10;
        total += mColumnWidths[c];
        mostLines = std::max(mostLines, mColumns[c].size());
    }
    const int32_t width = mBackgroundInsets.mLeft + mContentInsets.mLeft + mContentInsets.mRight +
                          mBackgroundInsets.mRight + total;
    // The base preferred height for this width, plus one font line per line of the longest column,
    // plus 10; e.g. 4 lines at height 16 add 74.
    const int32_t height = GetPreferredHeight(width) + int32_t(mostLines) * mLinesFont->GetHeight() + 10;
    int32_t x = mX;
    int32_t y = mY;
    if (centre && gLarkApp != nullptr)
    {
        x = (gLarkApp->mWidth - width) / 2;
        y = (gLarkApp->mHeight - height) / 2;
    }
    Resize(x, y, width, height);
}

void SimpleHelpDialog::Draw(Graphics* g)
{
    SimpleDialog::Draw(g);
    // Also returns while a zoom effect draws from the cached image, the same test as
    // IsAnimatingCached.
    if (mLinesFont == nullptr || (mZoomMode != 0 && mCachedImage != nullptr))
        return;
    g->SetFont(mLinesFont);
    g->SetColor(GetColor(COLOR_LINES));
    int32_t x = mBackgroundInsets.mLeft + mContentInsets.mLeft;
    for (int c = 0; c < kColumnCount; ++c)
    {
        // Every column starts at mContentBottom, so the columns line up side by side under the
        // base content.
        int32_t y = mContentBottom;
        for (const LarkString& line : mColumns[c])
        {
            g->DrawString(line, x, y);
            y += mLinesFont->GetHeight();
        }
        x += mColumnWidths[c];
    }
}

}
