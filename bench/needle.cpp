/*
 * Feeds a needle's calibration rows and position to the dial functions and limits its turn per
 * update.
 */
#include "bench/needle.h"

#include <cmath>

#include "model/dial.h"

namespace bench {

namespace {

std::span<const NonlinearityPoint> rows_of(const NeedleElement& needle) {
    return {needle.calibration, needle.calibration_rows};
}

}  // namespace

std::vector<double> unwound_directions(const NeedleElement& needle) {
    return ::unwound_directions(rows_of(needle), needle.header.position);
}

double needle_target(const NeedleElement& needle, double value) {
    return unwound_direction(rows_of(needle), needle.header.position, value);
}

double needle_step(double from, double to, int max_travel) {
    // Tested first, since a NaN fails both comparisons below and would step the needle back by
    // max_travel.
    if (std::isnan(to)) return from;
    // From 10 to 50 with travel 15 gives 25.
    if (max_travel <= 0 || std::fabs(to - from) <= max_travel) return to;
    return to > from ? from + max_travel : from - max_travel;
}

double dial_degrees(double unwound) { return folded_direction(unwound); }

}  // namespace bench
