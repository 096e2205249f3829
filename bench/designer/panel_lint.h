// The panel lint: what would go wrong in the simulator with a panel.cfg and
// the loaded module, one finding per fault, at the line that causes it.
//
// Errors: a line that cannot be read, a gauge of this module that it does not
// have (with the nearest real name), a background that is missing or is not a
// readable picture. Warnings: gauges wholly or partly outside their window,
// this module's gauges overlapping one another, a gauge drawn more than 10 %
// out of its background's shape, a mouse area under 8 x 8 screen pixels, a
// duplicate key, a gap in the gauge or window numbering, and the other
// reading faults of panel_cfg.h.
#pragma once

#include <string>
#include <vector>

#include "bench/designer/panel_window.h"

namespace bench {

inline constexpr double lint_aspect_tolerance = 0.10;  // out of shape by more than this
inline constexpr double lint_click_pixels = 8;         // smallest mouse area, each way, in screen pixels

// The findings of one window as laid out (its reading findings not included).
std::vector<Finding> lint_window(const WindowLayout& layout, const Module& module);

// Every finding of the panel.cfg for the module: reading, and each window's
// layout and lint, in line order.
std::vector<Finding> lint_panel(const PanelCfg& cfg, const Module& module, Pictures& pictures);
// The same into `findings`, returning each window as laid out, for what is
// checked next.
std::vector<WindowLayout> lint_panel(const PanelCfg& cfg, const Module& module, Pictures& pictures,
                                     std::vector<Finding>& findings);

// The name among `names` nearest to `name` (fewest single-letter edits, case
// counting half), or "" when none is near enough to be a misspelling.
std::string nearest_name(const std::string& name, const std::vector<std::string>& names);

}  // namespace bench
