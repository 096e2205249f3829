// A rectangle of pixels on a picture or a gauge: columns left to right and rows
// top to bottom, both ends included. The one rectangle of the gauges' geometry,
// the artwork and the tests; the records keep their own MouseBox (x, y, width,
// height), and mouse_rect() turns one into the other.
#pragma once

#include "model/records.h"

struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;

    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
    constexpr bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The rectangle grown by `margin` pixels on every side (shrunk for a negative one).
constexpr PixelRect grown(PixelRect r, int margin) {
    return {.left = r.left - margin, .top = r.top - margin, .right = r.right + margin, .bottom = r.bottom + margin};
}

// The pixels a record's mouse box covers.
constexpr PixelRect mouse_rect(MouseBox b) {
    return {.left = b.x, .top = b.y, .right = b.x + b.width - 1, .bottom = b.y + b.height - 1};
}
