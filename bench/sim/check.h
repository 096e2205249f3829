// The needle check, the proof that every needle lands on its printed mark: for
// each calibration row, turn the needle to that row's dial value, draw it,
// measure where the drawn needle points and look for a mark on the face in that
// direction. And the icon-frame check: every frame an icon can show exists.
#pragma once

#include <string>
#include <vector>

#include "bench/sim/run.h"

namespace bench {

// Tolerances of the check.
inline constexpr double check_degrees = 1.0;  // drawn needle against the row's direction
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

struct RowCheck {
    std::string gauge;
    std::string needle;  // "needle 0x1100"
    int row = 0;         // 1-based
    double value = 0;
    double expected = 0;  // direction of the row's point from the pivot, [0, 360)
    double drawn = 0;     // direction the drawn needle points, measured from its pixels
    Stroke mark;          // the mark on the face along the expected direction
    double mark_from = 0, mark_to = 0;  // radii searched for it
    int outside = 0;      // needle pixels drawn outside the gauge's background
    bool needle_ok = false;
    bool mark_ok = false;
    bool inside_ok = false;
    bool ok() const { return needle_ok && mark_ok && inside_ok; }
};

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

// Checks every row of every needle of a gauge. Each needle is driven straight
// through the needle model with the row's dial value (its value function is
// not called, so any dial value can be reached whatever reading it needs),
// moved there from its first row at its maximum travel and drawn alone; the
// face is everything drawn before the needle. With kx, ky the gauge is
// checked as a panel shows it stretched that many times (scaled.h), its
// directions and distances with it.
std::vector<RowCheck> check_gauge(GaugeHeader* gauge, Pictures& pictures, double kx = 1, double ky = 1);

std::string format(const RowCheck& row);

// What the records of a needle or icon say before anything is drawn: a
// needle must be able to move (its calibration rows point in at least two
// directions more than check_degrees apart), and the token it reads (its
// source variable; value functions are not called) should be one the
// catalogue knows, else a warning.
struct ReadingCheck {
    std::string gauge;
    std::string element;            // "needle 0x1100"
    bool needle = false;
    int rows = 0;                   // a needle's calibration rows
    int directions = 0;             // how many of them point in directions of their own
    std::vector<uint32_t> unknown;  // tokens read that the catalogue does not know
    bool ok() const { return !needle || directions >= 2; }
};

std::vector<ReadingCheck> check_readings(GaugeHeader* gauge);

// The lines worth printing: "GAUGE needle 0x1100 MISS: cannot move: ..." and
// "GAUGE needle 0x1100 warning: reads token 999, which is not in the
// catalogue", one per line; empty when there is nothing to say.
std::string format(const ReadingCheck& reading);

// One icon of a gauge: its frames are the bitmaps first .. first + frames - 1.
struct IconCheck {
    std::string gauge;
    std::string icon;  // "icon 0x2600"
    uint32_t first = 0;
    uint32_t frames = 0;
    std::vector<uint32_t> missing;  // frames without a bitmap
    bool ok() const { return frames > 0 && missing.empty(); }
};

// Checks every icon of a gauge: it has frames, and a bitmap for each.
std::vector<IconCheck> check_icons(GaugeHeader* gauge, const Module& module);

std::string format(const IconCheck& icon);

}  // namespace bench
