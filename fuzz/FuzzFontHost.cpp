#include "FuzzFontHost.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "text/LarkString.h"

namespace Lark
{

void FuzzFontHost::ShowError(const LarkString&)
{
}

MemoryImage* FuzzFontHost::LoadImageFile(const std::string&)
{
    MemoryImage* image = new MemoryImage();
    image->Create(24, 16);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < 24 * 16; ++i)
        bits[i] = (i % 3 == 0) ? 0xFFFFFFFFu : 0x80FF0000u;
    return image;
}

void FuzzFontHost::UseFont(FontData* data)
{
    ImageFont font(data);
    MemoryImage target;
    target.Create(64, 32);
    Graphics g(&target);
    g.SetFont(&font);
    g.SetColor(Color::White);
    const LarkString text("AVa\xA0 Wy");
    for (float scale : {1.0f, 0.5f, 3.0f})
    {
        font.SetScale(scale);
        font.StringWidth(text);
        font.GetAscent();
        font.GetHeight();
        font.GetLineSpacing();
        g.DrawString(text, 2, 20);
    }
}

}
