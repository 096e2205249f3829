// The needle check, the proof that every needle lands on its printed mark: for
// each calibration row, turn the needle to that row's dial value, draw it,
// measure where the drawn needle points and look for a mark on the face in that
// direction. And the icon-frame check: every frame an icon can show exists.
#pragma once

#include <string>
#include <vector>

#include "bench/core/marks.h"
#include "bench/sim/run.h"

namespace bench {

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
