/*
 * Receives callbacks from list widgets, each carrying the list's id so that one listener can serve
 * several lists. Every method has an empty default, so an implementer overrides only what it
 * needs.
 */
#pragma once

#include "text/LarkString.h"

namespace Lark
{

class Graphics;

// Told by the list widgets, under the list's id. The defaults do nothing.
class ListListener
{
public:
    virtual ~ListListener() = default;

    virtual void ListClicked(int id, int line, int clickCount)
    {
        (void)id;
        (void)line;
        (void)clickCount;
    }
    virtual void ListClosed(int id) { (void)id; }
    // y is the row's top; x and textY are where the text would be drawn.
    virtual void ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY)
    {
        (void)g;
        (void)id;
        (void)line;
        (void)y;
        (void)text;
        (void)x;
        (void)textY;
    }
    virtual void ListHiliteChanged(int id, int oldLine, int newLine)
    {
        (void)id;
        (void)oldLine;
        (void)newLine;
    }
    virtual void ListSelectionChanged(int id) { (void)id; }
};

}
