// The panel lint: what would go wrong in the simulator with a panel.cfg and
// the loaded module, one finding per fault, at the line that causes it.
//
// Errors: a line that cannot be read, a gauge its module does not have (with
// the nearest real name, in any case), a module not found that a found one's
// name is near (a misspelling), a module found that cannot be loaded, a
// background that is missing or is not a readable picture. Warnings: a
// module not found (with the folders looked in), gauges wholly or partly
// outside their window, gauges overlapping one another (boxes too), a gauge
// drawn more than 10 % out of its background's shape, a mouse area under 8 x 8
// screen pixels, a duplicate key, a gap in the gauge or window numbering, and
// the other reading faults of panel_cfg.h.
#pragma once

#include <string>
#include <vector>

#include "bench/designer/panel_window.h"

namespace bench {

inline constexpr double lint_aspect_tolerance = 0.10;  // out of shape by more than this
inline constexpr double lint_click_pixels = 8;         // smallest mouse area, each way, in screen pixels

// What keeps a module's gauges from being drawn live, at a line naming it:
// not found (where it was looked for, and a module of a near name: an error
// when there is one, since the line most likely misspells it, else a
// warning), or found and not loadable (an error).
Finding module_finding(const GaugeLine& line, const PanelModule& module, const PanelModules& modules);

// The findings of one window as laid out (its reading findings not included).
std::vector<Finding> lint_window(const WindowLayout& layout, const PanelModules& modules);

// Every finding of the panel.cfg with its modules: reading, and each
// window's layout and lint, in line order.
std::vector<Finding> lint_panel(const PanelCfg& cfg, PanelModules& modules);
// The same into `findings`, returning each window as laid out, for what is
// checked next.
std::vector<WindowLayout> lint_panel(const PanelCfg& cfg, PanelModules& modules, std::vector<Finding>& findings);

// The needle check (bench/sim/check.h) of every gauge drawn live, at each
// size the panels draw it, and what its records say, once per gauge, as
// findings at its line. A size at which a row misses is a warning naming the
// marks lost and the smallest size, at the same shape, from which every size
// up passes: tried a window unit of width at a time, down from the size at
// which the gauge is drawn at least its own size each way (or from
// needle_search_reach times the size drawn, when it is drawn that large
// already) to the first size that misses. A needle that cannot move, or a
// gauge that cannot be checked, is an error.
inline constexpr double needle_search_reach = 2;

struct NeedleFindings {
    std::vector<Finding> findings;
    int rows = 0;    // calibration rows checked
    int missed = 0;  // of them, those that missed
};
NeedleFindings check_needles(const std::vector<WindowLayout>& layouts);

// The name among `names` nearest to `name` (fewest single-letter edits, a
// letter in the other case counting almost nothing: a slip of case is always
// near), or "" when none is near enough to be a misspelling.
std::string nearest_name(const std::string& name, const std::vector<std::string>& names);

}  // namespace bench
