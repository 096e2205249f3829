/*
 * Builds the plain-text install notes of a gauge module by running its gauges in the bench.
 * install_notes starts one panel, and that panel supplies the gauge count, the panel.cfg window,
 * the sizes and the variables, so the figures agree with each other. What a gauge reads is found
 * partly from its element records and partly by updating it once and looking at what the service
 * log gained; what its mouse areas send comes from label_areas. The helpers at the top shorten
 * names and fold text to the console's width. window_section can also be called by itself on a
 * panel already started.
 */
#include "bench/sim/notes.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench/core/catalogue.h"
#include "bench/sim/area_labels.h"
#include "bench/core/pe.h"
#include "bench/core/text.h"
#include "bench/sim/panel.h"

namespace bench {

namespace {

// Takes either separator, so "sim\Gauges/a.gau" gives "a.gau". A path that ends in a separator
// gives an empty name.
std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "a.b.gau" becomes "a.b". Without a dot, find_last_of returns npos and
// substr keeps the whole name.
std::string stem(const std::string& name) { return name.substr(0, name.find_last_of('.')); }

// Token 0 means no variable and is dropped. The list keeps its tokens in the order they were first
// met.
void add_once(std::vector<uint32_t>& list, uint32_t token) {
    if (token && std::find(list.begin(), list.end(), token) == list.end()) list.push_back(token);
}

// The kind tells which larger record this header belongs to, so it must be tested before either
// cast. Other kinds give 0, which add_once ignores.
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

// The file version in the module's version record, "1.0.0" (a fourth part
// only when it is not 0), or empty when the module has none.
std::string module_version(const Module& module) {
    const std::optional<FileVersion> version = file_version(module.image);
    if (!version) return "";
    char text[64];
    // The build number is passed in both cases, since printf ignores arguments its format does not
    // use. Four numbers of ten digits and three dots make 43 characters, which fit the buffer.
    std::snprintf(text, sizeof text, version->build ? "%u.%u.%u.%u" : "%u.%u.%u", version->major, version->minor,
                  version->patch, version->build);
    return text;
}

// `lead`, then `text` filled within the console's width, its later lines
// indented by `hang`.
std::string filled(const std::string& lead, std::string_view text, size_t hang) {
    std::string out;
    // Each line is filled to the width less `hang`, the first included, so `lead` must be no wider
    // than `hang` for the first line to fit. A shorter lead, such as 2 columns against a hang of
    // 6, just ends that line up to 4 columns early. If fill gives no lines, the lead is not
    // written either.
    for (const std::string& line : fill(text, text_columns - hang)) {
        if (out.empty())
            out += lead;
        else
            out.append("\n").append(hang, ' ');
        out += line;
    }
    return out;
}

// A row of a two-column list: `name` padded to its column, then the parts,
// "; " between them, on one line when they fit, else each on lines of its own.
std::string row(const std::string& name, const std::vector<std::string>& parts) {
    char lead[64];
    // The lead is 2 + 14 + 1 = 17 columns for a name of up to 14 characters. A longer name widens
    // the lead instead of being cut at the column, which is why the hang is measured from the
    // finished lead.
    std::snprintf(lead, sizeof lead, "  %-14s ", name.c_str());
    const size_t hang = std::string_view(lead).size();
    std::string all;
    for (const std::string& part : parts) {
        if (!all.empty()) all += "; ";
        all += part;
    }
    if (hang + all.size() <= text_columns) return filled(lead, all, hang);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += "\n";
        // Only the first part carries the name; the others start with blanks of the same width, so
        // the parts line up. Each part but the last keeps its ";".
        out += filled(i ? std::string(hang, ' ') : std::string(lead), parts[i] + (i + 1 < parts.size() ? ";" : ""), hang);
    }
    return out;
}

}  // namespace

std::string window_section(const Module& module, const Panel& panel, Pictures& pictures) {
    const std::string name = stem(file_name(module.path));
    char line[256];
    // size_mm is given the panel's size in pixels, so one unit of the window is one pixel of the
    // panel picture and the gauge lines below can use places and bitmap sizes unchanged.
    std::snprintf(line, sizeof line,
                  "[Window Titles]\nWindow00=%s\n\n[Window00]\nsize_mm=%d,%d\nposition=%d\nvisible=0\nident=%d\n"
                  "Background_color=%d,%d,%d\n",
                  window_title(module).c_str(), panel.width, panel.height, window_position, window_ident,
                  red(panel_colour), green(panel_colour), blue(panel_colour));
    std::string text = line;
    text += "// optional: a background BMP in the panel folder; delete the // to use it\n";
    text += "//file=" + name + "_background.bmp\n";
    for (size_t g = 0; g < panel.runs.size(); ++g) {
        const GaugeRun& run = panel.runs[g];
        // The gauge line gives the corner and size of the background, not of everything drawn, so
        // the background's own position is added to the gauge's place: a place of (12, 12) and a
        // background at (3, 5) give 15, 17. The first element is taken as the background, so each
        // run needs at least one element.
        const ElementHeader* background = run.elements.front().element;
        const Bitmap& bitmap = pictures.get(background->resource_id);
        std::snprintf(line, sizeof line, "gauge%02u=%s!%s, %d, %d, %d, %d\n", unsigned(g), name.c_str(), run.gauge->name,
                      int(panel.places[g].x + background->position.x), int(panel.places[g].y + background->position.y),
                      bitmap.width, bitmap.height);
        text += line;
    }
    return text;
}

// Both the [Window Titles] line and the instructions take the title from here, so the name the
// user is told to look for is the one the panel.cfg gives.
std::string window_title(const Module& module) { return stem(file_name(module.path)) + " gauges"; }

std::string install_notes(const Module& module) {
    const std::string file = file_name(module.path);
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel panel = start_panel(module, pictures);
    char line[256];
    std::string text;
    auto add = [&](const std::string& more) { text += more + "\n"; };

    const std::string version = module_version(module);
    add(file + (version.empty() ? "" : ", version " + version) + " - " + std::to_string(panel.runs.size()) + " gauges");
    add("");
    add("Installing");
    add("");
    const std::string title = window_title(module);
    add("1. Copy " + file + " into the simulator's Gauges folder, beside its other");
    add("   gauge files.");
    add("2. Add the gauges to the aircraft's panel.cfg (in its panel folder) as a");
    add("   window of their own, with the lines below: the Window00 line goes into");
    add("   the panel.cfg's [Window Titles] section (add that section if there is");
    add("   none), the [Window00] section after the panel's other windows. If the");
    add("   panel has a Window00 already, give both the next free number instead");
    add("   (Window03 and [Window03], say). Or copy the gaugeNN lines into a window");
    add("   of your own, renumbering them to follow the lines already there.");
    add("3. In the simulator, open the window from its panel (instrument) menu,");
    add("   which lists the window by its title, \"" + title + "\". It starts hidden");
    // Taken from the same constant as the ident= line of window_section, so the two stay in step.
    add("   (visible=0; visible=1 shows it when the aircraft loads). ident=" + std::to_string(window_ident) + " is");
    add("   the number the simulator knows the window by: it is arbitrary, any");
    add("   number that no other window of the panel.cfg has will do.");
    add("");
    add("The window's other keys: size_mm= gives the units of the gauge lines'");
    add("positions and sizes, position= where on the screen the window opens,");
    add("Background_color= the colour behind the gauges (red, green, blue), and");
    add("file= a background picture, a BMP in the panel folder, which is left out");
    add("here (remove the // before it to use one).");
    add("Each gauge line reads: gauge, x, y, width, height, in size_mm units. The");
    add("positions lay the gauges out as in panel.png; the sizes are each gauge's");
    add("own, scale them as you like. Width and height are the size the gauge's");
    add("background picture is drawn at; everything else on the gauge is scaled");
    add("with it. Where a gauge draws beyond its background (see Sizes below),");
    add("that part is scaled alike, so the whole gauge covers its drawn size times");
    add("width / background width.");
    add("");
    // window_section ends its own lines, so its text is appended directly; `add` would put a
    // second newline after it.
    text += window_section(module, panel, pictures);

    add("");
    add("Sizes: each gauge's background, and the whole drawn size where it is larger");
    add("");
    for (const GaugeRun& run : panel.runs) {
        const ElementHeader* background = run.elements.front().element;
        const Bitmap& bitmap = pictures.get(background->resource_id);
        // The short form is for a background at (0, 0) that is as large as the whole run.
        // Otherwise both sizes are given: a 100x80 background at (5, 0) with nothing beyond it
        // makes the run 105 wide and reads "100x80 background, 105x80 drawn (background at (5,
        // 0))".
        if (run.width == bitmap.width && run.height == bitmap.height && !background->position.x &&
            !background->position.y)
            std::snprintf(line, sizeof line, "%dx%d", bitmap.width, bitmap.height);
        else
            std::snprintf(line, sizeof line, "%dx%d background, %dx%d drawn (background at (%d, %d))", bitmap.width,
                          bitmap.height, run.width, run.height, int(background->position.x),
                          int(background->position.y));
        add(row(run.gauge->name, {line}));
    }

    add("");
    add("Simulation variables each gauge reads (the simulator's token numbers)");
    add("");
    std::vector<uint32_t> all_read;
    for (GaugeRun& run : panel.runs) {
        std::vector<uint32_t> sources, own;
        for (const ElementState& state : run.elements) add_once(sources, source_token(*state.element));
        // The log keeps the reads of earlier gauges, so its length before the update marks where
        // this gauge's reads begin. Nothing else may run a gauge between this line and the loop
        // below.
        const size_t before = service_log().reads.size();
        update(run);
        for (size_t i = before; i < service_log().reads.size(); ++i) {
            const uint32_t token = service_log().reads[i].token;
            // A token already named by an element record is left out, even if a value function
            // reads it too. With 4 in sources and new reads of 4, 9 and 9, `own` becomes just 9.
            if (std::find(sources.begin(), sources.end(), token) == sources.end()) add_once(own, token);
        }
        std::vector<std::string> reads;
        if (!sources.empty()) reads.push_back(join(sources) + " (refreshed by the simulator for its needles)");
        if (!own.empty()) reads.push_back(join(own) + " (read by the gauge itself)");
        if (reads.empty()) reads.push_back("none");
        add(row(run.gauge->name, reads));
        for (uint32_t token : sources) add_once(all_read, token);
        for (uint32_t token : own) add_once(all_read, token);
    }
    // Tokens were gathered gauge by gauge; sorting puts the list below in token order, whatever
    // the order of the gauges.
    std::sort(all_read.begin(), all_read.end());

    add("");
    add("The variables: token, name, the simulator's unit -> what the dial shows");
    add("");
    for (uint32_t token : all_read) {
        add(filled("  ", describe_variable(token), 6));
        const Variable* variable = find_variable(token);
        // find_variable can give null, and the example below uses units[1], so both must be
        // checked first.
        if (variable && variable->units.size() > 1)
            add(filled("      ",
                       "in the bench also typed as " + unit_list(token) + ", e.g. " + std::to_string(token) + "=75 " +
                           std::string(variable->units[1].symbol),
                       8));
    }

    add("");
    add("Key events the gauges' mouse areas send, each area by its label");
    add("");
    std::vector<std::string> starts;
    for (const GaugeRun& run : panel.runs) {
        // Labelled once for each gauge and used twice: for the rows here and for the starting
        // positions further down.
        const std::vector<AreaLabel> labels = label_areas(run.gauge);
        for (const AreaLabel& area : labels) {
            const MouseBox& box = area.area->box;
            std::string events;
            for (const EventCall& event : area.events) {
                char one[64];
                // Event 256 with value 1 is written "256 (0x100) value 1". The longest text,
                // separator included, is 42 characters, which fit `one`.
                std::snprintf(one, sizeof one, "%s%u (0x%X) value %u", events.empty() ? "" : ", ",
                              unsigned(event.event_id), unsigned(event.event_id), unsigned(event.value));
                events += one;
            }
            std::snprintf(line, sizeof line, "%-11s area (%d, %d) %dx%d: %s", area.label.empty() ? "-" : area.label.c_str(),
                          int(box.x), int(box.y), int(box.width), int(box.height),
                          events.empty() ? "no key event" : events.c_str());
            add(row(run.gauge->name, {line}));
        }
        // A switch that reads nothing shows only the clicks on it.
        bool icon = false, reads = false;
        for (const ElementState& state : run.elements) {
            icon |= state.element->kind == element_icon;
            reads |= source_token(*state.element) != 0;
        }
        // A needle counts as reading even when its source token is 0, so a gauge that has one is
        // not put in `starts`.
        for (const ElementState& state : run.elements)
            if (state.element->kind == element_needle) reads = true;
        for (const AreaLabel& area : labels)
            if (area.shown && icon && !reads && !area.label.empty())
                starts.push_back(std::string(run.gauge->name) + " shows " + area.label);
    }
    // Tests that the loop added no row: the text then still ends with the heading's last word and
    // the blank line, while a row ends in a single newline. Rewording the heading means changing
    // this string as well.
    if (starts.empty() && text.ends_with("label\n\n")) add("  none: no gauge has an active mouse area");
    for (const std::string& start : starts) {
        add("");
        add("  " + start + " each time the simulator loads " + file + ",");
        add("  then the position last clicked on it. It reads no simulation variable, so");
        add("  it does not follow the simulation's own setting: after a load, or a change");
        add("  made some other way, the two may differ until the next click.");
    }

    add("");
    add("The bench");
    add("");
    add("gaugebench.exe stands in for the simulator: \"gaugebench view " + file + "\" shows");
    add("the gauges live in a window, from a moment in flight (--zero starts from");
    add("zeros, --values FILE from a saved set), with every variable above at hand to");
    add("change in either of its units and the mouse areas clickable; \"gaugebench");
    add("replay " + file + " flight.csv -o DIR\" draws the short flight beside it frame");
    add("by frame, \"gaugebench view " + file + " --replay flight.csv\" plays it live;");
    add("\"gaugebench --help\" lists its other commands. It runs the module's code in");
    add("its own process: load only modules you trust.");
    return text;
}

}  // namespace bench
