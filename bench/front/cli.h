// The command-line front end: gaugebench's commands (list, render, panel,
// click, check, bench, notes, replay, diff, place, and view through the live window), one
// table of them, callable in-process so that tests can run them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "bench/front/options.h"
#include "bench/sim/module.h"

namespace bench {

// The live window's front end, given to run_command by the program that has it.
using Window = int (*)(const Options& options, std::ostream& out, std::ostream& err);

// The folder gaugebench.exe (or the test program) is in: where the modules
// a panel.cfg names are looked for last.
std::string program_folder();

// Runs one command line (without the program name); returns the exit code:
// 0 done, 1 the module or a check failed, 2 wrong arguments.
int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Window window = nullptr);

}  // namespace bench
