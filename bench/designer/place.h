// The place command: one gauge line of a panel.cfg moved or resized from the
// command line, the same edit the live window saves (bench/core/panel_edit.h).
#pragma once

#include <iosfwd>
#include <string>

#include "bench/core/panel_edit.h"

namespace bench {

// place MODULE --cfg PANEL.CFG KEY X,Y[,W,H] [--window NAME]
struct PlaceRequest {
    std::string module;
    std::string cfg;
    std::string gauges_folder;   // --gauges DIR: where the line's module is looked for first (panel_modules.h)
    std::string program_folder;  // where it is looked for last
    std::string window;  // as pick_window takes it; empty: the first
    std::string key;     // the gauge line's key, in any case: gauge03
    GaugeNumbers numbers;
};

// Sets the line's numbers, keeping the old file as PANEL.CFG.bak; prints what
// changed and what the lint finds on that line now. Throws Error naming the
// file, window or key at fault.
int place_gauge(const PlaceRequest& request, std::ostream& out);

}  // namespace bench
