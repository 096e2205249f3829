// gaugebench: a stand-in for the simulator that loads a gauge module, moves its
// needles, draws its gauges, dispatches clicks and checks every needle against
// its face. The commands are in bench/front/cli.cpp, their options and help
// in bench/front/options.cpp, the live window in bench/front/window/.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/front/cli.h"
#include "bench/sim/loader.h"
#include "bench/sim/utf16.h"
#include "bench/front/window.h"

namespace {

// A fault that nothing caught (the module's own faults are caught where the
// bench calls it) ends the program with one line, never with a debugger's
// dialog waiting for a click or a backtrace.
LONG WINAPI last_resort(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "gaugebench: internal fault 0x%08lX at 0x%08lX; stopped\n", info->ExceptionRecord->ExceptionCode,
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress)));
    std::fflush(stderr);
    ExitProcess(3);
}

}  // namespace

int main() {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(last_resort);
    // The arguments as UTF-8, whatever the code page: paths in any script work.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(bench::utf8_text(wide[i]));
    LocalFree(wide);
    const int code = bench::run_command(args, std::cout, std::cerr, bench::run_window);
    // Each module's closing code runs under the time limit too, not in
    // ExitProcess where nothing would stop it.
    const bool reported = !bench::stuck_loader().empty();
    bench::unload_all();
    if (bench::stuck_loader().empty()) return code;
    if (!reported) std::cerr << "gaugebench: " << bench::stuck_loader() << "\n";
    // A DllMain that never returned holds the loader lock, which ExitProcess
    // would wait for: the program ends here, its output written.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 1);
    return 1;
}
