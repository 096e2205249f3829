#include "tests/core/records_cases.h"

#include <algorithm>
#include <cstring>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/hex.h"
#include "bench/core/records32.h"

namespace records_cases {

using namespace bench;

ModuleFile open_module(const std::string& path) {
    ModuleFile file{.path = path, .bytes = read_file(path, "module"), .image = {}, .linkage = 0};
    file.image = map_image(bytes_of(file.bytes), path);
    file.linkage = find_export(file.view(), "Linkage", path);
    return file;
}

uint64_t ModuleFile::gauge(std::string_view name) const {
    const uint64_t list = linkage + offsetof(ModuleLinkage32, gauges);
    for (uint64_t i = 0; i < 256; ++i) {
        const Address32 gauge = read<Address32>(list + i * sizeof(Address32));
        if (!gauge) break;
        const std::span<const unsigned char> text = view().at(read<GaugeHeader32>(gauge).name, name.size() + 1);
        if (!text.empty() && std::equal(name.begin(), name.end(), text.begin()) && text.back() == 0) return gauge;
    }
    return 0;
}

std::vector<uint64_t> ModuleFile::elements(std::string_view gauge_name) const {
    std::vector<uint64_t> out;
    auto walk = [&](auto& self, uint64_t list) -> void {
        for (; list && out.size() < 256; list += sizeof(Address32)) {
            const Address32 element = read<Address32>(list);
            if (!element) return;
            out.push_back(element);
            self(self, read<ElementHeader32>(element).children);
        }
    };
    if (const uint64_t header = gauge(gauge_name)) walk(walk, read<GaugeHeader32>(header).elements);
    return out;
}

size_t ModuleFile::offset(uint64_t address) const {
    const std::optional<uint32_t> at = file_offset(image.headers, uint32_t(address - image.headers.image_base));
    if (!at || address < image.headers.image_base) throw Error(path + ": address " + hex(address, 8) + " lies in no part of the file");
    return *at;
}

std::string changed_copy(const ModuleFile& from, const std::string& to, const std::vector<Change>& changes) {
    std::string bytes = from.bytes;
    for (const Change& change : changes) {
        const size_t at = change.at(from);
        for (int i = 0; i < change.width; ++i)
            bytes.at(at + i) = char((change.set ? 0 : bytes.at(at + i)) ^ (change.value >> (8 * i)));
    }
    bench::write_file(to, bytes, "changed module copy");
    return to;
}

std::function<size_t(const ModuleFile&)> element_field(const char* gauge, size_t element, size_t offset) {
    return [=](const ModuleFile& file) {
        const std::vector<uint64_t> elements = file.elements(gauge);
        if (element >= elements.size()) throw Error(file.path + ": " + gauge + " has no element " + std::to_string(element));
        return file.offset(elements[element] + offset);
    };
}

std::function<size_t(const ModuleFile&)> gauge_field(const char* gauge, size_t offset) {
    return [=](const ModuleFile& file) {
        if (!file.gauge(gauge)) throw Error(file.path + ": no gauge " + gauge);
        return file.offset(file.gauge(gauge) + offset);
    };
}

std::function<size_t(const ModuleFile&)> bitmap_field(uint32_t id, size_t offset) {
    return [=](const ModuleFile& file) {
        const std::optional<Resource> found = find_resource(file.view(), resource_bitmap, id, resource_language);
        if (!found) throw Error(file.path + ": no bitmap " + hex(id, 4));
        return file.offset(found->address + offset);
    };
}

std::function<size_t(const ModuleFile&)> export_field(size_t offset) {
    return [=](const ModuleFile& file) {
        return file.offset(file.image.headers.image_base + file.image.headers.directory(directory_export).rva + offset);
    };
}

std::function<size_t(const ModuleFile&)> header_field(size_t offset, const char* section) {
    return [=](const ModuleFile& file) -> size_t {
        const std::span<const unsigned char> bytes = bytes_of(file.bytes);
        uint32_t pe = 0;
        std::memcpy(&pe, bytes.data() + 0x3c, 4);
        if (!section) return pe + offset;
        uint16_t count = 0, optional = 0;
        std::memcpy(&count, bytes.data() + pe + 6, 2);
        std::memcpy(&optional, bytes.data() + pe + 20, 2);
        const size_t table = pe + 24 + optional;
        for (unsigned i = 0; i < count; ++i)
            if (strncmp(file.bytes.data() + table + i * 40, section, 8) == 0) return table + i * 40 + offset;
        throw Error(file.path + ": no section " + section);
    };
}

std::vector<Refused> refused_modules(const std::string& build, const std::string& work) {
    std::vector<Refused> list;
    auto built = [&](const char* fault, const std::string& message) {
        list.push_back({fault, build + "fixture_" + fault + ".dll", message});
    };
    built("null_name", "Linkage: gauge 1: name is empty");
    built("wild_gauge", "Linkage: gauge 2 points to 0xDEADBEEF, outside the module's image");
    built("wild_element", "switch: element 1: reference points to 0xDEADBEEF, outside the module's image");
    built("null_list", "switch: top element list is empty");
    built("self_list", "switch: element 2: element at 0x");
    built("many_rows", "rogue: element 2 (needle 0x1100): calibration table (2147483647 rows) is larger than the whole module");
    built("null_table", "rogue: element 2 (needle 0x1100): calibration table (2 rows) is empty");
    built("far_face", "switch: element 1 (image 0x1000): position (65380, 65380) puts its 156x156 bitmap outside");
    built("no_gauges", "Linkage: gauge list holds no gauge");
    built("wild_function", "rogue: element 2 (needle 0x1100): value function points to 0xDEADBEEF, outside");
    built("data_function", "rogue: element 2 (needle 0x1100): value function points to 0x");
    built("wild_failures", "rogue: element 1 (image 0x1000): failure list points to 0xDEADBEEF");
    built("element_kind", "switch: element 1: kind 7 is not one the bench draws");
    built("wild_mouse", "switch: mouse list points to 0xDEADBEEF");
    built("mouse_kind", "switch: mouse row 3: kind 9 is not a mouse row kind");
    built("foreign_element", "switch: element 1 (image 0x1000): owning gauge points to 0x");
    built("const_import", "ImportTable: record points to 0x");
    built("no_linkage", "does not export Linkage; a gauge module exports both ImportTable and Linkage");
    built("no_import", "does not export ImportTable; a gauge module exports both ImportTable and Linkage");
    built("bad_import", "ImportTable rows are not the panel-services row (0x0000000F) and the end row (0)");
    built("bad_linkage", "Linkage has module id 0x12, expected 0x13");

    const ModuleFile real = open_module(build + "Brenik.gau");
    auto flipped = [&](const char* name, std::vector<Change> changes, const std::string& message) {
        list.push_back({name, changed_copy(real, work + name + ".gau", changes), message});
    };
    const size_t position = offsetof(ElementHeader32, position);
    flipped("needle_pivot", {{element_field("fuel1", 2, position + 1), 0x40}},
            "fuel1: element 3 (needle 0x1500): pivot (16471, 63) lies outside the 156x156 background at (9, 0)");
    flipped("header_size", {{bitmap_field(0x1000, 0), 0x01}},
            "Airspeed: element 1 (image 0x1000): bitmap 0x1000: header size 41 is not that of a bitmap header");
    flipped("upside_down", {{bitmap_field(0x1800, 8), uint32_t(-156), 4, true}},
            "oiltemp: element 1 (image 0x1800): bitmap 0x1800: height -156: stored top-down");
    flipped("many_colours", {{bitmap_field(0x1300, 32 + 3), 0x40}},
            "fuel0: element 2 (needle 0x1300): bitmap 0x1300: colours used 1073742080, more than 256");
    flipped("wide_bitmap", {{bitmap_field(0x2600, 4 + 3), 0x20}},
            "fuel_selector: element 1 (image 0x2600): bitmap 0x2600: size 536871092x184 is not 1 to 4096 pixels a side");
    flipped("row_count", {{element_field("fuel0", 1, offsetof(NeedleElement32, calibration_rows) + 3), 0x7f}},
            "fuel0: element 2 (needle 0x1300): calibration table (2130706434 rows) is larger than the whole module");
    flipped("wild_list", {{gauge_field("brake", offsetof(GaugeHeader32, elements) + 3), 0x80}},
            "brake: top element list points to 0x");
    flipped("mouse_row_kind",
            {{[](const ModuleFile& file) {
                  const Address32 rows = file.read<GaugeHeader32>(file.gauge("fuel_selector")).mouse_rects;
                  return file.offset(rows + sizeof(MouseRect32)) + 1;
              },
              0x01}},
            "fuel_selector: mouse row 2: kind 258 is not a mouse row kind");
    flipped("frame_count", {{element_field("fuel_selector", 1, offsetof(IconElement32, frame_count) + 1), 0x01}},
            "fuel_selector: element 2 (icon 0x2700): frame count 262 is more than 256");
    flipped("gauge_name",
            {{[](const ModuleFile& file) { return file.offset(file.read<GaugeHeader32>(file.gauge("vaskfuel")).name); }, 0x60}},
            "Linkage: gauge 9: name holds control character 22 at position 1");
    flipped("read_only_data", {{header_field(36 + 3, ".data"), 0x80}}, "ImportTable: record points to 0x");
    flipped("export_names", {{export_field(24 + 3), 0x7f}}, "export table: its tables of ");
    flipped("export_addresses", {{export_field(32 + 2), 0xff}}, "export table: its tables of ");
    flipped("pe_signature", {{header_field(0), 0x01}}, "not a Windows DLL (no PE header)");

    const ModuleFile fixture = open_module(build + "fixture_gauge.dll");
    auto fixture_flipped = [&](const char* name, std::vector<Change> changes, const std::string& message) {
        list.push_back({name, changed_copy(fixture, work + name + ".dll", changes), message});
    };
    // 0x1100 is 86 x 15: made 0x20000000 x 8.
    fixture_flipped("huge_bitmap", {{bitmap_field(0x1100, 4), 0x20000000, 4, true}, {bitmap_field(0x1100, 8), 8, 4, true}},
                    "rogue: element 2 (needle 0x1100): bitmap 0x1100: size 536870912x8 is not 1 to 4096");
    fixture_flipped("huge_palette", {{bitmap_field(0x1000, 32), 0x40000000, 4, true}},
                    "switch: element 1 (image 0x1000): bitmap 0x1000: colours used 1073741824");
    return list;
}

}  // namespace records_cases
