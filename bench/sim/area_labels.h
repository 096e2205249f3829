// A gauge's mouse areas by label: each active area named by the key event its
// handler sends (the catalogue's label for it), found by clicking it; and the
// click that shows again what the gauge's icons showed.
#pragma once

#include <string>
#include <vector>

#include "bench/sim/service_table.h"
#include "model/records.h"

namespace bench {

struct AreaLabel {
    GaugeHeader* gauge = nullptr;
    const MouseRect* area = nullptr;
    int row = 0;              // 1-based row in the mouse list
    std::string label;        // the label of the event its handler sends, e.g. "NOSE RIGHT"; "" if none known
    std::vector<EventCall> events;  // what its handler sent
    std::vector<double> shows;      // what the gauge's icons' value functions return after a click here
    bool shown = false;             // a click here shows what the gauge's icons showed before labelling
};

// What the icons of a gauge show: each icon's value function's result, in
// drawing order. Throws Error if one fails.
std::vector<double> icon_values(const GaugeHeader* gauge);
// Clicks the labelled area whose click shows `values` (as icon_values gives
// them), if there is one; returns whether there was. Keeps nothing in the
// service log.
bool show_again(const std::vector<AreaLabel>& labels, const std::vector<double>& values);

// Labels every active area (kind 2 with a handler) of a gauge by the key event
// its handler sends, found by calling each handler once at the area's centre.
// What the gauge's icons showed before is then put back by clicking again the
// area that shows it, if any; the service log keeps none of these calls.
// Throws Error if a handler fails.
std::vector<AreaLabel> label_areas(GaugeHeader* gauge);

}  // namespace bench
