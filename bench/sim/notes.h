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

// The window of the module's gauges that the notes give, as panel.cfg lines:
// its [Window Titles] line, then [Window00] with size_mm (the panel picture's
// size), position, visible=0 (opened from the simulator's menu), ident,
// Background_color (the panel's backdrop), an optional background file
// commented out, and a gaugeNN line for every gauge at its place on that
// picture, at its own size.
std::string window_section(const Module& module, const Panel& panel, Pictures& pictures);

// "Brenik gauges": the window's title, by which the simulator lists it.
std::string window_title(const Module& module);

// The window's ident=: the number the simulator knows it by; any number no
// other window of a panel.cfg has would do.
inline constexpr int window_ident = 10050;
// Its position=: where on the screen it opens.
inline constexpr int window_position = 7;

}  // namespace bench
