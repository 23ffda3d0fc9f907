#pragma once

#include <cstdint>

namespace Lark
{

class MemoryImage;

// Integer hue, saturation and lightness recolouring of 0xAARRGGBB pixels.
// Shifts are on a 0..255 scale: a hue shift of 256 is a full turn, and the
// saturation and lightness shifts are added to values from 0 to 255. Alpha
// is always kept. A palettized image is changed through its 256 palette
// entries only, any other image through every 32-bit pixel it holds (its
// pixel size, which may differ from its logical size).

// A recoloured copy at the source's pixel size, with the source's size as
// its logical size; palettized sources give a palettized copy. The caller
// owns the result.
MemoryImage* CopyImageShiftedHSL(MemoryImage* image, int hueShift, int saturationShift, int lightnessShift);
void ShiftImageHSLInPlace(MemoryImage* image, int hueShift, int saturationShift, int lightnessShift);
// destination and source may be the same array.
void ShiftPixelsHSL(uint32_t* destination, const uint32_t* source, int64_t count, int hueShift,
                    int saturationShift, int lightnessShift);
// Every pixel takes hue and saturation (0..255) and keeps its lightness.
void SetImageHueSaturation(MemoryImage* image, int hue, int saturation);
void SetPixelsHueSaturation(uint32_t* destination, const uint32_t* source, int64_t count, int hue,
                            int saturation);

// The integer model behind the shifts: hue 0..255 (a turn), saturation and
// lightness 0..255. HSLToRGB builds the colour as the shifts do.
void RGBToHSL(int red, int green, int blue, int& hue, int& saturation, int& lightness);
uint32_t HSLToRGB(int hue, int saturation, int lightness, uint32_t alpha);

// Float conversions: hue in degrees (0..359), saturation and value in
// percent; every result truncated.
void RGBToHSV(int red, int green, int blue, int& hue, int& saturation, int& value);
void HSVToRGB(int hue, int saturation, int value, int& red, int& green, int& blue);

// Turns the colour by turn steps of a 0..255 hue circle in the HSV model;
// greys and black stay.
void RotateHueHSV(int& red, int& green, int& blue, int turn);

}
