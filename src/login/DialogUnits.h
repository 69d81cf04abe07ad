#pragma once

#include <QRect>

// The login dialogs are laid out on a grid of dialog units: 1.5 pixels across and
// 1.625 down per unit, the size of an 8-point font's units.
inline int DialogUnitsX(int units) { return units * 3 / 2; }
inline int DialogUnitsY(int units) { return units * 13 / 8; }

inline QRect DialogUnits(int x, int y, int width, int height)
{
    return QRect(DialogUnitsX(x), DialogUnitsY(y), DialogUnitsX(width), DialogUnitsY(height));
}
