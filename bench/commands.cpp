/*
 * Turns one command line into work on a loaded gauge module and returns an exit code. run_command
 * picks the command, parse() checks its arguments against the options that command takes, and the
 * module is loaded before its gauges are looked up, started, updated and drawn. Variables given
 * with --set are stored before a mouse handler or value function runs, as those may read them. To
 * learn what a call into the module did, the code notes the length of the shared service log first
 * and takes the entries added since. Hit-testing, clicks, text and panel layout are open to other
 * callers too.
 */
#include "bench/commands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "bench/check.h"
#include "bench/needle.h"
#include "bench/notes.h"

#include <stb_easy_font.h>

namespace bench {

// The options named here, the `allowed` strings in run_command and the ranges enforced in parse()
// are kept separately, so a changed option needs all three to agree.
const char* const usage_text =
    "usage: gaugebench COMMAND MODULE [ARGS...]\n"
    "  list MODULE                  each gauge: name, background size, elements in drawing\n"
    "                               order, the tokens its needles read, its mouse areas\n"
    "  render MODULE GAUGE -o FILE.png [--set TOKEN=VALUE ...] [--click X,Y ...]\n"
    "                [--updates N] [--scale K]\n"
    "                               sets simulation variables, clicks, updates the needles\n"
    "                               (until they settle unless --updates is given; they start\n"
    "                               at their first calibration row) and draws the gauge\n"
    "  panel MODULE -o FILE.png [--set TOKEN=VALUE ...] [--scale K]\n"
    "                               every gauge, settled, on one labelled sheet\n"
    "  click MODULE GAUGE X Y [--flags F]\n"
    "                               calls the handler of the active mouse area at (X, Y)\n"
    "                               and prints the key events it sends\n"
    "  check MODULE [GAUGE ...]     for every needle and calibration row: drives the needle\n"
    "                               to the row's dial value (straight through the needle\n"
    "                               model, not through its value function), then checks that\n"
    "                               the drawn needle points along the row's direction (within\n"
    "                               1 degree, measured from its pixels) and that the face shows\n"
    "                               a mark there; fails on any miss\n"
    "  bench MODULE                 times full-panel frames against drawing backgrounds only\n"
    "  notes MODULE                 the install text: panel.cfg lines with each gauge's size,\n"
    "                               the variables each gauge reads and the key events its\n"
    "                               mouse areas send (their handlers are called once)\n"
    "  view MODULE [GAUGE ...] [--zoom K] [--set TOKEN=VALUE ...]\n"
    "                               a live window on the gauges named (all of them, as a\n"
    "                               panel, when none are), updated 18 times a second. Beside\n"
    "                               them every variable the module reads: Up/Down picks one,\n"
    "                               Left/Right change it by 1 (Shift 10, Ctrl 100), the wheel\n"
    "                               by 1 (Shift 10), or type a number and Enter. Z zooms\n"
    "                               1x-4x (also Ctrl+wheel; right-drag pans); clicks reach\n"
    "                               the module's mouse areas; the key events sent are listed;\n"
    "                               the module is reloaded when its file changes, keeping the\n"
    "                               values. Escape closes.\n"
    "                [--updates-per-key N] [--state FILE]\n"
    "                               for tests: exactly N updates after each key, click or\n"
    "                               reload instead of 18 a second; the window's state\n"
    "                               written to FILE after each input and each update\n"
    "TOKEN, X, Y, F: decimal or 0x-hex integers; VALUE: a number (nan, inf allowed).\n"
    "The bench runs the module's code in its own process: load only modules you trust.\n";

namespace {

// Marks a mistake in the arguments, as opposed to a failure of the module or of a check.
// run_command turns it into exit code 2 with a pointer to --help, while other standard exceptions
// give 1.
struct UsageError : Error {
    using Error::Error;
};

// Accepts the text only if strtoll consumed all of it: "12x" stops at the x and is refused, while
// "0x1F" gives 31. `what` names the argument in the message.
long long parse_integer(const std::string& text, const std::string& what) {
    char* end = nullptr;
    // strtoll reports an out-of-range number through errno and leaves errno alone on success, so
    // an old value must be cleared first.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    // Empty text leaves `end` on the terminator just as a complete number does, so it needs its
    // own test.
    if (text.empty() || *end || errno) throw UsageError(what + " \"" + text + "\" is not an integer (decimal or 0x-hex)");
    return value;
}

// Unlike parse_integer this does not look at errno, so a magnitude too large for a double, such as
// 1e999, comes through as infinity, like an explicit inf.
double parse_number(const std::string& text, const std::string& what) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end) throw UsageError(what + " \"" + text + "\" is not a number");
    return value;
}

// What parse() found, with defaults for the options not given. `sets` and `clicks` keep the order
// of the command line, repeats included, and are replayed in that order. `updates` and `flags` are
// optional because 0 is a value the user can give, distinct from leaving the option out.
struct Options {
    std::vector<std::string> positional;
    std::vector<std::pair<uint32_t, double>> sets;
    std::vector<Point> clicks;
    std::optional<int> updates;
    int scale = 1;
    std::string output;
    std::optional<uint32_t> flags;
};

// Parses the arguments after the command; `allowed` lists the options the
// command takes.
Options parse(const std::vector<std::string>& args, const std::string& allowed) {
    Options options;
    // args[0] is the command itself, so its arguments start at 1.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A dash followed by a digit begins a negative number, not an option, so that "click
        // MODULE GAUGE -5 20" gets its coordinates. A lone dash counts as positional too.
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9')) {
            options.positional.push_back(arg);
            continue;
        }
        // The spaces on both sides make this a whole-word match: " --set --scale " contains --set
        // but not --se. A command without options passes a single space, which matches nothing.
        if (allowed.find(" " + arg + " ") == std::string::npos)
            throw UsageError("option " + arg + " is not one " + args[0] + " takes");
        if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
        // Takes the next argument as the value whatever it looks like, so a value may itself begin
        // with a dash. The increment keeps the loop from reading it again as an argument.
        const std::string& value = args[++i];
        if (arg == "--set") {
            // "61=120" splits into token 61 and value 120. An empty side is left for the number
            // parsers to refuse.
            const size_t equals = value.find('=');
            if (equals == std::string::npos)
                throw UsageError("--set " + value + ": write TOKEN=VALUE, e.g. --set 61=120");
            const long long token = parse_integer(value.substr(0, equals), "--set " + value + ": token");
            // Token 0 means "no source variable" to tokens_read, so it cannot be set. The range
            // test has to come before the cast below, which would silently drop the high bits.
            if (token <= 0 || token > 0xffffffffLL)
                throw UsageError("--set " + value + ": token must be a positive 32-bit number");
            options.sets.emplace_back(uint32_t(token), parse_number(value.substr(equals + 1), "--set " + value + ": value"));
        } else if (arg == "--click") {
            const size_t comma = value.find(',');
            if (comma == std::string::npos) throw UsageError("--click " + value + ": write X,Y, e.g. --click 80,150");
            options.clicks.push_back({int32_t(parse_integer(value.substr(0, comma), "--click " + value + ": x")),
                                      int32_t(parse_integer(value.substr(comma + 1), "--click " + value + ": y"))});
        } else if (arg == "--updates") {
            const long long n = parse_integer(value, "--updates");
            if (n < 0 || n > 1000000) throw UsageError("--updates " + value + ": give 0 to 1000000");
            options.updates = int(n);
        } else if (arg == "--scale") {
            const long long k = parse_integer(value, "--scale");
            if (k < 1 || k > 16) throw UsageError("--scale " + value + ": give a whole number from 1 to 16");
            options.scale = int(k);
        } else if (arg == "-o") {
            options.output = value;
        } else if (arg == "--flags") {
            options.flags = uint32_t(parse_integer(value, "--flags"));
        }
    }
    return options;
}

// Throws unless exactly `count` arguments other than options were given, so callers may index
// `positional` up to count - 1 afterwards.
void expect_positional(const Options& options, size_t count, const char* shape) {
    if (options.positional.size() != count) throw UsageError(std::string("expected ") + shape);
}

// ---- list ------------------------------------------------------------------

// The tokens an element reads: its source variable, and those its value
// function refreshes itself through host_read_var (found by calling it once).
template <typename Call>
std::string tokens_read(uint32_t source, Call call, bool& fine) {
    std::string text = source ? "token " + std::to_string(source) : "no source variable";
    // The log holds the reads of earlier calls as well, so those of this call are the ones from
    // this index on.
    const size_t before = service_log().reads.size();
    try {
        call();
    } catch (const Error& error) {
        // The flag is only ever cleared here, so one variable can collect the failures of many
        // elements while the listing carries on with the next.
        fine = false;
        return text + "; FAILED: " + error.what();
    }
    std::vector<uint32_t> own;
    for (size_t i = before; i < service_log().reads.size(); ++i) {
        const uint32_t token = service_log().reads[i].token;
        // Keeps the first of each token in the order of reading: reads of 61, 62, 61 end up as
        // "tokens 61, 62".
        if (std::find(own.begin(), own.end(), token) == own.end()) own.push_back(token);
    }
    for (size_t i = 0; i < own.size(); ++i)
        text += (i > 0 ? ", " : own.size() > 1 ? "; its value function reads tokens " : "; its value function reads token ") +
                std::to_string(own[i]);
    return text;
}

// Returns false if a value function failed.
bool list(const Module& module, std::ostream& out) {
    bool fine = true;
    char line[256];
    Pictures pictures{.module = &module, .bitmaps = {}};
    for (GaugeHeader* gauge : gauges(module)) {
        const GaugeRun run = start_gauge(gauge, pictures);
        // Element 0 is taken as the gauge's background here, in benchmark() and in draw_panel, and
        // its bitmap gives the gauge's size. A gauge therefore needs at least one element.
        const Bitmap& background = pictures.get(run.elements.front().element->resource_id);
        std::snprintf(line, sizeof line, "%s  %dx%d\n", gauge->name, background.width, background.height);
        out << line;
        for (const ElementState& state : run.elements) {
            const ElementHeader* element = state.element;
            std::snprintf(line, sizeof line, "  %-12s at (%d, %d)", describe(*element).c_str(), int(element->position.x),
                          int(element->position.y));
            out << line;
            // The kind in the common header tells which larger structure the element really is, so
            // it has to be tested before each cast.
            if (element->kind == element_needle) {
                auto* needle = reinterpret_cast<NeedleElement*>(state.element);
                // The value function is called while these arguments are gathered. The temporary
                // string that tokens_read returns lives until snprintf has copied it.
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
        // Counts rows of every kind, as area_at does, so a row number listed here matches the one
        // a click reports.
        int row = 0;
        // A mouse_end row closes the list; the limit of 1000 rows bounds the walk when none turns
        // up.
        for (const MouseRect* rect = gauge->mouse_rects; rect && rect->kind != mouse_end && row < 1000; ++rect) {
            ++row;
            if (rect->kind == mouse_open) {
                std::snprintf(line, sizeof line, "  tooltip      help id 0x%04X\n", unsigned(rect->help_id));
                out << line;
            }
            if (rect->kind == mouse_area) {
                std::snprintf(line, sizeof line, "  mouse area   row %d: (%d, %d) %dx%d, cursor %d, flags 0x%08X%s\n", row,
                              int(rect->box.x), int(rect->box.y), int(rect->box.width), int(rect->box.height),
                              int(rect->cursor), unsigned(rect->mouse_flags), rect->handler ? "" : ", no handler");
                out << line;
            }
        }
    }
    return fine;
}

// ---- click -----------------------------------------------------------------

void print_click(GaugeHeader* gauge, Point point, const ClickResult& result, std::ostream& out) {
    char line[256];
    // click() leaves the area null on a miss, and then the row, flags and return value carry no
    // meaning.
    if (!result.area) {
        std::snprintf(line, sizeof line, "%s: (%d, %d) is outside every active mouse area; no handler called\n",
                      gauge->name, int(point.x), int(point.y));
        out << line;
        return;
    }
    const MouseBox& box = result.area->box;
    std::snprintf(line, sizeof line, "%s: (%d, %d) is in mouse area row %d (%d, %d) %dx%d; handler called with flags 0x%08X, returned %d\n",
                  gauge->name, int(point.x), int(point.y), result.row, int(box.x), int(box.y), int(box.width),
                  int(box.height), unsigned(result.flags), int(result.returned));
    out << line;
    for (const EventCall& event : result.events) {
        std::snprintf(line, sizeof line, "  key event %u (0x%X) value %u\n", unsigned(event.event_id), unsigned(event.event_id),
                      unsigned(event.value));
        out << line;
    }
    if (result.events.empty()) out << "  no key event sent\n";
}

// ---- render and panel ------------------------------------------------------

void apply(const Options& options) {
    // A token given twice is set twice, in command-line order.
    for (const auto& [token, value] : options.sets) set_var(token, value);
}

void write(const Image& image, const Options& options, std::ostream& out) {
    // render and panel test this earlier as well, before they call handlers or move needles; here
    // it guards the write itself.
    if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
    const Image big = options.scale > 1 ? enlarge(image, options.scale) : image;
    write_png(big, options.output);
    out << "wrote " << options.output << " (" << big.width << "x" << big.height << ")\n";
}

void describe_needles(const GaugeRun& run, int updates, std::ostream& out) {
    char line[256];
    std::snprintf(line, sizeof line, "%s after %d update%s%s\n", run.gauge->name, updates, updates == 1 ? "" : "s",
                  settled(run) ? ", settled" : ", still moving");
    out << line;
    // Icon frames have consecutive resource ids: an icon with id 0x0100 showing frame 2 is
    // reported with 0x0102. Elements of other kinds get no line.
    for (const ElementState& state : run.elements) {
        if (state.element->kind == element_needle)
            std::snprintf(line, sizeof line, "  %s points at %.1f deg (%.1f unwound, heading for %.1f)\n",
                          describe(*state.element).c_str(), dial_degrees(state.angle), state.angle, state.target);
        else if (state.element->kind == element_icon)
            std::snprintf(line, sizeof line, "  %s shows frame %d (0x%04X)\n", describe(*state.element).c_str(), state.frame,
                          unsigned(state.element->resource_id + state.frame));
        else
            continue;
        out << line;
    }
}

// Stores the variables, replays the clicks, and only then starts the gauge and moves its needles,
// so the picture reflects what the handlers left behind. The clicks act on the module, not on the
// run, which does not exist yet.
int render(const Options& options, std::ostream& out) {
    expect_positional(options, 2, "render MODULE GAUGE -o FILE.png");
    Module module = load_module(options.positional[0]);
    GaugeHeader* gauge = find_gauge(module, options.positional[1]);
    // Refused before any handler is called, so a forgotten -o changes nothing in the module.
    if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
    apply(options);
    for (Point point : options.clicks) print_click(gauge, point, click(gauge, point), out);
    // Holds the address of the module and so must not outlive it; being declared later, it is
    // destroyed first.
    Pictures pictures{.module = &module, .bitmaps = {}};
    GaugeRun run = start_gauge(gauge, pictures);
    int updates = 0;
    // --updates 0 counts as given: the loop body never runs and the needles are drawn where they
    // start. Without the option, settle() runs the updates and returns how many it took.
    if (options.updates)
        for (; updates < *options.updates; ++updates) update(run);
    else
        updates = settle(run);
    describe_needles(run, updates, out);
    write(draw(run, pictures), options, out);
    return 0;
}

int panel(const Options& options, std::ostream& out) {
    expect_positional(options, 1, "panel MODULE -o FILE.png");
    Module module = load_module(options.positional[0]);
    if (options.output.empty()) throw UsageError("give the picture to write with -o FILE.png");
    apply(options);
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel sheet = start_panel(module, pictures);
    // Taken by reference because draw_panel reads the runs stored in the sheet; settling copies
    // would leave the drawn needles at their start.
    for (GaugeRun& run : sheet.runs) settle(run);
    write(draw_panel(sheet, pictures), options, out);
    return 0;
}

// ---- check -----------------------------------------------------------------

bool has_icon(const GaugeHeader* gauge) {
    // Lets check() tell a gauge with nothing to examine from one whose icons have already had
    // their lines.
    const auto elements = chain(gauge);
    return std::any_of(elements.begin(), elements.end(), [](const ElementHeader* e) { return e->kind == element_icon; });
}

// Tests needles through check_gauge and icon frames right here, prints a line for each result and
// returns 1 if anything missed, so a script can go by the exit code. The gauge names are all
// looked up before the first test runs, and a gauge named twice is tested twice.
int check(const Options& options, std::ostream& out) {
    if (options.positional.empty()) throw UsageError("expected check MODULE [GAUGE ...]");
    Module module = load_module(options.positional[0]);
    std::vector<GaugeHeader*> chosen;
    for (size_t i = 1; i < options.positional.size(); ++i) chosen.push_back(find_gauge(module, options.positional[i]));
    if (chosen.empty()) chosen = gauges(module);
    Pictures pictures{.module = &module, .bitmaps = {}};
    int rows = 0, icons = 0, misses = 0;
    for (GaugeHeader* gauge : chosen) {
        const auto checked = check_gauge(gauge, pictures);
        // Icons: every frame the value function can pick must exist.
        for (ElementHeader* element : chain(gauge)) {
            if (element->kind != element_icon) continue;
            const auto* icon = reinterpret_cast<const IconElement*>(element);
            std::string missing;
            // Frame n is expected at the icon's resource id plus n, so 3 frames from 0x0200 need
            // 0x0200, 0x0201 and 0x0202.
            for (uint32_t frame = 0; frame < icon->frame_count; ++frame)
                if (!has_bitmap(module, element->resource_id + frame)) {
                    char id[16];
                    std::snprintf(id, sizeof id, " 0x%04X", unsigned(element->resource_id + frame));
                    missing += id;
                }
            char line[200];
            std::snprintf(line, sizeof line, "%-13s %-12s %u frames 0x%04X-0x%04X  %s", gauge->name, describe(*element).c_str(),
                          unsigned(icon->frame_count), unsigned(element->resource_id),
                          unsigned(element->resource_id + icon->frame_count - 1),
                          icon->frame_count == 0 ? "MISS: no frames"
                          : missing.empty()      ? "ok"
                                                 : "MISS: no bitmap");
            // The missing ids are written after the fixed buffer rather than into it, since an
            // icon may lack any number of frames.
            out << line << missing << "\n";
            // An icon adds one miss however many of its frames lack a bitmap, while each failed
            // calibration row adds its own.
            misses += icon->frame_count == 0 || !missing.empty();
            ++icons;
        }
        if (checked.empty() && !has_icon(gauge)) out << gauge->name << ": no needles or icons\n";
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
    return misses ? 1 : 0;
}

// ---- bench -----------------------------------------------------------------

// Milliseconds per call of `frame`, timed over at least half a second.
template <typename Frame>
double time_frames(Frame frame) {
    using clock = std::chrono::steady_clock;
    frame();  // warm up: bitmaps decoded, needles on their way
    int frames = 0;
    const auto start = clock::now();
    auto elapsed = clock::duration::zero();
    // Both limits must be met: a 2 ms frame repeats about 250 times to fill the half second, while
    // a 100 ms frame runs 20 times and takes two seconds.
    while (frames < 20 || elapsed < std::chrono::milliseconds(500)) {
        frame();
        ++frames;
        elapsed = clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(elapsed).count() / frames;
}

int benchmark(const Options& options, std::ostream& out) {
    expect_positional(options, 1, "bench MODULE");
    Module module = load_module(options.positional[0]);
    apply(options);
    Pictures pictures{.module = &module, .bitmaps = {}};
    Panel sheet = start_panel(module, pictures);
    // Labels are drawn only here, outside the timing. Both measurements start each frame by
    // copying these pixels back, so that cost is in both and the ratio compares the rest.
    const Image blank = draw_panel(sheet, pictures, true);
    Image canvas = blank;
    // Full frames: every gauge updated (variables refreshed, value functions
    // called, needles moved) and every element drawn, needles turned afresh
    // each frame as the simulator redraws them.
    const double full = time_frames([&] {
        canvas.pixels = blank.pixels;
        for (size_t g = 0; g < sheet.runs.size(); ++g) {
            update(sheet.runs[g]);
            draw(sheet.runs[g], pictures, canvas, sheet.places[g].x, sheet.places[g].y);
        }
    });
    const double floor = time_frames([&] {
        canvas.pixels = blank.pixels;
        for (size_t g = 0; g < sheet.runs.size(); ++g) {
            std::vector<bool> background(sheet.runs[g].elements.size(), false);
            // The other entries stay false, which makes draw() leave those elements out.
            background[0] = true;
            draw(sheet.runs[g], pictures, canvas, sheet.places[g].x, sheet.places[g].y, background);
        }
    });
    char line[200];
    // A full frame of 3 ms against 1.5 ms for the backgrounds prints a ratio of 2.00.
    std::snprintf(line, sizeof line,
                  "full-panel frame (%zu gauges updated and drawn): %.3f ms\n"
                  "backgrounds only:                          %.3f ms\n"
                  "ratio: %.2f (goal: at most 3)\n",
                  sheet.runs.size(), full, floor, full / floor);
    out << line;
    return 0;
}

}  // namespace

// ---- shared pieces ---------------------------------------------------------

const MouseRect* area_at(const GaugeHeader* gauge, Point point, int* row) {
    int at = 0;
    for (const MouseRect* rect = gauge->mouse_rects; rect && rect->kind != mouse_end && at < 1000; ++rect) {
        // Counted before any test, so the rows skipped below still take up a number.
        ++at;
        if (rect->kind != mouse_area || !rect->handler) continue;
        const MouseBox& box = rect->box;
        // The left and top edges belong to the box, the right and bottom ones do not: x 10 with
        // width 20 takes 10 to 29, so two areas that merely touch share no point.
        if (point.x < box.x || point.x >= box.x + box.width || point.y < box.y || point.y >= box.y + box.height) continue;
        // Written only on a hit; click() relies on this to keep its row at 0 after a miss.
        if (row) *row = at;
        return rect;
    }
    return nullptr;
}

ClickResult click(GaugeHeader* gauge, Point point, std::optional<uint32_t> flags) {
    ClickResult result;
    const MouseRect* rect = area_at(gauge, point, &result.row);
    if (!rect) return result;
    result.area = rect;
    // Flags of 0 from the caller are used as they are; only their absence falls back to the area's
    // own.
    result.flags = flags ? *flags : rect->mouse_flags;
    const size_t before = service_log().events.size();
    result.returned = call_mouse_handler(*rect, gauge, point, result.flags);
    // The events this handler sent are the tail of the log after `before`. They are copied, so the
    // result stays valid as the log grows.
    const auto& events = service_log().events;
    result.events.assign(events.begin() + long(before), events.end());
    return result;
}

// Has stb_easy_font lay the text out as quads and fills each as a solid rectangle, cut to the
// canvas. Pixels are replaced, not blended. The layout buffer is static, so two threads must not
// draw text at the same time.
void draw_text(Image& canvas, int x, int y, const std::string& text, uint32_t rgb, int scale) {
    // Room for 1000 quads of 64 bytes, each made of four corners with three floats and a four-byte
    // colour. The library stops at the end of the buffer, so very long text is cut short.
    static char buffer[64000];
    // The library takes a pointer to non-const characters, hence the copy.
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
    const Pixel ink{float(red(rgb)) / 255.0f, float(green(rgb)) / 255.0f, float(blue(rgb)) / 255.0f, 1.0f};
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(buffer + q * 64);
        // Corner 0 starts at float 0 and the opposite corner, number 2, at float 8. With x = 12
        // and scale 2, a quad from 3 to 5 in font pixels fills columns 18 to 21.
        const int x0 = x + int(v[0]) * scale, y0 = y + int(v[1]) * scale;
        const int x1 = x + int(v[8]) * scale, y1 = y + int(v[9]) * scale;
        for (int py = std::max(0, y0); py < std::min(canvas.height, y1); ++py)
            for (int px = std::max(0, x0); px < std::min(canvas.width, x1); ++px) canvas.at(px, py) = ink;
    }
}

namespace {
// Sheet layout, in pixels. A label starts 5 pixels below its gauge, so under the tallest gauge 19
// of the 24 label pixels remain for the text before the margin begins.
constexpr int panel_columns = 3;
constexpr int panel_margin = 12;
constexpr int panel_label = 24;
constexpr int label_scale = 2;
constexpr uint32_t panel_colour = 0x3c423c;  // the panel showing through the black surrounds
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
    // All cells share one size, set by the widest and the tallest gauge plus the margin and label
    // strip. Five gauges with a largest size of 200x200 give cells of 212x236; the fifth lands in
    // column 1, row 1, at (224, 248), and the sheet becomes 648x484.
    cell_w += panel_margin;
    cell_h += panel_margin + panel_label;
    const int count = int(panel.runs.size());
    // Places are added in the order of the runs, so one index names the same gauge in both lists.
    for (int i = 0; i < count; ++i)
        panel.places.push_back({panel_margin + (i % panel_columns) * cell_w, panel_margin + (i / panel_columns) * cell_h});
    panel.width = panel_margin + std::min(count, panel_columns) * cell_w;
    // Rounds the number of rows up: four gauges in three columns need (4 + 2) / 3 = 2. Without
    // gauges the sheet is a bare 12x12.
    panel.height = panel_margin + (count + panel_columns - 1) / panel_columns * cell_h;
    return panel;
}

Image draw_panel(const Panel& panel, Pictures& pictures, bool backgrounds_only) {
    const Pixel backdrop{float(red(panel_colour)) / 255.0f, float(green(panel_colour)) / 255.0f,
                         float(blue(panel_colour)) / 255.0f, 1.0f};
    Image sheet(panel.width, panel.height, backdrop);
    for (size_t g = 0; g < panel.runs.size(); ++g) {
        const GaugeRun& run = panel.runs[g];
        const Point at = panel.places[g];
        // Left empty, this makes draw() take every element; otherwise it needs one flag per
        // element.
        std::vector<bool> include;
        if (backgrounds_only) {
            include.assign(run.elements.size(), false);
            include[0] = true;
        }
        draw(run, pictures, sheet, at.x, at.y, include);
        // Placed by the gauge's own height and not the cell's, so the label stays close under a
        // short gauge.
        draw_text(sheet, at.x, at.y + run.height + 5, run.gauge->name, label_colour, label_scale);
    }
    return sheet;
}

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << usage_text;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    try {
        if (command == "list") {
            const Options options = parse(args, " ");
            expect_positional(options, 1, "list MODULE");
            Module module = load_module(options.positional[0]);
            return list(module, out) ? 0 : 1;
        }
        if (command == "render") return render(parse(args, " --set --click --updates --scale -o "), out);
        if (command == "panel") return panel(parse(args, " --set --scale -o "), out);
        if (command == "check") return check(parse(args, " "), out);
        if (command == "bench") return benchmark(parse(args, " --set "), out);
        if (command == "notes") {
            const Options options = parse(args, " ");
            expect_positional(options, 1, "notes MODULE");
            Module module = load_module(options.positional[0]);
            out << install_notes(module);
            return 0;
        }
        if (command == "click") {
            const Options options = parse(args, " --set --flags ");
            expect_positional(options, 4, "click MODULE GAUGE X Y");
            Module module = load_module(options.positional[0]);
            GaugeHeader* gauge = find_gauge(module, options.positional[1]);
            const Point point{int32_t(parse_integer(options.positional[2], "X")),
                              int32_t(parse_integer(options.positional[3], "Y"))};
            // The variables must be in place before the handler runs, and the icons are read only
            // after it, so the lines below show the effect of the click.
            apply(options);
            print_click(gauge, point, click(gauge, point, options.flags), out);
            // What the gauge's icons show now.
            Pictures pictures{.module = &module, .bitmaps = {}};
            // A fresh run with a single update lets the value functions choose their frames from
            // what the handler changed.
            GaugeRun run = start_gauge(gauge, pictures);
            update(run);
            for (const ElementState& state : run.elements)
                if (state.element->kind == element_icon)
                    out << "  " << describe(*state.element) << " now shows frame " << state.frame << "\n";
            return 0;
        }
        throw UsageError("unknown command \"" + command + "\"");
    } catch (const UsageError& error) {
        // Catch clauses are tried in order, so this narrower one stands before the general one to
        // keep its own exit code and hint.
        err << "gaugebench " << command << ": " << error.what() << "\n(gaugebench --help lists the commands)\n";
        return 2;
    } catch (const std::exception& error) {
        err << "gaugebench " << command << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace bench
