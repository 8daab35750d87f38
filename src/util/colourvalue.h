#pragma once

#include <QtGlobal>

namespace tw {

// A colour as one number, 0x00BBGGRR (red in the low byte): how the settings store colours, what
// colour codes are written from and what the editor component takes.
constexpr quint32 colourValue(int red, int green, int blue)
{
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

struct Rgb
{
    int red;
    int green;
    int blue;
};

constexpr Rgb rgbOf(quint32 value)
{
    return {int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)};
}

} // namespace tw
