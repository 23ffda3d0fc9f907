#pragma once

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "graphics/TextBlock.h"
#include "math/TransformMatrix.h"
#include "text/LarkString.h"

#include <ctime>
#include <string>

namespace Lark
{

class Font;
class Graphics;
class Image;
class StoryElement;
class StoryScreen;

// One element of the story panel on show, laid out: a text line under the
// picture, a speech bubble with its pointer, or an overlay (a picture or a
// colour over the panel picture). Positions are design-space pixels: text
// lines and the box of a text line are screen coordinates; a bubble's box,
// its text and its pointer are relative to the panel picture's corner
// (128, 92); an overlay picture's position is relative to that corner too.
class StoryText : public RefCount
{
public:
    static constexpr int kPictureX = 128;
    static constexpr int kPictureY = 92;

    // Lays the element out at once; the screen (not owned) gives the
    // buttons' places, the player's name and the pictures.
    StoryText(StoryElement* element, StoryScreen* screen);
    ~StoryText() override;

    // The element's text with its "sub" attribute applied: "PlayerName"
    // (any case) gives %s1 = the name; "Date" gives %s1 the month (1-12),
    // %s2 the day and %s3 the four-digit year of `now`. One formatting pass,
    // so a name holding "%s2" stays as it is.
    static LarkString Substitute(const LarkString& text, const std::string& sub, const LarkString& playerName,
                                 const std::tm& now);

    // The overlay's own drawing (the screen's pass, under texts).
    void DrawOverlayPicture(Graphics* g);
    // Text lines and bubbles (the overlay pass above the buttons).
    void DrawText(Graphics* g);

    RefPtr<StoryElement> mElement;
    StoryScreen* mScreen; // not owned
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    Font* mFont = nullptr;     // not owned
    Image* mPicture = nullptr; // the bubble's pointer or the overlay's picture; not owned
    float mArrowX = 0.0f;
    float mArrowY = 0.0f;
    TransformMatrix mPointerTransform;
    int mOverlayColor = -1;
    TextBlock mBlock;
    LarkString mDisplayText;
    bool mOneLine = false; // a bubble of one line

private:
    void LayoutText();
    void LayoutBubble();
    void LayoutPointer(const std::string& code, int textHeight);
    void LayoutOverlay();
    // Word-wrapped height and widest line of the display text in a width.
    void Measure(int width, int& widest, int& height);
};

}
