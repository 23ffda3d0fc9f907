/*
 * Reads a file window with every carriage return skipped from GetC.
 */
#include "files/StdioFilePieceAscii.h"

namespace Lark
{

int StdioFilePieceAscii::GetC()
{
    int c = StdioFilePiece::GetC();
    while (c == '\r')
        c = StdioFilePiece::GetC();
    return c;
}

}
