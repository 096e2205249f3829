/*
 * Takes the background's box from the run's first element, draws the whole gauge once at its own
 * size and stretches that picture onto the canvas; to_gauge undoes the same mapping for clicks.
 */
#include "bench/sim/scaled.h"

#include <algorithm>
#include <cmath>

namespace bench {

GaugeFrame gauge_frame(const GaugeRun& run, Pictures& pictures) {
    if (run.elements.empty()) return {};
    const ElementHeader& background = *run.elements.front().element;
    const Bitmap& bitmap = pictures.get(background.resource_id);
    return {.origin = background.position, .width = std::max(1, bitmap.width), .height = std::max(1, bitmap.height)};
}

Placement fit(const GaugeFrame& frame, double x, double y, double width, double height) {
    return {.x = x, .y = y, .kx = width / frame.width, .ky = height / frame.height};
}

void draw_placed(const GaugeRun& run, Pictures& pictures, Image& canvas, const GaugeFrame& frame, const Placement& at) {
    const Image own = draw(run, pictures);
    // Stepping back by the scaled origin puts the background's corner, not the gauge's, at (x, y).
    draw_stretched(canvas, own, at.x - frame.origin.x * at.kx, at.y - frame.origin.y * at.ky, at.kx, at.ky);
}

Image draw_sized(const GaugeRun& run, Pictures& pictures, int width, int height) {
    Image canvas(width, height);
    const GaugeFrame frame = gauge_frame(run, pictures);
    draw_placed(run, pictures, canvas, frame, fit(frame, 0, 0, width, height));
    return canvas;
}

Point to_gauge(const GaugeFrame& frame, const Placement& at, int px, int py) {
    // With kx 2 and x 0, pixels 4 and 5 give 2.25 and 2.75, both gauge column 2.
    return {frame.origin.x + to_pixel(std::floor((px + 0.5 - at.x) / at.kx)),
            frame.origin.y + to_pixel(std::floor((py + 0.5 - at.y) / at.ky))};
}

}  // namespace bench
