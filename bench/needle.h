// How the bench turns a needle.
//
// - The calibration table gives each dial value an unwound direction about the
//   needle's pivot (the element's position), as model/dial.h sets out: rows
//   clockwise one after the other, linear between them, held beyond the ends.
//   Airspeed's scale runs 672.6 degrees from row 1 to row 12.
// - A value that is not a number leaves the needle where it stands.
// - The needle moves along the unwound scale towards its target by at most its
//   maximum travel per update, never the short way round; a maximum travel of
//   0 or less moves it there at once.
// - Needle pictures lie horizontally with the tip to the right (90 degrees) and
//   turn about their pivot offset, which lands on the element's position.
#pragma once

#include <vector>

#include "model/records.h"

namespace bench {

// Unwound direction of every calibration row, in degrees; the first row lies
// in [0, 360) and every later one at or clockwise of the one before.
std::vector<double> unwound_directions(const NeedleElement& needle);

// Unwound direction the needle aims at for a dial value; NaN for a NaN value.
double needle_target(const NeedleElement& needle, double value);

// One update: from the unwound direction `from` towards `to`, at most
// `max_travel` degrees. A NaN target leaves the needle at `from`.
double needle_step(double from, double to, int max_travel);

// The direction in which a needle picture drawn at an unwound direction
// points, in [0, 360).
double dial_degrees(double unwound);

}  // namespace bench
