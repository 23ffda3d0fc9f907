// The level editor's picture: the level under the view, the selection's
// outlines, the grid, the status line, and the help dialog.
#include "editor/LevelEditor.h"

#include "Line.h"
#include "Mover.h"
#include "PhysDraw.h"
#include "PhysObj.h"
#include "Poly.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "levels/LevelInstance.h"
#include "objects/GroupObj.h"

#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "text/StringFormat.h"
#include "widgets/PropEditGroup.h"
#include "widgets/SimpleHelpDialog.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lark
{

namespace
{
// Level units to design pixels: 800 x 1.28 = 1024 and 600 x 1.28 = 768.
constexpr float kLevelToDesign = 1.28f;

// Four lines rather than a rectangle: lines stay one pixel wide under a
// zoomed-out view, where a filled one-pixel edge would thin to nothing.
void OutlineRect(Graphics* g, int x, int y, int w, int h)
{
    g->DrawLine(x, y, x + w, y);
    g->DrawLine(x + w, y, x + w, y + h);
    g->DrawLine(x + w, y + h, x, y + h);
    g->DrawLine(x, y + h, x, y);
}

// Draws segment a-b shifted 5 level units along its unit normal (-dy, dx), to the side given by
// the sign of side. For a=(0,0), b=(10,0) and side 1 the normal is (0,1), so the line is drawn at
// y 5, which is design y 6 after truncating 6.4. A zero-length edge keeps a zero normal and is
// drawn unshifted.
void DrawOffsetEdge(Graphics* g, const Vec2& a, const Vec2& b, float side)
{
    float nx = -(b.y - a.y);
    float ny = b.x - a.x;
    const float length = std::sqrt(nx * nx + ny * ny);
    if (length != 0.0f)
    {
        nx /= length;
        ny /= length;
    }
    g->DrawLine(int((a.x + side * 5.0f * nx) * kLevelToDesign), int((a.y + side * 5.0f * ny) * kLevelToDesign),
                int((b.x + side * 5.0f * nx) * kLevelToDesign), int((b.y + side * 5.0f * ny) * kLevelToDesign));
}
}

void LevelEditor::Draw(Graphics* g)
{
    // The grey fills the whole widget, including whatever lies under the panel.
    g->SetColor(Color::ColorFromInt(0x999999));
    g->FillRect(0, 0, mWidth, mHeight);
    // The property panel is see-through: the level stops at its edge
    // rather than showing through it.
    const Rect view = GetLevelViewRect();
    // The state push keeps the clip and the view transform to the level's part. The status line,
    // drawn after the pop, uses neither.
    g->PushState();
    g->ClipRect(view.mX, view.mY, view.mWidth, view.mHeight);
    BeginView(g);
    // This fill lies inside the view transform, so it moves and scales with the level.
    g->SetColor(Color::ColorFromInt(0xCCCCCC));
    g->FillRect(0, 0, mWidth, mHeight);
    if (mLevel)
        mLevel->Draw(g);
    DrawSelection(g);
    EndView(g);
    // The grid is drawn after EndView and works out its own scroll and zoom offset.
    DrawGrid(g);
    g->PopState();
    DrawStatus(g);
}

Rect LevelEditor::GetLevelViewRect() const
{
    if (mPanel == nullptr || !mPanel->mVisible || mPanel->mHeight <= 0)
        return Rect(0, 0, mWidth, mHeight);
    // A panel at the top leaves the level below it. With a height of 768 and a panel at y 0 that
    // is 200 high, the view is (0, 200, width, 568). Otherwise the level ends at the panel's top.
    if (mPanel->mY <= 0)
    {
        const int top = std::min(mHeight, mPanel->mY + mPanel->mHeight);
        return Rect(0, top, mWidth, mHeight - top);
    }
    return Rect(0, 0, mWidth, std::min(mHeight, mPanel->mY));
}

// The scroll is held in level units: the view moves the level's design
// pixels by scroll x 1.28 and scales them by the zoom about the view's
// origin, so that what is drawn agrees with ScreenToLevel.
void LevelEditor::BeginView(Graphics* g)
{
    // The scroll becomes design pixels: a scroll of 100 is 128 pixels.
    const float sx = float(mScrollX) * kLevelToDesign;
    const float sy = float(mScrollY) * kLevelToDesign;
    g->TranslateF(-sx, -sy);
    // Both BeginView and EndView test mZoom the same way, so a scale is popped only when one was
    // pushed. mZoom must not change between the two calls.
    if (mZoom != 1.0f)
        g->PushScale(mZoom, mZoom, sx, sy);
}

void LevelEditor::EndView(Graphics* g)
{
    g->TranslateF(float(mScrollX) * kLevelToDesign, float(mScrollY) * kLevelToDesign);
    if (mZoom != 1.0f)
        g->PopTransform();
}

void LevelEditor::DrawSelection(Graphics* g)
{
    for (RefPtr<PhysObj>& obj : mSelection)
    {
        // The primary is outlined in white, the rest of the selection in grey.
        g->SetColor(Color::ColorFromInt(obj.Get() == mPrimary.Get() ? 0xFFFFFF : 0x808080));
        DrawObjectOutline(g, obj.Get());
    }
    if (!mRectActive)
        return;
    // min and abs give the same rectangle whichever way the drag went.
    g->SetColor(Color::ColorFromInt(0xFFFFFF));
    OutlineRect(g, int(Scale800To1024X(float(std::min(mX0, mX1)))), int(Scale800To1024Y(float(std::min(mY0, mY1)))),
                int(Scale800To1024X(float(std::abs(mX0 - mX1)))), int(Scale800To1024Y(float(std::abs(mY0 - mY1)))));
}

void LevelEditor::DrawObjectOutline(Graphics* g, PhysObj* obj)
{
    // A polygon gets each edge shifted to one side, and a line gets both sides, so it shows as two
    // parallels 10 units apart. Any other shape gets its box grown by 2 units on each side.
    if (obj->GetShapeKind() == kShapePoly)
    {
        for (const RefPtr<Line>& edge : static_cast<Poly*>(obj)->GetEdges())
            DrawOffsetEdge(g, edge->GetStart(), edge->GetEnd(), 1.0f);
    }
    else if (obj->GetShapeKind() == kShapeLine)
    {
        const Line* line = static_cast<Line*>(obj);
        DrawOffsetEdge(g, line->GetStart(), line->GetEnd(), 1.0f);
        DrawOffsetEdge(g, line->GetStart(), line->GetEnd(), -1.0f);
    }
    else
    {
        OutlineRect(g, int((obj->mMinX - 2.0f) * kLevelToDesign), int((obj->mMinY - 2.0f) * kLevelToDesign),
                    int((obj->mMaxX - obj->mMinX + 4.0f) * kLevelToDesign),
                    int((obj->mMaxY - obj->mMinY + 4.0f) * kLevelToDesign));
        if (obj->GetClassType() == GroupObj::kClassType && mDrawConnections)
            static_cast<GroupObj*>(obj)->DrawMemberLines(g);
    }
    if (obj->GetMover() != nullptr && mDrawPaths)
    {
        // The mover's path is drawn under a 1.28 scale, turning its units into design pixels like
        // the rest.
        g->PushScale(kLevelToDesign, kLevelToDesign, 0.0f, 0.0f);
        obj->GetMover()->DrawPath(g);
        g->PopTransform();
    }
}

// Dots on the grid's points, in 800-space scaled to design pixels, placed
// where the view shows the level's grid points.
void LevelEditor::DrawGrid(Graphics* g)
{
    if (!mGridOn)
        return;
    const int stepX = int(float(mGridWidth) * mZoom);
    const int stepY = int(float(mGridHeight) * mZoom);
    // A step that truncates to 0 at small zoom would make the modulo below divide by zero and the
    // loops never advance, so no grid is drawn.
    if (stepX <= 0 || stepY <= 0)
        return;
    // The grid origin relative to the scroll is wrapped into [0, step). For grid 20, origin 0,
    // scroll 30 and zoom 1: (0 - 30) % 20 = -10, plus 20 gives 10.
    int firstX = int(float(mGridX - mScrollX) * mZoom) % stepX;
    int firstY = int(float(mGridY - mScrollY) * mZoom) % stepY;
    if (firstX < 0)
        firstX += stepX;
    if (firstY < 0)
        firstY += stepY;
    g->SetColor(Color::ColorFromInt(0));
    for (int x = firstX; x < mWidth; x += stepX)
        for (int y = firstY; y < mHeight; y += stepY)
            g->FillRect(int(float(x) * kLevelToDesign), int(float(y) * kLevelToDesign), 1, 1);
}

std::string LevelEditor::GetStatusText() const
{
    // Flags are appended in a fixed order. Spawn numbering on with layer index 2 reads "Editing
    // (Spawn) (Layer 3)", since the layer is shown 1-based.
    std::string text = "Editing";
    if (mSpawnCounter != 0)
        text += " (Spawn)";
    if (mTranslateLayers)
        text += " (Trans Layers)";
    if (mSelectClassCode >= 0)
        text += " (" + mSelectClassName + (mInvertSelectClass ? " inv" : "") + ")";
    if (mCurrentLayer != 0)
        text += FormatString(" (Layer %d)", mCurrentLayer + 1);
    if (gShowHiddenObjects)
        text += " (Vis)";
    if (!mFrozen)
        text += " (Move)";
    if (mRectActive)
        text += FormatString(" (%d x %d)", std::abs(mX0 - mX1), std::abs(mY0 - mY1));
    return text;
}

void LevelEditor::DrawStatus(Graphics* g)
{
    // Without the small font loaded, no status line is drawn.
    if (FONT_SMALL == nullptr)
        return;
    g->SetFont(FONT_SMALL);
    g->SetColor(Color::ColorFromInt(0));
    g->DrawString(LarkString(GetStatusText()), 10, 14);
}

void LevelEditor::ShowHelp()
{
    static const char* const kLetters[] = {
        "e - Toggle Edit Control Position",
        "f - Bring selected items to front of z-order",
        "F - Bring selected items to back of z-order",
        "g - Toggle grid",
        "l - Create layers for object",
        "L - Toggle translation of all layers",
        "m - Mirror selected items horizontally",
        "M - Mirror selected items vertically",
        "o - Toggle outline drawing",
        "p - Toggle path drawing",
        "r - Re-center level, reset movement",
        "s - Toggle Select Class (select only certain stuff)",
        "S - Invert Select Class (select only opposite stuff)",
        "v - Toggle visibility override",
        "x - Zoom out",
        "z - Zoom in",
    };
    static const char* const kOthers[] = {
        "CTRL-C - Copy",
        "CTRL-N - Make new blank level",
        "CTRL-E - Toggle level editor",
        "CTRL-L - Load a level",
        "CTRL-S - Save a level",
        "CTRL-V - Paste",
        "CTRL-X - Cut",
        "",
        "Arrow keys - Scroll",
        "Arrow keys + SHIFT - Scroll faster",
        "Arrow keys + CONTROL - Scroll slower",
        "Delete - Delete selected objects",
        "Esc - Clear selected object",
        "PGUP/PGDN - Move through layers",
        "",
        "Right-click - Clear selected object",
        "Click on bottom - give focus back to Editor",
    };
    // The dialog is built in full before the check. With no application object it is deleted and
    // nothing is shown.
    auto* dialog = new SimpleHelpDialog(kHelpDialogId, LarkString("Editor Help"));
    dialog->SetColumn(0);
    for (const char* line : kLetters)
        dialog->AddLine(LarkString(line));
    dialog->SetColumn(1);
    for (const char* line : kOthers)
        dialog->AddLine(LarkString(line));
    dialog->Fit(false);
    LarkAppBase* app = gLarkApp;
    if (app == nullptr)
    {
        delete dialog;
        return;
    }
    app->AddDialogObject(dialog);
    // The dialog is centred across the editor, 10 pixels from the top, and the editor listens to
    // it so that any button closes it.
    dialog->Move((mWidth - dialog->mWidth) / 2, 10);
    dialog->mDialogListener = this;
    if (mManager != nullptr)
        mManager->SetFocus(dialog);
}

void LevelEditor::DialogButtonDepress(int dialogId, int buttonId)
{
    (void)buttonId;
    // Any button closes the dialog with that id.
    if (gLarkApp != nullptr)
        gLarkApp->KillDialog(dialogId);
}

}
