// Checking a loaded module's records before the bench follows them.
//
// Modules under construction carry half-written records, wrong offsets and
// stray bytes, so every reference the bench reads is checked first: it lies
// inside the loaded image, in a section of the right kind (records in data,
// records the simulator writes into in writable data, routines in code), with
// the whole record inside that section; lists end inside their section and
// never come back to an element already seen; counts and sizes are bounded by
// what fits; strings end inside the image; bitmaps hold what their headers
// say. A failure is one line naming the gauge, the record, the field and what
// was found there.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/sim/host.h"

namespace bench {

// Largest gauge the bench draws, in either direction, in pixels.
inline constexpr int max_canvas = 4096;

// A section of a loaded image, by address.
struct Section {
    std::string name;
    uintptr_t start = 0;
    uintptr_t end = 0;  // one past the last byte
    uint32_t characteristics = 0;
    bool code() const;
    bool data() const;
    bool writable() const;
};

// The sections of the image loaded at `base`, from its headers in memory.
std::vector<Section> image_sections(HMODULE base);

// What is wrong with a bitmap resource of `size` bytes, or "" if it is an
// uncompressed, bottom-up 8- or 24-bit DIB whose palette and pixels lie
// inside the resource and whose sides are 1 to max_canvas pixels.
std::string dib_fault(const unsigned char* data, size_t size);

// The bitmap resource `id` (language 1033), found by walking the resource
// directory with every offset bounded by the image; false if there is none.
bool find_bitmap(const Module& module, uint32_t id, const unsigned char*& data, size_t& size);

// The address of an export, read from the export directory with every offset
// bounded by the image; null if there is no such export. Throws Error if the
// directory itself does not fit in the image.
void* exported(const Module& module, const char* name);

// The placement of ImportTable (writable data) and Linkage's fixed part (data).
void validate_exports(const Module& module);
// Everything reachable from Linkage's gauge list.
void validate_gauges(const Module& module);

// Why LoadLibrary failed on `file` with `error`, in words that say what to fix:
// the DLL it needs that cannot be found, a start-up routine that faulted.
std::string load_failure(const std::string& file, DWORD error);

}  // namespace bench
