// A spline file: solved, sampled, measured, respaced and turned into a
// point path, as the tools and the game use one.
#include "FuzzInput.h"

#include "math/PointPath.h"
#include "math/Spline2.h"

using namespace Lark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Spline2 spline;
    if (!spline.LoadFromFile(FuzzInput::Write("spline.dat", data, size)))
        return 0;
    spline.Solve();
    for (float t : {-1.0f, 0.0f, 0.3f, 0.5f, 1.0f, 7.5f})
    {
        spline.GetValue(t);
        spline.EvaluateAt(t * spline.GetSegmentCount());
    }
    if (spline.GetSegmentCount() < 1)
        return 0;
    spline.ComputeSegmentLengths();
    PointPath path;
    path.BuildFromSpline(spline);
    spline.RespaceEvenly(8);
    return 0;
}
