// Dial directions: degrees clockwise from 12 o'clock, seen from a needle's pivot,
// in pixel coordinates (x right, y down). Used by the artwork, the bench and the tests.
#pragma once

#include <cmath>
#include <numbers>

#include "model/records.h"

// Direction of point p seen from pivot, in [0, 360).
inline double dial_direction(double pivot_x, double pivot_y, double x, double y) {
    const double degrees = std::atan2(x - pivot_x, pivot_y - y) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

inline double dial_direction(Point pivot, Point p) { return dial_direction(pivot.x, pivot.y, p.x, p.y); }

// The point at a given distance along a dial direction.
struct DialPoint {
    double x;
    double y;
};

inline DialPoint dial_point(double pivot_x, double pivot_y, double degrees, double radius) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {pivot_x + radius * std::sin(radians), pivot_y - radius * std::cos(radians)};
}

// A text printed on a dial and the box its ink fills: inclusive pixel ranges,
// left-right x top-bottom, on the picture. Shared by a gauge's artwork and its tests.
struct DialText {
    const char* text;
    int left;
    int right;
    int top;
    int bottom;
};
