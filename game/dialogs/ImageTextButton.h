#pragma once

#include "widgets/ButtonWidget.h"

namespace Lark
{

class Font;
class Image;

// An icon with an outlined caption under it; it draws outside its
// rectangle, so it does not clip.
class ImageTextButton : public ButtonWidget
{
public:
    Image* mIcon;            // not owned
    int mCaptionId;          // string-table id; negative: no caption
    Font* mCaptionFont;      // a font with an "outline" layer; not owned
    int32_t mCaptionOffset = 0; // below the icon, pixels
    bool mDrawIcon = true;

    // font null: FONT_ACME_TINY_OUTLINE.
    ImageTextButton(Image* icon, Font* font, int captionId, int32_t id, ButtonListener* listener,
                    bool sizeToContent);
    ~ImageTextButton() override;

    // Width and height become the drawn bounds.
    void SizeToContent();
    void Draw(Graphics* g) override;
};

}
