#pragma once

#include "widgets/ButtonWidget.h"

#include <cstdint>

namespace Lark
{

// The button of dialogs: a ButtonWidget whose frame is a component image
// drawn as a nine-part box (or, in sprite mode, the state rectangles of that
// image), with an optional icon beside the caption. Without a component
// image it draws as a plain ButtonWidget.
class DialogButton : public ButtonWidget
{
public:
    Image* mComponentImage; // not owned; may be null
    int32_t mTextOffsetX = 0;
    int32_t mTextOffsetY = 0;
    Rect mComponentRect; // where the frame goes; zero width: the whole button
    Image* mIcon = nullptr; // not owned
    int32_t mIconSpacing = 0;
    int32_t mIconOffsetY = 0;
    bool mIconColorize = false;

    DialogButton(Image* componentImage, int32_t id, ButtonListener* listener);
    ~DialogButton() override;

    void Draw(Graphics* g) override;

private:
    void DrawFrame(Graphics* g, const Rect& box);
    void DrawCaption(Graphics* g);
};

}
