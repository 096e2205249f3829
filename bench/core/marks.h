// Reading a drawn dial: where a drawn needle points, and whether a face shows
// a mark along a dial direction. The needle check (bench/sim/check.h) is
// built on these.
#pragma once

#include "bench/core/canvas.h"

namespace bench {

// Tolerances of the needle check: a drawn needle points within `check_degrees`
// of its row's direction, and the face shows a mark along that direction.
inline constexpr double check_degrees = 1.0;
// A mark is a stroke along the row's direction, found at whole-pixel steps
// along one line (up to 1 px beside the exact direction):
// - each pixel on it differs from the face 3 px to either side by at least
//   the contrast threshold (RGB distance): `mark_contrast`, or `mark_roughness`
//   times the face's own median step between neighbouring pixels there,
//   whichever is more, so that a rough or noisy face needs a stronger mark;
// - the two sides agree with each other (within `mark_sides` of the
//   contrast), and the stroke and each side keep their colour along the run
//   (within `mark_steadiness` of it); neither ever more than `mark_steady_limit`;
// - and it runs for at least `mark_length` pixels (on a gauge drawn smaller,
//   as much shorter, in whole pixels and never under one).
// Measured on the nine gauges' 41 calibration rows: strokes of 2 to 8 px
// (2 px on four rows: the inner Airspeed scale and the small brake scales,
// 3 px on two, 4-8 px on the others), mean contrast 51 to 321 against a
// roughness of 1.7 to 13.9. Faces of random colours or random greys have a
// roughness of 137 to 179 and give no stroke at all (without the roughness
// rule: at most 1 px on colour noise, 3 px on grey noise); a blank dial none.
inline constexpr double mark_contrast = 40;
inline constexpr double mark_roughness = 4;
inline constexpr double mark_sides = 0.5;
inline constexpr double mark_steadiness = 0.3;
inline constexpr double mark_steady_limit = 40;
inline constexpr double mark_length = 2;

// The longest stroke along a dial direction; 0 long if there is none.
struct Stroke {
    double length = 0;    // in pixels
    double contrast = 0;  // its mean contrast against both sides
    double from = 0, to = 0;  // radii it runs over
    double roughness = 0;     // the median colour step between neighbouring face pixels around it
};

// The smaller angle between two dial directions, 0 to 180.
double angle_between(double a, double b);

// Direction in which the needle drawn in `image` points from the pixel centre
// (cx, cy): the direction of the centroid of its outer part (covered pixels at
// least 0.7 of the farthest one's distance, which leaves out any tail or
// counterweight, always the shorter side). NaN if nothing is drawn.
double measured_direction(const Image& image, double cx, double cy);

// Marking pixels of `face` within 1 degree (or 0.75 px) of dial direction
// `degrees` from the pixel centre (cx, cy), between radii `from` and `to`: pixels
// that differ from the dial's own colour (the median colour near the pivot)
// by more than 70 in RGB distance and are brighter than it.
int marking_pixels(const Image& face, double cx, double cy, double degrees, double from, double to);

// The longest stroke on `face` along dial direction `degrees` from the pixel
// centre (cx, cy), between radii `from` and `to` (see mark_contrast).
Stroke mark_stroke(const Image& face, double cx, double cy, double degrees, double from, double to);

}  // namespace bench
