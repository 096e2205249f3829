#include "bench/front/options.h"

#include <CLI/CLI.hpp>

#include "bench/core/catalogue.h"
#include "bench/core/number.h"

namespace bench {

namespace {

// The number rules of bench/core/number.h, whose faults are wrong arguments here.
long long integer_argument(const std::string& text, const std::string& what, long long low, long long high) {
    try {
        return parse_integer(text, what, low, high);
    } catch (const Error& error) {
        throw UsageError(error.what());
    }
}

double number_argument(const std::string& text, const std::string& what) {
    try {
        return parse_number(text, what);
    } catch (const Error& error) {
        throw UsageError(error.what());
    }
}

}  // namespace

std::pair<uint32_t, double> parse_setting(const std::string& text) {
    const std::string what = "--set " + text;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) throw UsageError(what + ": write TOKEN=VALUE, e.g. --set 61=120");
    try {
        const uint32_t token = parse_token(text.substr(0, equals));
        return {token, parse_value(token, text.substr(equals + 1))};
    } catch (const Error& error) {
        throw UsageError(what + ": " + error.what());
    }
}

StartValues start_of(const Options& options, bool flight) {
    return {.values = options.values, .flight = flight && !options.zero, .sets = options.sets};
}

void start_values(const Options& options, const Module& module, bool flight, std::ostream& err) {
    start_values(start_of(options, flight), module, err);
}

namespace {

constexpr const char* value_rules =
    "TOKEN, X, Y, F: decimal or 0x-hex integers; VALUE: a number (0x-hex, nan, inf allowed),\n"
    "optionally in a unit of the token, e.g. --set \"416=75 C\" (list and notes name each token's units).\n"
    "Values files (--values) hold one TOKEN=VALUE a line; # starts a comment.\n"
    "gaugebench FILE [view options], FILE a .gau or a panel.cfg (as when a file is dropped on the program), opens\n"
    "the live window; for a panel.cfg on the module its gauge lines name, found beside it or beside the program.\n"
    "The bench runs the module's code in its own process: load only modules you trust.\n";

// What the parser fills in before the values are checked.
struct Raw {
    std::string gauge, x, y;
    std::vector<std::string> sets, clicks;
    std::string updates, scale, flags, zoom, updates_per_key, size, every, time_limit;
};

// The one table: every command, its arguments and the options it takes.
struct Table {
    CLI::App app{"gaugebench: a stand-in for the simulator that loads a gauge module, moves its needles, draws its "
                 "gauges, dispatches clicks and checks every needle against its face.",
                 "gaugebench"};
    Options options;
    Raw raw;

    CLI::App* command(const char* name, const char* description) {
        CLI::App* sub = app.add_subcommand(name, description);
        sub->allow_extras();  // reported below, naming the command
        sub->add_option("MODULE", options.module, "the gauge module file, e.g. build/win32/Brenik.gau")->required()->type_name("");
        sub->add_option("--time-limit", raw.time_limit,
                        "seconds a call into the module (a value function, a mouse handler) may take before it is "
                        "stopped and reported (default 2)")
            ->type_name("S");
        return sub;
    }
    void one_gauge(CLI::App* sub) {
        sub->add_option("GAUGE", raw.gauge, "the gauge's name, as list prints it")->required()->type_name("");
    }
    void set(CLI::App* sub) {
        sub->add_option("--set", raw.sets, "sets simulation variable TOKEN to VALUE first (repeatable)")
            ->type_name("TOKEN=VALUE")
            ->allow_extra_args(false);
    }
    // `windows`: the command shows windows of the panel.cfg (panel, view); otherwise
    // it checks the file (check).
    void cfg(CLI::App* sub, bool windows) {
        sub->add_option("--cfg", options.cfg,
                        windows ? "the aircraft's panel.cfg: its window as laid out there, this module's gauges live "
                                  "and scaled, others' as labelled boxes"
                                : "the aircraft's panel.cfg: checks its lines against this module (names, places, "
                                  "sizes, overlaps, numbering, backgrounds) and runs the needle check on this "
                                  "module's gauges at the size the panel gives them")
            ->type_name("PANEL.CFG");
        if (!windows) return;
        sub->add_option("--window", options.window, "with --cfg: the window shown, e.g. Window01, VCockpit01, 1 or its "
                                                    "title (default: the first [WindowNN])")
            ->type_name("NAME");
    }
    // Where the variables start, before any --set.
    void start(CLI::App* sub, bool zero) {
        sub->add_option("--values", options.values, "starts from the values in FILE (TOKEN=VALUE lines)")->type_name("FILE");
        if (zero)
            sub->add_flag("--zero", options.zero, "starts from zeros instead of the shipped moment in flight");
    }
    void output(CLI::App* sub) {
        sub->add_option("-o", options.output, "the PNG file to write")->type_name("FILE.png");
        sub->add_option("--scale", raw.scale, "enlarges the picture K times (1-16)")->type_name("K");
    }

    Table() {
        app.allow_windows_style_options(false);  // module paths may start with a slash
        app.require_subcommand(1);
        app.footer(value_rules);
        app.get_formatter()->column_width(34);
        app.set_version_flag("--version", BRENIK_VERSION, "prints the bench's version");

        command("list", "each gauge: name, background size, elements in drawing order, the tokens its needles read, "
                        "its mouse areas");

        CLI::App* render = command("render", "sets simulation variables, clicks, updates the needles (until they "
                                             "settle unless --updates is given; they start at their first "
                                             "calibration row) and draws the gauge");
        one_gauge(render);
        start(render, false);
        set(render);
        render->add_option("--click", raw.clicks, "clicks the gauge at (X, Y) before the updates (repeatable)")
            ->type_name("X,Y")
            ->allow_extra_args(false);
        render->add_option("--updates", raw.updates, "makes exactly N updates (0-1000000)")->type_name("N");
        render->add_option("--size", raw.size, "draws the gauge at W x H pixels, stretched as a panel.cfg size "
                                               "stretches it")
            ->type_name("W,H");
        render->add_flag("--backdrop", options.backdrop, "draws the gauge over the colour behind the gauges of "
                                                         "panel, as a panel shows its see-through parts");
        output(render);

        CLI::App* panel = command("panel", "every gauge, settled, on one labelled sheet; with --cfg, a window of "
                                           "the panel.cfg at the resolution of its background; from the shipped "
                                           "moment in flight unless --zero or --values is given");
        start(panel, true);
        set(panel);
        output(panel);
        cfg(panel, true);
        panel->add_flag("--all-windows", options.all_windows, "with --cfg: every window, each written beside "
                                                              "FILE.png as FILE-Window00.png, ...");

        CLI::App* click = command("click", "calls the handler of the active mouse area at (X, Y) and prints the key "
                                           "events it sends");
        one_gauge(click);
        click->add_option("X", raw.x, "the point's x, in the gauge's pixels from its top left")->required()->type_name("");
        click->add_option("Y", raw.y, "the point's y, downwards")->required()->type_name("");
        set(click);
        click->add_option("--flags", raw.flags, "the mouse flags passed (default: the area's own)")->type_name("F");

        CLI::App* check = command("check", "for every needle and calibration row: drives the needle to the row's dial "
                                           "value (straight through the needle model, not through its value "
                                           "function), then checks that the drawn needle lies within the gauge's "
                                           "background and points along the row's direction (within 1 degree, "
                                           "measured from its pixels) and that the face shows a mark there: a stroke "
                                           "along that direction that stands out from the face on both sides; every "
                                           "icon frame must exist; fails on any miss and when there is nothing to "
                                           "check");
        check->add_option("GAUGE", options.gauges, "the gauges to check (default: all)")->type_name("");
        cfg(check, false);

        CLI::App* bench = command("bench", "times full-panel frames against drawing backgrounds only");
        set(bench);

        command("notes", "the install text: panel.cfg lines with each gauge's size, the variables each gauge reads "
                         "with their names and units, and the key events its mouse areas send, by label (their "
                         "handlers are called once)");

        CLI::App* replay = command("replay", "plays a flight (a CSV timeline: a header t,TOKEN,TOKEN... then rows of "
                                             "seconds and values) on a panel at 18 updates a second, each needle "
                                             "moving at most its travel per update, and writes every N-th update as "
                                             "DIR/frame-NNNN.png, or all of them as one animated FILE.gif or "
                                             "FILE.png (APNG) at the flight's timing");
        replay->add_option("FLIGHT", options.flight, "the flight, e.g. bench/flight.csv")->required()->type_name("");
        replay->add_option("-o", options.output, "the folder for the frames (made if missing), or the animation "
                                                "FILE.gif or FILE.png")->type_name("DIR|FILE");
        replay->add_option("--gauges", options.gauges, "the gauges to show (default: all)")->type_name("GAUGE");
        replay->add_option("--every", raw.every, "writes every N-th update, the first included (1-1000)")->type_name("N");
        start(replay, true);

        CLI::App* view = command(
            "view",
            "a live window on the gauges named (all of them, as a panel, when none are), updated 18 times a second. "
            "Beside them every variable the module reads, by name and unit, and each needle's dial reading: Up/Down "
            "picks one, Left/Right change it by 1 (Shift 10, Ctrl 100), so does the wheel over the list (Shift 10), "
            "or type a value, in either unit (75 C), and Enter. Z zooms 1x-4x (also Ctrl+wheel; right-drag pans); A "
            "outlines the mouse areas with their labels; clicks reach them; the key events sent are listed; S saves "
            "the values. The module is reloaded when its file changes, keeping the values, the needles and the "
            "fuel cock where they stood. Escape closes.");
        view->add_option("GAUGE", options.gauges, "the gauges to show (default: all)")->type_name("");
        view->add_option("--zoom", raw.zoom, "starts zoomed K times (1-4)")->type_name("K");
        cfg(view, true);
        start(view, true);
        set(view);
        view->add_option("--replay", options.flight, "plays a flight (as the replay command reads it) live, then "
                                                     "holds its last values")
            ->type_name("FLIGHT.csv");
        view->add_option("--save", options.save, "where key S saves the values, as --values reads them (default: "
                                                 "view.values)")
            ->type_name("FILE");
        view->add_option("--updates-per-key", raw.updates_per_key,
                         "for tests: exactly N updates after each key, click or reload instead of 18 a second")
            ->type_name("N");
        view->add_option("--state", options.state, "for tests: the window's state written to FILE after each input "
                                                   "and each update")
            ->type_name("FILE");
    }

    // The values, each checked by its one rule.
    void convert() {
        if (!raw.gauge.empty()) options.gauges.push_back(raw.gauge);
        for (const std::string& text : raw.sets) options.sets.push_back(parse_setting(text));
        for (const std::string& text : raw.clicks) {
            const size_t comma = text.find(',');
            if (comma == std::string::npos) throw UsageError("--click " + text + ": write X,Y, e.g. --click 80,150");
            options.clicks.push_back({coordinate(text.substr(0, comma), "--click " + text + ": x"),
                                      coordinate(text.substr(comma + 1), "--click " + text + ": y")});
        }
        if (!raw.x.empty() || !raw.y.empty()) options.point = {coordinate(raw.x, "X"), coordinate(raw.y, "Y")};
        if (!raw.updates.empty()) options.updates = int(integer_argument(raw.updates, "--updates", 0, 1000000));
        if (!raw.scale.empty()) options.scale = int(integer_argument(raw.scale, "--scale", 1, 16));
        if (!raw.flags.empty()) options.flags = uint32_t(integer_argument(raw.flags, "--flags", 0, 0xffffffffLL));
        if (!raw.time_limit.empty()) {
            options.time_limit = number_argument(raw.time_limit, "--time-limit");
            if (!(options.time_limit >= 0.01 && options.time_limit <= 3600))
                throw UsageError("--time-limit " + raw.time_limit + " is out of range: give 0.01 to 3600 seconds");
        }
        if (!raw.zoom.empty()) options.zoom = int(integer_argument(raw.zoom, "--zoom", 1, 4));
        if (!raw.size.empty()) {
            const size_t comma = raw.size.find(',');
            if (comma == std::string::npos) throw UsageError("--size " + raw.size + ": write W,H, e.g. --size 78,78");
            options.size = {int(integer_argument(raw.size.substr(0, comma), "--size " + raw.size + ": width", 1, 8192)),
                            int(integer_argument(raw.size.substr(comma + 1), "--size " + raw.size + ": height", 1, 8192))};
        }
        if (!options.window.empty() && options.cfg.empty())
            throw UsageError("--window " + options.window + " picks a window of a panel.cfg: give it with --cfg PANEL.CFG");
        if (options.all_windows && options.cfg.empty())
            throw UsageError("--all-windows draws the windows of a panel.cfg: give it with --cfg PANEL.CFG");
        if (options.all_windows && !options.window.empty())
            throw UsageError("--all-windows draws every window; leave out --window " + options.window);
        if (!options.cfg.empty() && !options.gauges.empty())
            throw UsageError("with --cfg the panel.cfg says which gauges are shown; leave out " + options.gauges.front());
        if (!raw.every.empty()) options.every = int(integer_argument(raw.every, "--every", 1, 1000));
        if (!raw.updates_per_key.empty())
            options.updates_per_key = int(integer_argument(raw.updates_per_key, "--updates-per-key", 1, 100000));
    }
    static int32_t coordinate(const std::string& text, const std::string& what) {
        return int32_t(integer_argument(text, what, INT32_MIN, INT32_MAX));
    }
};

}  // namespace

std::variant<Options, Printout> parse_options(const std::vector<std::string>& args) {
    Table table;
    if (args.empty()) throw UsageError("give a command");
    if (args[0] == "--help" || args[0] == "-h") return Printout{help_text()};
    if (args[0] == "--version") return Printout{version_text()};
    const auto commands = table.app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == args[0]; });
    if (args[0][0] != '-' && commands.empty()) throw UsageError("unknown command \"" + args[0] + "\"");
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes the arguments last first
    try {
        table.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return Printout{table.app.help()};
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 says "At Most 1 required but received 2" of a repeated option.
        const std::string text = error.what();
        const size_t colon = text.find(':');
        if (text.find("At Most 1") != std::string::npos && colon != std::string::npos)
            throw UsageError(text.substr(0, colon) + " is given more than once; give it once");
        throw UsageError(text);
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    CLI::App* command = table.app.get_subcommands().front();
    table.options.command = command->get_name();
    // "-o --set" takes no file name: the value after -o is another option.
    if (table.options.output.rfind("--", 0) == 0 || table.options.output == "-o")
        throw UsageError("-o " + table.options.output + ": give the file to write after -o, e.g. -o gauge.png");
    for (const std::string& extra : command->remaining()) {
        if (extra.size() > 1 && extra[0] == '-')
            throw UsageError("option " + extra + " is not one " + table.options.command + " takes");
        throw UsageError("unexpected argument \"" + extra + "\"; see gaugebench " + table.options.command + " --help");
    }
    table.convert();
    return table.options;
}

std::string version_text() { return "gaugebench " BRENIK_VERSION "\n"; }

std::string help_text() {
    Table table;
    return table.app.help("", CLI::AppFormatMode::All);
}

}  // namespace bench
