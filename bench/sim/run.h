// A gauge run as the simulator makes it: the state of each needle (through the
// needle model of model/dial.h) and icon, the update loop, drawing the element
// chain (children over parents, pure black transparent), hit-testing the mouse
// list and clicking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/core/canvas.h"
#include "bench/sim/loader.h"
#include "bench/sim/service_table.h"

namespace bench {

// One element of a gauge and what the bench keeps for it between updates.
struct ElementState {
    ElementHeader* element = nullptr;
    double angle = 0;   // needle: unwound direction it stands at
    double target = 0;  // needle: unwound direction it is heading for
    double value = 0;   // needle: the dial value its value function last returned
    int frame = 0;      // icon: frame shown
};

// A gauge being shown. Needles start at their first calibration row, icons
// at frame 0.
struct GaugeRun {
    GaugeHeader* gauge = nullptr;
    std::vector<ElementState> elements;  // drawing order
    int width = 0;                       // gauge area covered by its images
    int height = 0;
};

GaugeRun start_gauge(GaugeHeader* gauge, Pictures& pictures);

// One update, as the simulator makes it: for each needle, refresh its source
// variable (unless its token is 0), call its value function and move it
// towards that value's direction by at most its maximum travel; for each
// icon, refresh its source, call its value function and pick the frame.
void update(GaugeRun& run);

// True once every needle stands at its target.
bool settled(const GaugeRun& run);

// The most updates the bench makes of a gauge at once: settling stops there,
// and render --updates goes no further (each update calls into the module, a
// fraction of a millisecond under Wine).
inline constexpr int most_updates = 10000;

// Updates until settled, at most `limit` times; returns the updates made.
int settle(GaugeRun& run, int limit = most_updates);

// Frame an icon shows for a value: truncated, held within [0, frame count - 1];
// NaN shows frame 0.
int icon_frame(const IconElement& icon, double value);

// The bitmap an element shows: its picture, or an icon's frame.
uint32_t picture_id(const ElementState& state);

// Draws the elements of the run whose index `include` accepts (all by
// default) over `canvas`, at offset (ox, oy).
void draw(const GaugeRun& run, Pictures& pictures, Image& canvas, int ox = 0, int oy = 0,
          const std::vector<bool>& include = {});
Image draw(const GaugeRun& run, Pictures& pictures, const std::vector<bool>& include = {});

// Short label for an element, e.g. "needle 0x1100".
std::string describe(const ElementHeader& element);

// A click on a gauge: the active area hit (kind 2; its box covers x .. x+w-1,
// y .. y+h-1), or none, and the key events the handler sent.
struct ClickResult {
    const MouseRect* area = nullptr;
    int row = 0;  // 1-based row of the area in the mouse list
    uint32_t flags = 0;
    int32_t returned = 0;
    std::vector<EventCall> events;
};

// The active area (kind 2, with a handler) of the gauge that holds `point`,
// the first in list order; 0 for none. `row` gets its 1-based list row.
const MouseRect* area_at(const GaugeHeader* gauge, Point point, int* row = nullptr);

// Hit-tests the gauge's active areas and calls the handler of the one hit with
// the point and the flags (the area's own mouse flags when none are given).
ClickResult click(GaugeHeader* gauge, Point point, std::optional<uint32_t> flags = std::nullopt);

}  // namespace bench
