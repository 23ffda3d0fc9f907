// A point path file, then walked along as the game walks it.
#include "FuzzInput.h"

#include "math/PointPath.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PointPath path;
    if (!path.LoadFromFile(FuzzInput::Write("path.dat", data, size)))
        return 0;
    for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f})
    {
        path.GetPoint(t);
        path.GetPointSmooth(t);
    }
    for (int mark = -1; mark <= path.GetMarkCount(); ++mark)
        path.GetMarkIndex(mark);
    return 0;
}
