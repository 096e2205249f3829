// Dial directions: degrees clockwise from 12 o'clock, seen from a needle's pivot,
// in pixel coordinates (x right, y down), and how a calibration table and the
// maximum travel turn a needle. The one needle model of the artwork, the bench
// and the tests.
#pragma once

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "model/pixel_rect.h"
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

// A text printed on a dial and the pixels its ink fills on the picture. Shared
// by a gauge's artwork and its tests.
struct DialText {
    const char* text;
    PixelRect box;
};

// How a calibration table turns a needle, for the simulator stand-in and for
// the artwork alike:
// - each row's direction is that of its point seen from the pivot;
// - from one row to the next the needle turns clockwise by 0 to under 360
//   degrees; adding the steps gives the "unwound" scale, which may run past a
//   full turn;
// - between two rows the unwound direction is linear in the value, and values
//   may rise or fall along the list;
// - a value beyond the first or last row holds the needle at that row.

// Unwound direction of every row: the first in [0, 360), each later one at or
// clockwise of the one before.
inline std::vector<double> unwound_directions(std::span<const NonlinearityPoint> rows, Point pivot) {
    std::vector<double> directions;
    for (const NonlinearityPoint& row : rows) {
        const double direction = dial_direction(pivot, row.point);
        if (directions.empty()) {
            directions.push_back(direction);
            continue;
        }
        const double previous = directions.back();
        double step = std::fmod(direction - std::fmod(previous, 360.0), 360.0);
        if (step < 0) step += 360.0;
        if (step >= 360.0) step = 0.0;  // rounding of an almost-full turn
        directions.push_back(previous + step);
    }
    return directions;
}

// Unwound direction for a dial value; NaN for a NaN value, 0 for an empty table.
inline double unwound_direction(std::span<const NonlinearityPoint> rows, Point pivot, double value) {
    if (std::isnan(value)) return value;
    const std::vector<double> directions = unwound_directions(rows, pivot);
    if (directions.empty()) return 0.0;
    const size_t last = directions.size() - 1;
    // The first segment whose values enclose the value, either way round.
    for (size_t i = 0; i < last; ++i) {
        const double a = rows[i].value;
        const double b = rows[i + 1].value;
        if (a == b || value < std::fmin(a, b) || value > std::fmax(a, b)) continue;
        const double t = (value - a) / (b - a);
        return directions[i] + t * (directions[i + 1] - directions[i]);
    }
    if (value == rows[0].value) return directions[0];
    const bool rising = rows[last].value >= rows[0].value;
    const bool before_first = rising ? value < rows[0].value : value > rows[0].value;
    return before_first ? directions[0] : directions[last];
}

// An unwound direction folded back into [0, 360).
inline double folded_direction(double unwound) {
    const double degrees = std::fmod(unwound, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The rows of a needle's calibration table.
inline std::span<const NonlinearityPoint> calibration_rows(const NeedleElement& needle) {
    return {needle.calibration, needle.calibration_rows};
}

inline std::vector<double> unwound_directions(const NeedleElement& needle) {
    return unwound_directions(calibration_rows(needle), needle.header.position);
}

// Unwound direction a needle aims at for a dial value; NaN for a NaN value.
inline double needle_target(const NeedleElement& needle, double value) {
    return unwound_direction(calibration_rows(needle), needle.header.position, value);
}

// One update of a needle: from the unwound direction `from` towards `to` along
// the unwound scale (never the short way round), by at most `max_travel`
// degrees; a maximum travel of 0 or less moves it there at once. A NaN target
// leaves the needle at `from`. Needle pictures lie horizontally with the tip to
// the right (90 degrees) and are drawn at folded_direction() of the result.
inline double needle_step(double from, double to, int max_travel) {
    if (std::isnan(to)) return from;
    if (max_travel <= 0 || std::fabs(to - from) <= max_travel) return to;
    return to > from ? from + max_travel : from - max_travel;
}
