/*
 * Draws a placeholder screen over the board and hands control back to the board when Escape is
 * pressed. The board pointer is not owned; a null board makes Escape do nothing.
 */
#include "standins/LevelEditorStandIn.h"

#include "common/ResourceIds.h"
#include "play/Board.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "platform/KeyCodes.h"
#include "text/LarkString.h"

namespace Lark
{

LevelEditorStandIn::LevelEditorStandIn(Board* board) : mBoard(board)
{
    // Lets the widget take focus, which the KeyDown handling below depends on.
    mAcceptsFocus = true;
}

LevelEditorStandIn::~LevelEditorStandIn() = default;

void LevelEditorStandIn::Draw(Graphics* g)
{
    g->SetColor(Color(0x10, 0x18, 0x28));
    g->FillRect(0, 0, mWidth, mHeight);
    // Without the label font, only the dark background is drawn.
    if (FONT_LABEL == nullptr)
        return;
    g->SetFont(FONT_LABEL);
    g->SetColor(Color(255, 255, 255));
    const LarkString text("Level editor (Escape returns to the game)");
    // Centred horizontally; the text is drawn at half the widget's height.
    g->DrawString(text, (mWidth - g->StringWidth(text)) / 2, mHeight / 2);
}

void LevelEditorStandIn::KeyDown(int32_t key)
{
    if (key == kKeyEscape && mBoard != nullptr)
        mBoard->CloseLevelEditor();
}

}
