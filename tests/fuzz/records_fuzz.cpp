// A module's image as the system lays out a file, section by section at its
// address, checked or not: the record check over it refuses it with one line
// naming where, by one of its rules or the export table's, or passes it; and
// then the records the bench follows first are inside the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "bench/core/pe.h"
#include "bench/core/records32.h"
#include "bench/core/records_check.h"
#include "bench/core/refusal.h"
#include "tests/fuzz/fuzz.h"

namespace {

const std::string path = "fuzz.gau";

// Larger images are no more interesting and slower to lay out.
constexpr uint32_t largest_image = 4 << 20;

// One line, starting with the path. (The module's own names, which the
// message quotes, may hold anything printable, the path too.)
void refused_in_one_line(const std::string& message) {
    fuzz::check_message(message);
    fuzz::expect(message.starts_with(path + ": "), "a message not naming the file", message);
}

bool one_of(std::span<const std::string_view> rules, std::string_view rule) {
    return std::find(rules.begin(), rules.end(), rule) != rules.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<bench::PeHeaders> headers = bench::read_headers({data, size});
    if (!headers || headers->size_of_image > largest_image) return 0;
    std::optional<bench::MappedImage> image;
    try {
        image = bench::map_image({data, size}, path);
    } catch (const bench::Error&) {
        return 0;  // no image to check: a section's bytes are not in the file
    }
    const bench::ImageView view = image->view();
    bench::ModuleRecords records;
    try {
        records = bench::check_module(view, path);
    } catch (const bench::Refusal& refusal) {
        refused_in_one_line(refusal.what());
        fuzz::expect(one_of(bench::record_rules(), refusal.rule) || one_of(bench::file_rules(), refusal.rule),
                     "a refusal by no rule", refusal.rule);
        return 0;
    }
    fuzz::expect(!view.at(records.import_table, 2 * sizeof(bench::ImportRow32)).empty(), "ImportTable outside the image");
    fuzz::expect(!view.at(records.linkage, offsetof(bench::ModuleLinkage32, gauges)).empty(), "Linkage outside the image");
    return 0;
}
