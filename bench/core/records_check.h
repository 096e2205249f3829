// Checking a gauge module's records before the bench follows them, read out
// of its image's bytes (bench/core/pe.h): the same check for a module the
// system loaded and for a module file mapped on any host.
//
// Modules under construction carry half-written records, wrong offsets and
// stray bytes, so every reference the bench reads is checked first (after the
// file itself, check_file in bench/core/pe.h): it lies inside the image, in a
// section of the right kind (records in data, records the simulator writes
// into in writable data, routines in code), with the whole record inside that
// section; lists end inside their section and never come back to an element
// already seen; counts and sizes are bounded by what fits; strings end inside
// the image; bitmaps hold what their headers say. A failure throws Refusal
// (bench/core/refusal.h), one line: "PATH: " then the gauge or export, the
// record, the field and what was found there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bench/core/pe.h"

namespace bench {

// Where a module's two exports lie in its image.
struct ModuleRecords {
    uint64_t import_table = 0;
    uint64_t linkage = 0;
};

// Everything the bench follows in a module, in order: both exports, where
// they lie (validate_exports), the import table's rows, Linkage's id and the
// gauges (validate_gauges). `path` names the module in errors.
ModuleRecords check_module(const ImageView& image, const std::string& path);

// The ids of every rule the record check refuses by, in its order.
std::span<const std::string_view> record_rules();

// The placement of ImportTable (writable data) and Linkage's fixed part (data).
void validate_exports(const ImageView& image, const std::string& path, const ModuleRecords& records);
// Everything reachable from Linkage's gauge list.
void validate_gauges(const ImageView& image, const std::string& path, uint64_t linkage);

}  // namespace bench
