/*
 * Lays gauges out in a grid of equal cells and draws them on one sheet. start_panel starts a run
 * for each gauge and fixes its place; draw_panel later paints the runs as they stand, pairing
 * runs[g] with places[g], so both lists must keep the same order and length.
 */
#include "bench/sim/panel.h"

#include <algorithm>

namespace bench {

namespace {

constexpr int panel_columns = 3;
constexpr int panel_margin = 12;
constexpr int panel_label = 24;
constexpr int label_scale = 2;
constexpr uint32_t label_colour = 0xe6e6dc;

}  // namespace

Panel start_panel(const Module& module, Pictures& pictures) { return start_panel(gauges(module), pictures); }

Panel start_panel(const std::vector<GaugeHeader*>& chosen, Pictures& pictures) {
    Panel panel;
    int cell_w = 0, cell_h = 0;
    for (GaugeHeader* gauge : chosen) {
        panel.runs.push_back(start_gauge(gauge, pictures));
        cell_w = std::max(cell_w, panel.runs.back().width);
        cell_h = std::max(cell_h, panel.runs.back().height);
    }
    cell_w += panel_margin;
    cell_h += panel_margin + panel_label;
    // With 4 gauges, the largest 200x150, a cell is 212x186. Gauge 3 starts the second row at (12,
    // 198), and the sheet is 12 + 3 * 212 = 648 by 12 + 2 * 186 = 384.
    const int count = int(panel.runs.size());
    for (int i = 0; i < count; ++i)
        panel.places.push_back({panel_margin + (i % panel_columns) * cell_w, panel_margin + (i / panel_columns) * cell_h});
    panel.width = panel_margin + std::min(count, panel_columns) * cell_w;
    panel.height = panel_margin + (count + panel_columns - 1) / panel_columns * cell_h;
    return panel;
}

Image draw_panel(const Panel& panel, Pictures& pictures, bool backgrounds_only) {
    Image sheet(panel.width, panel.height, opaque(panel_colour));
    for (size_t g = 0; g < panel.runs.size(); ++g) {
        const GaugeRun& run = panel.runs[g];
        const Point at = panel.places[g];
        std::vector<bool> include;
        // An empty `include` draws every element.
        if (backgrounds_only) {
            include.assign(run.elements.size(), false);
            include[0] = true;
        }
        draw(run, pictures, sheet, at.x, at.y, include);
        draw_text(sheet, at.x, at.y + run.height + 5, run.gauge->name, label_colour, label_scale);
    }
    return sheet;
}

}  // namespace bench
