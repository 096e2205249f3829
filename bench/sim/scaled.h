// Gauges at any size, as a panel shows them: the gauge is drawn at its own
// size and its picture stretched so that its background covers the
// rectangle the panel gives it; clicks come back through the same scaling.
#pragma once

#include <optional>

#include "bench/sim/run.h"

namespace bench {

// A canvas coordinate as a whole number, held within +-2^24 so that nothing
// off the canvas, however far, overflows.
inline int to_pixel(double value) {
    return value > 16777216.0 ? 16777216 : value < -16777216.0 ? -16777216 : int(value);  // NaN: 0
}

// Draws `image` over `canvas` with its top-left corner at (x, y), each of its
// pixels covering kx by ky canvas pixels (fractions too). Each canvas pixel
// takes the average of the image area it covers, so shrinking keeps thin lines
// as fainter ones and the transparent parts stay transparent.
void draw_stretched(Image& canvas, const Image& image, double x, double y, double kx, double ky);

// The image stretched kx by ky times on a canvas of its own (a copy at 1, 1).
Image stretched(const Image& image, double kx, double ky);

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
