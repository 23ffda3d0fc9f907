#pragma once

// Checks that read a screen's widget tree the way a player reads the
// screen: every button says what it does (a label, or a picture with
// something in it), no two buttons of one row look or explain themselves
// alike, a tool-tip's box holds its longest word, the controls of a dialog
// keep apart and inside the dialog's frame. Each returns what it found, one
// sentence per fault, naming the button or dialog.

#include "common/LocStrings.h"
#include "common/ToolTipHelper.h"
#include "dialogs/DoOverButton.h"
#include "dialogs/IconButton.h"
#include "dialogs/PowerupWidget.h"
#include "dialogs/StageMapButton.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetContainer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace GameTest
{

inline int OverlapArea(const Lark::Rect& a, const Lark::Rect& b)
{
    const int w = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - std::max(a.mX, b.mX);
    const int h = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - std::max(a.mY, b.mY);
    return w > 0 && h > 0 ? w * h : 0;
}

inline bool Inside(const Lark::Rect& inner, const Lark::Rect& outer, int slack)
{
    return inner.mX >= outer.mX - slack && inner.mY >= outer.mY - slack &&
           inner.mX + inner.mWidth <= outer.mX + outer.mWidth + slack &&
           inner.mY + inner.mHeight <= outer.mY + outer.mHeight + slack;
}

// A widget and the widgets it holds, drawn alone at the context's origin.
inline void DrawTree(Lark::Widget* w, Lark::Graphics& g)
{
    w->Draw(&g);
    for (Lark::Widget* child : w->mChildren)
    {
        if (!child->mVisible)
            continue;
        Lark::Graphics inner(g);
        inner.mTransX += float(child->mX);
        inner.mTransY += float(child->mY);
        DrawTree(child, inner);
    }
}

// Drawn over a key colour that no control uses: a pixel that kept it was
// left unpainted.
constexpr uint32_t kUnpainted = 0xFF01FE02;

// The widget's own drawing, alone, over the key colour: its pixels, row by
// row, mWidth x mHeight.
inline std::vector<uint32_t> DrawAlone(Lark::Widget* w)
{
    Lark::MemoryImage picture(nullptr);
    picture.Create(std::max(1, w->mWidth), std::max(1, w->mHeight));
    const size_t count = size_t(std::max(1, w->mWidth)) * size_t(std::max(1, w->mHeight));
    uint32_t* bits = picture.GetBits();
    std::fill(bits, bits + count, kUnpainted);
    picture.BitsChanged();
    Lark::Graphics g(&picture);
    DrawTree(w, g);
    bits = picture.GetBits();
    return std::vector<uint32_t>(bits, bits + count);
}

// Whether DrawButtonAlone shows the button as the screen does: a button
// its screen draws in its own way (its drawing switched off as a child) is
// left out, unless it is an icon button or a city marker.
inline bool DrawnAsShown(Lark::ButtonWidget* b)
{
    return (b->mFlagsRemove & Lark::FlagDraw) == 0 || dynamic_cast<Lark::IconButton*>(b) != nullptr ||
           dynamic_cast<Lark::StageMapButton*>(b) != nullptr;
}

// A button as the player sees it, alone over the key colour: an icon
// button that its screen draws is drawn as the screen draws it, and a
// city marker of the map shows the icon the map paints for it.
inline std::vector<uint32_t> DrawButtonAlone(Lark::ButtonWidget* b)
{
    auto* icon = dynamic_cast<Lark::IconButton*>(b);
    auto* city = dynamic_cast<Lark::StageMapButton*>(b);
    if ((icon == nullptr || !icon->IsOwnerDrawn()) && city == nullptr)
        return DrawAlone(b);
    Lark::MemoryImage picture(nullptr);
    picture.Create(std::max(1, b->mWidth), std::max(1, b->mHeight));
    const size_t count = size_t(std::max(1, b->mWidth)) * size_t(std::max(1, b->mHeight));
    uint32_t* bits = picture.GetBits();
    std::fill(bits, bits + count, kUnpainted);
    picture.BitsChanged();
    Lark::Graphics g(&picture);
    // At full opacity the faded draw hands over to the plain one, which
    // draws nothing for an owner-drawn button: one step below it.
    if (icon != nullptr)
        icon->DrawFaded(&g, 254);
    if (city != nullptr)
    {
        Lark::Graphics map(g);
        map.mTransX -= float(city->mX);
        map.mTransY -= float(city->mY);
        city->DrawOnMap(&map);
        city->Draw(&g);
    }
    bits = picture.GetBits();
    return std::vector<uint32_t>(bits, bits + count);
}

// The visible widgets under root, parents before children. A power-up
// row that its screen has hidden (it keeps its widgets visible) counts as
// not shown.
inline void VisibleWidgets(Lark::WidgetContainer* root, std::vector<Lark::Widget*>& out)
{
    for (Lark::Widget* w : root->mChildren)
    {
        auto* row = dynamic_cast<Lark::PowerupWidget*>(w);
        if (!w->mVisible || (row != nullptr && row->mHidden))
            continue;
        out.push_back(w);
        VisibleWidgets(w, out);
    }
}

inline Lark::ToolTipHelper* TipOf(Lark::ButtonWidget* b)
{
    return dynamic_cast<Lark::ToolTipHelper*>(b->mToolTip.Get());
}

inline std::string TipString(int id)
{
    return id < 0 ? std::string() : Lark::GetLocString(id).ToUTF8();
}

// What a tool-tip says: its title and its text.
inline std::string TipText(Lark::ToolTipHelper* tip)
{
    const std::string title = TipString(tip->mTitleTextId);
    const std::string text = TipString(tip->mTextId);
    return title.empty() || text.empty() ? title + text : title + " / " + text;
}

// How a button names itself in a finding: its label, else its tip, else
// its id and place.
inline std::string ButtonName(Lark::ButtonWidget* b)
{
    if (!b->mLabel.IsEmpty())
        return "button \"" + b->mLabel.ToUTF8() + "\"";
    if (Lark::ToolTipHelper* tip = TipOf(b))
    {
        const std::string text = TipText(tip);
        if (!text.empty())
            return "button \"" + text.substr(0, 40) + "\"";
    }
    const Lark::Point at = b->GetAbsPos();
    return "button " + std::to_string(b->mId) + " at (" + std::to_string(at.mX) + ", " + std::to_string(at.mY) + ")";
}

// A picture tells nothing when it paints almost nothing, or when its
// middle (the half of its width and height round its centre) is one flat
// colour: a frame round nothing, a plain box. A player cannot tell from it
// what the button does.
inline bool BlankPicture(const std::vector<uint32_t>& pixels, int width, int height)
{
    size_t painted = 0;
    for (uint32_t p : pixels)
        painted += p != kUnpainted && (p >> 24) >= 32;
    std::set<uint32_t> middle;
    for (int y = height / 4; y < height * 3 / 4; ++y)
        for (int x = width / 4; x < width * 3 / 4 && middle.size() < 2; ++x)
        {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            middle.insert(p == kUnpainted || (p >> 24) < 32 ? 0u : (p & 0xF0F0F0) | 0x01000000u);
        }
    return painted * 20 < pixels.size() || middle.size() < 2;
}

// A tall button with a label shows a picture above the label: the middle
// of its face above the label's two lines must not be one flat colour.
inline bool EmptyPictureBox(Lark::ButtonWidget* b, const std::vector<uint32_t>& pixels)
{
    if (b->mFont == nullptr || b->mHeight < 3 * b->mFont->GetHeight())
        return false;
    std::set<uint32_t> colours;
    const int bottom = b->mHeight - 2 * b->mFont->GetHeight();
    for (int y = b->mHeight * 15 / 100; y < bottom; ++y)
        for (int x = b->mWidth * 15 / 100; x < b->mWidth * 85 / 100 && colours.size() < 3; ++x)
        {
            const uint32_t p = pixels[size_t(y) * size_t(b->mWidth) + size_t(x)];
            if (p != kUnpainted && (p >> 24) >= 32)
                colours.insert(p & 0xF0F0F0);
        }
    return colours.size() < 3;
}

// Buttons of one row: visible siblings of one height standing at the same
// height (a pixel apart at most).
inline std::vector<std::vector<Lark::ButtonWidget*>> ButtonRows(const std::vector<Lark::ButtonWidget*>& buttons)
{
    std::vector<std::vector<Lark::ButtonWidget*>> rows;
    for (Lark::ButtonWidget* b : buttons)
    {
        bool placed = false;
        for (auto& row : rows)
        {
            Lark::ButtonWidget* first = row.front();
            if (first->mParent == b->mParent && std::abs(b->mY - first->mY) <= 1 && b->mHeight == first->mHeight)
            {
                row.push_back(b);
                placed = true;
                break;
            }
        }
        if (!placed)
            rows.push_back({b});
    }
    return rows;
}

// Every visible button under root says what it does, and no two of one row
// share a label, a picture or a tool-tip.
inline std::vector<std::string> CheckButtons(Lark::WidgetContainer* root)
{
    std::vector<std::string> findings;
    std::vector<Lark::Widget*> widgets;
    VisibleWidgets(root, widgets);
    std::vector<Lark::ButtonWidget*> buttons;
    for (Lark::Widget* w : widgets)
    {
        auto* b = dynamic_cast<Lark::ButtonWidget*>(w);
        if (b != nullptr && !b->mHideButton && b->mWidth > 0 && b->mHeight > 0 && DrawnAsShown(b))
            buttons.push_back(b);
    }
    std::map<Lark::ButtonWidget*, std::vector<uint32_t>> pictures;
    for (Lark::ButtonWidget* b : buttons)
    {
        pictures[b] = DrawButtonAlone(b);
        if (b->mLabel.IsEmpty() && BlankPicture(pictures[b], b->mWidth, b->mHeight))
            findings.push_back(ButtonName(b) + " has no label and a blank picture");
        // A do-over button without its shot's picture keeps the picture's
        // place, its label at the foot as under a picture.
        auto* doOver = dynamic_cast<Lark::DoOverButton*>(b);
        const bool pictureMissing = doOver != nullptr && doOver->mThumbnail == nullptr;
        if (!b->mLabel.IsEmpty() && !pictureMissing && EmptyPictureBox(b, pictures[b]))
            findings.push_back(ButtonName(b) + " shows an empty picture box above its label");
    }
    for (const auto& row : ButtonRows(buttons))
    {
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t j = i + 1; j < row.size(); ++j)
            {
                Lark::ButtonWidget* a = row[i];
                Lark::ButtonWidget* b = row[j];
                if (!a->mLabel.IsEmpty() && a->mLabel == b->mLabel)
                    findings.push_back("two buttons of one row read \"" + a->mLabel.ToUTF8() + "\"");
                if (a->mLabel.IsEmpty() && b->mLabel.IsEmpty() && a->mWidth == b->mWidth &&
                    a->mHeight == b->mHeight && pictures[a] == pictures[b])
                    findings.push_back(ButtonName(a) + " and " + ButtonName(b) + " show the same picture");
                Lark::ToolTipHelper* ta = TipOf(a);
                Lark::ToolTipHelper* tb = TipOf(b);
                if (ta != nullptr && tb != nullptr && !TipText(ta).empty() && TipText(ta) == TipText(tb))
                    findings.push_back("two buttons of one row have the tip \"" + TipText(ta) + "\"");
            }
    }
    return findings;
}

// What the tool-tips showing now write: their title, text, extra text and
// footer.
inline std::set<std::string> ShownTipTexts(Lark::WidgetContainer* root)
{
    std::set<std::string> texts;
    std::vector<Lark::Widget*> widgets;
    VisibleWidgets(root, widgets);
    for (Lark::Widget* w : widgets)
    {
        auto* b = dynamic_cast<Lark::ButtonWidget*>(w);
        Lark::ToolTipHelper* tip = b != nullptr ? TipOf(b) : nullptr;
        if (tip == nullptr || tip->GetAlpha() == 0)
            continue;
        for (int id : {tip->mTitleTextId, tip->mTextId, tip->mExtraTextId, tip->mFooterTextId})
            if (id >= 0)
                texts.insert(TipString(id));
    }
    return texts;
}

// The boxes of the tool-tips showing now, in screen pixels: they lie over
// everything else.
inline std::vector<Lark::Rect> ShownTipBoxes(Lark::WidgetContainer* root)
{
    std::vector<Lark::Rect> boxes;
    std::vector<Lark::Widget*> widgets;
    VisibleWidgets(root, widgets);
    for (Lark::Widget* w : widgets)
    {
        auto* b = dynamic_cast<Lark::ButtonWidget*>(w);
        Lark::ToolTipHelper* tip = b != nullptr ? TipOf(b) : nullptr;
        if (tip == nullptr || !tip->ShouldShow() || tip->mHeight == 0)
            continue;
        const Lark::Point at = b->GetAbsPos();
        int x = 0, y = 0;
        Lark::ToolTipHelper::PlaceBox(at.mX, at.mY, b->mWidth, b->mHeight, tip->mWidth, tip->mHeight, x, y);
        boxes.emplace_back(x, y, tip->mWidth, tip->mHeight);
    }
    return boxes;
}

// The widest word of a text in a font; a word carrying a colour code
// (^RRGGBB^) is left out.
inline int WidestWord(Lark::Font* font, const Lark::LarkString& text, std::string& word)
{
    int widest = 0;
    int start = 0;
    for (int i = 0; i <= text.Length(); ++i)
    {
        const uint32_t c = i < text.Length() ? text.CharAt(i) : uint32_t(' ');
        if (c != ' ' && c != '\n')
            continue;
        if (i > start)
        {
            const Lark::LarkString w = text.Substr(start, i - start);
            const int width = w.ToUTF8().find('^') == std::string::npos ? font->StringWidth(w) : 0;
            if (width > widest)
            {
                widest = width;
                word = w.ToUTF8();
            }
        }
        start = i + 1;
    }
    return widest;
}

// Every tool-tip of a visible button under root, laid out as it shows:
// its text column holds the longest word of its title and of its text.
// A tip not shown yet is measured first, as its first showing would.
inline std::vector<std::string> CheckToolTips(Lark::WidgetContainer* root)
{
    std::vector<std::string> findings;
    std::vector<Lark::Widget*> widgets;
    VisibleWidgets(root, widgets);
    for (Lark::Widget* w : widgets)
    {
        auto* b = dynamic_cast<Lark::ButtonWidget*>(w);
        Lark::ToolTipHelper* tip = b != nullptr ? TipOf(b) : nullptr;
        if (tip == nullptr || TipText(tip).empty())
            continue;
        // A tip shows its strings as the table holds them: nothing fills a hole.
        if (TipText(tip).find("%s") != std::string::npos || TipText(tip).find("%d") != std::string::npos)
            findings.push_back("the tip of " + ButtonName(b) + " holds a placeholder: \"" + TipText(tip) + "\"");
        if (tip->mHeight == 0)
        {
            Lark::MemoryImage scratch(nullptr);
            scratch.Create(1024, 768);
            Lark::Graphics g(&scratch);
            tip->DrawTip(&g, tip->mPriority);
        }
        const int column = tip->mPicture != nullptr ? tip->mWidth - tip->mPictureRect.mWidth - 24 : tip->mWidth - 16;
        const std::pair<Lark::Font*, int> parts[] = {{Lark::ToolTipHelper::GetTitleFont(), tip->mTitleTextId},
                                                     {Lark::ToolTipHelper::GetTextFont(), tip->mTextId}};
        for (const auto& part : parts)
        {
            std::string word;
            if (part.first == nullptr || WidestWord(part.first, part.second < 0 ? Lark::LarkString() : Lark::GetLocString(part.second), word) <= column)
                continue;
            std::ostringstream s;
            s << "the tip of " << ButtonName(b) << " is " << column << " pixels wide for its word \"" << word
              << "\"";
            findings.push_back(s.str());
        }
    }
    return findings;
}

// How far the frame of a dialog's background picture reaches in from each
// edge: from the middle of each edge inwards, up to the first pixel of the
// middle's colour. The picture's corners and edges are drawn at their size
// (a nine-part box), so these hold on the screen too. Small art (the
// 800 x 600 set) holds fewer pixels than its size in screen units: the
// reach is measured in its pixels and given in screen units.
inline Lark::BoxMargins FrameOf(Lark::Image* back)
{
    Lark::BoxMargins frame;
    auto* picture = dynamic_cast<Lark::MemoryImage*>(back);
    if (picture == nullptr || picture->GetPixelWidth() < 3 || picture->GetPixelHeight() < 3)
        return frame;
    const uint32_t* bits = picture->GetBits();
    const int w = picture->GetPixelWidth(), h = picture->GetPixelHeight();
    auto at = [&](int x, int y) { return bits[size_t(y) * size_t(w) + size_t(x)]; };
    const uint32_t middle = at(w / 2, h / 2);
    auto reach = [&](int x, int y, int dx, int dy, int limit) {
        int n = 0;
        while (n < limit && at(x + dx * n, y + dy * n) != middle)
            ++n;
        return n;
    };
    auto across = [&](int n) { return (n * back->mWidth + w - 1) / w; };
    auto down = [&](int n) { return (n * back->mHeight + h - 1) / h; };
    frame.mLeft = across(reach(0, h / 2, 1, 0, w / 3));
    frame.mRight = across(reach(w - 1, h / 2, -1, 0, w / 3));
    frame.mTop = down(reach(w / 2, 0, 0, 1, h / 3));
    frame.mBottom = down(reach(w / 2, h - 1, 0, -1, h / 3));
    return frame;
}

// The part of a dialog inside its frame, in its own coordinates; the
// whole dialog when it draws no framed background.
inline Lark::Rect InnerFrame(Lark::Dialog* d)
{
    const Lark::BoxMargins& b = d->mBackgroundInsets;
    Lark::Rect inner(b.mLeft, b.mTop, d->mWidth - b.mLeft - b.mRight, d->mHeight - b.mTop - b.mBottom);
    if (d->mComponentImage == nullptr || d->mStretchBackground)
        return inner;
    const Lark::BoxMargins f = FrameOf(d->mComponentImage);
    const Lark::Rect framed(inner.mX + f.mLeft, inner.mY + f.mTop, inner.mWidth - f.mLeft - f.mRight,
                            inner.mHeight - f.mTop - f.mBottom);
    // A bar (the replay panel) is thinner than a frame has room for, its
    // controls higher than the frame's inside: they stand on it whole.
    int tallest = 0;
    for (Lark::Widget* c : d->mChildren)
        if (c->mVisible)
            tallest = std::max(tallest, c->mHeight);
    return framed.mWidth < 24 || framed.mHeight < 24 || tallest > framed.mHeight ? inner : framed;
}

// The visible controls of a dialog keep apart: no two cover the same
// pixels (a control inside another, a list's scroll bar, is one control).
inline std::vector<std::string> CheckControlsApart(Lark::Dialog* d)
{
    std::vector<std::string> findings;
    std::vector<Lark::Widget*> controls;
    for (Lark::Widget* c : d->mChildren)
        if (c->mVisible && c->mWidth > 0 && c->mHeight > 0)
            controls.push_back(c);
    auto name = [](Lark::Widget* c) {
        if (auto* b = dynamic_cast<Lark::ButtonWidget*>(c))
            return ButtonName(b);
        std::ostringstream s;
        s << "the control at (" << c->mX << ", " << c->mY << ", " << c->mWidth << " x " << c->mHeight << ")";
        return s.str();
    };
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const Lark::Rect a(controls[i]->mX, controls[i]->mY, controls[i]->mWidth, controls[i]->mHeight);
            const Lark::Rect b(controls[j]->mX, controls[j]->mY, controls[j]->mWidth, controls[j]->mHeight);
            if (OverlapArea(a, b) > 0 && !Inside(a, b, 0) && !Inside(b, a, 0))
                findings.push_back(name(controls[i]) + " and " + name(controls[j]) + " of dialog " +
                                   std::to_string(d->mId) + " overlap");
        }
    return findings;
}

}
