#pragma once
#include "SimpleParticle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lark
{

class Image;
class Path2;

// One image that zooms in over 20 updates, may travel from a start to an
// end point (straight or along a path) while spinning to rest and shedding
// sparkles under itself, stays, and zooms out over the last 20 updates of
// a limited life. Screen units (1024 x 768). While it zooms in or moves it
// flags the root system being updated, so the owner knows an entrance is
// still running.
class ZoomParticle : public SimpleParticle
{
public:
    // owns: the destructor deletes the image.
    ZoomParticle(Image* image, bool owns);
    ~ZoomParticle() override;

    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;

    // Kind 0: gold sparkles, kind 1: silver ones; other kinds change nothing.
    void SetSparkleStyle(int kind);
    // A non-zero colour (0xRRGGBB) becomes the one sparkle colour.
    void SetMove(float startX, float startY, float endX, float endY, int duration, uint32_t color);
    void SkipToMoveEnd();
    void SkipZoomIn();
    void SetAge(int age);
    // The scale of the zoom at the current age; false when no zoom step
    // applies (the image is drawn as it is).
    bool GetZoomScale(float& scale) const;
    Image* GetImage() const { return mImage; }

    std::vector<uint32_t> mSparkleColors;
    int mMoveDuration = 0; // updates; 0 = no move
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    float mEndX = 0.0f;
    float mEndY = 0.0f;
    int mSparklesPerUpdate = 0;
    std::unique_ptr<Path2> mPath;
    float mSpin = 0.0f;        // turns over the move
    float mSparkleSpeed = 0.0f;
    float mZoomFrom = 0.0f;
    float mZoomTo = 1.0f;

protected:
    void SpawnSparkles();
    // A sparkle of a random colour of the list at (x, y); rainbow off.
    class SparkleParticle* MakeSparkle(float x, float y) const;

    bool mOwnsImage;
    Image* mImage;
};

}
