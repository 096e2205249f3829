// The gaugebench commands, callable in-process so that tests can run them.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bench/render.h"

namespace bench {

// What every command takes, as --help prints it.
extern const char* const usage_text;

// Runs one command line (without the program name); returns the exit code:
// 0 done, 1 the module or a check failed, 2 wrong arguments.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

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

// All gauges of a module on one labelled sheet.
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

// Writes text in a small built-in font, `scale` pixels per font pixel.
void draw_text(Image& canvas, int x, int y, const std::string& text, uint32_t rgb, int scale = 1);

}  // namespace bench
