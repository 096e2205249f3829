// The panel: every gauge of a module (or those chosen) laid out on one
// labelled sheet, as the panel picture and the live window show them.
#pragma once

#include <vector>

#include "bench/sim/run.h"

namespace bench {

// The panel showing through the black surrounds of the gauges.
inline constexpr uint32_t panel_colour = 0x3c423c;

struct Panel {
    std::vector<GaugeRun> runs;
    std::vector<Point> places;  // top-left of each gauge on the sheet
    int width = 0;
    int height = 0;
};

Panel start_panel(const Module& module, Pictures& pictures);
// The same layout for the gauges given, in that order.
Panel start_panel(const std::vector<GaugeHeader*>& chosen, Pictures& pictures);
// Draws every gauge (or only each gauge's background) with its label.
Image draw_panel(const Panel& panel, Pictures& pictures, bool backgrounds_only = false);

}  // namespace bench
