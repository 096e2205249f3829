// gaugebench: a stand-in for the simulator that loads a gauge module, moves its
// needles, draws its gauges, dispatches clicks and checks every needle against
// its face. The commands are in bench/cli.cpp, the live window in
// bench/window.cpp.
#include <iostream>
#include <string>
#include <vector>

#include "bench/cli.h"
#include "bench/window.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return bench::run_command(args, std::cout, std::cerr, bench::run_window);
}
