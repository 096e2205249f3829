// Loading a gauge module as the simulator does, and reading its gauges and
// bitmaps. Shared by gaugebench and the tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/bitmap.h"
#include "bench/sim/module.h"

namespace bench {

// Loads a gauge module as the simulator does: checks the whole file before
// the system's loader sees it (check_file, bench/core/pe.h), then both
// exports and their ids and every record the bench will follow
// (bench/core/records_check.h), and installs the service table. Throws Error
// naming the file and the fault.
// With `copy` (a copy of the file the caller made) it loads the copy, which
// leaves the file itself free to be rebuilt, and still names `path` in errors.
// The library's entry point runs under the same time limit as the guarded
// calls, on a thread of its own. If it does not return in time, load_module
// throws Error ("FILE: the module's start-up code (DllMain) did not return
// within N s") and unload_module only records it (see stuck_loader).
Module load_module(const std::string& path, const std::string& copy = {});
void unload_module(Module& module);
// Unloads every module load_module loaded and unload_module has not.
void unload_all();
// The one-line error once a module's DllMain has not returned within the time
// limit, else empty. The stuck thread holds the system's loader lock: from
// then on the process can load and unload nothing (load_module throws this
// error, unload_module does nothing) and cannot end normally either, since
// ending runs every DllMain under that lock; it must end through
// TerminateProcess.
const std::string& stuck_loader();

std::vector<GaugeHeader*> gauges(const Module& module);
// Throws Error listing the known names when there is no such gauge.
GaugeHeader* find_gauge(const Module& module, std::string_view name);
// Every element of a gauge in drawing order: each element, then its children.
std::vector<ElementHeader*> chain(const GaugeHeader* gauge);

// Reads a bitmap resource (language 1033) of the module. Throws Error if it is
// missing or not a sound bottom-up, uncompressed 8- or 24-bit DIB (dib_fault).
Bitmap load_bitmap(const Module& module, uint32_t id);
bool has_bitmap(const Module& module, uint32_t id);

// Decoded bitmaps of one module, each read once.
struct Pictures {
    const Module* module = nullptr;
    std::map<uint32_t, Bitmap> bitmaps;
    const Bitmap& get(uint32_t id);
};

}  // namespace bench
