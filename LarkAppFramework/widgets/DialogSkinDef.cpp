/*
 * Builds the default skin entirely in code: the constructor asks the application for three system
 * fonts and paints four images into memory, handing each one to its slot as owned so the skin
 * deletes it. The three overridden factory calls let DialogSkin build the widget and then set its
 * colour slots to this skin's palette.
 */
#include "widgets/DialogSkinDef.h"

#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"

namespace Lark
{

namespace
{
MemoryImage* NewImage(int32_t width, int32_t height, const char* path)
{
    MemoryImage* image = new MemoryImage();
    image->Create(width, height);
    // The path is only stored on the image; nothing is loaded from it.
    image->mFilePath = path;
    return image;
}

void Fill(MemoryImage* image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb)
{
    Graphics g(image);
    // Every fill is fully opaque (alpha 255).
    g.SetColor(Color::ColorFromIntAlpha(rgb, 255));
    g.FillRect(x, y, width, height);
}

void Outline(MemoryImage* image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Graphics g(image);
    g.SetColor(Color::White);
    g.DrawRect(x, y, width, height);
}

Font* SysFont(const char* face, int size)
{
    // Without an application there is no font source, so the font slots end up null.
    return gLarkApp != nullptr ? gLarkApp->CreateSysFont(face, size, false, false, false, false) : nullptr;
}
}

DialogSkinDef::DialogSkinDef()
{
    // If font creation or painting throws, the slots already filled and owned are deleted in the
    // handler before the exception is passed on.
    try
    {
        MakeFonts();
        MakeImages();
    }
    catch (...)
    {
        DeleteOwnedSlots();
        throw;
    }
}

DialogSkinDef::~DialogSkinDef() = default;

void DialogSkinDef::MakeFonts()
{
    Font* header = SysFont("Arial", 14);
    Font* lines = SysFont("Tahoma", 8);
    Font* text = SysFont("Arial", 10);
    // All three fonts are owned, so the skin deletes them; a null font from SysFont is stored as
    // it is.
    SetLinesFont(lines, true);
    SetTextFont(text, true);
    SetHeaderFont(header, true);
}

void DialogSkinDef::MakeImages()
{
    MemoryImage* back = NewImage(100, 100, "@DialogBack.png");
    // Each image is put in its slot before it is painted, so a throw while painting still leaves
    // it owned and freed by the constructor's handler.
    SetDialogBackground(back, true);
    Fill(back, 0, 0, 100, 100, 0x000000);
    // Outline gets width and height minus one so the one-pixel border stays inside the 100 by 100
    // image.
    Outline(back, 0, 0, 99, 99);

    MemoryImage* button = NewImage(33, 72, "@DialogButton.png");
    SetButtonImage(button, true);
    // Three 24-pixel rows in a 72-pixel strip, one per look; ButtonCellHeight gives 72 / 3 = 24
    // for this image.
    const uint32_t stripColors[3] = {0x404040, 0x808080, 0xFFFFFF};
    for (int i = 0; i < 3; ++i)
    {
        Fill(button, 0, i * 24, 33, 24, stripColors[i]);
        Outline(button, 0, i * 24, 32, 23);
    }

    MemoryImage* track = NewImage(30, 4, "@Slider.png");
    SetSliderTrack(track, true);
    // A 20-pixel bar inset 5 pixels on each side of the 30-pixel track: white on the top two rows,
    // grey on the bottom two.
    Fill(track, 5, 0, 20, 2, 0xFFFFFF);
    Fill(track, 5, 2, 20, 2, 0x808080);

    MemoryImage* thumb = NewImage(24, 24, "@SliderThumb.png");
    SetSliderThumb(thumb, true);
    Fill(thumb, 0, 0, 24, 24, 0x000080);
    Outline(thumb, 0, 0, 23, 23);
}

DialogButton* DialogSkinDef::CreateButton(int32_t id, ButtonListener* listener, const LarkString& label, Font* font)
{
    // The base factory builds the widget; this override and the two below only change its colour
    // slots by index.
    DialogButton* button = DialogSkin::CreateButton(id, listener, label, font);
    button->SetColor(0, Color::White);
    button->SetColor(1, Color::Black);
    button->SetColor(7, Color::ColorFromIntAlpha(0x808080, 255));
    button->SetColor(6, Color::Black);
    return button;
}

EditWidget* DialogSkinDef::CreateEditWidget(int32_t id, EditListener* listener)
{
    EditWidget* edit = DialogSkin::CreateEditWidget(id, listener);
    edit->SetColor(0, Color::White);
    edit->SetColor(1, Color::ColorFromIntAlpha(0x808080, 255));
    edit->SetColor(2, Color::Black);
    edit->SetColor(3, Color::ColorFromIntAlpha(0x000080, 255));
    edit->SetColor(4, Color::White);
    return edit;
}

ListWidget* DialogSkinDef::CreateListWidget(int32_t id, ListListener* listener)
{
    ListWidget* list = DialogSkin::CreateListWidget(id, listener);
    list->SetColor(0, Color::ColorFromIntAlpha(0x000040, 255));
    list->SetColor(1, Color::Black);
    list->SetColor(2, Color::ColorFromIntAlpha(0xFFFF00, 255));
    list->SetColor(3, Color::White);
    list->SetColor(4, Color::ColorFromIntAlpha(0x0000FF, 255));
    list->SetColor(5, Color::White);
    return list;
}

}
