// One window of a panel.cfg laid out as the simulator shows it.
//
// - The window's coordinate space is size_mm: every gauge position and size
//   is in its units. Without size_mm it is the background's size in pixels
//   (else pixel_size); with a width alone the height follows the background's
//   aspect (else pixel_size's; else it is square).
// - The picture has the background's pixel resolution (else pixel_size's,
//   else size_mm taken as pixels); the background fills it, else the
//   Background_color, else the bench's backdrop.
// - A gauge of a module loaded (panel_modules.h says how each line's module
//   is found) is drawn live, its background stretched over its rectangle:
//   with no size the background's size in window units; with a width alone
//   the height follows the background's aspect. Gauges of modules not found
//   or not loadable are labelled boxes (a square with a width alone), or a
//   marker where they have no size.
// - Gauges are drawn in file order, later ones over earlier ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bench/core/panel_cfg.h"
#include "bench/designer/panel_modules.h"
#include "bench/sim/scaled.h"

namespace bench {

inline constexpr uint32_t placeholder_colour = 0xf0c040;  // the box of a gauge of a module not loaded
inline constexpr uint32_t unknown_colour = 0xff5050;      // the box of a gauge its module does not have
inline constexpr uint32_t stopped_colour = 0xb41010;      // the frame of a gauge whose routines failed

struct PlacedGauge {
    const GaugeLine* line = nullptr;
    PanelModule* module = nullptr;  // the module the line names
    bool ours = false;              // that module is loaded
    GaugeHeader* gauge = nullptr;   // ours, and the module has that gauge
    int run = -1;                  // its GaugeRun in the layout
    GaugeFrame frame;              // its background, for a gauge drawn live
    bool sized = false;            // false: a marker for a foreign gauge without a size
    double x = 0, y = 0, width = 0, height = 0;  // window units
};

struct WindowLayout {
    const PanelCfg* cfg = nullptr;
    const WindowSection* window = nullptr;
    double units_width = 1, units_height = 1;  // the coordinate space (size_mm)
    int width = 1, height = 1;                 // the picture, in pixels
    std::optional<Bitmap> background;
    std::string background_path;  // the file read
    std::vector<std::string> files;  // the background files read or looked for, to watch
    std::optional<unsigned> colour;
    std::vector<PlacedGauge> gauges;  // in file order
    std::vector<GaugeRun> runs;
    std::vector<Finding> findings;  // what laying it out found: a background missing or unreadable, no size

    double kx() const { return width / units_width; }  // pixels per unit
    double ky() const { return height / units_height; }
    // Where a gauge drawn live lies in the picture.
    Placement placement(const PlacedGauge& gauge) const;
};

// Lays the window out. Gauges of the modules loaded start as start_gauge()
// starts them. Never throws for faults of the panel.cfg or its background:
// they become findings.
WindowLayout lay_out(const PanelCfg& cfg, const WindowSection& window, PanelModules& modules);

// Settles every run (bench/sim/run.h): the runs of one gauge read the same
// variables from the same start, so the first settled stands for the others.
// Returns each run's error, "" for those settled: a run whose routines fail
// stops where it stood and the others go on.
std::vector<std::string> settle_runs(std::vector<GaugeRun>& runs);

// Where the gauge lies in window units, from its line's numbers (and, drawn
// live, its background's shape): as lay_out places it, and again whenever the
// line's numbers change.
void place_from_line(PlacedGauge& placed);

// Draws the window as its gauges stand now; or as `runs` (in place of
// layout.runs, alike but for where their needles stand) have them.
Image draw_window(const WindowLayout& layout);
Image draw_window(const WindowLayout& layout, const std::vector<GaugeRun>& runs);

// Frames each run whose `stopped` entry holds an error: a red frame over it
// and the word STOPPED.
void draw_stopped(Image& canvas, const WindowLayout& layout, const std::vector<std::string>& stopped);

// The gauge drawn live under picture pixel (px, py), the topmost one, and the
// point of its own coordinates there.
struct GaugeHit {
    size_t gauge = 0;  // index into layout.gauges
    Point point{0, 0};
};
std::optional<GaugeHit> gauge_at(const WindowLayout& layout, int px, int py);

}  // namespace bench
