/*
 * Builds the install text by running the module. A panel started from the module gives the gauge
 * order, places and background sizes for the configuration lines; the updates and mouse handler
 * calls that follow then show what each gauge reads and sends. Both discoveries rest on the shared
 * service log: its length is noted before a call, and the entries added after that mark belong to
 * the call. The text therefore reports one update and one centre click, not every path the module
 * could take.
 */
#include "bench/notes.h"

#include <algorithm>
#include <cstdio>

#include "bench/panel.h"

namespace bench {

namespace {

std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name without a dot comes back whole, since substr takes npos as the rest of the string. Only
// the last extension goes, so "a.b.gau" gives "a.b".
std::string stem(const std::string& name) { return name.substr(0, name.find_last_of('.')); }

// Keeps first-seen order and drops 0, which here means no variable.
void add_once(std::vector<uint32_t>& list, uint32_t token) {
    if (token && std::find(list.begin(), list.end(), token) == list.end()) list.push_back(token);
}

// The kind decides which record the header begins, so the cast is made only after testing it.
uint32_t source_token(const ElementHeader& element) {
    if (element.kind == element_needle) return reinterpret_cast<const NeedleElement&>(element).source.token;
    if (element.kind == element_icon) return reinterpret_cast<const IconElement&>(element).source.token;
    return 0;
}

std::string join(const std::vector<uint32_t>& tokens) {
    std::string text;
    for (uint32_t token : tokens) text += (text.empty() ? "" : ", ") + std::to_string(token);
    return text;
}

}  // namespace

std::string window_section(const Module& module, const Panel& panel, Pictures& pictures) {
    const std::string name = stem(file_name(module.path));
    char line[256];
    std::snprintf(line, sizeof line, "[Window00]\nsize_mm=%d,%d\nBackground_color=%d,%d,%d\n", panel.width, panel.height,
                  red(panel_colour), green(panel_colour), blue(panel_colour));
    std::string text = line;
    for (size_t g = 0; g < panel.runs.size(); ++g) {
        const GaugeRun& run = panel.runs[g];
        // The first element of the run is taken as the background: its picture gives the line's
        // width and height, and its position shifts the gauge's place, so a place of 100 with a
        // background at 5 writes 105. Every run must hold at least one element, as front() on an
        // empty vector is undefined.
        const ElementHeader* background = run.elements.front().element;
        const Bitmap& bitmap = pictures.get(background->resource_id);
        std::snprintf(line, sizeof line, "gauge%02u=%s!%s, %d, %d, %d, %d\n", unsigned(g), name.c_str(), run.gauge->name,
                      int(panel.places[g].x + background->position.x), int(panel.places[g].y + background->position.y),
                      bitmap.width, bitmap.height);
        text += line;
    }
    return text;
}

std::string install_notes(const Module& module) {
    const std::string file = file_name(module.path);
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel panel = start_panel(module, pictures);
    char line[256];
    std::string text;
    auto add = [&](const std::string& more) { text += more + "\n"; };

    add(file + " - " + std::to_string(panel.runs.size()) + " gauges");
    add("");
    add("Installing");
    add("");
    add("1. Copy " + file + " into the simulator's Gauges folder, beside its other");
    add("   gauge files.");
    add("2. Add the gauges to the aircraft's panel.cfg (in its panel folder). The");
    add("   section below is a whole panel window: paste it as it stands (renumbered");
    add("   if the panel has a Window00 already), or copy its gaugeNN lines into a");
    add("   window of your own, renumbering them to follow the lines already there.");
    add("   Each line reads: gauge, x, y, width, height, in the window's size_mm");
    add("   units. The positions lay the gauges out as in panel.png; the sizes are");
    add("   each gauge's own, scale them as you like.");
    add("");
    text += window_section(module, panel, pictures);

    add("");
    add("Simulation variables each gauge reads (the simulator's token numbers)");
    add("");
    for (GaugeRun& run : panel.runs) {
        std::vector<uint32_t> sources, own;
        for (const ElementState& state : run.elements) add_once(sources, source_token(*state.element));
        const size_t before = service_log().reads.size();
        update(run);
        // Covers only this update's reads. Tokens already listed as sources are skipped, so own
        // keeps those the gauge reads by other means.
        for (size_t i = before; i < service_log().reads.size(); ++i) {
            const uint32_t token = service_log().reads[i].token;
            if (std::find(sources.begin(), sources.end(), token) == sources.end()) add_once(own, token);
        }
        std::string reads;
        if (!sources.empty()) reads = join(sources) + " (source variables)";
        // The separator appears only when both lists have entries, as in "12, 30 (source
        // variables); 7 (read by its value functions themselves)".
        if (!own.empty()) reads += (reads.empty() ? "" : "; ") + join(own) + " (read by its value functions themselves)";
        std::snprintf(line, sizeof line, "  %-14s %s", run.gauge->name, reads.empty() ? "none" : reads.c_str());
        add(line);
    }

    add("");
    add("Key events the gauges' mouse areas send");
    add("");
    bool any = false;
    for (const GaugeRun& run : panel.runs) {
        int row = 0;
        // The walk ends at a null list, at a mouse_end row or after 1000 rows, so a list lacking
        // its end row cannot keep it going forever.
        for (const MouseRect* rect = run.gauge->mouse_rects; rect && rect->kind != mouse_end && row < 1000; ++rect) {
            ++row;
            if (rect->kind != mouse_area || !rect->handler) continue;
            const MouseBox& box = rect->box;
            const size_t before = service_log().events.size();
            // Really runs the handler, with the area's own flags, at its centre: x 10 and width 40
            // give 30.
            call_mouse_handler(*rect, run.gauge, {box.x + box.width / 2, box.y + box.height / 2}, rect->mouse_flags);
            std::string events;
            for (size_t i = before; i < service_log().events.size(); ++i) {
                const EventCall& event = service_log().events[i];
                char one[64];
                std::snprintf(one, sizeof one, "%s%u (0x%X) value %u", events.empty() ? "" : ", ",
                              unsigned(event.event_id), unsigned(event.event_id), unsigned(event.value));
                events += one;
            }
            std::snprintf(line, sizeof line, "  %-14s area (%d, %d) %dx%d: %s", run.gauge->name, int(box.x), int(box.y),
                          int(box.width), int(box.height), events.empty() ? "no key event" : events.c_str());
            add(line);
            any = true;
        }
    }
    if (!any) add("  none: no gauge has an active mouse area");

    add("");
    add("The bench");
    add("");
    add("gaugebench.exe stands in for the simulator: \"gaugebench view " + file + "\" shows");
    add("the gauges live in a window, with every variable above at hand to change and");
    add("the mouse areas clickable; \"gaugebench --help\" lists its other commands. It");
    add("runs the module's code in its own process: load only modules you trust.");
    return text;
}

}  // namespace bench
