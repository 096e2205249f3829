/*
 * Runs the bench's commands: the arguments are parsed into Options, a table entry is found by
 * name, and its function returns the exit code. The commands that simulate load the module, set
 * the start values, start the gauges' runs and then update, settle or draw them; others hand their
 * options to a function elsewhere. Where start values are set, that comes before any click or run,
 * so that handlers and value functions work from them. Failures not caught on the way reach
 * run_command as exceptions, which turns them into a message on err and a code.
 */
#include "bench/front/cli.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <ostream>
#include <string_view>
#include <variant>

#include "bench/core/catalogue.h"
#include "bench/core/picture_file.h"
#include "bench/designer/cfg_commands.h"
#include "bench/designer/panel_replay.h"
#include "bench/designer/place.h"
#include "bench/sim/area_labels.h"
#include "bench/sim/check.h"
#include "bench/sim/diff.h"
#include "bench/sim/notes.h"
#include "bench/sim/panel.h"
#include "bench/sim/module_values.h"
#include "bench/sim/replay.h"
#include "bench/sim/scaled.h"
#include "bench/sim/guarded.h"
#include "bench/sim/variables.h"
#include "model/dial.h"

namespace bench {

namespace {

// "156x156", or for a gauge drawn wider than its background
// "156x156 background, 165x156 drawn (background at (9, 0))".
std::string size_text(const GaugeRun& run, Pictures& pictures) {
    // The first element is taken as the background, so a run needs at least one element. The short
    // form is for a run of the bitmap's size with its background at (0, 0); a shifted background
    // alone is enough for the long form.
    const ElementHeader* background = run.elements.front().element;
    const Bitmap& bitmap = pictures.get(background->resource_id);
    char text[160];
    if (run.width == bitmap.width && run.height == bitmap.height && !background->position.x && !background->position.y)
        std::snprintf(text, sizeof text, "%dx%d", bitmap.width, bitmap.height);
    else
        std::snprintf(text, sizeof text, "%dx%d background, %dx%d drawn (background at (%d, %d))", bitmap.width,
                      bitmap.height, run.width, run.height, int(background->position.x), int(background->position.y));
    return text;
}

// ---- list ------------------------------------------------------------------

// The tokens an element reads: its source variable, and those its value
// function refreshes itself through host_read_var (found by calling it once).
template <typename Call>
std::string tokens_read(uint32_t source, Call call, bool& fine) {
    std::string text = source ? "token " + token_with_name(source) : "no source variable";
    // The log also holds the reads of earlier calls. With its length noted here, the entries from
    // this index on are the ones the call below added.
    const size_t before = service_log().reads.size();
    try {
        call();
    } catch (const Error& error) {
        // The failure becomes part of the text instead of ending the listing. The flag is only
        // ever cleared here, so one failure among many elements still reaches the exit code.
        fine = false;
        return text + "; FAILED: " + error.what();
    }
    std::vector<uint32_t> own;
    // Keeps each token once, in the order of its first read: reads of 5, 7, 5 give 5, 7.
    for (size_t i = before; i < service_log().reads.size(); ++i) {
        const uint32_t token = service_log().reads[i].token;
        if (std::find(own.begin(), own.end(), token) == own.end()) own.push_back(token);
    }
    // The text before a token depends on its place: the first one brings the phrase, in the plural
    // if more follow, and the later ones a comma. With no reads the loop adds nothing.
    for (size_t i = 0; i < own.size(); ++i)
        text += (i > 0 ? ", " : own.size() > 1 ? "; its value function reads tokens " : "; its value function reads token ") +
                token_with_name(own[i]);
    return text;
}

// Returns false if a value function failed.
bool list(const Module& module, std::ostream& out) {
    bool fine = true;
    char line[256];
    // Holds the module's address, so the module must outlive it. One Pictures serves all the
    // gauges of the listing.
    Pictures pictures{.module = &module, .bitmaps = {}};
    for (GaugeHeader* gauge : gauges(module)) {
        const GaugeRun run = start_gauge(gauge, pictures);
        out << gauge->name << "  " << size_text(run, pictures) << "\n";
        for (const ElementState& state : run.elements) {
            const ElementHeader* element = state.element;
            std::snprintf(line, sizeof line, "  %-12s at (%d, %d)", describe(*element).c_str(), int(element->position.x),
                          int(element->position.y));
            out << line;
            // The kind tells which structure the element really is, so each cast stands behind its
            // own test. Other kinds get only their name and position.
            if (element->kind == element_needle) {
                auto* needle = reinterpret_cast<NeedleElement*>(state.element);
                std::snprintf(line, sizeof line, ", pivot offset (%d, %d), %u calibration rows, %d deg per update, reads %s",
                              int(element->pivot_offset.x), int(element->pivot_offset.y),
                              unsigned(needle->calibration_rows), int(needle->max_travel),
                              tokens_read(needle->source.token, [&] { call_value_function(*needle); }, fine).c_str());
                out << line;
            } else if (element->kind == element_icon) {
                auto* icon = reinterpret_cast<IconElement*>(state.element);
                std::snprintf(line, sizeof line, ", switch mode %u, %u frames, reads %s", unsigned(icon->switch_mode),
                              unsigned(icon->frame_count),
                              tokens_read(icon->source.token, [&] { call_value_function(*icon); }, fine).c_str());
                out << line;
            }
            out << "\n";
        }
        std::vector<AreaLabel> labels;
        // If labelling fails, labels stays empty and the rows below are still printed, only
        // without labels; the listing then ends with exit code 1.
        try {
            labels = label_areas(gauge);
        } catch (const Error& error) {
            fine = false;
            out << "  mouse areas  FAILED: " << error.what() << "\n";
        }
        int row = 0;
        // The table has no stored length: it ends at a mouse_end row, and the limit of 1000 rows
        // stops the walk if none turns up. A gauge may have no table at all, hence the null test.
        for (const MouseRect* rect = gauge->mouse_rects; rect && rect->kind != mouse_end && row < 1000; ++rect) {
            // Rows of every kind are counted, from 1, so the number printed is the row's place in
            // the table and not its place among the mouse areas: an area after two other rows is
            // row 3.
            ++row;
            if (rect->kind == mouse_open) {
                std::snprintf(line, sizeof line, "  tooltip      help id 0x%04X\n", unsigned(rect->help_id));
                out << line;
            }
            if (rect->kind == mouse_area) {
                const char* label = "";
                // Labels are matched by the address of their row. The pointer taken here points
                // into labels, which must stay unchanged until the line is printed.
                for (const AreaLabel& area : labels)
                    if (area.area == rect && !area.label.empty()) label = area.label.c_str();
                std::snprintf(line, sizeof line, "  mouse area   row %d: (%d, %d) %dx%d,%s%s%s cursor %d, flags 0x%08X%s\n",
                              row, int(rect->box.x), int(rect->box.y), int(rect->box.width), int(rect->box.height),
                              *label ? " " : "", label, *label ? "," : "", int(rect->cursor), unsigned(rect->mouse_flags),
                              rect->handler ? "" : ", no handler");
                out << line;
            }
        }
    }
    return fine;
}

int run_list(const Options& options, std::ostream& out, std::ostream&, Window) {
    Module module = load_module(options.module);
    return list(module, out) ? 0 : 1;
}

// ---- click -----------------------------------------------------------------

void print_click(GaugeHeader* gauge, Point point, const ClickResult& result, std::ostream& out) {
    char line[256];
    // A null area means that no handler ran, so the other fields of the result are not looked at.
    if (!result.area) {
        std::snprintf(line, sizeof line, "%s: (%d, %d) is outside every active mouse area; no handler called\n",
                      gauge->name, int(point.x), int(point.y));
        out << line;
        return;
    }
    const MouseBox& box = result.area->box;
    std::string_view label;
    // The area is named after the events it sent. If several are known the last one names it, and
    // an unknown event leaves the name found so far.
    for (const EventCall& event : result.events)
        if (const KeyEvent* known = find_event(event.event_id)) label = known->label;
    // A string_view need not end in a null character, so the label is printed with its length
    // through %.*s.
    std::snprintf(line, sizeof line, "%s: (%d, %d) is in mouse area row %d%s%.*s (%d, %d) %dx%d; handler called with flags 0x%08X, returned %d\n",
                  gauge->name, int(point.x), int(point.y), result.row, label.empty() ? "" : " ", int(label.size()),
                  label.data(), int(box.x), int(box.y), int(box.width),
                  int(box.height), unsigned(result.flags), int(result.returned));
    out << line;
    for (const EventCall& event : result.events) {
        const KeyEvent* known = find_event(event.event_id);
        // The temporary string made for the name lives until the call returns, which is long
        // enough for snprintf to copy it. An event not in the catalogue is printed by number
        // alone.
        std::snprintf(line, sizeof line, "  key event %u (0x%X) value %u%s%s\n", unsigned(event.event_id),
                      unsigned(event.event_id), unsigned(event.value), known ? ": " : "",
                      known ? std::string(known->name).c_str() : "");
        out << line;
    }
    if (result.events.empty()) out << "  no key event sent\n";
}

int run_click(const Options& options, std::ostream& out, std::ostream& err, Window) {
    Module module = load_module(options.module);
    // With no gauge named, at(0) throws std::out_of_range, which run_command reports with exit
    // code 1.
    GaugeHeader* gauge = find_gauge(module, options.gauges.at(0));
    start_values(options, module, false, err);
    print_click(gauge, options.point, click(gauge, options.point, options.flags), out);
    // What the gauge's icons show now.
    Pictures pictures{.module = &module, .bitmaps = {}};
    // The run is started only after the click, and updated once, so that the icons choose their
    // frames from the values the handler left behind.
    GaugeRun run = start_gauge(gauge, pictures);
    update(run);
    for (const ElementState& state : run.elements)
        if (state.element->kind == element_icon)
            out << "  " << describe(*state.element) << " now shows frame " << state.frame << "\n";
    return 0;
}

// ---- render and panel ------------------------------------------------------


void write(const Image& image, const Options& options, std::ostream& out) {
    if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
    write_picture(image, options.output, options.scale);
    // The size printed is that of the file: a 156x156 image at scale 2 is reported as 312x312.
    out << "wrote " << options.output << " (" << image.width * options.scale << "x" << image.height * options.scale << ")\n";
}

// The number of updates is only printed, not made here, so the caller must pass the count it ran.
// Needles are given both as a folded direction and as the angle the run holds, since the folded
// one alone does not show how far the needle still has to travel to its target.
void describe_needles(const GaugeRun& run, int updates, std::ostream& out) {
    char line[256];
    std::snprintf(line, sizeof line, "%s after %d update%s%s\n", run.gauge->name, updates, updates == 1 ? "" : "s",
                  settled(run) ? ", settled" : ", still moving");
    out << line;
    for (const ElementState& state : run.elements) {
        if (state.element->kind == element_needle)
            std::snprintf(line, sizeof line, "  %s points at %.1f deg (%.1f unwound, heading for %.1f)\n",
                          describe(*state.element).c_str(), folded_direction(state.angle), state.angle, state.target);
        else if (state.element->kind == element_icon)
            std::snprintf(line, sizeof line, "  %s shows frame %d (0x%04X)\n", describe(*state.element).c_str(), state.frame,
                          unsigned(state.element->resource_id + state.frame));
        else
            continue;
        out << line;
    }
}

int run_render(const Options& options, std::ostream& out, std::ostream& err, Window) {
    Module module = load_module(options.module);
    GaugeHeader* gauge = find_gauge(module, options.gauges.at(0));
    // write() makes the same test, but only once the picture is drawn. Testing here ends the
    // command before any handler is called or any update made.
    if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
    start_values(options, module, false, err);
    // The clicks are made in the order given, each on the values left by the one before, and all
    // of them before the run starts, so the picture shows their joint effect.
    for (Point point : options.clicks) print_click(gauge, point, click(gauge, point), out);
    Pictures pictures{.module = &module, .bitmaps = {}};
    GaugeRun run = start_gauge(gauge, pictures);
    int updates = 0;
    // A count given is followed exactly, even 0, which draws the gauge as started, and the needles
    // may still be moving. Without one the run goes on until settle() returns, and its return
    // value is the count reported.
    if (options.updates)
        for (; updates < *options.updates; ++updates) update(run);
    else
        updates = settle(run);
    describe_needles(run, updates, out);
    Image image = options.size ? draw_sized(run, pictures, options.size->first, options.size->second) : draw(run, pictures);
    // The gauge is laid over an opaque image of the same size, pixel by pixel, so one index serves
    // both. Without a backdrop the image keeps the transparency it was drawn with.
    if (options.backdrop) {
        Image behind(image.width, image.height, opaque(panel_colour));
        for (size_t i = 0; i < image.pixels.size(); ++i) blend(behind.pixels[i], image.pixels[i]);
        image = behind;
    }
    write(image, options, out);
    return 0;
}

int run_panel(const Options& options, std::ostream& out, std::ostream& err, Window) {
    // With a panel.cfg its windows are drawn by draw_cfg_windows, which is given the module's path
    // and the start values and returns the exit code. Without one, the module loaded below is
    // drawn as a sheet of all its runs.
    if (!options.cfg.empty()) {
        if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
        return draw_cfg_windows({.module = options.module,
                                 .cfg = options.cfg,
                                 .gauges_folder = options.gauges_folder,
                                 .program_folder = program_folder(),
                                 .window = options.window,
                                 .all_windows = options.all_windows,
                                 .output = options.output,
                                 .scale = options.scale,
                                 .start = start_of(options, true)},
                                out, err);
    }
    Module module = load_module(options.module);
    if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
    start_values(options, module, true, err);
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel sheet = start_panel(module, pictures);
    // Each run is settled before the one drawing below, so the sheet shows the needles at rest
    // rather than on their way.
    for (GaugeRun& run : sheet.runs) settle(run);
    write(draw_panel(sheet, pictures), options, out);
    return 0;
}

// ---- check -----------------------------------------------------------------

int run_check(const Options& options, std::ostream& out, std::ostream&, Window) {
    if (!options.cfg.empty())
        return check_cfg({.module = options.module, .cfg = options.cfg, .gauges_folder = options.gauges_folder,
                          .program_folder = program_folder()},
                         out);
    Module module = load_module(options.module);
    std::vector<GaugeHeader*> chosen;
    // Gauges named on the command line are checked in the order named; with no names the whole
    // module is checked. The difference matters again below, where only a named gauge with nothing
    // to check counts as a miss.
    for (const std::string& name : options.gauges) chosen.push_back(find_gauge(module, name));
    if (chosen.empty()) chosen = gauges(module);
    Pictures pictures{.module = &module, .bitmaps = {}};
    int rows = 0, icons = 0, misses = 0;
    for (GaugeHeader* gauge : chosen) {
        const auto checked = check_gauge(gauge, pictures);
        // The icon count runs over all gauges, so its value before this gauge is kept to tell
        // whether this gauge added any.
        const int icons_before = icons;
        // Icons: every frame the value function can pick must exist.
        for (const IconCheck& icon : check_icons(gauge, module)) {
            out << format(icon) << "\n";
            misses += !icon.ok();
            ++icons;
        }
        for (const ReadingCheck& reading : check_readings(gauge)) {
            // An empty text means there is nothing to print for this reading. A failed reading
            // counts as a miss but as neither a row nor an icon, so the summary can show more
            // misses than rows.
            if (const std::string text = format(reading); !text.empty()) out << text << "\n";
            misses += !reading.ok();
        }
        if (checked.empty() && icons_before == icons) {
            // A gauge named on the command line must have something to check.
            out << gauge->name << ": no needles or icons" << (options.gauges.empty() ? "" : "  MISS: nothing to check") << "\n";
            // Adds 1 if gauges were named and 0 if the whole module is being checked, where a
            // gauge without needles or icons is only mentioned.
            misses += !options.gauges.empty();
        }
        for (const RowCheck& row : checked) {
            out << format(row) << "\n";
            ++rows;
            misses += !row.ok();
        }
    }
    char line[160];
    if (icons)
        std::snprintf(line, sizeof line, "%d calibration rows and %d icon%s checked, %d missed\n", rows, icons,
                      icons == 1 ? "" : "s", misses);
    else
        std::snprintf(line, sizeof line, "%d calibration rows checked, %d missed\n", rows, misses);
    out << line;
    // Without this test a run that checked nothing would have no misses and end with exit code 0,
    // as if it had passed.
    if (rows + icons == 0) {
        out << "MISS: nothing to check: the gauges checked have no needles and no icons\n";
        return 1;
    }
    return misses ? 1 : 0;
}

// ---- bench -----------------------------------------------------------------

// The median milliseconds per call of each frame, timed in turns, a call of
// each a round, for at least 25 rounds and a second, so that whatever else
// the machine is doing falls on every frame alike.
template <size_t N>
std::array<double, N> time_frames(const std::array<std::function<void()>, N>& frames) {
    using clock = std::chrono::steady_clock;
    for (const auto& frame : frames) frame();  // warm up: bitmaps decoded, needles on their way
    std::array<std::vector<double>, N> times;
    const auto start = clock::now();
    // Both limits must be met before the loop ends. Rounds of 20 ms go on for about 50 rounds to
    // fill the second; rounds of 200 ms go on to the 25th, about 5 seconds.
    for (int round = 0; round < 25 || clock::now() - start < std::chrono::seconds(1); ++round)
        for (size_t i = 0; i < N; ++i) {
            // The clock is read around each call alone, so the bookkeeping between calls is not
            // counted.
            const auto before = clock::now();
            frames[i]();
            times[i].push_back(std::chrono::duration<double, std::milli>(clock::now() - before).count());
        }
    std::array<double, N> medians{};
    for (size_t i = 0; i < N; ++i) {
        // Only the middle value has to be in its sorted place, so nth_element does instead of a
        // full sort. Of 25 times it is index 12, the 13th smallest; of 50 it is index 25, the
        // upper of the two middle ones. The 25 rounds guarantee that the list is not empty.
        auto middle = times[i].begin() + long(times[i].size() / 2);
        std::nth_element(times[i].begin(), middle, times[i].end());
        medians[i] = *middle;
    }
    return medians;
}

int run_bench(const Options& options, std::ostream& out, std::ostream& err, Window) {
    Module module = load_module(options.module);
    start_values(options, module, false, err);
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel sheet = start_panel(module, pictures);
    const Image blank = draw_panel(sheet, pictures, true);
    Image canvas = blank;
    std::vector<std::vector<bool>> backgrounds;
    // One mask for each run, with a flag for each element and only the first, the background, set.
    // The masks are built before the timing so that making them costs neither frame anything.
    for (const GaugeRun& run : sheet.runs) {
        backgrounds.emplace_back(run.elements.size(), false);
        backgrounds.back()[0] = true;
    }
    // Full frames: every gauge updated (variables refreshed, value functions
    // called, needles moved) and every element drawn, needles turned afresh
    // each frame as the simulator redraws them; against the same frame with
    // only each gauge's background drawn.
    const auto [full, floor] = time_frames<2>({
        [&] {
            // Copying the blank sheet back removes what the frame before drew. The other function
            // makes the same copy, so its cost is in both times.
            canvas.pixels = blank.pixels;
            // runs and places go by the same index: places[g] is where runs[g] is drawn.
            for (size_t g = 0; g < sheet.runs.size(); ++g) {
                update(sheet.runs[g]);
                draw(sheet.runs[g], pictures, canvas, sheet.places[g].x, sheet.places[g].y);
            }
        },
        [&] {
            canvas.pixels = blank.pixels;
            // No update is made here: the runs stay as the full frame left them, and only drawing
            // the backgrounds is timed.
            for (size_t g = 0; g < sheet.runs.size(); ++g)
                draw(sheet.runs[g], pictures, canvas, sheet.places[g].x, sheet.places[g].y, backgrounds[g]);
        },
    });
    char line[240];
    // The ratio is the full frame over the backgrounds: 3.0 ms against 2.0 ms prints 1.50, which
    // just meets the goal.
    std::snprintf(line, sizeof line,
                  "full-panel frame (%zu gauges updated and drawn): %.3f ms\n"
                  "backgrounds only:                          %.3f ms\n"
                  "full frame / backgrounds: %.2f (goal 1.5 or less)\n",
                  sheet.runs.size(), full, floor, full / floor);
    out << line;
    return 0;
}

// ---- replay ----------------------------------------------------------------

int run_replay(const Options& options, std::ostream& out, std::ostream& err, Window) {
    Module module = load_module(options.module);
    if (options.output.empty()) throw UsageError("give the folder for the frames with -o DIR");
    std::vector<GaugeHeader*> chosen;
    for (const std::string& name : options.gauges) chosen.push_back(find_gauge(module, name));
    const Timeline timeline = load_timeline(options.flight);
    start_values(options, module, true, err);
    // The tokens_read called here takes a module and is not the template above. The warnings go to
    // err, which leaves out to the summary line.
    err << unread_warnings(tokens_of(timeline), tokens_read(module), options.flight, module.path);
    const auto started = std::chrono::steady_clock::now();
    // The clock starts just before this, so loading the module and the flight is not in the time
    // reported. The gauges chosen by name are passed on only without a panel.cfg; with one, the
    // window decides what is drawn.
    const ReplayWritten written =
        options.cfg.empty()
            ? write_replay(module, timeline, chosen, options.output, options.every, &err)
            : write_window_replay(
                  module, timeline,
                  {.cfg = options.cfg, .window = options.window, .output = options.output, .every = options.every}, err);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // An animation is reported as one file, separate frames by the first and last name.
    const std::string where = written.animation.empty() ? ", " + written.first + " to " + written.last
                                                        : " to " + written.animation;
    char line[512];
    // The lower bound on the seconds keeps the division from being by zero when the clock shows no
    // time passed. 120 frames in 1.5 s print as 80 frames a second.
    std::snprintf(line, sizeof line, "%s: %.1f s, %d updates at %g a second; wrote %d frame%s%s in %.2f s, %.0f frames a second\n",
                  options.flight.c_str(), timeline.end - timeline.start, written.updates, updates_per_second,
                  written.frames, written.frames == 1 ? "" : "s", where.c_str(), seconds, written.frames / std::max(seconds, 1e-6));
    out << line;
    return 0;
}

// ---- notes and view --------------------------------------------------------

int run_notes(const Options& options, std::ostream& out, std::ostream&, Window) {
    Module module = load_module(options.module);
    out << install_notes(module);
    return 0;
}

int run_view(const Options& options, std::ostream& out, std::ostream& err, Window window) {
    // The program that has a live window passes it in as a callable; an empty one means that this
    // program has none.
    if (!window) throw Error("the live window is in gaugebench.exe only");
    return window(options, out, err);
}

// ---- diff ------------------------------------------------------------------

int run_diff(const Options& options, std::ostream& out, std::ostream&, Window) {
    // A true or nonzero result becomes exit code 1, so a script can test the outcome without
    // reading the text.
    return diff_modules({.old_path = options.module, .new_path = options.other, .pictures = options.pictures}, out) ? 1 : 0;
}

// ---- place -------------------------------------------------------------------

int run_place(const Options& options, std::ostream& out, std::ostream&, Window) {
    return place_gauge(
        {.module = options.module, .cfg = options.cfg, .gauges_folder = options.gauges_folder,
         .program_folder = program_folder(), .window = options.window, .key = options.key, .numbers = options.numbers},
        out);
}

// ---- the commands ----------------------------------------------------------

// A command, given its options, where to write and the live window (where
// the program has one); returns the exit code.
struct Command {
    std::string_view name;
    // All commands share this signature so that one table can hold them; those that need neither
    // err nor the window leave the parameter unnamed.
    int (*run)(const Options& options, std::ostream& out, std::ostream& err, Window window);
};

// Every command parse_options knows, by name.
constexpr Command commands[] = {
    {"list", run_list},   {"render", run_render}, {"panel", run_panel},   {"click", run_click}, {"check", run_check},
    {"bench", run_bench}, {"notes", run_notes},   {"replay", run_replay}, {"view", run_view},
    {"diff", run_diff},   {"place", run_place},
};

}  // namespace

std::string program_folder() {
    char path[MAX_PATH] = {};
    // The length returned leaves out the closing null. On failure it is 0, so text is empty, no
    // slash is found and the result is the current folder. C:\bench\tool.exe gives C:\bench.
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string text(path, length);
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Window window) {
    // Errors name the command, and point at its help, only where there is one.
    const std::string name = !args.empty() && is_command(args[0]) ? "gaugebench " + args[0] : "gaugebench";
    // The handlers are tried in order. bad_alloc is itself a std::exception, so it must stand
    // before the general handler to get its own message.
    try {
        // A dropped file is turned into the arguments of a full command and run through this same
        // function, which then reports its own errors.
        if (const auto view = dropped_file(args, program_folder())) return run_command(*view, out, err, window);
        const std::variant<Options, Printout> line = parse_options(args);
        if (const Printout* printout = std::get_if<Printout>(&line)) {
            out << printout->text;
            return 0;
        }
        const Options& options = std::get<Options>(line);
        // Set before the command is looked up, so that the limit is in place before any of the
        // module's code is called.
        set_call_time_limit(options.time_limit);
        for (const Command& known : commands)
            if (known.name == options.command) return known.run(options, out, err, window);
        // Reached only if parse_options accepts a command the table lacks, so a new command has to
        // be added in both places.
        throw Error("command " + options.command + " has no entry in the bench's table of commands");
    } catch (const UsageError& error) {
        err << name << ": " << error.what() << " (see " << name << " --help)\n";
        // Exit code 2 is for arguments that cannot be used; a command that fails while running
        // ends with 1.
        return 2;
    } catch (const std::bad_alloc&) {
        err << name << ": not enough memory for this (the bench is a 32-bit program); ask for a smaller picture or "
                       "fewer updates\n";
        return 1;
    } catch (const std::exception& error) {
        err << name << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace bench
