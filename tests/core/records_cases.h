// Module files as the native tests change them: a built module mapped
// (bench/core/pe.h), its records found by walking from Linkage, and copies
// with bytes changed at offsets found so; and the malformed modules the
// record check refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/pe.h"

namespace records_cases {

inline std::span<const unsigned char> bytes_of(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct ModuleFile {
    std::string path;
    std::string bytes;  // the file
    bench::MappedImage image;
    uint64_t linkage = 0;

    bench::ImageView view() const { return image.view(); }
    // A 32-bit record or number at an address of the image.
    template <typename Record>
    Record read(uint64_t address) const {
        Record record{};
        const std::span<const unsigned char> at = view().at(address, sizeof record);
        if (!at.empty()) std::copy(at.begin(), at.end(), reinterpret_cast<unsigned char*>(&record));
        return record;
    }
    // The address of the gauge's header; 0 if there is no such gauge.
    uint64_t gauge(std::string_view name) const;
    // The addresses of a gauge's elements in drawing order, each then its children.
    std::vector<uint64_t> elements(std::string_view gauge_name) const;
    // Where in the file the byte at an image address lies (0 if nowhere).
    size_t offset(uint64_t address) const;
};

// Throws bench::Error if the file cannot be read or mapped.
ModuleFile open_module(const std::string& path);

// A change to a copy: at the file offset `at` finds, `value` XORed into
// `width` bytes (or written over them, with `set`).
struct Change {
    std::function<size_t(const ModuleFile&)> at;
    uint32_t value;
    int width = 1;
    bool set = false;
};

// Writes a copy of `from` with the changes to `to`; returns `to`.
std::string changed_copy(const ModuleFile& from, const std::string& to, const std::vector<Change>& changes);

// Any change to the bytes of a copy (cut, grown, rewritten), given the file it
// was copied from; written to `to`, which it returns.
using Edit = std::function<void(std::string& bytes, const ModuleFile& from)>;
std::string edited_copy(const ModuleFile& from, const std::string& to, const Edit& edit);

// Offsets for changes: a field `offset` bytes into the n-th element (in
// drawing order) of a gauge, or into its header; into the bitmap resource
// `id`; into the export directory; into the NT headers, or into the header
// of the section named.
std::function<size_t(const ModuleFile&)> element_field(const char* gauge, size_t element, size_t offset);
std::function<size_t(const ModuleFile&)> gauge_field(const char* gauge, size_t offset);
std::function<size_t(const ModuleFile&)> bitmap_field(uint32_t id, size_t offset);
std::function<size_t(const ModuleFile&)> export_field(size_t offset);
std::function<size_t(const ModuleFile&)> header_field(size_t offset, const char* section = nullptr);

// A module the bench refuses before the system's loader sees it (the file
// check, bench/core/pe.h) or before it follows any record (the record check),
// the rule it breaks, and the part of the one-line error that names what is
// wrong (after "PATH: ").
struct Refused {
    std::string name;
    std::string path;
    std::string rule;
    std::string message;
};

// Every such module, at least one per rule of each check: the fixture
// modules built with one record or field wrong, and copies of the real
// module and of the working fixture with bytes changed. `build` is the folder
// of the win32 build's Brenik.gau and fixture_*.dll, `work` a folder for the
// copies (both "" or ending in '/').
std::vector<Refused> refused_modules(const std::string& build, const std::string& work);

// Copies whose changed field lies exactly at a bound the checks take in, the
// other side of a bound the refused ones lie just past: both checks pass them.
std::vector<std::string> modules_at_bounds(const std::string& build, const std::string& work);

}  // namespace records_cases
