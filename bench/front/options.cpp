/*
 * Turns a command line into an Options value, or into text to print when help or the version is
 * asked for. Each call builds a CLI11 table that declares the commands, their options and their
 * help texts. During the parse CLI11 writes paths, names and flags straight into Options and
 * leaves numbers and other checked values as text in Raw, which convert() then turns into typed
 * fields, refusing combinations that make no sense. Help pages, usage lines and suggestions for
 * misspelt words are read back from the same table, so one declaration feeds them all. Faults
 * leave as UsageError, with the messages of CLI11 and the number parsers translated on the way.
 */
#include "bench/front/options.h"

#include <algorithm>
#include <span>
#include <string_view>

#include <CLI/CLI.hpp>

#include "bench/core/bmp_file.h"
#include "bench/core/catalogue.h"
#include "bench/core/number.h"
#include "bench/core/text.h"
#include "bench/designer/panel_lint.h"
#include "bench/front/window_keys.h"
#include "bench/sim/run.h"

namespace bench {

namespace {

// The number rules of bench/core/number.h, whose faults are wrong arguments here.
long long integer_argument(const std::string& text, const std::string& what, long long low, long long high) {
    // The callers narrow the result to int, int32_t or uint32_t, and it is the low and high they
    // pass that keep those casts from losing digits.
    try {
        return parse_integer(text, what, low, high);
    } catch (const Error& error) {
        throw UsageError(error.what());
    }
}

// Takes no range, unlike integer_argument: a caller that needs one, as --time-limit does, tests
// the result itself.
double number_argument(const std::string& text, const std::string& what) {
    try {
        return parse_number(text, what);
    } catch (const Error& error) {
        throw UsageError(error.what());
    }
}

}  // namespace

// Splits at the first '=', so "416=75 C" gives token 416 and the value text "75 C". The token is
// parsed first because parse_value needs it to know which units the value may carry.
std::pair<uint32_t, double> parse_setting(const std::string& text) {
    const std::string what = "--set " + text;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) throw UsageError(what + ": write TOKEN=VALUE, e.g. --set 61=120");
    try {
        const uint32_t token = parse_token(text.substr(0, equals));
        return {token, parse_value(token, text.substr(equals + 1))};
    } catch (const Error& error) {
        // Puts the whole setting before the parser's message, so that a line with several --set
        // options tells which of them was wrong.
        throw UsageError(what + ": " + error.what());
    }
}

// `flight` says whether the calling command normally starts from the moment in flight. --zero can
// turn that off but cannot turn it on, so a command passing false starts without it either way.
StartValues start_of(const Options& options, bool flight) {
    return {.values = options.values, .flight = flight && !options.zero, .sets = options.sets};
}

// For callers that hold the whole Options: it picks out the three starting fields and calls the
// overload that takes StartValues, so this is no recursion.
void start_values(const Options& options, const Module& module, bool flight, std::ostream& err) {
    start_values(start_of(options, flight), module, err);
}

namespace {

// The texts are filled to this width less their indent or column. Both are unsigned, so an indent
// or column wider than this would wrap round to a huge width.
constexpr size_t help_width = text_columns;

// The ways of asking for help and for the version, taken anywhere on the line.
constexpr std::string_view help_forms[] = {"-h", "--help", "-?", "/?"};
// The forms are compared exactly, so -v is not a request for the version; it goes on as an
// ordinary word, and unknown_option suggests -V for it.
constexpr std::string_view version_forms[] = {"-V", "--version"};
// Compares the whole argument: "--help=render" is not a request for help.
bool one_of(const std::string& arg, std::span<const std::string_view> forms) {
    return std::find(forms.begin(), forms.end(), arg) != forms.end();
}
// The separator goes before each form but the first, which gives "-h, --help, -?, /?" for the help
// forms.
std::string joined(std::span<const std::string_view> forms) {
    std::string text;
    for (std::string_view form : forms) text += (text.empty() ? "" : ", ") + std::string(form);
    return text;
}

// The option groups of the table: a command's own options, those every
// command takes (listed once, in their own section), and the options that
// exist for the tests (taken, never shown).
constexpr const char* own_group = "Options";
// This text is both the CLI11 group that command() gives to --time-limit and the title of the help
// section, and option_rows finds the option by comparing it.
constexpr const char* every_group = "Options of every command";
// Options in this group are parsed and checked like the others, but no help list asks for the
// group, and unknown_option skips it when it makes suggestions.
constexpr const char* hidden_group = "";

// One line of a two-column list: what is written, and what it does.
struct Row {
    // The left side is printed unbroken however long it is; the right side is filled over as many
    // lines as it needs.
    std::string left, right;
};

// What a command's help says beside its options: its line in the overall
// help, its own paragraphs ('\n' between them), the live window's keys, and
// command lines to copy.
struct CommandText {
    // These are views on string literals, which outlive any Table; text built at run time would
    // dangle here. The name is also the key by which text_of finds the entry that belongs to a
    // CLI11 subcommand.
    std::string_view name, summary, about;
    std::vector<Row> keys = {};
    std::vector<std::string_view> examples;
};

// Copies the live window's own key table, so that the help of view follows whatever keys the
// window declares.
std::vector<Row> window_key_rows() {
    std::vector<Row> rows;
    for (const KeyHelp& key : window_keys()) rows.push_back({key.keys, key.what});
    return rows;
}

// help is no subcommand of the table but a word parse_options looks for before the parse. Its
// summary therefore stands apart, and overall_help adds its row by hand.
constexpr std::string_view help_summary = "prints this help, or a command's";

constexpr std::string_view overall_about =
    "gaugebench stands in for the simulator: it loads a gauge module, moves its needles, draws its gauges, "
    "dispatches clicks and checks every needle against its face. It runs the module's code in its own process: "
    "load only modules you trust.\n"
    "gaugebench FILE opens FILE, a module (.gau, .dll) or a panel.cfg, in the live window, as when it is dropped on "
    "the program, with the options of view; a panel.cfg with the module its gauge lines name, found beside it or "
    "beside the program.";

// Printed in the overall help and in the help of the commands that take --set or --values.
constexpr std::string_view value_rules =
    "TOKEN, X, Y and F are decimal or 0x-hex integers. VALUE is a number (0x-hex, nan and inf too), optionally in "
    "a unit of the token, e.g. --set \"416=75 C\" (list and notes name each token's units). A values file "
    "(--values) holds one TOKEN=VALUE a line; # starts a comment.";

// 0 to 2 are the results of run_command; 3 comes from the program's handler for faults that
// nothing caught.
const Row exit_statuses[] = {
    {"0", "done"},
    {"1", "the module or a file could not be loaded or run, or a check failed"},
    {"2", "wrong arguments"},
    {"3", "the bench itself faulted"},
};

const std::string_view overall_examples[] = {
    "gaugebench list Brenik.gau",
    "gaugebench render Brenik.gau Airspeed --set \"61=150 mph\" -o airspeed.png",
    "gaugebench help render",
};

// What the parser fills in before the values are checked.
struct Raw {
    // An empty string means the option was not given, and convert() then leaves the default in
    // Options untouched. They stay text so that faults are worded by the bench's own number rules
    // and not by CLI11's conversions.
    std::string gauge, x, y;
    std::vector<std::string> sets, clicks;
    std::string updates, scale, flags, zoom, updates_per_key, size, every, time_limit, numbers;
};

// The one table: every command, its arguments, the options it takes and its help.
struct Table {
    // CLI11 keeps references to the fields of options and raw given to add_option and add_flag, so
    // a Table has to stay where it was built. parse_options hands its options out by value before
    // the table goes.
    CLI::App app{"", "gaugebench"};
    std::vector<CommandText> texts;  // in the order of app's commands
    Options options;
    Raw raw;

    // Registers a command together with its help text, which is what lets text_of count on finding
    // one. MODULE is added here, before the caller's own arguments, and positionals are filled in
    // the order they were declared, so it is the first word after each command's name.
    CLI::App* command(CommandText text) {
        // The name and summary are copied out before the next statement moves the text away.
        CLI::App* sub = app.add_subcommand(std::string(text.name), std::string(text.summary));
        texts.push_back(std::move(text));
        sub->allow_extras();  // reported below, naming the command
        sub->add_option("MODULE", options.module, "the gauge module file, e.g. build/win32/Brenik.gau")->required()->type_name("");
        sub->add_option("--time-limit", raw.time_limit,
                        "stops and reports a call into the module (a value function, a mouse handler) still running "
                        "after S seconds (default 2)")
            ->type_name("S")
            ->group(every_group);
        return sub;
    }
    // The name goes to raw.gauge, and convert() adds it to options.gauges, so that commands taking
    // one gauge and commands taking several end up with the same list.
    void one_gauge(CLI::App* sub) {
        sub->add_option("GAUGE", raw.gauge, "the gauge's name, as list prints it")->required()->type_name("");
    }
    void set(CLI::App* sub) {
        // Without allow_extra_args(false) a list option takes the words after it too: in "view
        // Brenik.gau --set 61=120 brake" it would swallow brake, which is meant as a GAUGE.
        // Repeated options still add up, in the order written.
        sub->add_option("--set", raw.sets, "sets simulation variable TOKEN to VALUE first (repeatable)")
            ->type_name("TOKEN=VALUE")
            ->allow_extra_args(false);
    }
    // `windows`: the command shows windows of the panel.cfg (panel, view,
    // replay); otherwise it checks the file (check). `modules`: it loads every
    // module the panel.cfg names (all but replay, which plays MODULE's alone).
    void cfg(CLI::App* sub, bool windows, bool modules = true) {
        // !modules is tested first because replay passes windows as true as well, and would
        // otherwise get the text that promises the gauges of every module.
        sub->add_option("--cfg", options.cfg,
                        !modules ? "shows a window of the aircraft's panel.cfg as laid out there: this module's gauges "
                                   "live and scaled, others' as labelled boxes"
                        : windows ? "shows a window of the aircraft's panel.cfg as laid out there: the gauges of every "
                                    "module it names that is found live and scaled, the others as labelled boxes"
                                  : "checks the aircraft's panel.cfg and every module it names that is found, then "
                                    "runs the needle check on their gauges at the sizes the panel gives them")
            ->type_name("PANEL.CFG");
        // replay must not come here: it has a --gauges of its own with another meaning, and CLI11
        // throws when one command is given the same option name twice.
        if (modules) gauges(sub);
        if (!windows) return;
        sub->add_option("--window", options.window, "with --cfg: shows window NAME, e.g. Window01, VCockpit01, 1 or "
                                                    "its title (default: the first [WindowNN])")
            ->type_name("NAME");
    }
    // Apart from cfg() because place takes the folder too, but declares its own --cfg.
    void gauges(CLI::App* sub) {
        sub->add_option("--gauges", options.gauges_folder,
                        "with --cfg: looks for the modules the panel.cfg names in DIR (the simulator's Gauges folder) "
                        "first, then beside the panel.cfg, in its aircraft's folder, in Gauges folders above it, "
                        "beside MODULE and beside gaugebench")
            ->type_name("DIR");
    }
    // Where the variables start, before any --set.
    void start(CLI::App* sub, bool zero) {
        // Only a command that starts from the moment in flight needs --zero. render starts from
        // zeros unless --values is given, so it passes false and the flag does not exist there.
        sub->add_option("--values", options.values, "starts from the values in FILE (TOKEN=VALUE lines)")->type_name("FILE");
        if (zero)
            sub->add_flag("--zero", options.zero, "starts from zeros instead of the shipped moment in flight");
    }
    // For the commands that write still pictures. replay declares its own -o, since its output is
    // a folder or an animation, and takes no --scale.
    void output(CLI::App* sub) {
        sub->add_option("-o", options.output, "writes the picture to FILE.png (or to a .bmp)")->type_name("FILE.png");
        sub->add_option("--scale", raw.scale, "enlarges the picture K times (1-16)")->type_name("K");
    }

    // The order of the calls below is the order users see: commands in the overall help and in
    // error messages, options in each command's help, and positionals on the command line.
    Table() {
        // These settings have to come before the first command(): a CLI11 subcommand copies its
        // parent's settings, the help flag among them, at the moment it is added.
        app.allow_windows_style_options(false);  // module paths may start with a slash
        app.require_subcommand(1);
        // Called without a name, this removes CLI11's built-in help flag from the app and so from
        // the commands added later. That is why common_rows has to write the help row itself.
        app.set_help_flag();  // help and version are asked for before the parse (parse_options)

        // The pointer that command() returns is dropped, as list takes nothing beyond MODULE and
        // the common option.
        command({.name = "list",
                 .summary = "prints each gauge's size, elements, tokens read and mouse areas",
                 .about = "Prints each gauge of the module: its name and background size, its elements in drawing "
                          "order with the tokens its needles and icons read (each value function is called once), "
                          "and its mouse areas. Fails when a value function does.",
                 .examples = {"gaugebench list Brenik.gau"}});

        CLI::App* render = command(
            {.name = "render",
             .summary = "draws one gauge to a picture, after setting variables and clicks",
             .about = "Sets the simulation variables (from zeros unless --values is given), makes the clicks, updates "
                      "the needles until they settle (or exactly --updates N times; they start at their first "
                      "calibration row), prints where each needle points and writes the picture.",
             .examples = {"gaugebench render Brenik.gau Airspeed --set 61=130 -o airspeed.png",
                          "gaugebench render Brenik.gau oiltemp --set \"416=75 C\" --scale 2 -o oil.png"}});
        // Has to stay the first positional added after MODULE, as the command is written "render
        // MODULE GAUGE".
        one_gauge(render);
        start(render, false);
        set(render);
        // One X,Y for each --click, for the same reason as in set(); the clicks are kept in the
        // order written.
        render->add_option("--click", raw.clicks, "clicks the gauge at (X, Y) before the updates (repeatable)")
            ->type_name("X,Y")
            ->allow_extra_args(false);
        // The limit shown is built from the constant that convert() checks against, so help and
        // check cannot drift apart.
        render->add_option("--updates", raw.updates, "makes exactly N updates (0-" + std::to_string(most_updates) + ")")
            ->type_name("N");
        render->add_option("--size", raw.size, "draws the gauge at W x H pixels, stretched as a panel.cfg size "
                                               "stretches it")
            ->type_name("W,H");
        render->add_flag("--backdrop", options.backdrop, "draws the gauge over the colour behind the gauges of "
                                                         "panel, as a panel shows its see-through parts");
        output(render);

        CLI::App* panel = command(
            {.name = "panel",
             .summary = "draws every gauge on one sheet, or a window of a panel.cfg",
             .about = "Draws every gauge, settled, on one labelled sheet. With --cfg, draws a window of the "
                      "aircraft's panel.cfg instead, at the resolution of its background. The variables start from "
                      "the shipped moment in flight unless --zero or --values is given.",
             .examples = {"gaugebench panel Brenik.gau -o panel.png",
                          "gaugebench panel Brenik.gau --cfg panel.cfg --all-windows -o window.png"}});
        start(panel, true);
        set(panel);
        output(panel);
        cfg(panel, true);
        // Refused by convert() without --cfg, and also together with --window, which asks for a
        // single window.
        panel->add_flag("--all-windows", options.all_windows, "with --cfg: draws every window, each beside FILE.png "
                                                              "as FILE-Window00.png, ...");

        CLI::App* click = command(
            {.name = "click",
             .summary = "clicks a gauge at a point and prints the key events it sends",
             .about = "Calls the handler of the gauge's active mouse area at (X, Y), prints the key events it sends, "
                      "then the frame each of the gauge's icons shows.",
             .examples = {"gaugebench click Brenik.gau fuel_selector 154 41"}});
        // GAUGE, X and Y are positionals filled in this order: in "click Brenik.gau fuel_selector
        // 154 41" x is 154 and y is 41.
        one_gauge(click);
        click->add_option("X", raw.x, "the point's x, in the gauge's pixels from its top left")->required()->type_name("");
        click->add_option("Y", raw.y, "the point's y, downwards")->required()->type_name("");
        set(click);
        // Kept as text, so that leaving it out differs from giving 0: convert() sets options.flags
        // only when something was written.
        click->add_option("--flags", raw.flags, "passes mouse flags F (default: the area's own)")->type_name("F");

        CLI::App* check = command(
            {.name = "check",
             .summary = "checks every needle against its face, or a panel.cfg's lines",
             .about = "For every needle and calibration row: drives the needle to the row's dial value (straight "
                      "through the needle model, not through its value function), then checks that the drawn needle "
                      "lies within the gauge's background and points along the row's direction (within 1 degree, "
                      "measured from its pixels), and that the face shows a mark there: a stroke along that "
                      "direction that stands out from the face on both sides. Every icon frame must exist. Fails on "
                      "any miss, and when there is nothing to check.\n"
                      "With --cfg, lists by line what would go wrong in the simulator with the panel.cfg: modules "
                      "and names, places, sizes, overlaps, numbering, backgrounds, and the marks each gauge loses at "
                      "the size the panel draws it, with the size that keeps them; then the errors and warnings "
                      "counted. A mark lost is a warning: with --cfg it fails only when there is an error.",
             .examples = {"gaugebench check Brenik.gau", "gaugebench check Brenik.gau --cfg panel.cfg"}});
        // Optional and a list: no name means all gauges. With --cfg the names are refused by
        // convert(), since the panel.cfg then decides.
        check->add_option("GAUGE", options.gauges, "the gauges to check (default: all)")->type_name("");
        // Passing false for windows leaves out --window: check reads the whole panel.cfg and shows
        // no window of it.
        cfg(check, false);

        CLI::App* bench = command(
            {.name = "bench",
             .summary = "times full-panel frames against drawing the backgrounds only",
             .about = "Times full-panel frames (every gauge updated and drawn) against drawing the backgrounds only, "
                      "and prints both and their ratio.",
             .examples = {"gaugebench bench Brenik.gau"}});
        set(bench);

        command({.name = "notes",
                 .summary = "prints the install text: panel.cfg lines, variables, key events",
                 .about = "Prints the install text: panel.cfg lines with each gauge's size, the variables each gauge "
                          "reads with their names and units, and the key events its mouse areas send, by label "
                          "(their handlers are called once).",
                 .examples = {"gaugebench notes Brenik.gau"}});

        CLI::App* replay = command(
            {.name = "replay",
             .summary = "plays a flight on a panel and writes its frames as pictures",
             .about = "Plays a flight on a panel at 18 updates a second, each needle moving at most its travel per "
                      "update, and writes every N-th update as DIR/frame-0000.png, DIR/frame-0001.png, ..., or all of "
                      "them as one animated FILE.gif or FILE.png (APNG) at the flight's own pace.\n"
                      "The flight is a CSV timeline: a header t,TOKEN,TOKEN... (seconds, then one token per column, "
                      "optionally with a unit: 61 mph), then rows of seconds and values; a variable moves linearly "
                      "between the rows that give it a value.\n"
                      "With --cfg, plays it on a window of the aircraft's panel.cfg instead, each frame the window's "
                      "picture as panel --cfg draws it, this module's gauges moving, other modules' as boxes.",
             .examples = {"gaugebench replay Brenik.gau flight.csv -o frames --every 3",
                          "gaugebench replay Brenik.gau flight.csv -o flight.gif --every 3",
                          "gaugebench replay Brenik.gau flight.csv -o frames --gauges Airspeed brake",
                          "gaugebench replay Brenik.gau flight.csv --cfg panel.cfg -o flight.gif"}});
        // Fills the same field as view's --replay, so both commands find the flight's path in
        // options.flight.
        replay->add_option("FLIGHT", options.flight, "the flight, e.g. bench/flight.csv")->required()->type_name("");
        replay->add_option("-o", options.output,
                           "writes the frames into DIR (made if missing); a name ending in .gif or .png: one "
                           "animation")
            ->type_name("DIR");
        // Here --gauges names the gauges to show and fills options.gauges; in the other commands
        // the same spelling names a folder and fills options.gauges_folder. One --gauges takes
        // several names, as in "--gauges Airspeed brake".
        replay->add_option("--gauges", options.gauges, "shows only these gauges (default: all)")->type_name("GAUGE");
        replay->add_option("--every", raw.every, "writes every N-th update, the first included (1-1000)")->type_name("N");
        // The last argument keeps the folder option out, as its name is already taken just above.
        cfg(replay, true, false);
        start(replay, true);

        CLI::App* view = command(
            {.name = "view",
             .summary = "shows the gauges live in a window, their variables at hand",
             .about = "Opens a live window on the gauges named (all of them, as a panel, when none are), updated 18 "
                      "times a second. Beside them, every variable the module reads, by name and unit, and each "
                      "needle's dial reading. Clicks reach the module's mouse areas; the key events sent are listed.\n"
                      "The gauges fit the window and fit again as it is resized. With --cfg the window is a "
                      "workbench: the left button drags a gauge (on its mouse areas only in placing mode, P), a "
                      "corner resizes it, the arrows nudge it, Ctrl+Z undoes and Ctrl+S saves the lines changed "
                      "into the panel.cfg, the old file kept as .bak.\n"
                      "The module is reloaded when its file changes (with --cfg, also the panel.cfg or its "
                      "background), keeping the values, the needles and the fuel cock where they stood.",
             .keys = window_key_rows(),
             .examples = {"gaugebench view Brenik.gau", "gaugebench view Brenik.gau Airspeed brake --zoom 2",
                          "gaugebench view Brenik.gau --cfg panel.cfg --replay flight.csv"}});
        // Fills options.gauges directly, without the detour through Raw, because names need no
        // conversion.
        view->add_option("GAUGE", options.gauges, "the gauges to show (default: all)")->type_name("");
        view->add_option("--zoom", raw.zoom, "starts zoomed K times (1-4; default: the gauges fitted to the window)")->type_name("K");
        cfg(view, true);
        start(view, true);
        set(view);
        view->add_option("--replay", options.flight, "plays a flight (as the replay command reads it) live, then "
                                                     "holds its last values")
            ->type_name("FLIGHT.csv");
        view->add_option("--save", options.save, "saves the values to FILE on key S, as --values reads them "
                                                 "(default: view.values beside the panel.cfg, else the module)")
            ->type_name("FILE");
        // The hidden group keeps this out of the help and the suggestions, yet convert() holds it
        // to its range (1 to most_updates) like any other number.
        view->add_option("--updates-per-key", raw.updates_per_key,
                         "for tests: exactly N updates after each key, click or reload instead of 18 a second")
            ->type_name("N")
            ->group(hidden_group);
        view->add_option("--state", options.state, "for tests: the window's state written to FILE after each input "
                                                   "and each update")
            ->type_name("FILE")
            ->group(hidden_group);

        // Both builds are required: the inherited MODULE is the old one and NEW, the second
        // positional, the changed one.
        CLI::App* diff = command(
            {.name = "diff",
             .summary = "lists what differs between two builds of a module",
             .about = "Loads the build MODULE and the build NEW at once and lists, a line each, what differs: "
                      "gauges added or removed, record fields, bitmaps, what each value function gives at the same "
                      "variables (zero, the moment in flight, spread readings, calibration values fed back), the "
                      "key events each mouse area sends, and each gauge's picture at zero, in flight and after a "
                      "click on each of its areas. Exits 1 when anything differs, 0 when nothing does.",
             .examples = {"gaugebench diff Brenik.gau new/Brenik.gau",
                          "gaugebench diff Brenik.gau new/Brenik.gau --pictures changes"}});
        diff->add_option("NEW", options.other, "the changed build, e.g. a copy of Brenik.gau rebuilt")->required()->type_name("");
        diff->add_option("--pictures", options.pictures, "writes DIR/GAUGE-MOMENT.png, old | new | difference, for each "
                                                         "picture that differs")
            ->type_name("DIR");

        CLI::App* place = command(
            {.name = "place",
             .summary = "moves or resizes one gauge line of a panel.cfg",
             .about = "Sets the gauge line's X, Y (and W, H when given) in the window's size_mm units, as the live "
                      "window's Ctrl+S saves it: only the line's numbers change, every other byte stays; the old file "
                      "is kept as PANEL.CFG.bak. Prints what changed and what check --cfg finds on the line now.",
             .examples = {"gaugebench place Brenik.gau --cfg panel.cfg gauge07 455,265,150,150"}});
        place->add_option("KEY", options.key, "the gauge line's key, in any case, e.g. gauge03")->required()->type_name("");
        // One word holds two or four numbers, e.g. "455,265,150,150" for X, Y, W and H. It stays
        // text until convert() hands it to read_numbers.
        place->add_option("PLACE", raw.numbers, "X,Y[,W,H]: the new position (and size); a size left out stays as "
                                                "written")
            ->required()
            ->type_name("");
        // Declared here and not through cfg() because place cannot work without the file:
        // required() makes the parser refuse a line that lacks it.
        place->add_option("--cfg", options.cfg, "the aircraft's panel.cfg to edit")->required()->type_name("PANEL.CFG");
        place->add_option("--window", options.window, "the window whose line it is (default: the first [WindowNN])")
            ->type_name("NAME");
        gauges(place);
    }

    // Names are matched exactly, case included, and nullptr means there is no such command. "help"
    // is not found either, since it is not in the table.
    CLI::App* find(const std::string& name) {
        // The empty filter asks CLI11 for all subcommands; without an argument the same function
        // returns just those found by a parse.
        for (CLI::App* sub : app.get_subcommands({}))
            if (sub->get_name() == name) return sub;
        return nullptr;
    }
    // The result of the search is used without a test for the end, so `sub` must be a command of
    // this very table. command() adds the subcommand and its text together, which makes the entry
    // certain to exist.
    const CommandText& text_of(const CLI::App* sub) const {
        return *std::find_if(texts.begin(), texts.end(), [&](const CommandText& text) { return text.name == sub->get_name(); });
    }

    // The values, each checked by its one rule.
    void convert() {
        // Runs once, after a successful parse. In the commands with a required GAUGE the list is
        // empty until this line and holds exactly one name after it.
        if (!raw.gauge.empty()) options.gauges.push_back(raw.gauge);
        for (const std::string& text : raw.sets) options.sets.push_back(parse_setting(text));
        for (const std::string& text : raw.clicks) {
            // The split is at the first comma: "80,150" gives x 80 and y 150, while "80,150,3"
            // leaves "150,3" for y, which is no integer and is reported as such.
            const size_t comma = text.find(',');
            if (comma == std::string::npos) throw UsageError("--click " + text + ": write X,Y, e.g. --click 80,150");
            options.clicks.push_back({coordinate(text.substr(0, comma), "--click " + text + ": x"),
                                      coordinate(text.substr(comma + 1), "--click " + text + ": y")});
        }
        // X and Y are required by click and unknown to the other commands, so normally both are
        // filled or both empty. With || an empty text given for just one of them still reaches the
        // integer parser and is reported.
        if (!raw.x.empty() || !raw.y.empty()) options.point = {coordinate(raw.x, "X"), coordinate(raw.y, "Y")};
        if (!raw.updates.empty()) options.updates = int(integer_argument(raw.updates, "--updates", 0, most_updates));
        if (!raw.scale.empty()) options.scale = int(integer_argument(raw.scale, "--scale", 1, 16));
        // The range is in long long because the highest flags value, 0xffffffff, does not fit a
        // 32-bit int; within it the cast to uint32_t keeps every bit.
        if (!raw.flags.empty()) options.flags = uint32_t(integer_argument(raw.flags, "--flags", 0, 0xffffffffLL));
        if (!raw.time_limit.empty()) {
            options.time_limit = number_argument(raw.time_limit, "--time-limit");
            // Written as the negation of "within range" so that nan is refused: both comparisons
            // are false for it, while a test for too small or too large would let it through.
            if (!(options.time_limit >= 0.01 && options.time_limit <= 3600))
                throw UsageError("--time-limit " + raw.time_limit + " is out of range: give 0.01 to 3600 seconds");
        }
        if (!raw.zoom.empty()) options.zoom = int(integer_argument(raw.zoom, "--zoom", 1, 4));
        // "78,40" becomes width 78 and height 40. Neither side may be zero or larger than a
        // bitmap's longest side.
        if (!raw.size.empty()) {
            const size_t comma = raw.size.find(',');
            if (comma == std::string::npos) throw UsageError("--size " + raw.size + ": write W,H, e.g. --size 78,78");
            options.size = {int(integer_argument(raw.size.substr(0, comma), "--size " + raw.size + ": width", 1, bmp_max_side)),
                            int(integer_argument(raw.size.substr(comma + 1), "--size " + raw.size + ": height", 1, bmp_max_side))};
        }
        // From here on options are checked against each other, which the parser, seeing them one
        // at a time, does not do. Each message says what to add or leave out.
        if (!options.window.empty() && options.cfg.empty())
            throw UsageError("--window " + options.window + " picks a window of a panel.cfg: give it with --cfg PANEL.CFG");
        if (options.all_windows && options.cfg.empty())
            throw UsageError("--all-windows draws the windows of a panel.cfg: give it with --cfg PANEL.CFG");
        if (options.all_windows && !options.window.empty())
            throw UsageError("--all-windows draws every window; leave out --window " + options.window);
        // gauges_folder is filled by the folder form of --gauges alone, so replay's list of gauge
        // names passes here without a --cfg.
        if (!options.gauges_folder.empty() && options.cfg.empty())
            throw UsageError("--gauges " + options.gauges_folder + " says where a panel.cfg's modules are: give it with "
                             "--cfg PANEL.CFG");
        // Covers the GAUGE arguments of check and view and the --gauges list of replay. The
        // message names the first gauge as an example of what to remove.
        if (!options.cfg.empty() && !options.gauges.empty())
            throw UsageError("with --cfg the panel.cfg says which gauges are shown; leave out " + options.gauges.front());
        if (!raw.every.empty()) options.every = int(integer_argument(raw.every, "--every", 1, 1000));
        // read_numbers reports a fault as a plain Error, which has to become a UsageError here to
        // count as wrong arguments.
        if (!raw.numbers.empty()) {
            try {
                options.numbers = read_numbers(raw.numbers);
            } catch (const Error& error) {
                throw UsageError(error.what());
            }
        }
        if (!raw.updates_per_key.empty())
            options.updates_per_key = int(integer_argument(raw.updates_per_key, "--updates-per-key", 1, most_updates));
    }
    // Takes the whole range of int32_t, negative values included; whether a point lies on the
    // gauge is not decided here. `what` opens the message, e.g. "--click 80,150: x".
    static int32_t coordinate(const std::string& text, const std::string& what) {
        return int32_t(integer_argument(text, what, INT32_MIN, INT32_MAX));
    }
};

// ---- help ------------------------------------------------------------------

// Paragraphs ('\n' between them), filled to the help's width after `indent`
// spaces, a blank line after each.
void paragraphs(std::string& out, std::string_view text, size_t indent = 0) {
    // `text` is a view eaten from the front, one paragraph a turn, so the caller's text is not
    // changed.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        for (const std::string& line : fill(text.substr(0, end), help_width - indent))
            out += std::string(indent, ' ') + line + "\n";
        out += "\n";
        // After the last paragraph `end` is npos, and npos + 1 would wrap to 0: nothing would be
        // removed and the loop would not end. The rest is therefore taken by its size.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// The column where the right sides of these rows start: after the longest
// left side, unless that is so long that its row had better break.
size_t column_of(const std::vector<Row>& rows) {
    size_t longest = 0;
    // A left side of more than 20 characters counts as 0 here and section() gives it a line of its
    // own. "--set TOKEN=VALUE" has 17 characters and "-h, --help, -?, /?" has 18, so a list with
    // these two starts its right sides at 2 + 18 + 2 = 22; the furthest possible column is 24.
    for (const Row& row : rows) longest = std::max(longest, row.left.size() <= 20 ? row.left.size() : 0);
    return 2 + longest + 2;
}

// A titled list of rows, the right sides filled from `column` on.
void section(std::string& out, std::string_view title, const std::vector<Row>& rows, size_t column) {
    // An empty list prints no title either, so command_help can call this for arguments, options
    // or keys that a command may not have.
    if (rows.empty()) return;
    out += std::string(title) + ":\n";
    for (const Row& row : rows) {
        std::string line = "  " + row.left;
        // The right side needs two spaces before it. At column 24 a left side of 20 characters
        // just fits (2 + 20 + 2), while one of 21 goes on a line of its own and the right side
        // starts below it.
        if (line.size() + 2 > column) {
            out += line + "\n";
            line.clear();
        }
        for (const std::string& part : fill(row.right, help_width - column)) {
            // Pads to the column: after the left side on the first turn, or from nothing on later
            // turns or after a break. The test above makes sure that this resize never cuts a left
            // side short.
            line.resize(column, ' ');
            out += line + part + "\n";
            line.clear();
        }
    }
    out += "\n";
}

// Printed as they are, without filling, so that a command line stays in one piece for copying even
// when it is wider than the help.
void examples(std::string& out, std::span<const std::string_view> lines) {
    out += "Examples:\n";
    for (std::string_view line : lines) out += "  " + std::string(line) + "\n";
    out += "\n";
}

// The options of `group` a command takes, as rows ("--set TOKEN=VALUE", what it does).
std::vector<Row> option_rows(const CLI::App& sub, const std::string& group) {
    // Positionals are skipped, since command_help lists them as arguments. An option declared
    // without group() carries CLI11's default group name, and own_group has to equal that name for
    // the option to be listed.
    std::vector<Row> rows;
    for (const CLI::Option* option : sub.get_options())
        if (!option->get_positional() && option->get_group() == group) {
            // A flag such as --zero has no type name, so its left side is the bare name without a
            // trailing space.
            const std::string type = option->get_type_name();
            rows.push_back({option->get_name() + (type.empty() ? "" : " " + type), option->get_description()});
        }
    return rows;
}

// Those every command takes, then the ways of asking for help and the version.
std::vector<Row> common_rows(const CLI::App& sub) {
    // The help and version rows are joined from the very arrays that parse_options compares with,
    // so a form added there shows up here.
    std::vector<Row> rows = option_rows(sub, every_group);
    rows.push_back({joined(help_forms), "prints this help; after a command, that command's"});
    rows.push_back({joined(version_forms), "prints the bench's version"});
    return rows;
}

// Gives "gaugebench click MODULE GAUGE X Y [OPTIONS]", or "gaugebench check MODULE [GAUGE...]
// [OPTIONS]": the optional positionals in the table are all lists, hence the dots. parse_options
// cuts "gaugebench", the command's name and the spaces off the front by length, so that beginning
// must keep its form.
std::string usage_of(const CLI::App& sub) {
    std::string text = "gaugebench " + sub.get_name();
    for (const CLI::Option* option : sub.get_options([](const CLI::Option* option) { return option->get_positional(); }))
        text += " " + (option->get_required() ? option->get_name(true) : "[" + option->get_name(true) + "...]");
    return text + " [OPTIONS]";
}

// Builds the page from the CLI11 declarations and the CommandText of the same command; `sub` must
// belong to `table`, as text_of requires.
std::string command_help(const Table& table, const CLI::App& sub) {
    const CommandText& text = table.text_of(&sub);
    std::string out = "Usage: " + usage_of(sub) + "\n\n";
    paragraphs(out, text.about);
    std::vector<Row> arguments;
    for (const CLI::Option* option : sub.get_options([](const CLI::Option* option) { return option->get_positional(); }))
        arguments.push_back({option->get_name(true), option->get_description()});
    const std::vector<Row> own = option_rows(sub, own_group), common = common_rows(sub);
    std::vector<Row> all = arguments;
    // One column is worked out over arguments, options and keys together, so that the right sides
    // line up across all the sections. The order of the rows in this list has no effect.
    for (const std::vector<Row>* rows : {&own, &common, &text.keys}) all.insert(all.end(), rows->begin(), rows->end());
    const size_t column = column_of(all);
    section(out, "Arguments", arguments, column);
    section(out, own_group, own, column);
    section(out, every_group, common, column);
    section(out, "Keys of the window", text.keys, column);
    // get_option_no_throw gives a null pointer for an option the command does not take, so the
    // rules for values appear just where values can be given.
    if (sub.get_option_no_throw("--set") || sub.get_option_no_throw("--values")) {
        out += "Values:\n";
        paragraphs(out, value_rules, 2);
    }
    examples(out, text.examples);
    // Column 5 is two spaces, one digit and two spaces; a status of two digits would go on a line
    // of its own.
    section(out, "Exit status", {std::begin(exit_statuses), std::end(exit_statuses)}, 5);
    out.pop_back();  // the blank line after the last section
    return out;
}

std::string overall_help(const Table& table) {
    std::string out = "Usage: gaugebench COMMAND MODULE [ARGUMENTS] [OPTIONS]\n"
                      "       gaugebench FILE [OPTIONS]\n"
                      "       gaugebench help [COMMAND]\n\n";
    paragraphs(out, overall_about);
    std::vector<Row> commands;
    for (const CommandText& text : table.texts) commands.push_back({std::string(text.name), std::string(text.summary)});
    commands.push_back({"help", std::string(help_summary)});
    section(out, "Commands", commands, column_of(commands));
    // Any command would do here, since command() gives the same common option to each; the
    // constructor adds commands, so front() exists.
    const std::vector<Row> common = common_rows(*table.app.get_subcommands({}).front());
    section(out, every_group, common, column_of(common));
    out += "Values:\n";
    paragraphs(out, value_rules, 2);
    examples(out, overall_examples);
    section(out, "Exit status", {std::begin(exit_statuses), std::end(exit_statuses)}, 5);
    paragraphs(out, "gaugebench help COMMAND, or gaugebench COMMAND --help, says what a command takes.");
    // Each part ends with a blank line, so the last newline is dropped and the page ends with a
    // single one.
    out.pop_back();
    return out;
}

// ---- wrong words -----------------------------------------------------------

std::string command_list(const Table& table) {
    // Cuts the last ", " before adding help, giving "list, render, ... place and help". The cut
    // relies on the table having at least one command.
    std::string text;
    for (const CommandText& command : table.texts) text += std::string(command.name) + ", ";
    return text.substr(0, text.size() - 2) + " and help";
}

// A word where a command goes that is none: the nearest command, if one is
// near (in any case), and the list of them.
UsageError unknown_command(const Table& table, const std::string& word) {
    // Builds the error without throwing it; the callers throw the result.
    std::string text = "unknown command " + in_quotes(word);
    // A dot, slash, backslash or colon marks the word as a path, such as "Brenik.gau". It is then
    // answered as a file that could not be opened, without a guess at a command.
    if (word.find_first_of("./\\:") != std::string::npos) {
        text += ", and no module (.gau, .dll) or panel.cfg of that name to open";
    } else {
        std::vector<std::string> names;
        for (const CommandText& command : table.texts) names.emplace_back(command.name);
        names.emplace_back("help");
        // The commands are all in lower case and find() heeds case, so lowering the word lets
        // "LIST" be answered with list. An empty result means nothing was near enough.
        const std::string nearest = nearest_name(lower(word), names);
        if (!nearest.empty()) return UsageError(text + "; did you mean " + nearest + "? The commands are " + command_list(table));
    }
    return UsageError(text + "; the commands are " + command_list(table));
}

// An option the command (or, before any command, gaugebench) does not take,
// with the nearest one it does take.
UsageError unknown_option(const Table& table, const CLI::App* sub, const std::string& given) {
    // Cuts off an attached value, so "--scael=2" is compared and reported as "--scael"; without a
    // '=' the whole text stays.
    const std::string option = given.substr(0, given.find('='));
    // The help and version forms are candidates with or without a command, since they are taken
    // anywhere on the line.
    std::vector<std::string> names(std::begin(help_forms), std::end(help_forms));
    names.insert(names.end(), std::begin(version_forms), std::end(version_forms));
    if (sub)
        for (const CLI::Option* known : sub->get_options())
            if (!known->get_positional() && !known->get_group().empty()) names.push_back(known->get_name());
    std::string text = "option " + option + " is not one " + (sub ? sub->get_name() : "gaugebench") + " takes";
    // A letter's option is near only the same letter in the other case (-v, -V).
    std::string nearest;
    if (option.size() <= 2) {
        for (const std::string& name : names)
            if (same_name(name, option)) nearest = name;
    } else {
        // The reverse of the rule above: a longer word is compared with the long names alone, so a
        // slip such as "--hlep" is not answered with -h or -?.
        std::erase_if(names, [](const std::string& name) { return name.size() <= 2; });
        nearest = nearest_name(option, names);
    }
    if (!nearest.empty()) return UsageError(text + "; did you mean " + nearest + "?");
    // With a command there is nothing more to try. Without one, the first command in table order
    // that takes the option serves as the example: for "--set" that is render, as list does not
    // take it.
    if (sub) return UsageError(text);
    // Before any command: an option of a command goes after it.
    for (const CLI::App* command : table.app.get_subcommands({}))
        if (const CLI::Option* known = command->get_option_no_throw(option); known && !known->get_group().empty())
            return UsageError(text + " before a command; write it after one, e.g. gaugebench " + command->get_name() +
                              " MODULE " + option + (known->get_type_name().empty() ? "" : " " + known->get_type_name()));
    return UsageError(text + "; give a command first, e.g. gaugebench list MODULE");
}

}  // namespace

// Builds a whole Table for a single lookup, so it suits one call per command line better than a
// loop. "help" gives false, like any word that find() does not know.
bool is_command(std::string_view name) {
    Table table;
    return table.find(std::string(name)) != nullptr;
}

// Works in stages whose order matters: help and version first, so that they work on lines that
// would not parse, then the command's name, the parse, the leftover words and last the values.
// Throws UsageError at the first thing wrong.
std::variant<Options, Printout> parse_options(const std::vector<std::string>& args) {
    Table table;
    // Help and version are asked for anywhere on the line; the first asking wins.
    enum class Ask { nothing, help, version } ask = Ask::nothing;
    // The line without its help and version forms, used to find the command. The parse below can
    // still take args itself, because each line that held such a form has returned or thrown by
    // then.
    std::vector<std::string> words;
    for (const std::string& arg : args) {
        // Position and meaning are not considered: in "render -o -h" the -h counts as a request
        // for help, not as a file name.
        const Ask here = one_of(arg, help_forms) ? Ask::help : one_of(arg, version_forms) ? Ask::version : Ask::nothing;
        if (here == Ask::nothing) words.push_back(arg);
        if (ask == Ask::nothing) ask = here;
    }
    // Comes before the word help is looked at, so "help --version" prints the version.
    if (ask == Ask::version) return Printout{version_text()};
    // Counts just as the first word left, so "--help help" is also taken this way, while in "list
    // help" it is the MODULE.
    const bool help_word = !words.empty() && words[0] == "help";
    if (help_word) {
        // The two words allowed are help itself and one command.
        if (words.size() > 2) throw UsageError("help takes one command at most, e.g. gaugebench help render");
        words.erase(words.begin());
        ask = Ask::help;
    }
    // Nothing is left of "gaugebench --help" or "gaugebench help", which print the overall help; a
    // bare "gaugebench" is an error.
    if (words.empty()) {
        if (ask == Ask::help) return Printout{overall_help(table)};
        throw UsageError("give a command: " + command_list(table));
    }
    if (words[0].rfind('-', 0) == 0) {
        // "gaugebench --zoom 2 --help" names no command, so it gets the overall help. After the
        // word help a command's name is expected, so "help --zoom" is reported as an unknown
        // option instead.
        if (ask == Ask::help && !help_word) return Printout{overall_help(table)};
        throw unknown_option(table, nullptr, words[0]);
    }
    CLI::App* command = table.find(words[0]);
    // Also answers "help" followed by a word that is no command, since the word help was removed
    // above.
    if (!command) throw unknown_command(table, words[0]);
    if (ask == Ask::help) return Printout{command_help(table, *command)};

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes the arguments last first
    // ArgumentMismatch and RequiredError derive from ParseError, so their handlers have to stand
    // before its own or their messages would not be reworded.
    try {
        table.app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& error) {
        // CLI11 says "At Most 1 required but received 2" of a repeated option.
        const std::string text = error.what();
        // CLI11 begins these messages with the option's name: "--scale: At Most 1 required but
        // received 2" becomes "--scale is given more than once; give it once". Without a colon the
        // whole text is looked up as a name, finds no option and is passed on as it is.
        const size_t colon = text.find(':');
        if (text.find("At Most 1") != std::string::npos && colon != std::string::npos)
            throw UsageError(text.substr(0, colon) + " is given more than once; give it once");
        // ... and "1 required K missing" of one given no value.
        if (const CLI::Option* option = command->get_option_no_throw(text.substr(0, colon));
            option && text.find(" missing") != std::string::npos)
            throw UsageError(option->get_name() + " takes a value: write " + option->get_name() + " " + option->get_type_name());
        throw UsageError(text);
    } catch (const CLI::RequiredError& error) {
        // Adds the usage, e.g. "MODULE is required: gaugebench list MODULE [OPTIONS]".
        throw UsageError(error.what() + std::string(": ") + usage_of(*command));
    } catch (const CLI::ParseError& error) {
        throw UsageError(error.what());
    }
    table.options.command = command->get_name();
    // "-o --set" takes no file name: the value after -o is another option.
    if (table.options.output.rfind("--", 0) == 0 || table.options.output == "-o")
        throw UsageError("-o " + table.options.output + ": give the file to write after -o, e.g. -o gauge.png");
    // These are the words CLI11 could not place, kept because command() allows extras. The first
    // one ends the call, so the loop body runs once at most.
    for (const std::string& extra : command->remaining()) {
        // A lone "-" is too short for an option and is reported as an unexpected argument.
        if (extra.size() > 1 && extra[0] == '-') throw unknown_option(table, command, extra);
        // The cut leaves the part after the command's name: for list, 11 + 4 + 1 characters go
        // from "gaugebench list MODULE [OPTIONS]", and the message ends "list takes MODULE
        // [OPTIONS]".
        throw UsageError("unexpected argument " + in_quotes(extra) + ": " + table.options.command + " takes " +
                         usage_of(*command).substr(std::string("gaugebench ").size() + table.options.command.size() + 1));
    }
    // Comes after the leftovers, so a misspelt option is reported before a bad value elsewhere on
    // the line.
    table.convert();
    return table.options;
}

// The three parts are joined by the compiler, so BRENIK_VERSION has to be defined as a string
// literal.
std::string version_text() { return "gaugebench " BRENIK_VERSION "\n"; }

// Gives the same pages as parse_options, for callers without a command line: an empty name means
// the overall help, and an unknown one throws UsageError.
std::string help_text(const std::string& command) {
    Table table;
    if (command.empty()) return overall_help(table);
    CLI::App* sub = table.find(command);
    if (!sub) throw unknown_command(table, command);
    return command_help(table, *sub);
}

}  // namespace bench
