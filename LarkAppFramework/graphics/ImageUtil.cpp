/*
 * Small drawing and image helpers shared by the graphics code: reading one pixel of a MemoryImage,
 * a lazily made default small font held in a file-level pointer, two drawing shortcuts that put
 * the context's colour back, a PNG dump of an image into the user data folder, and stretching an
 * image into a new MemoryImage.
 */
#include "graphics/ImageUtil.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/SysFont.h"
#include "imagecodecs/DecodedImageTransfer.h"

#include "files/FileUtil.h"
#include "files/PathUtil.h"

#include <set>

namespace Lark
{

namespace
{

// Null until GetDefaultSmallFont first runs or SetDefaultSmallFont installs one; whatever it
// points to is deleted only through SetDefaultSmallFont with deleteOld.
Font* gDefaultSmallFont = nullptr; // owned

}

uint32_t GetImagePixel(MemoryImage* image, int x, int y)
{
    if (image == nullptr)
        return 0;
    // The whole logical area serves as the rectangle, so only the bounds checks of
    // GetImagePixelInRect apply.
    return GetImagePixelInRect(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

uint32_t GetImagePixelInRect(MemoryImage* image, int x, int y, const Rect& rect)
{
    if (image == nullptr)
        return 0;
    Rect area = rect;
    Point p(x, y);
    // Both the rectangle and the point are mapped, so the containment test and the index use pixel
    // coordinates; for a 128 x 128 logical image over 64 x 64 pixels, (10, 11) becomes (5, 6).
    if (image->HasPixelSize())
    {
        area = image->MapRectToReal(rect);
        p = image->MapPointToReal(p);
    }
    if (p.mX < area.mX || p.mY < area.mY || p.mX >= area.mX + area.mWidth || p.mY >= area.mY + area.mHeight)
        return 0;
    // A rectangle that reaches past the image must not read past its buffer.
    const int stride = image->GetPixelWidth();
    if (p.mX < 0 || p.mY < 0 || p.mX >= stride || p.mY >= image->GetPixelHeight())
        return 0;
    const int64_t index = int64_t(p.mY) * stride + p.mX;
    // A palettized image answers through its palette without building 32-bit bits; otherwise
    // GetBits may build them from whatever form the image holds.
    if (image->mPalette && image->mColorIndices)
        return image->mPalette[image->mColorIndices[size_t(index)]];
    const uint32_t* bits = image->GetBits();
    return bits != nullptr ? bits[size_t(index)] : 0;
}

Font* GetDefaultSmallFont()
{
    if (gDefaultSmallFont == nullptr)
        gDefaultSmallFont = new SysFont("Tahoma", 8, false, false, false);
    return gDefaultSmallFont;
}

void SetDefaultSmallFont(Font* font, bool deleteOld)
{
    // Passing the font already cached never deletes it, so reinstalling the same font is harmless
    // even with deleteOld set.
    if (deleteOld && gDefaultSmallFont != font)
        delete gDefaultSmallFont;
    gDefaultSmallFont = font;
}

void DrawStringShadowed(Graphics* g, const LarkString& text, int x, int y, const Color& shadow, int dx, int dy)
{
    const Color color = g->GetColor();
    g->SetColor(shadow);
    g->DrawString(text, x + dx, y + dy);
    g->SetColor(color);
    g->DrawString(text, x, y);
}

void FillRectWithBorder(Graphics* g, int x, int y, int width, int height, const Color& border)
{
    const Color color = g->GetColor();
    g->FillRect(x, y, width, height);
    g->SetColor(border);
    g->DrawRect(x, y, width, height);
    g->SetColor(color);
}

bool DumpImageToPng(Image* image, const std::string& name, bool force)
{
    static std::set<std::string> written;
    // The name is recorded before any other check, so a name that fails later (not a MemoryImage,
    // no data folder) still counts as written unless force is set.
    if (!written.insert(name).second && !force)
        return false;
    auto* memoryImage = dynamic_cast<MemoryImage*>(image);
    if (memoryImage == nullptr)
        return false;
    // Without a user data folder there is nowhere that is ours to write.
    const std::string dataFolder = GetAppDataDir();
    if (dataFolder.empty())
        return false;
    // The suffix is appended straight to the data folder string.
    const std::string folder = dataFolder + "_ImageUtil";
    MakeDirectoryTree(folder);
    return ImageLib::WriteMemoryImagePNG(*memoryImage, folder + "/" + name + ".png");
}

MemoryImage* ResizeImage(Image* source, int width, int height, int mode)
{
    if (source == nullptr || width < 1 || height < 1 || source->mWidth < 1 || source->mHeight < 1)
        return nullptr;
    MemoryImage* resized = new MemoryImage();
    resized->Create(width, height);
    Graphics g(resized);
    // Any mode other than 0 turns on fast stretching; 0 leaves it off.
    g.SetFastStretch(mode != 0);
    g.DrawImageStretch(source, Rect(0, 0, width, height), Rect(0, 0, source->mWidth, source->mHeight));
    return resized;
}

}
