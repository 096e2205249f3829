// Gauges at any size, as a panel shows them: the gauge is drawn at its own
// size and its picture stretched (draw_stretched, bench/core/canvas.h) so that
// its background covers the rectangle the panel gives it; clicks come back
// through the same scaling.
#pragma once

#include <optional>

#include "bench/sim/run.h"

namespace bench {

// Where a gauge's background lies in its own coordinates: what a panel's
// rectangle covers.
struct GaugeFrame {
    Point origin{0, 0};
    int width = 1;
    int height = 1;
};

GaugeFrame gauge_frame(const GaugeRun& run, Pictures& pictures);

// A gauge placed on a canvas: its background's top-left at (x, y), stretched
// kx by ky times.
struct Placement {
    double x = 0, y = 0;
    double kx = 1, ky = 1;
};

// The placement that fits the gauge's background to the rectangle.
Placement fit(const GaugeFrame& frame, double x, double y, double width, double height);

// Draws the run as placed.
void draw_placed(const GaugeRun& run, Pictures& pictures, Image& canvas, const GaugeFrame& frame, const Placement& at);

// The gauge alone at `width` x `height` pixels, its background filling it.
Image draw_sized(const GaugeRun& run, Pictures& pictures, int width, int height);

// The point of the gauge's own coordinates under canvas pixel (px, py), taken
// at the pixel's centre.
Point to_gauge(const GaugeFrame& frame, const Placement& at, int px, int py);

}  // namespace bench
