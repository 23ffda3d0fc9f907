#pragma once

#include <atomic>

namespace Lark
{

class Graphics;
class Image;
class Matrix3;
class Rect;

// Told of every picture a drawing context copies into its destination, just
// before it does: the part copied (src, in the picture's pixels) and the
// affine map from the picture's pixels to the destination's (the context's
// clip rectangle still applies). With the text observer it lets a test
// follow a text drawn into a picture (a banner, a cached panel) to where
// the picture shows. Deliberately fixed: no part of the program sets it.
using ImageDrawnObserver = void (*)(Graphics& g, Image* image, const Rect& src, const Matrix3& toDest);
extern std::atomic<ImageDrawnObserver> gImageDrawnObserver;

// Told of every picture as it is destroyed, on the thread that destroys
// it, so that what an observer remembers of it goes with it. Deliberately
// fixed: no part of the program sets it.
using ImageReleasedObserver = void (*)(const Image* image);
extern std::atomic<ImageReleasedObserver> gImageReleasedObserver;

}
