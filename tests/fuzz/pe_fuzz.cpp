// A module file, as the loader reads it before the system's loader sees it:
// the file check refuses it with one line naming where, by one of its own
// rules, or passes it; and what passes is safe to read: laid out, its
// exports, imports, resources, bitmaps and version found inside the image,
// and the record check over it refuses by a rule or passes. Nothing else may
// happen: no other exception, no read outside the bytes given.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "bench/core/dib.h"
#include "bench/core/pe.h"
#include "bench/core/records_check.h"
#include "bench/core/refusal.h"
#include "tests/fuzz/fuzz.h"

namespace {

const std::string path = "fuzz.gau";

// One line, starting with the path. (The module's own names, which the
// message quotes, may hold anything printable, the path too.)
void refused_in_one_line(const std::string& message) {
    fuzz::check_message(message);
    fuzz::expect(message.starts_with(path + ": "), "a message not naming the file", message);
}

void expect_refusal(const bench::Refusal& refusal, std::span<const std::string_view> rules) {
    refused_in_one_line(refusal.what());
    fuzz::expect(std::find(rules.begin(), rules.end(), refusal.rule) != rules.end(), "a refusal by a rule of another check",
                 refusal.rule);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<bench::MappedImage> image;
    try {
        image = bench::check_file({data, size}, path);
    } catch (const bench::Refusal& refusal) {
        expect_refusal(refusal, bench::file_rules());
        return 0;
    }
    const bench::ImageView view = image->view();
    fuzz::expect(view.bytes.size() == view.headers.size_of_image, "an image not of its SizeOfImage");
    for (const bench::Section& section : view.headers.sections)
        fuzz::expect(uint64_t(section.rva) + section.size <= view.bytes.size(), "a section past the image", section.name);
    for (const bench::Export& entry : bench::exports(view, path))
        fuzz::expect(entry.rva < view.bytes.size(), "an export outside the image", entry.name);
    (void)bench::imported_dlls(view);
    (void)bench::file_version(view);
    for (uint32_t id = 0x1000; id < 0x1010; ++id)
        if (const auto found = bench::find_resource(view, bench::resource_bitmap, id, bench::resource_language);
            found && bench::dib_fault(found->bytes).empty())
            (void)bench::decode_dib(found->bytes);
    try {
        (void)bench::check_module(view, path);
    } catch (const bench::Refusal& refusal) {
        // The export table is read by the record check too.
        refused_in_one_line(refusal.what());
        fuzz::expect(
            std::find(bench::record_rules().begin(), bench::record_rules().end(), refusal.rule) != bench::record_rules().end(),
            "a refusal of the record check by a rule the file check passed", refusal.rule);
    }
    return 0;
}
