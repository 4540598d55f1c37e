#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>

// The one rounded box every panel, button skin and text field is drawn from:
// a white picture compiled into the app, tinted per use and stretched on a
// scale-9 grid whose centre slice is the single pixel at (25, 25).
class RoundedRect {
public:
    static constexpr quint32 defaultColor = 0xFF0000;

    // A new image of the picture tinted with `color` (0xRRGGBB): the white
    // is multiplied by the colour, so the box takes exactly that colour.
    static QImage createRoundedRect(quint32 color = defaultColor);

    // The untinted picture.
    static QImage picture();
    // The stretching slice, and the borders around it that keep their size.
    static QRect centreSlice();
    static QMargins borders();
};
