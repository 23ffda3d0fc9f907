#include "files/MemFileAscii.h"

namespace Lark
{

int MemFileAscii::GetC()
{
    int c = MemFile::GetC();
    while (c == '\r')
        c = MemFile::GetC();
    return c;
}

}
