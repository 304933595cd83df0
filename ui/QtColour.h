#pragma once

#include "core/Constants.h"

#include <cstdint>
#include <QColor>

// Our colours (00BBGGRR: red in the low byte, as legend files write them) as Qt's, and back.

inline QRgb RgbOf(Colour colour)
{
    const auto c = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

inline QColor QColourOf(Colour colour)
{
    return QColor(RgbOf(colour));
}

inline Colour ColourOfQColor(const QColor& colour)
{
    return static_cast<Colour>(static_cast<std::uint32_t>(colour.red()) |
                               static_cast<std::uint32_t>(colour.green()) << 8 |
                               static_cast<std::uint32_t>(colour.blue()) << 16);
}
