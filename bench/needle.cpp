#include "bench/needle.h"

#include <cmath>

#include "model/dial.h"

namespace bench {

std::vector<double> unwound_directions(const NeedleElement& needle) {
    std::vector<double> directions;
    const Point pivot = needle.header.position;
    for (uint32_t i = 0; i < needle.calibration_rows; ++i) {
        const double direction = dial_direction(pivot, needle.calibration[i].point);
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

double needle_target(const NeedleElement& needle, double value) {
    if (std::isnan(value)) return value;
    const std::vector<double> directions = unwound_directions(needle);
    if (directions.empty()) return 0.0;
    const NonlinearityPoint* rows = needle.calibration;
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
    // Beyond the rows: hold at the end on the value's side.
    const bool rising = rows[last].value >= rows[0].value;
    const bool before_first = rising ? value < rows[0].value : value > rows[0].value;
    return before_first ? directions[0] : directions[last];
}

double needle_step(double from, double to, int max_travel) {
    if (std::isnan(to)) return from;
    if (max_travel <= 0 || std::fabs(to - from) <= max_travel) return to;
    return to > from ? from + max_travel : from - max_travel;
}

double dial_degrees(double unwound) {
    double degrees = std::fmod(unwound, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

}  // namespace bench
