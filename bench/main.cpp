// gaugebench: a stand-in for the simulator that loads a gauge module, moves its
// needles, draws its gauges, dispatches clicks and checks every needle against
// its face. The commands are in bench/commands.cpp, the live window in
// bench/view.cpp.
#include <iostream>
#include <string>
#include <vector>

#include "bench/commands.h"
#include "bench/view.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "view") return bench::run_view(args, std::cout, std::cerr);
    return bench::run_command(args, std::cout, std::cerr);
}
