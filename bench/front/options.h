// The one command-line parser of gaugebench, for every command and the live
// window alike: one table of options (CLI11), the numbers in them read by the
// rules of bench/core/number.h, and the help generated from that table.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bench/core/panel_edit.h"
#include "bench/sim/module.h"
#include "bench/sim/module_values.h"

namespace bench {

// Wrong arguments: the message names the argument at fault and what to write.
struct UsageError : Error {
    using Error::Error;
};

// A parsed command line. Only the fields of the options the command takes can
// differ from their defaults.
struct Options {
    std::string command;              // list, render, panel, click, check, bench, notes, replay, view, diff or place
    std::string module;               // MODULE
    std::vector<std::string> gauges;  // GAUGE: one for render and click, any number for check and view; replay --gauges
    Point point{};                    // click: X Y
    std::vector<std::pair<uint32_t, double>> sets;  // --set TOKEN=VALUE, in order
    std::vector<Point> clicks;                      // --click X,Y, in order
    std::optional<int> updates;                     // --updates N
    int scale = 1;                                  // --scale K
    std::string output;                             // -o FILE.png
    std::optional<uint32_t> flags;                  // --flags F
    std::optional<int> zoom;                        // --zoom K; none: the gauges fitted to the window
    int updates_per_key = 0;                        // --updates-per-key N; 0: 18 updates a second
    std::string state;                              // --state FILE
    double time_limit = 2;                          // --time-limit S: seconds a call into the module may take
    std::string cfg;                                // --cfg PANEL.CFG: a designer's panel instead of the sheet
    std::string window;                             // --window NAME: which of its windows
    std::string gauges_folder;                      // --gauges DIR: where the panel.cfg's other modules are looked for first
    bool all_windows = false;                       // --all-windows: one picture per window
    std::optional<std::pair<int, int>> size;        // --size W,H
    bool backdrop = false;                          // --backdrop: render over the panel's colour
    std::string values;                             // --values FILE: the set to start from
    bool zero = false;                              // --zero: start from zeros, not the shipped flight values
    std::string flight;                             // replay: FLIGHT.csv; view: --replay FLIGHT.csv
    int every = 1;                                  // replay --every N
    std::string save;                               // view --save FILE: where key S writes the values; none: view.values beside the panel.cfg or module
    std::string other;                              // diff: NEW, the build compared with MODULE
    std::string pictures;                           // diff --pictures DIR
    std::string key;                                // place: the gauge line's key, gaugeNN
    GaugeNumbers numbers;                           // place: X,Y[,W,H]
};

// What help and version ask for: this text printed, and nothing else done.
struct Printout {
    std::string text;
};

// Parses a command line (without the program name): the command to run with
// its options, or the text to print. -h, --help, -?, /? and help [COMMAND]
// ask for the help (of the command the line names, if any), -V and --version
// for the version, anywhere on the line. Throws UsageError naming the
// argument at fault (a misspelt command with the nearest one); an empty line
// is one too.
std::variant<Options, Printout> parse_options(const std::vector<std::string>& args);

// Whether `name` is one of the commands, whose help `gaugebench NAME --help` prints.
bool is_command(std::string_view name);

// The help, as `gaugebench --help` prints it, or with a command as
// `gaugebench COMMAND --help` does; its lines fit an 80-column console.
std::string help_text(const std::string& command = "");
// "gaugebench 1.0.0", as `gaugebench --version` prints it.
std::string version_text();

// "TOKEN=VALUE": a token and a value as the catalogue reads them: any number
// (nan, inf and 0x-hex too), optionally in one of the token's units, e.g.
// 416=75 C. Throws UsageError.
std::pair<uint32_t, double> parse_setting(const std::string& text);

// Where a command's variables start (bench/sim/module_values.h), as its
// options say: --values FILE, else the shipped moment in flight where the
// command starts from it (`flight`) unless --zero; then each --set.
StartValues start_of(const Options& options, bool flight);
// Starts them so.
void start_values(const Options& options, const Module& module, bool flight, std::ostream& err);

}  // namespace bench
