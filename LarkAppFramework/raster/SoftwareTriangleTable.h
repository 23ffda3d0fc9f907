#pragma once

namespace Lark
{

// The software rasteriser picks one of 126 span-filling variants per
// triangle from a table. InitSoftwareTriangleTable fills the table; the
// application's constructor calls it once, before anything is drawn.
// Calling it again stores the same entries.
void InitSoftwareTriangleTable();

// True once InitSoftwareTriangleTable has run.
bool IsSoftwareTriangleTableReady();

}
