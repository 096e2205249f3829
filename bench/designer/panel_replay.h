// A flight replayed on a window of a panel.cfg: `replay MODULE FLIGHT.csv
// --cfg PANEL.CFG [--window NAME]` writes the window as the simulator shows
// it, its gauges of the module moving, at the window's picture size.
#pragma once

#include <iosfwd>
#include <string>

#include "bench/sim/replay.h"

namespace bench {

struct WindowReplay {
    std::string cfg;
    std::string window;  // as pick_window takes it; empty: the first
    std::string output;  // as write_replay takes it
    int every = 1;
};

// Lays the window out, prints its findings to `err` (what has an error is
// left out, as the simulator leaves it out), and plays the timeline on it.
// Throws Error.
ReplayWritten write_window_replay(const Module& module, const Timeline& timeline, const WindowReplay& replay,
                                  std::ostream& err, int threads = worker_count());

}  // namespace bench
