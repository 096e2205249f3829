/*
 * Writes what the live window shows as plain text, one fact a line with a keyword in front, for
 * tests to read. write_state builds the whole text through state_text before writing it, and does
 * nothing when no path is set. The gauges come first after a short head, then variables, events
 * and clock, and the workbench last. Many lines appear only when they apply, so a reader should
 * look for keywords and not count lines.
 */
#include "bench/front/window/state_file.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "bench/core/files.h"
#include "bench/core/hex.h"
#include "bench/front/window/view.h"
#include "model/dial.h"

namespace bench {

namespace {

// Where run g lies in the picture (a panel.cfg's gauge: its background's rectangle).
void write_place(std::ostream& out, const Loaded& loaded, size_t g) {
    // With a layout the rectangle is the gauge's frame scaled into the picture and rounded;
    // without one the panel's own places and sizes are already whole and are written as they are.
    if (loaded.layout) {
        const WindowLayout& layout = *loaded.layout;
        // Each run must have a gauge in the layout that carries its index, as the result is used
        // at once.
        const auto placed = std::find_if(layout.gauges.begin(), layout.gauges.end(),
                                         [&](const PlacedGauge& p) { return p.run == int(g); });
        const Placement at = layout.placement(*placed);
        out << to_pixel(std::round(at.x)) << " " << to_pixel(std::round(at.y)) << " "
            << to_pixel(std::round(placed->frame.width * at.kx)) << " "
            << to_pixel(std::round(placed->frame.height * at.ky)) << "\n";
    } else {
        const GaugeRun& run = loaded.panel.runs[g];
        const Point place = loaded.panel.places[g];
        out << place.x << " " << place.y << " " << run.width << " " << run.height << "\n";
    }
}

// Each gauge: where it lies, then its needles and icons.
void write_gauges(std::ostream& out, const Loaded& loaded) {
    for (size_t g = 0; g < loaded.runs().size(); ++g) {
        const GaugeRun& run = loaded.runs()[g];
        out << "gauge " << run.gauge->name << " ";
        write_place(out, loaded, g);
        for (const ElementState& state : run.elements) {
            // A needle gives two lines: the folded direction of its angle here, and the value it
            // stands at in the `dial` line below.
            if (state.element->kind == element_needle)
                out << "needle " << run.gauge->name << " " << describe(*state.element) << " "
                    << format_value(folded_direction(state.angle)) << "\n";
            // The frame is added to the icon's first resource id, so id 0x20 showing frame 3 is
            // written as 0x23.
            if (state.element->kind == element_icon)
                out << "frame " << run.gauge->name << " " << hex(state.element->resource_id + state.frame) << "\n";
            if (state.element->kind == element_needle) {
                const auto found = loaded.dial_tokens.find(state.element);
                // A needle without a dial token is formatted with token 0 and still gets its line.
                out << "dial " << run.gauge->name << " "
                    << format_dial(found == loaded.dial_tokens.end() ? 0 : found->second, state.value) << "\n";
            }
        }
    }
}

// The window's size, zoom and pane, the pointer, and with a panel.cfg the
// gauge lines as placed, their findings and what is unsaved.
void write_workbench(std::ostream& out, const View& view) {
    const Viewport& viewport = view.viewport;
    const Loaded* loaded = view.build.loaded.get();
    // The pane line names what can be seen: with the gauges page chosen but no panel.cfg to place,
    // it says `simulation`.
    out << "client " << viewport.client_width << " " << viewport.client_height << "\n"
        << "viewport " << viewport.width << " " << viewport.height << "\n"
        << "fit " << (viewport.fit ? "on" : "off") << "\n"
        << "pan " << viewport.pan_x << " " << viewport.pan_y << "\n"
        << "pane " << (!viewport.pane ? "hidden" : viewport.page == Page::gauges && can_place(view) ? "gauges" : "simulation")
        << "\n"
        << "help " << (view.help ? "on" : "off") << "\n";
    const bool layout = can_place(view);
    // A negative pointer x means there is no position to tell, so no `cursor` line is written; nor
    // is one off the picture.
    if (view.pointer.x >= 0 && on_picture(viewport, loaded, view.pointer.x, view.pointer.y)) {
        const PicturePoint at = to_picture(viewport, view.pointer.x, view.pointer.y);
        // The line holds window units first, then whole picture pixels. At picture x 150.5 with kx
        // 2 these are 75.25 and 150; without a layout the scale is 1.
        const double kx = layout ? loaded->layout->kx() : 1, ky = layout ? loaded->layout->ky() : 1;
        out << "cursor " << number_text(at.x / kx) << " " << number_text(at.y / ky) << " " << int(std::floor(at.x)) << " "
            << int(std::floor(at.y)) << "\n";
    }
    // Everything from here on concerns gauge lines, so without a panel.cfg the text ends here.
    if (!layout) return;
    const WindowLayout& placed = *loaded->layout;
    const Placing& placing = view.placing;
    out << "units " << number_text(placed.kx()) << " " << number_text(placed.ky()) << "\n"
        << "placing " << (placing.on ? "on" : "off") << "\n";
    if (placing.selected >= 0) out << "chosen " << placed.gauges[size_t(placing.selected)].line->key << "\n";
    for (size_t g = 0; g < placed.gauges.size(); ++g) {
        const GaugeLine& line = *placed.gauges[g].line;
        const GaugeNumbers numbers = numbers_of(line);
        out << "line " << line.key << " " << line.line << " " << number_text(numbers.x) << " " << number_text(numbers.y);
        // Width and height are optional in a gauge line and are written only where it gives them.
        if (numbers.width) out << " " << number_text(*numbers.width);
        if (numbers.height) out << " " << number_text(*numbers.height);
        out << "\n";
        // The findings are sized by relint, so the check covers a layout it has not yet gone over.
        if (g < placing.findings.size())
            for (const Finding& finding : placing.findings[g])
                out << "finding " << line.key << " " << finding.line << " "
                    << (finding.severity == Severity::error ? "error " : "warning ") << finding.text << "\n";
    }
    out << "unsaved " << unsaved_edits(view).size() << "\n"
        << "undo " << placing.undo.size() << "\n"
        << "message " << placing.message << "\n";
}

std::string state_text(const View& view) {
    std::ostringstream out;
    POINT origin{0, 0};
    // Turns the client area's corner into screen coordinates, so that a reader can turn positions
    // in the window into points on the screen.
    ClientToScreen(view.window, &origin);
    out << "inputs " << view.state.inputs << "\n"
        << "loads " << view.build.loads << "\n"
        << "zoom " << format_value(view.viewport.zoom) << "\n"
        << "origin " << origin.x << " " << origin.y << "\n";
    const Loaded* loaded = view.build.loaded.get();
    if (loaded) write_gauges(out, *loaded);
    for (const Listed& variable : view.variables.list)
        out << "var " << variable.token << " " << format_value(value_of(variable.token)) << "\n";
    out << "selected " << view.variables.selected << "\n";
    for (const std::string& event : view.events.lines) out << "event " << event << "\n";
    // A hover area must only be set while a build is loaded, because `loaded` is used here without
    // a check.
    if (view.hover.area)
        out << "hover " << loaded->runs()[size_t(view.hover.gauge)].gauge->name << " row " << view.hover.row
            << " cursor " << view.hover.area->cursor << "\n";
    out << "outlines " << (view.viewport.outlines ? "on" : "off") << "\n"
        << "focus " << (view.focused ? "on" : "off") << "\n";
    if (!view.saving.said.empty()) out << "saved " << view.saving.path << "\n";
    if (view.clock.replay)
        out << "replay " << view.clock.replay_updates << "\n"
            << "replay-at " << format_value(replay_time(view.clock)) << " " << replay_state(view.clock) << "\n";
    out << "error " << view.error << "\n";
    if (loaded)
        for (const std::string& error : loaded->stopped)
            if (!error.empty()) out << "stopped " << error << "\n";
    write_workbench(out, view);
    return out.str();
}

}  // namespace

void write_state(const View& view) {
    if (view.state.path.empty()) return;
    try {
        // The text is built inside the try as well, so an exception from formatting is dropped
        // just like one from writing.
        write_file(view.state.path, state_text(view), "state file");
    } catch (const std::exception&) {
        // The window goes on without it; the tests that read it say so.
    }
}

}  // namespace bench
