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
    std::string window;        // the window drawn (as pick_window takes it); empty: the first
    bool all_windows = false;  // every window, each written beside `output` as FILE-Window00.png, ...
    std::string output;        // the picture to write
    int scale = 1;
    StartValues start;  // the variables the gauges are drawn at
};

// Prints the findings of laying the window out, after those of reading the
// file when `reading`; true when one of them is an error.
bool report(const PanelCfg& cfg, bool reading, const WindowLayout& layout, std::ostream& err);

int draw_cfg_windows(const CfgPicture& options, std::ostream& out, std::ostream& err);

// check MODULE --cfg PANEL.CFG: every finding, then the needle check of this
// module's gauges on the panel; 1 on an error or a miss.
int check_cfg(const std::string& module_path, const std::string& cfg_path, std::ostream& out);

// A command line that starts with an existing file, as when a file is dropped
// on the program: a module (.gau, .dll) is shown in the live window, a
// panel.cfg with the module found for it, beside the panel.cfg or in
// `program_folder`: the first module its gauge lines name that is there. Any
// arguments after the file are the window's options. Returns the view command
// line, nullopt when `args` does not start with such a file. Throws Error
// naming where it looked when no module is found.
std::optional<std::vector<std::string>> dropped_file(const std::vector<std::string>& args,
                                                     const std::string& program_folder);

}  // namespace bench
