#pragma once
#include "files/StdioFilePiece.h"

namespace Lark
{

// A window of a file opened in text mode: GetC and GetS skip carriage
// returns, as MemFileAscii does.
class StdioFilePieceAscii : public StdioFilePiece
{
public:
    using StdioFilePiece::StdioFilePiece;

    int GetC() override;
};

}
