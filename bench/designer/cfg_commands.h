// The commands on a designer's panel.cfg: `panel --cfg` draws its windows,
// `check --cfg` lints it with the module; and the Windows habit of starting
// the program with one dropped file.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bench/designer/panel_window.h"
#include "bench/sim/module_values.h"

namespace bench {

// What panel MODULE --cfg PANEL.CFG [--window NAME | --all-windows] -o FILE.png draws.
struct CfgPicture {
    std::string module;
    std::string cfg;
    std::string gauges_folder;   // --gauges DIR, where the other modules are looked for first
    std::string program_folder;  // where they are looked for last
    std::string window;        // the window drawn (as pick_window takes it); empty: the first
    bool all_windows = false;  // every window, each written beside `output` as FILE-Window00.png, ...
    std::string output;        // the picture to write
    int scale = 1;
    StartValues start;  // the variables the gauges are drawn at
};

// Prints the findings of laying the window out, after those of reading the
// file when `reading`; true when one of them is an error.
bool report(const PanelCfg& cfg, bool reading, const WindowLayout& layout, std::ostream& err);

// Every module the gauge lines name is loaded (panel_modules.h); a gauge
// whose routines fail is drawn framed as stopped, its error printed, and the
// others as they settle. Returns 1 when one was stopped, else 0.
int draw_cfg_windows(const CfgPicture& options, std::ostream& out, std::ostream& err);

// check MODULE --cfg PANEL.CFG [--gauges DIR]: every finding of the lint and
// of the needle check of every gauge drawn live, by line, then a summary of
// the errors and warnings; the misses of the needle check are warnings. 1
// when there is an error, else 0.
struct CfgCheck {
    std::string module;
    std::string cfg;
    std::string gauges_folder;
    std::string program_folder;
};
int check_cfg(const CfgCheck& options, std::ostream& out);

// A command line that starts with an existing file, as when a file is dropped
// on the program: a module (.gau, .dll) is shown in the live window, a
// panel.cfg with the first module its gauge lines name that is found where
// panel_modules.h looks (`program_folder` last). Any arguments after the file
// are the window's options. Returns the view command line, nullopt when
// `args` does not start with such a file. Throws Error naming where it looked
// when no module is found.
std::optional<std::vector<std::string>> dropped_file(const std::vector<std::string>& args,
                                                     const std::string& program_folder);

}  // namespace bench
