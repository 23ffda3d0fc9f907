/*
 * A one-line field for one property of a PropEditBag. The shown text is either what was typed or,
 * when the value matches one of the bag's choices, that choice's display text, with mChoiceIndex
 * pointing at it; choice fields take no typing and open the bag's choice list when clicked. Keys
 * and characters the owner claims through PropEditListener go to the owner, as do all wheel steps.
 * Most edits ask the bag to Apply at once, while text starting with an operator waits for Return
 * and is then evaluated for each source.
 */
#include "widgets/PropEdit.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/ImageUtil.h"
#include "parse/Expression.h"
#include "parse/PropSync.h"
#include "widgets/PropEditBag.h"
#include "widgets/PropEditListener.h"
#include "widgets/WidgetManager.h"

#include <cstdio>
#include <string>

namespace Lark
{

namespace
{

const uint16_t kCharUndo = 26;
const uint16_t kCharPaste = 22;
const uint16_t kCharCut = 24;

bool IsExpressionStart(uint32_t ch)
{
    return ch == '(' || ch == '*' || ch == '+' || ch == '/';
}

// Fails when SyncProp fails, the text is wide, or it does not start with a number sscanf can read.
bool ReadNumber(PropSync* source, const LarkString& name, float* value)
{
    LarkString text;
    if (!source->SyncProp(name, text, true) || text.IsWide())
        return false;
    std::string bytes = text.ToStdString();
    return std::sscanf(bytes.c_str(), "%f", value) == 1;
}

}

// A two-pixel green frame just inside the widget's bounds.
void DrawPropEditFocus(Graphics* g, int32_t width, int32_t height)
{
    g->SetColor(Color(0, 255, 0, 255));
    g->DrawRect(0, 0, width - 1, height - 1);
    g->DrawRect(1, 1, width - 3, height - 3);
}

PropEdit::PropEdit(PropEditBag* bag, Widget* ownerWidget)
    : EditWidget(0, nullptr),
      mBag(bag),
      mOwnerWidget(ownerWidget),
      mPropListener(dynamic_cast<PropEditListener*>(ownerWidget))
{
    mListener = this;
    if (GetDefaultSmallFont() != nullptr)
        SetFont(GetDefaultSmallFont(), nullptr);
}

LarkString PropEdit::GetValueText()
{
    // For a chosen entry the stored value is returned, not the display text.
    if (mChoiceIndex >= 0 && mChoiceIndex < static_cast<int32_t>(mBag->mChoices.size()))
        return mBag->mChoices[mChoiceIndex].first;
    return mText;
}

void PropEdit::SetValueText(const LarkString& text)
{
    mChoiceIndex = -1;
    LarkString shown = text;
    for (size_t i = 0; i < mBag->mChoices.size(); ++i)
    {
        // Matched without regard to case; on a match the choice's display text is shown.
        if (mBag->mChoices[i].first.CompareNoCase(text) == 0)
        {
            mChoiceIndex = static_cast<int32_t>(i);
            shown = mBag->mChoices[i].second;
            break;
        }
    }
    SetText(shown, true, true);
    mCursor = 0;
    mHilite = -1;
}

void PropEdit::SetEditKind(int32_t kind)
{
    if (kind == mKind)
        return;
    mKind = kind;
    mHandCursor = IsChoiceField();
    SetColor(0, Color(255, 255, 255, 255));
}

void PropEdit::ListClosed(int)
{
    // Set so that GotFocus does not save the bag's values again; a choice field hands the focus
    // back to its owner.
    mReturningFromList = true;
    Widget* target = IsChoiceField() ? mOwnerWidget : this;
    if (target != nullptr && mManager != nullptr)
        mManager->SetFocus(target);
}

bool PropEdit::WantsFocus()
{
    return !IsChoiceField();
}

void PropEdit::GotFocus()
{
    EditWidget::GotFocus();
    MarkDirty();
    if (mReturningFromList)
        mReturningFromList = false;
    else
        mBag->SaveValues();
}

void PropEdit::KeyChar(uint16_t character)
{
    if (mPropListener != nullptr && mPropListener->WantsChar(character))
    {
        if (mOwnerWidget != nullptr)
            mOwnerWidget->KeyChar(character);
        return;
    }
    EditWidget::KeyChar(character);
}

void PropEdit::KeyDown(int32_t key)
{
    if (mPropListener != nullptr && mPropListener->WantsKey(key))
    {
        if (mOwnerWidget != nullptr)
            mOwnerWidget->KeyDown(key);
        return;
    }
    EditWidget::KeyDown(key);
}

void PropEdit::KeyUp(int32_t key)
{
    if (mPropListener != nullptr && mPropListener->WantsKey(key) && mOwnerWidget != nullptr)
        mOwnerWidget->KeyUp(key);
}

void PropEdit::MouseEnter()
{
    if (!IsChoiceField())
        EditWidget::MouseEnter();
}

void PropEdit::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // A negative click code, or any click on a choice field, opens the choice list instead of
    // editing.
    if (clickCode >= 0 && !IsChoiceField())
        EditWidget::MouseDown(x, y, clickCode);
    else
        mBag->ShowChoices();
}

void PropEdit::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    if (clickCode >= 0 && !IsChoiceField())
        EditWidget::MouseUpCount(x, y, clickCode);
}

void PropEdit::MouseWheel(int32_t steps)
{
    if (mOwnerWidget != nullptr)
        mOwnerWidget->MouseWheel(steps);
}

void PropEdit::Draw(Graphics* g)
{
    if (!IsChoiceField())
    {
        EditWidget::Draw(g);
        return;
    }
    // A choice field is drawn as if unfocused and then marked with its own green frame.
    bool focused = mFocused;
    mFocused = false;
    EditWidget::Draw(g);
    mFocused = focused;
    if (focused)
        DrawPropEditFocus(g, mWidth, mHeight);
}

void PropEdit::ProcessKey(int32_t key, uint16_t character)
{
    if (character == kCharUndo)
    {
        mBag->Undo();
        return;
    }
    // Choice fields let only End, Home, Left and Right through; typing into them is ignored.
    if (IsChoiceField() && key != KEY_END && key != KEY_HOME && key != KEY_LEFT && key != KEY_RIGHT)
        return;
    // Any edit means the text is no longer one of the choices.
    mChoiceIndex = -1;
    EditWidget::ProcessKey(key, character);
    // Text starting with "(", "*", "+" or "/" is a formula: nothing is applied until Return.
    if (!mText.IsEmpty() && IsExpressionStart(mText.CharAt(0)))
    {
        if (key == KEY_RETURN)
            ApplyArithmetic();
        return;
    }
    if (character == kCharPaste || character == kCharCut)
        mBag->Apply();
    else if (key == KEY_BACKSPACE || key == KEY_DELETE)
        mBag->Apply();
    else if (key == 0 && character != 9 && character != 10 && character != 13)
        mBag->Apply();
}

void PropEdit::ApplyArithmetic()
{
    if (mText.IsWide())
        return;
    // Each listed source is changed, or the primary source alone when none are listed.
    std::vector<PropSync*> sources = mBag->mSources;
    if (sources.empty() && mBag->mPrimarySource != nullptr)
        sources.push_back(mBag->mPrimarySource);
    LarkString formula = mText;
    // A formula not starting with "(" works on the old value: "*2" becomes "x*2".
    if (mText.CharAt(0) != '(')
    {
        formula = "x";
        formula.Append(mText);
    }
    const float count = static_cast<float>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        float value = 0.0f;
        // Sources whose value cannot be read as a number, or whose formula fails to evaluate, are
        // left unchanged.
        if (sources[i] == nullptr || !ReadNumber(sources[i], mBag->mName, &value))
            continue;
        Expression expression(formula);
        // x is the source's current value, i its index and n the number of sources, so "(i*10)"
        // sets the values 0, 10, 20 across three sources.
        expression.SetVariable("x", value);
        expression.SetVariable("i", static_cast<float>(i));
        expression.SetVariable("n", count);
        if (!expression.Evaluate())
            continue;
        char buffer[64];
        // The result is written back as text in %g form.
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(expression.GetResult()));
        LarkString result(buffer);
        sources[i]->SyncProp(mBag->mName, result, false);
    }
    mBag->RefreshValue();
}

}
