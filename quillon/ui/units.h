// Sizes given in twips and colours given as BGR values, converted in one place.
#pragma once

#include <QColor>
#include <cstdint>

namespace ui {

constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A colour written as a BGR value (0x00BBGGRR).
inline QColor bgr(uint32_t v)
{
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The lamps of the panels: pure red when on, dark red when off.
inline QColor lampOn()
{
    return QColor(255, 0, 0);
}
inline QColor lampOff()
{
    return QColor(128, 0, 0);
}

} // namespace ui
