// The install text of a gauge module, read from the module itself through the
// bench, so that it always matches the build it ships with.
#pragma once

#include <string>

#include "bench/sim/panel.h"

namespace bench {

// Where the file goes; a panel.cfg window holding every gauge (below); the
// simulation variables each gauge reads (those the simulator refreshes for its needles, and those its value
// functions were seen reading in one update); the key events each active mouse
// area sends (its handler called once, at the area's centre). Calls the
// module's value functions and mouse handlers; throws Error if one fails.
std::string install_notes(const Module& module);

// A whole panel.cfg window of the module's gauges: [Window00] with size_mm
// (the panel picture's size), Background_color (its backdrop) and a gaugeNN
// line for every gauge at its place on that picture, at its own size.
std::string window_section(const Module& module, const Panel& panel, Pictures& pictures);

}  // namespace bench
