/*
 * Makes copies of gauge modules with chosen bytes changed, and lists each refused one with the
 * rule and message expected for it. open_module reads a file and lays out its image; small
 * functions then turn a field of a record, header or directory into an offset in the file, and
 * changed_copy or edited_copy writes the new bytes under another name. Those functions are called
 * with the unchanged module, so the position of one change does not depend on the others.
 * refused_modules collects the cases past a limit, and modules_at_bounds writes modules whose
 * values sit exactly on one.
 */
#include "tests/core/records_cases.h"

#include <algorithm>
#include <cstring>

#include "bench/core/dib.h"
#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/hex.h"
#include "bench/core/records32.h"

namespace records_cases {

using namespace bench;

// The steps depend on each other: the image is laid out from the stored bytes, and the export is
// looked up through view(), which needs the image. The bytes are kept as well, since copies are
// made from the file's bytes and not from the image.
ModuleFile open_module(const std::string& path) {
    ModuleFile file{.path = path, .bytes = read_file(path, "module"), .image = {}, .linkage = 0};
    file.image = map_image(bytes_of(file.bytes), path);
    file.linkage = find_export(file.view(), "Linkage", path);
    return file;
}

// Follows the list of gauge addresses in the Linkage record up to its ending 0 and compares names.
// The result is an address, or 0 when no gauge has the name, which gauge_field turns into an
// error.
uint64_t ModuleFile::gauge(std::string_view name) const {
    const uint64_t list = linkage + offsetof(ModuleLinkage32, gauges);
    // The limit ends the search in a list that has no ending 0.
    for (uint64_t i = 0; i < 256; ++i) {
        const Address32 gauge = read<Address32>(list + i * sizeof(Address32));
        if (!gauge) break;
        // One byte more than the name is asked for, so that the ending 0 is compared too: "fuel1"
        // takes six bytes and cannot match a longer name such as "fuel10". The emptiness test must
        // come before back(), which may not be called on an empty span.
        const std::span<const unsigned char> text = view().at(read<GaugeHeader32>(gauge).name, name.size() + 1);
        if (!text.empty() && std::equal(name.begin(), name.end(), text.begin()) && text.back() == 0) return gauge;
    }
    return 0;
}

// Lists a gauge's elements depth first, each parent before its children and the children before
// the parent's next sibling. Tests name elements by their index in this order. An unknown gauge
// gives an empty list.
std::vector<uint64_t> ModuleFile::elements(std::string_view gauge_name) const {
    std::vector<uint64_t> out;
    // A lambda cannot call itself by name, so it is passed to itself as the first argument.
    auto walk = [&](auto& self, uint64_t list) -> void {
        // A null list is a leaf's missing children. The count is shared by the whole walk, so an
        // element that lists itself as a child ends the recursion at 256 entries instead of
        // running for ever.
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

// Turns an address in the laid-out image into a position in the file. With the base at 0x10000000,
// address 0x10002000 becomes RVA 0x2000, which file_offset then looks up in the section table.
size_t ModuleFile::offset(uint64_t address) const {
    const std::optional<uint32_t> at = file_offset(image.headers, uint32_t(address - image.headers.image_base));
    // An address below the base wraps round in the subtraction above and might land on a real RVA,
    // so it is refused here whatever the lookup found.
    if (!at || address < image.headers.image_base) throw Error(path + ": address " + hex(address, 8) + " lies in no part of the file");
    return *at;
}

// The edit gets a copy of the bytes to change, and the unchanged module to look positions up in.
// It may also resize the copy. The path is returned so that a case can be built in one expression.
std::string edited_copy(const ModuleFile& from, const std::string& to, const Edit& edit) {
    std::string bytes = from.bytes;
    edit(bytes, from);
    bench::write_file(to, bytes, "changed module copy");
    return to;
}

// Writes a copy with a list of small changes. They are applied in order, so a later one wins where
// two set the same bytes, but each position is looked up in the unchanged module: redirecting a
// pointer does not move a change that goes through it.
std::string changed_copy(const ModuleFile& from, const std::string& to, const std::vector<Change>& changes) {
    return edited_copy(from, to, [&](std::string& bytes, const ModuleFile& file) {
        for (const Change& change : changes) {
            const size_t at = change.at(file);
            // Bytes go lowest first, as the module stores its numbers. Without set the value is
            // XORed in, which flips chosen bits and keeps the rest. With at(), a position past the
            // end throws instead of growing the file.
            for (int i = 0; i < change.width; ++i)
                bytes.at(at + i) = char((change.set ? 0 : bytes.at(at + i)) ^ (change.value >> (8 * i)));
        }
    });
}

// Finds a field of an element by the element's index in elements(). The index counts from 0, while
// the messages count from 1, so index 1 is "element 2".
std::function<size_t(const ModuleFile&)> element_field(const char* gauge, size_t element, size_t offset) {
    return [=](const ModuleFile& file) {
        const std::vector<uint64_t> elements = file.elements(gauge);
        // The test gives an error that names the file, the gauge and the index, where a wrong
        // index would otherwise read past the vector.
        if (element >= elements.size()) throw Error(file.path + ": " + gauge + " has no element " + std::to_string(element));
        return file.offset(elements[element] + offset);
    };
}

std::function<size_t(const ModuleFile&)> gauge_field(const char* gauge, size_t offset) {
    return [=](const ModuleFile& file) {
        // gauge() gives 0 for an unknown name, and adding the field's offset to 0 would make a
        // meaningless address.
        if (!file.gauge(gauge)) throw Error(file.path + ": no gauge " + gauge);
        return file.offset(file.gauge(gauge) + offset);
    };
}

// The offset counts from the bitmap header at the start of the resource: width at 4, height at 8,
// planes at 12, colours used at 32, and the palette after the 40-byte header.
std::function<size_t(const ModuleFile&)> bitmap_field(uint32_t id, size_t offset) {
    return [=](const ModuleFile& file) {
        const std::optional<Resource> found = find_resource(file.view(), resource_bitmap, id, resource_language);
        if (!found) throw Error(file.path + ": no bitmap " + hex(id, 4));
        return file.offset(found->address + offset);
    };
}

// The offset counts from the start of the export directory, whose RVA is taken from the module's
// data directories.
std::function<size_t(const ModuleFile&)> export_field(size_t offset) {
    return [=](const ModuleFile& file) {
        return file.offset(file.image.headers.image_base + file.image.headers.directory(directory_export).rva + offset);
    };
}

// Without a section the offset counts from the PE signature; with one, from that section's 40-byte
// entry in the section table. The raw file bytes are read here, so the result is a file offset at
// once and needs no address lookup.
std::function<size_t(const ModuleFile&)> header_field(size_t offset, const char* section) {
    return [=](const ModuleFile& file) -> size_t {
        const std::span<const unsigned char> bytes = bytes_of(file.bytes);
        uint32_t pe = 0;
        // The DOS header keeps the PE header's offset at 0x3C. The numbers are copied out with
        // memcpy because they need not be aligned in the buffer.
        std::memcpy(&pe, bytes.data() + 0x3c, 4);
        if (!section) return pe + offset;
        uint16_t count = 0, optional = 0;
        std::memcpy(&count, bytes.data() + pe + 6, 2);
        std::memcpy(&optional, bytes.data() + pe + 20, 2);
        // The section table follows the 4-byte signature, the 20-byte file header and the optional
        // header. With the PE header at 0x80 and an optional header of 0xE0 bytes it starts at
        // 0x80 + 24 + 0xE0 = 0x178.
        const size_t table = pe + 24 + optional;
        // A section name fills its 8 bytes with no ending 0 when it is 8 letters long, hence the
        // limit in the comparison.
        for (unsigned i = 0; i < count; ++i)
            if (strncmp(file.bytes.data() + table + i * 40, section, 8) == 0) return table + i * 40 + offset;
        throw Error(file.path + ": no section " + section);
    };
}

namespace {

using Offset = std::function<size_t(const ModuleFile&)>;

// A change that overwrites the field. A bare {offset, value} pair in the lists below XORs instead,
// which suits flags and single digits or letters.
Change set(Offset at, uint32_t value, int width = 4) {
    return {.at = std::move(at), .value = value, .width = width, .set = true};
}

// The direct form of a change, for edits that also resize the file or fill a range. Bytes go
// lowest first, and at() throws past the end.
void put(std::string& bytes, size_t at, uint32_t value, int width = 4) {
    for (int i = 0; i < width; ++i) bytes.at(at + i) = char(value >> (8 * i));
}

// Reads four bytes with no bounds test, so callers keep at least four bytes between the position
// and the end.
uint32_t word(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint64_t base(const ModuleFile& file) { return file.image.headers.image_base; }
uint32_t directory_rva(const ModuleFile& file, unsigned index) { return file.image.headers.directory(index).rva; }

// A field of the optional header; data directory `index`'s address (and at
// +4 its size); a byte of the headers by its file offset (which is its RVA).
Offset optional_field(size_t offset) { return header_field(24 + offset); }
// The 24 bytes are the signature and file header, and the 96 are the part of a 32-bit optional
// header before the data directories. Each directory takes 8 bytes, so directory 5 starts 24 + 96
// + 40 = 160 bytes after the PE signature.
Offset directory_field(unsigned index, size_t offset = 0) { return header_field(24 + 96 + 8 * index + offset); }
Offset in_headers(size_t offset) {
    return [=](const ModuleFile&) { return offset; };
}
// A byte `offset` into what data directory `index` points to.
Offset in_directory(unsigned index, size_t offset) {
    // The directory's RVA comes from the unchanged module, so a case may move the directory and
    // still change bytes at its old place.
    return [=](const ModuleFile& file) { return file.offset(base(file) + directory_rva(file, index) + offset); };
}
// A byte `offset` into what the address (a VA) at `field` points to.
Offset through(Offset field, size_t offset) {
    return [=](const ModuleFile& file) {
        // Two steps: field gives the file offset of a pointer, and the address stored there is
        // turned into a file offset again. Nested calls can follow a chain of pointers.
        const size_t at = field(file);
        return file.offset(word(file.bytes, at) + offset);
    };
}
// A byte `offset` into what the RVA at `field` points to.
Offset through_rva(Offset field, size_t offset) {
    return [=](const ModuleFile& file) {
        const size_t at = field(file);
        // An RVA counts from the image base, so the base is added before the lookup; through
        // leaves it out because its pointers already include it.
        return file.offset(base(file) + word(file.bytes, at) + offset);
    };
}
// A byte into a table of the export directory, whose RVA is at `field` of it.
Offset export_table_entry(size_t field, size_t offset) {
    return [=](const ModuleFile& file) {
        // The field is 28 for the table of addresses and 32 for the table of names. The RVA found
        // there leads to the table, in which the offset then selects the entry.
        const uint32_t table = file.read<uint32_t>(base(file) + directory_rva(file, directory_export) + field);
        return file.offset(base(file) + table + offset);
    };
}
Offset version_field(size_t offset) {
    // The module must hold a version resource with id 1, since the result is dereferenced without
    // a test.
    return [=](const ModuleFile& file) { return file.offset(find_resource(file.view(), resource_version, 1)->address + offset); };
}
// A field of a mouse row of a gauge.
Offset mouse_field(const char* gauge, size_t row, size_t offset) {
    return [=](const ModuleFile& file) {
        return file.offset(file.read<GaugeHeader32>(file.gauge(gauge)).mouse_rects + row * sizeof(MouseRect32) + offset);
    };
}
// The offset selects a letter of the gauge's name, so a case can alter one letter where it stands.
Offset name_of(const char* gauge, size_t offset = 0) {
    return [=](const ModuleFile& file) { return file.offset(file.read<GaugeHeader32>(file.gauge(gauge)).name + offset); };
}
// Where a section's bytes end in the image.
uint64_t end_of(const ModuleFile& file, const char* name) {
    // The end is exclusive and goes by the section's size in the image, not its size in the file:
    // the result less 1 is the section's last byte.
    for (const Section& section : file.image.headers.sections)
        if (section.name == name) return base(file) + section.rva + section.size;
    throw Error(file.path + ": no section " + name);
}

// fuel1's needle 0x1500 (its third element), whose pivot must lie on the
// background at (9, 0), 156 x 156, and its pivot offset inside its own bitmap.
constexpr size_t fuel1_needle = 2;
// The pivot may therefore lie at x from 9 to 164 and y from 0 to 155. Cases on both sides of these
// limits are computed from the three numbers.
constexpr int fuel1_left = 9, fuel1_top = 0, fuel1_side = 156;
Offset pivot_field(size_t offset) { return element_field("fuel1", fuel1_needle, offsetof(ElementHeader32, position) + offset); }
Offset pivot_offset_field(size_t offset) {
    return element_field("fuel1", fuel1_needle, offsetof(ElementHeader32, pivot_offset) + offset);
}
// Gives width and height as the bitmap's own header has them, so the cases for the pivot offset
// follow the picture's real size.
std::pair<int, int> needle_bitmap_size(const ModuleFile& file) {
    const DibHeader info = dib_header(find_resource(file.view(), resource_bitmap, 0x1500, resource_language)->bytes);
    return {info.width, info.height};
}

}  // namespace

// Returns the cases in the order they are added, after writing the changed copies. Both folder
// arguments must end in a separator, because names are appended directly. Within one extension
// each case needs its own name, since a second file of that name would replace the first while
// both stay in the list.
std::vector<Refused> refused_modules(const std::string& build, const std::string& work) {
    std::vector<Refused> list;
    // These modules are expected ready in the build folder under fixture_ and the case's name.
    // This step records the path and does not open the file.
    auto built = [&](const char* fault, const char* rule, const std::string& message) {
        list.push_back({fault, build + "fixture_" + fault + ".dll", rule, message});
    };
    built("null_name", "reference-not-empty", "Linkage: gauge 1: name is empty");
    built("wild_gauge", "reference-inside-image", "Linkage: gauge 2 points to 0xDEADBEEF, outside the module's image");
    built("wild_element", "reference-inside-image",
          "switch: element 1: reference points to 0xDEADBEEF, outside the module's image");
    built("null_list", "reference-not-empty", "switch: top element list is empty");
    // The expected text stops at "0x" where an address follows, so the case does not depend on
    // where the linker put the record.
    built("self_list", "element-listed-once", "switch: element 2: element at 0x");
    built("many_rows", "calibration-fits-module",
          "rogue: element 2 (needle 0x1100): calibration table (2147483647 rows) is larger than the whole module");
    built("null_table", "reference-not-empty", "rogue: element 2 (needle 0x1100): calibration table (2 rows) is empty");
    built("far_face", "image-inside-canvas",
          "switch: element 1 (image 0x1000): position (65380, 65380) puts its 156x156 bitmap outside");
    built("no_gauges", "gauge-list-not-empty", "Linkage: gauge list holds no gauge");
    // One more than the limit: 257 gauges here, and element 257 in the next case.
    built("many_gauges", "gauges-at-most-256", "Linkage: gauge list holds 257 gauges, more than 256");
    built("many_elements", "elements-at-most-256", "switch: element 257: more than 256 elements in one gauge");
    built("wild_function", "reference-inside-image",
          "rogue: element 2 (needle 0x1100): value function points to 0xDEADBEEF, outside");
    built("data_function", "routine-in-code", "rogue: element 2 (needle 0x1100): value function points to 0x");
    built("wild_failures", "reference-inside-image", "rogue: element 1 (image 0x1000): failure list points to 0xDEADBEEF");
    built("element_kind", "element-kind", "switch: element 1: kind 7 is not one the bench draws");
    built("wild_mouse", "reference-inside-image", "switch: mouse list points to 0xDEADBEEF");
    built("mouse_kind", "mouse-kind", "switch: mouse row 3: kind 9 is not a mouse row kind");
    built("foreign_element", "element-owner", "switch: element 1 (image 0x1000): owning gauge points to 0x");
    built("const_import", "record-writable", "ImportTable: record points to 0x");
    built("no_linkage", "exports-present", "does not export Linkage; a gauge module exports both ImportTable and Linkage");
    built("no_import", "exports-present", "does not export ImportTable; a gauge module exports both ImportTable and Linkage");
    built("bad_import", "import-table-rows", "ImportTable rows are not the panel-services row (0x0000000F) and the end row (0)");
    built("bad_linkage", "linkage-id", "Linkage has module id 0x12, expected 0x13");

    const ModuleFile real = open_module(build + "Brenik.gau");
    const uint64_t real_base = base(real);
    const uint32_t image_size = real.image.headers.size_of_image;
    // What depends on the build itself is read from it, so that the cases
    // hold for any build of the module.
    const std::string image_end = hex(image_size);
    const std::string file_bytes = std::to_string(real.bytes.size());
    const std::string import_at = hex(real.image.headers.directory(directory_import).rva, 8);
    // For cases that cut, extend or fill the file, which a list of small changes cannot express.
    auto edited = [&](const char* name, const char* rule, const Edit& edit, const std::string& message) {
        list.push_back({name, edited_copy(real, work + name + ".gau", edit), rule, message});
    };
    // For cases that change a few fields and keep the file's length.
    auto flipped = [&](const char* name, const char* rule, std::vector<Change> changes, const std::string& message) {
        list.push_back({name, changed_copy(real, work + name + ".gau", changes), rule, message});
    };

    // ---- the record check, on copies of the real module ----------------------
    const size_t position = offsetof(ElementHeader32, position);
    // The second byte of x is flipped: 87 XOR 0x4000 is 87 + 16384 = 16471, far to the right,
    // while y keeps its 63.
    flipped("needle_pivot", "pivot-inside-background", {{element_field("fuel1", 2, position + 1), 0x40}},
            "fuel1: element 3 (needle 0x1500): pivot (16471, 63) lies outside the 156x156 background at (9, 0)");
    // Just past each side of the background, and of the needle's own bitmap.
    const auto [needle_width, needle_height] = needle_bitmap_size(real);
    const std::string needle = "fuel1: element 3 (needle 0x1500): ";
    // The background starts at column 9, so 8 is the first column outside it on the left.
    flipped("pivot_left", "pivot-inside-background", {set(pivot_field(0), fuel1_left - 1)},
            needle + "pivot (8, 63) lies outside the 156x156 background at (9, 0)");
    // The background covers columns 9 to 164, so 9 + 156 = 165 is the first one past it.
    flipped("pivot_right", "pivot-inside-background", {set(pivot_field(0), fuel1_left + fuel1_side)},
            needle + "pivot (165, 63) lies outside");
    // The field is signed but the change carries an unsigned number; -1 becomes 0xFFFFFFFF and
    // reads back as -1.
    flipped("pivot_above", "pivot-inside-background", {set(pivot_field(4), uint32_t(fuel1_top - 1))},
            needle + "pivot (87, -1) lies outside");
    flipped("pivot_below", "pivot-inside-background", {set(pivot_field(4), fuel1_top + fuel1_side)},
            needle + "pivot (87, 156) lies outside");
    flipped("pivot_offset_left", "pivot-offset-inside-needle", {set(pivot_offset_field(0), uint32_t(-1))},
            needle + "pivot offset (-1, ");
    // Columns run from 0 to width - 1, so the width itself is the first value outside the needle's
    // bitmap.
    flipped("pivot_offset_right", "pivot-offset-inside-needle", {set(pivot_offset_field(0), uint32_t(needle_width))},
            needle + "pivot offset (" + std::to_string(needle_width) + ", ");
    flipped("pivot_offset_above", "pivot-offset-inside-needle", {set(pivot_offset_field(4), uint32_t(-1))},
            needle + "pivot offset (");
    flipped("pivot_offset_below", "pivot-offset-inside-needle", {set(pivot_offset_field(4), uint32_t(needle_height))},
            needle + "pivot offset (");
    // The header's first field is its own size, 40; flipping the lowest bit gives 41.
    flipped("header_size", "bitmap-sound", {{bitmap_field(0x1000, 0), 0x01}},
            "Airspeed: element 1 (image 0x1000): bitmap 0x1000: header size 41 is not that of a bitmap header");
    // A negative height marks a bitmap whose rows are stored from the top down.
    flipped("upside_down", "bitmap-sound", {{bitmap_field(0x1800, 8), uint32_t(-156), 4, true}},
            "oiltemp: element 1 (image 0x1800): bitmap 0x1800: height -156: stored top-down");
    // The top byte of the count is flipped: 256 + 0x40000000 = 1073742080.
    flipped("many_colours", "bitmap-sound", {{bitmap_field(0x1300, 32 + 3), 0x40}},
            "fuel0: element 2 (needle 0x1300): bitmap 0x1300: colours used 1073742080, more than 256");
    // The same on the width: 180 + 0x20000000 = 536871092.
    flipped("wide_bitmap", "bitmap-sound", {{bitmap_field(0x2600, 4 + 3), 0x20}},
            "fuel_selector: element 1 (image 0x2600): bitmap 0x2600: size 536871092x184 is not 1 to 4096 pixels a side");
    flipped("planes", "bitmap-sound", {{bitmap_field(0x1000, 12), 0x02}},
            "Airspeed: element 1 (image 0x1000): bitmap 0x1000: planes 3, not 1");
    // A height of 4000 is within the 4096 allowed, so the size limits pass and the case reaches
    // the test of how many bytes the pixels need: 156 * 4000 = 624000, more than the whole file
    // holds.
    flipped("tall_bitmap", "bitmap-sound", {{bitmap_field(0x1000, 8), 4000, 4, true}},
            "Airspeed: element 1 (image 0x1000): bitmap 0x1000: 156x4000 at 8 bits with 256 colours needs ");
    // The label in the message uses the changed id too, as the element is named by its resource.
    flipped("no_bitmap", "bitmap-present", {set(element_field("Airspeed", 0, offsetof(ElementHeader32, resource_id)), 0x0fff)},
            "Airspeed: element 1 (image 0x0FFF): resource id 0x0FFF: the module has no bitmap resource 0x0FFF in language 1033");
    // The table has 2 rows; with the top byte flipped the count is 2 + 0x7F000000 = 2130706434.
    flipped("row_count", "calibration-fits-module",
            {{element_field("fuel0", 1, offsetof(NeedleElement32, calibration_rows) + 3), 0x7f}},
            "fuel0: element 2 (needle 0x1300): calibration table (2130706434 rows) is larger than the whole module");
    flipped("wild_list", "reference-inside-image", {{gauge_field("brake", offsetof(GaugeHeader32, elements) + 3), 0x80}},
            "brake: top element list points to 0x");
    // The kind starts the row, so offset 1 is its second byte: 2 becomes 2 + 256 = 258.
    flipped("mouse_row_kind", "mouse-kind", {{mouse_field("fuel_selector", 1, 1), 0x01}},
            "fuel_selector: mouse row 2: kind 258 is not a mouse row kind");
    // The second byte again: 6 frames become 262, a little over the limit of 256.
    flipped("frame_count", "icon-frames-at-most-256",
            {{element_field("fuel_selector", 1, offsetof(IconElement32, frame_count) + 1), 0x01}},
            "fuel_selector: element 2 (icon 0x2700): frame count 262 is more than 256");
    // The first letter, v, is 0x76; XOR 0x60 leaves 0x16, which is control character 22.
    flipped("gauge_name", "text-printable", {{name_of("vaskfuel"), 0x60}},
            "Linkage: gauge 9: name holds control character 22 at position 1");
    // The section's flags are at 36 in its entry, and the top bit of their last byte is the one
    // for writing. The XOR clears it, so the section becomes read-only.
    flipped("read_only_data", "record-writable", {{header_field(36 + 3, ".data"), 0x80}}, "ImportTable: record points to 0x");
    // 0x40 in the lowest flag byte marks initialised data. Clearing it leaves a section that
    // counts as neither code nor data.
    flipped("no_data", "record-in-data", {{header_field(36, ".data"), 0x40}},
            "in section .data, which holds neither code nor data, not data");
    auto fuel0_needle = [&](size_t offset) { return element_field("fuel0", 1, offset); };
    // The table is reached through the pointer in the needle's record, so the offset counts from
    // the first row.
    auto calibration = [&](size_t offset) { return through(fuel0_needle(offsetof(NeedleElement32, calibration)), offset); };
    const std::string fuel0 = "fuel0: element 2 (needle 0x1300): ";
    // The XOR gives the needle's kind because an image's kind is 0. The first element then has no
    // background before it.
    flipped("image_as_needle", "needle-after-background",
            {{element_field("Airspeed", 0, offsetof(ElementHeader32, kind)), element_needle}},
            "Airspeed: element 1 (needle 0x1000): comes before any image; a gauge's first element is its background");
    flipped("no_rows", "calibration-has-rows", {set(fuel0_needle(offsetof(NeedleElement32, calibration_rows)), 0)},
            fuel0 + "calibration rows 0; a needle needs at least one row");
    // Only the upper half of the double is written. Its exponent bits are all set and its mantissa
    // is not zero, so the value is no number whatever the lower half holds.
    flipped("nan_row", "calibration-finite", {set(calibration(offsetof(NonlinearityPoint, value) + 4), 0x7ff80000)},
            fuel0 + "calibration row 1: value nan is not a finite number");
    // For infinity the whole mantissa must be 0, so the lower half is cleared as well; otherwise
    // the value would be no number instead.
    flipped("infinite_row", "calibration-finite",
            {set(calibration(offsetof(NonlinearityPoint, value)), 0),
             set(calibration(offsetof(NonlinearityPoint, value) + 4), 0xfff00000)},
            fuel0 + "calibration row 1: value -inf is not a finite number");
    // Both the row's point and the needle's position are set to (0, 0), so that they coincide
    // whatever the gauge held before.
    flipped("pivot_row", "calibration-not-pivot",
            {set(calibration(0), 0), set(calibration(4), 0), set(fuel0_needle(position), 0), set(fuel0_needle(position + 4), 0)},
            fuel0 + "calibration row 1: point (0, 0) is the pivot itself, which gives no direction");
    // RVA 0x1000 is the start of .text, so the address is inside the image and the section's kind
    // is what the case depends on.
    flipped("code_table", "record-in-data",
            {set(fuel0_needle(offsetof(NeedleElement32, calibration)), uint32_t(real_base + 0x1000))},
            "points to " + hex(real_base + 0x1000, 8) + " in section .text, which holds code, not data");
    const size_t box = offsetof(MouseRect32, box);
    // The width reads back as -1.
    flipped("negative_box", "mouse-box-positive",
            {set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, width)), 0xffffffff)},
            "fuel_selector: mouse row 2: box (");
    flipped("empty_box", "mouse-box-positive", {set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, height)), 0)},
            "fuel_selector: mouse row 2: box (");
    // One past the canvas limit of 4096; the width stays as it was, so x alone is at fault.
    flipped("far_box", "mouse-box-inside-canvas",
            {set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, x)), max_canvas + 1)},
            "fuel_selector: mouse row 2: box (4097, ");
    flipped("wide_box", "mouse-box-inside-canvas",
            {set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, width)), max_canvas + 1)},
            "fuel_selector: mouse row 2: box (");
    flipped("wild_handler", "reference-inside-image",
            {set(mouse_field("fuel_selector", 1, offsetof(MouseRect32, handler)), 0xDEADBEEF)},
            "fuel_selector: mouse row 2: handler points to 0xDEADBEEF, outside the module's image");
    // XOR with the difference of two letters turns one into the other: the 2 at the end of "fuel2"
    // becomes 1, and the name repeats that of the gauge before it.
    flipped("same_name", "gauge-names-unique", {{name_of("fuel2", 4), '2' ^ '1'}},
            "Linkage: gauge 4 is named \"fuel1\" like an earlier one");
    // The offset counts from the exported Linkage record.
    auto linkage = [](size_t offset) { return [=](const ModuleFile& file) { return file.offset(file.linkage + offset); }; };
    flipped("wild_start", "reference-inside-image", {set(linkage(offsetof(ModuleLinkage32, init)), 0xDEADBEEF)},
            "Linkage: start routine points to 0xDEADBEEF, outside the module's image");
    flipped("wild_lifecycle", "reference-inside-image", {set(gauge_field("brake", offsetof(GaugeHeader32, update)), 0xDEADBEEF)},
            "brake: lifecycle routine points to 0xDEADBEEF, outside the module's image");
    auto airspeed = [](size_t offset) { return gauge_field("Airspeed", offset); };
    const uint32_t zero_word = uint32_t(real.linkage + offsetof(ModuleLinkage32, reserved));  // a 0 in writable data
    // RVA 0x10 is inside the image but in its headers, before the first section at 0x1000.
    flipped("name_in_headers", "reference-in-section", {set(airspeed(offsetof(GaugeHeader32, name)), uint32_t(real_base + 0x10))},
            "Linkage: gauge 1: name points to " + hex(real_base + 0x10, 8) + ", in no section of the module");
    const uint64_t data_end = end_of(real, ".data"), rdata_end = end_of(real, ".rdata");
    // The first entry of the list is made to point 8 bytes before the end of .data, where the
    // start of a 60-byte element fits and the rest does not.
    flipped("element_at_section_end", "record-inside-section",
            {set(through(airspeed(offsetof(GaugeHeader32, elements)), 0), uint32_t(data_end - 8))},
            "Airspeed: element 1: reference points to a 60-byte record at " + hex(data_end - 8, 8) +
                " that runs past the end of section .data");
    // The name is moved to the section's last byte, and a letter is written there, so that no
    // ending 0 is left before the section ends.
    flipped("unended_name", "text-ends-in-section",
            {set(airspeed(offsetof(GaugeHeader32, name)), uint32_t(rdata_end - 1)),
             set([=](const ModuleFile& file) { return file.offset(rdata_end - 1); }, 'A', 1)},
            "Linkage: gauge 1: name at " + hex(rdata_end - 1, 8) + " does not end within section .rdata");
    edited(
        "long_name", "text-at-most-255",
        [](std::string& bytes, const ModuleFile& file) {
            // The name moved onto 256 letters written over the last bitmap's pixels.
            const std::optional<Resource> pixels = find_resource(file.view(), resource_bitmap, 0x2900, resource_language);
            // The pointer is changed to an address 0x1000 bytes into the bitmap, past its header
            // and palette, which take at most 40 + 1024 bytes.
            put(bytes, gauge_field("Airspeed", offsetof(GaugeHeader32, name))(file), uint32_t(pixels->address + 0x1000));
            // 256 letters are one more than the limit, so the name is too long whatever byte comes
            // after them.
            std::fill_n(bytes.begin() + long(file.offset(pixels->address + 0x1000)), 256, 'A');
        },
        "Linkage: gauge 1: name is longer than 255 characters");
    // The zero word serves as an empty text, its first byte being the ending 0, and further down
    // as an empty list, its first address being 0.
    flipped("empty_name", "text-not-empty", {set(airspeed(offsetof(GaugeHeader32, name)), zero_word)},
            "Linkage: gauge 1: name is an empty text");
    // The list starts at the section's last four bytes, and the number written there is not 0, so
    // the list has no end inside the section.
    flipped("unended_list", "list-ends-in-section",
            {set(airspeed(offsetof(GaugeHeader32, elements)), uint32_t(rdata_end - 4)),
             set([=](const ModuleFile& file) { return file.offset(rdata_end - 4); }, 0x01010101)},
            "Airspeed: top element list at " + hex(rdata_end - 4, 8) + " does not end within section .rdata");
    flipped("empty_list", "top-list-not-empty", {set(airspeed(offsetof(GaugeHeader32, elements)), zero_word)},
            "Airspeed: top element list holds no element; a gauge's top list holds its background");

    // ---- the file check: the headers and the section table ---------------------
    const std::string truncated = "(is the link still running?)";
    edited(
        "empty_file", "file-truncated", [](std::string& bytes, const ModuleFile&) { bytes.clear(); },
        "truncated: the file is empty " + truncated);
    // 0x30 bytes are less than the DOS header's 0x40, so even the PE header's offset at 0x3C is
    // cut off.
    edited(
        "cut_in_dos_header", "file-truncated", [](std::string& bytes, const ModuleFile&) { bytes.resize(0x30); },
        "truncated: the DOS header runs to 0x40 but the file ends at 0x30 " + truncated);
    // The PE signature and file header take 24 bytes from 0x80 to 0x98; the cut at 0x90 falls
    // between.
    edited(
        "cut_in_pe_header", "file-truncated", [](std::string& bytes, const ModuleFile&) { bytes.resize(0x90); },
        "truncated: the PE header runs to 0x98 but the file ends at 0x90 " + truncated);
    // The cut at 0x200 leaves the optional header whole and falls inside the section table, which
    // starts at 0x178.
    edited(
        "cut_in_section_table", "file-truncated", [](std::string& bytes, const ModuleFile&) { bytes.resize(0x200); },
        "truncated: the section table runs to 0x268 but the file ends at 0x200 " + truncated);
    // At 0x300 the section table is complete, but the headers are declared to fill 0x400 bytes.
    edited(
        "cut_in_headers", "file-truncated", [](std::string& bytes, const ModuleFile&) { bytes.resize(0x300); },
        "truncated: the headers (SizeOfHeaders) run to 0x400 but the file ends at 0x300 " + truncated);
    // Cut halfway through a section's bytes in the file.
    auto cut_in = [&](const char* name, const char* section) {
        const auto& sections = real.image.headers.sections;
        const auto found = std::find_if(sections.begin(), sections.end(), [&](const bench::Section& s) { return s.name == section; });
        if (found == sections.end()) throw bench::Error(std::string("the built module has no section ") + section);
        // Half of the section's bytes stay in the file. For .data, 0x2000 bytes from 0xE00, the
        // file is cut at 0x1E00 while the section runs to 0x2E00.
        const uint32_t cut = found->raw_offset + found->raw_size / 2;
        edited(name, "file-truncated", [cut](std::string& bytes, const ModuleFile&) { bytes.resize(cut); },
               "truncated: section " + std::string(section) + "'s raw data runs to " + hex(found->raw_offset + found->raw_size) +
                   " but the file ends at " + hex(cut) + " " + truncated);
    };
    cut_in("cut_in_data", ".data");
    cut_in("cut_in_resources", ".rsrc");
    // One byte over the limit; resize fills the added length with zeros.
    edited(
        "huge_file", "file-size", [](std::string& bytes, const ModuleFile&) { bytes.resize(max_module_file + 1); },
        "the file is larger than the 67108864 bytes the bench reads as a module");
    // The file then starts with MX instead of MZ.
    flipped("no_mz", "dos-signature", {{in_headers(1), 'Z' ^ 'X'}}, "not a Windows DLL (no PE header)");
    // The file's own size is used as the offset, so it points at the end of the file and is also
    // past the limit of 0x10000.
    flipped("pe_offset", "pe-header-offset", {set(in_headers(0x3c), uint32_t(real.bytes.size()))},
            "DOS header: the PE header's offset 0x00086400 (at 0x3C) is past 0x10000; not a Windows DLL");
    flipped("pe_signature", "pe-signature", {{header_field(0), 0x01}}, "not a Windows DLL (no PE header)");
    // The width of 2 matters: the section count follows the machine number directly and must stay
    // as it is.
    flipped("machine", "machine-i386", {set(header_field(4), 0x8664, 2)},
            "not a 32-bit x86 DLL (machine 0x8664); gauge modules are 32-bit");
    // Byte 23 is the upper half of the file header's flags, where 0x20 marks a DLL; the XOR clears
    // it.
    flipped("program", "dll-flag", {{header_field(23), 0x20}}, "a program, not a DLL");
    flipped("pe32_plus", "optional-header-magic", {set(optional_field(0), 0x20b, 2)},
            "optional header: magic 0x020B is not 0x010B, that of a 32-bit image; gauge modules are 32-bit");
    flipped(
        "short_optional_header", "optional-header-size", {set(header_field(20), 0x40, 2)},
        "file header: SizeOfOptionalHeader 0x40 is less than the 0x60 bytes of the optional header before its data directories");
    // 0x90 passes the first limit of 0x60 bytes but does not leave room for 16 directories of 8
    // bytes: 0x60 + 0x80 = 0xE0.
    flipped("few_directory_bytes", "optional-header-size", {set(header_field(20), 0x90, 2)},
            "file header: SizeOfOptionalHeader 0x90 cannot hold the optional header and its 16 data directories (0xE0 bytes)");
    flipped("no_sections", "section-count", {set(header_field(6), 0, 2)}, "file header: NumberOfSections 0 is not 1 to 96");
    flipped("many_sections", "section-count", {set(header_field(6), 0xffff, 2)},
            "file header: NumberOfSections 65535 is not 1 to 96");
    // 0x300 lies within the allowed range, so the power of two is what it breaks.
    flipped("file_alignment", "file-alignment", {set(optional_field(36), 0x300)},
            "optional header: FileAlignment 0x300 is not a power of two from 0x200 to 0x10000");
    // 0x800 is a power of two, but below 0x1000 and different from the file alignment of 0x200.
    flipped("section_alignment", "section-alignment", {set(optional_field(32), 0x800)},
            "optional header: SectionAlignment 0x800 is neither FileAlignment (0x200) nor a power of two from 0x1000 to 0x10000");
    // 0x200 is a proper multiple of the file alignment, yet less than the 0x268 at which the
    // section table ends.
    flipped("small_headers", "headers-size", {set(optional_field(60), 0x200)},
            "optional header: SizeOfHeaders 0x200 does not hold the section table, which ends at 0x268");
    flipped("image_base", "image-base", {set(optional_field(28), 0x10000800)},
            "optional header: ImageBase 0x10000800 is not a multiple of 0x10000");
    // The base is a multiple of 0x10000, so it passes the rule of the case above; its sum with the
    // image size goes past 32 bits.
    flipped("image_base_high", "image-base", {set(optional_field(28), 0xffff0000)},
            "optional header: ImageBase 0xFFFF0000 and SizeOfImage " + image_end + " run past the 4 GB of addresses");
    flipped("huge_image", "image-size-limit", {set(optional_field(56), 0x7fffffff)},
            "optional header: its image of 2147483647 bytes (SizeOfImage) is larger than the 67108864 the bench lays out");
    // A page too small here and a page too large in the next case, as the size must match the end
    // of the last section exactly.
    flipped("small_image", "image-size", {set(optional_field(56), image_size - 0x1000)},
            "optional header: SizeOfImage " + hex(image_size - 0x1000) + " is not where the last section, .reloc, ends: " + image_end);
    flipped("large_image", "image-size", {set(optional_field(56), image_size + 0x1000)},
            "optional header: SizeOfImage " + hex(image_size + 0x1000) + " is not where the last section, .reloc, ends: " + image_end);
    flipped("unaligned_section", "section-address-aligned", {set(header_field(12, ".data"), 0x4100)},
            "section 4 (.data): VirtualAddress 0x4100 is not a multiple of SectionAlignment 0x1000");
    flipped("overlapping_section", "section-overlap", {set(header_field(12, ".data"), 0x3000)},
            "section 4 (.data): VirtualAddress 0x3000 overlaps section .edata, which runs to 0x4000");
    // The headers' 0x1200 bytes are rounded up to the section alignment, giving 0x2000, which
    // covers the start of .text at 0x1000.
    flipped("section_over_headers", "section-overlap", {set(optional_field(60), 0x1200)},
            "section 1 (.text): VirtualAddress 0x1000 overlaps the headers, which run to 0x2000");
    // One byte more than two pages: 0x4000 + 0x2001 rounds up to 0x7000. The message names .rsrc,
    // the section that is run over, not the one that was lengthened.
    flipped("long_section", "section-overlap", {set(header_field(8, ".data"), 0x2001)},
            "section 5 (.rsrc): VirtualAddress 0x6000 overlaps section .data, which runs to 0x7000");
    // The moved section would also reach into .rsrc, but sections are compared with the one before
    // them first, so the gap is what the case expects.
    flipped("section_gap", "section-gap", {set(header_field(12, ".data"), 0x5000)},
            "section 4 (.data): VirtualAddress 0x5000 leaves a gap after section .edata, which ends at 0x4000");
    flipped("unaligned_raw_data", "section-raw-aligned", {set(header_field(20, ".data"), 0xe01)},
            "section 4 (.data): PointerToRawData 0xE01 is not a multiple of FileAlignment 0x200");
    // The sum 0x7FFFFE00 + 0x2000 goes past the largest signed 32-bit number. The next case gets
    // there by the size instead: 0xE00 + 0x7FFFFE00 = 0x80000C00.
    flipped("raw_data_elsewhere", "section-raw-in-file", {set(header_field(20, ".data"), 0x7ffffe00)},
            "section 4 (.data): its raw data 0x7FFFFE00-0x80001E00 (PointerToRawData, SizeOfRawData) runs past the end of the " +
            file_bytes + "-byte file");
    flipped("raw_size_past_file", "section-raw-in-file", {set(header_field(16, ".data"), 0x7ffffe00)},
            "section 4 (.data): its raw data 0xE00-0x80000C00 (PointerToRawData, SizeOfRawData) runs past the end of the " +
            file_bytes + "-byte file");
    flipped("entry_in_data", "entry-point-in-code", {set(optional_field(16), 0x4000)},
            "optional header: AddressOfEntryPoint 0x4000 lies in section .data, which holds no code");
    flipped("entry_outside", "entry-point-in-code", {set(optional_field(16), 0x7ffffff0)},
            "optional header: AddressOfEntryPoint 0x7FFFFFF0 lies outside the image, which ends at " + image_end);
    // The section keeps its place in the image but has no bytes in the file, so the entry point
    // falls in the part filled with zeros.
    flipped("entry_in_zeros", "entry-point-in-code", {set(header_field(16, ".text"), 0)},
            "optional header: AddressOfEntryPoint 0x111B lies past section .text's bytes in the file (SizeOfRawData 0x0), where "
            "the image holds zeros");
    // Here the XOR sets a flag that was clear: bit 0 of the file header's flags says the
    // relocations were removed.
    flipped("relocations_stripped", "relocations-present", {{header_field(22), 0x01}},
            "file header: its relocations are stripped (flag 0x0001), so the system cannot move it from 0x10000000");
    flipped("no_relocations", "relocations-present",
            {set(directory_field(directory_relocations), 0), set(directory_field(directory_relocations, 4), 0)},
            "base relocations: it has none (data directory 5 is empty)");

    // ---- the data directories --------------------------------------------------
    flipped("far_directory", "directory-inside-image", {set(directory_field(directory_export), 0x7ffffff0)},
            "export table: directory at 0x7FFFFFF0 lies outside the image");
    // The size is made that of the whole image, so a table that starts anywhere after the image's
    // first byte runs past its end.
    flipped("long_directory", "directory-inside-image", {set(directory_field(directory_import, 4), image_size)},
            "import table: directory at " + import_at + " (" + image_end + " bytes) runs past the end of the image at " + image_end);
    // The directory is refused for being set at all; what lies at 0x2000 does not matter.
    flipped("clr_header", "no-clr-header",
            {set(directory_field(directory_clr), 0x2000), set(directory_field(directory_clr, 4), 0x48)},
            "CLR header: directory at 0x00002000 is set, which makes the module managed code to the system");
    // The certificate directory is the one that holds a file offset in place of an RVA, hence the
    // comparison with the file's size.
    flipped("far_certificates", "certificates-in-file",
            {set(directory_field(directory_certificates), 0x7ffffff0), set(directory_field(directory_certificates, 4), 8)},
            "certificate table: at file offset 0x7FFFFFF0 (0x8 bytes) it lies past the end of the " + file_bytes + "-byte file");
    // The table starts 8 bytes before the end and claims 16: 0x863F8 + 16 = 0x86408, against a
    // file of 0x86400 bytes.
    flipped("cut_certificates", "file-truncated",
            {set(directory_field(directory_certificates), uint32_t(real.bytes.size() - 8)),
             set(directory_field(directory_certificates, 4), 16)},
            "truncated: the certificate table runs to 0x86408 but the file ends at 0x86400 " + truncated);
    // Relocations: block 1 of 3 covers the page at 0x1000.
    auto relocation = [](size_t offset) { return in_directory(directory_relocations, offset); };
    // A block starts with its page's RVA at 0 and its size at 4, followed by fixups of 2 bytes
    // from 8 on. The size includes the 8-byte header, so 4 is impossible.
    flipped("short_block", "relocation-block", {set(relocation(4), 4)},
            "relocation block 1 at 0x0008A000: SizeOfBlock 0x4 is less than its 8-byte header");
    flipped("odd_block", "relocation-block", {set(relocation(4), 0x85)},
            "relocation block 1 at 0x0008A000: SizeOfBlock 0x85 is odd; its fixups take 2 bytes each");
    flipped("long_block", "relocation-block", {set(relocation(4), 0x1000)},
            "relocation block 1 at 0x0008A000: SizeOfBlock 0x1000 runs past the end of the relocation directory at 0x0008A234");
    // The directory grows from 0x234 to 0x238 bytes. The 4 bytes left after the third block cannot
    // hold another block's header.
    flipped("relocation_tail", "relocation-block", {set(directory_field(directory_relocations, 4), 0x238)},
            "relocation block 4 at 0x0008A234: the last 4 bytes of the relocation directory are not a block");
    // A fixup keeps its type in the upper 4 bits and its place in the page in the lower 12: 0xA003
    // is type 10 at 3, and on the page 0x1000 that is 0x1003.
    flipped("fixup_type", "relocation-type", {set(relocation(8), 0xa003, 2)},
            "relocation block 1: fixup 1 (at 0x1003) has type 10, not one for 32-bit x86");
    // Type 3 at 0xFFE of the image's last page. The fixup changes 4 bytes, and just 2 are left
    // before the image ends.
    flipped("fixup_past_image", "relocation-target", {set(relocation(0), image_size - 0x1000), set(relocation(8), 0x3ffe, 2)},
            "relocation block 1: fixup at " + hex(image_size - 2) + " runs past the image (" + image_end + ")");
    flipped("fixup_page_outside", "relocation-target", {set(relocation(0), 0x7ffff000)},
            "relocation block 1: fixup at 0x7FFFF003 runs past the image (" + image_end + ")");
    // Exports: ImportTable and Linkage.
    flipped("few_addresses", "export-ordinal", {set(in_directory(directory_export, 20), 1)},
            "export table: Linkage has ordinal index 1 beyond its 1 addresses");
    // The export directory has its counts of addresses and names at 20 and 24, and the RVAs of
    // those two tables at 28 and 32.
    flipped("far_export", "export-tables", {set(in_directory(directory_export, 28), 0x7ffffff0)},
            "export table: its tables of 2 names and 2 addresses do not lie inside the image");
    flipped("export_names", "export-tables", {{in_directory(directory_export, 24 + 3), 0x7f}}, "export table: its tables of ");
    flipped("export_addresses", "export-tables", {{in_directory(directory_export, 32 + 2), 0xff}},
            "export table: its tables of ");
    // The first entry of the name table is changed, so the table itself is still found and one
    // name leads outside.
    flipped("export_name_outside", "export-name", {set(export_table_entry(32, 0), 0x7ffffff0)},
            "export table: name 1 lies outside the image");
    flipped("export_outside", "export-address", {set(export_table_entry(28, 0), 0x7ffffff0)},
            "export table: ImportTable is at 0x7FFFFFF0, outside the image");
    // Resources: the root lists bitmaps (type 2), then the version (type 16).
    auto resource = [](size_t offset) { return in_directory(directory_resource, offset); };
    // Two 16-bit counts, of named entries and of ids, are both set to 0xFFFF, which makes 131070
    // entries.
    flipped("resource_counts", "resource-table", {set(resource(12), 0xffffffff)},
            "resource directory: its table at 0x00006000 of 131070 entries runs past the end of the resource directory at "
            "0x000890C8");
    // The first entry follows the 16-byte table header: its id at 16, its target at 20. The
    // target's top bit means a subtable and the rest is an offset: 0x7FFFFFF0 from 0x6000 gives
    // 0x80005FF0.
    flipped("resource_subdirectory", "resource-table", {set(resource(20), 0xfffffff0)},
            "resource directory: type 2: its table at 0x80005FF0 runs past the end of the resource directory at 0x000890C8");
    // In the id field the top bit means a name given by its offset, so the same number now leads
    // to a text outside the directory.
    flipped("resource_name", "resource-name", {set(resource(16), 0xfffffff0)},
            "resource directory: the name of an entry (type) at 0x80005FF0 runs past the end of the resource directory");
    // Byte 23 holds the target's top bit. Clearing it makes the subtable a resource at the first
    // of the three levels.
    flipped("resource_leaf_as_type", "resource-depth", {{resource(23), 0x80}},
            "resource directory: type 2 is a resource where a table of ids belongs; resources have three levels");
    // The top bit with offset 0 points back to the root table.
    flipped("resource_loop", "resource-loop", {set(resource(20), 0x80000000)},
            "resource directory: type 2: its table at 0x00006000 is listed again (the tree runs in a loop)");
    flipped("resource_data", "resource-data",
            {set(
                [](const ModuleFile& file) {
                    // The first bitmap's data entry, its size made larger than the image.
                    const std::optional<Resource> found = find_resource(file.view(), resource_bitmap, 0x1000, resource_language);
                    const uint32_t rva = uint32_t(found->address - base(file));
                    // The data entry is searched for in steps of 4 bytes from the start of the
                    // resource directory. Both its RVA and its size must match, so that one number
                    // equal by chance is not taken for it. The size follows the RVA, hence at + 4.
                    for (size_t at = file.offset(base(file) + directory_rva(file, directory_resource));
                         at + 8 <= file.bytes.size(); at += 4)
                        if (word(file.bytes, at) == rva && word(file.bytes, at + 4) == found->bytes.size()) return at + 4;
                    throw Error(file.path + ": no data entry for bitmap 0x1000");
                },
                0x7fffffff)},
            "resource directory: type 2 / id 0x1000 / language 1033: its data 0x00006550-0x8000654F lies outside the image");
    // The record's first 16-bit word is its own length.
    flipped("version_length", "version-record", {set(version_field(0), 0xffff, 2)},
            "version resource: its length 0xFFFF is not 6 to the resource's 752 bytes");
    // The key starts at 6, after three 16-bit words. Its first letter is changed from V to W.
    flipped("version_key", "version-record", {{version_field(6), 'V' ^ 'W'}}, "version resource: its key is not VS_VERSION_INFO");
    // The 16-bit letters of the key and its ending 0 run from 6 to 38, and padding takes the fixed
    // information to 40, where its signature starts.
    flipped("version_signature", "version-record", {{version_field(40), 0x01}},
            "version resource: its fixed file information (52 bytes from 0xFEEF04BD) is not there");
    // The fixed information takes 52 bytes from 40, so the first inner block starts at 92, which
    // is 0x5C.
    flipped("version_block", "version-block", {set(version_field(92), 2, 2)},
            "version resource: the block at 0x5C has length 2, less than its 6-byte header");
    flipped("version_block_long", "version-block", {set(version_field(92), 0x7000, 2)},
            "version resource: the block at 0x5C (28672 bytes) runs past its parent");
    // The load configuration, none in the module: a record made in the
    // headers' unused bytes, 0x300 on, each time with one field wrong.
    const uint32_t record = 0x300;
    // Adds what the cases share to a case's own fields: the directory entry that points at the
    // made record, and the record's Size at its start. The list is taken by value, so it can be
    // extended and returned.
    auto load_config = [&](uint32_t size, std::vector<Change> fields) {
        fields.push_back(set(directory_field(directory_load_config), record));
        fields.push_back(set(directory_field(directory_load_config, 4), 0x40));
        fields.push_back(set(in_headers(record), size));
        return fields;
    };
    const uint32_t va = uint32_t(real_base);
    flipped("load_config_size", "load-config-record", load_config(0x100000, {}),
            "load configuration: its record of 0x100000 bytes (its Size field) at 0x00000300 runs past the image");
    // The cookie's address is at 60 in the record. RVA 0x2000 is the start of .rdata, which the
    // system could not write to.
    flipped("load_config_cookie", "load-config-cookie", load_config(0x48, {set(in_headers(record + 60), va + 0x2000)}),
            "load configuration: SecurityCookie 0x10002000 lies in the read-only section .rdata; the system writes the module's "
            "cookie there");
    // The handler table's address is at 64 and its count at 68. The one-entry table is put at
    // 0x380, clear of the record, which ends at 0x348.
    flipped("load_config_handlers", "load-config-handlers",
            load_config(0x48, {set(in_headers(record + 64), va + 0x380), set(in_headers(record + 68), 1),
                               set(in_headers(0x380), 0x4000)}),
            "load configuration: safe exception handler 1 at RVA 0x00004000 lies in section .data, which holds no code");
    // The table's place is good but its count is not: 0x10000000 entries of 4 bytes are 1 GB.
    flipped("load_config_handler_table", "load-config-handlers",
            load_config(0x48, {set(in_headers(record + 64), va + 0x380), set(in_headers(record + 68), 0x10000000)}),
            "load configuration: its table of 268435456 safe exception handlers at 0x10000380 does not lie inside the image");
    // The list of lock prefixes is found through the address at 32. It holds full addresses, not
    // RVAs, so the message repeats the number as written.
    flipped("load_config_locks", "load-config-lock-prefixes",
            load_config(0x48, {set(in_headers(record + 32), va + 0x380), set(in_headers(0x380), 0xDEADBEEF)}),
            "load configuration: lock prefix 1 at 0xDEADBEEF lies outside the image (0x10000000-0x1008B000)");
    // This field starts at 72, exactly where a record of 0x48 bytes ends, so the larger size is
    // needed to make the field part of the record.
    flipped("load_config_guard", "load-config-guard", load_config(0x5c, {set(in_headers(record + 72), 0xDEADBEEF)}),
            "load configuration: GuardCFCheckFunctionPointer 0xDEADBEEF lies outside the image");

    // ---- the file check, on copies of the working fixture: imports and TLS ---
    const ModuleFile fixture = open_module(build + "fixture_gauge.dll");
    const uint64_t fixture_base = base(fixture);
    // The same as flipped, but from the fixture, which has the thread-local storage directory
    // these cases change; the copies are named .dll.
    auto fixture_flipped = [&](const char* name, const char* rule, std::vector<Change> changes, const std::string& message) {
        list.push_back({name, changed_copy(fixture, work + name + ".dll", changes), rule, message});
    };
    // 0x1100 is 86 x 15: made 0x20000000 x 8.
    fixture_flipped("huge_bitmap", "bitmap-sound", {set(bitmap_field(0x1100, 4), 0x20000000), set(bitmap_field(0x1100, 8), 8)},
                    "rogue: element 2 (needle 0x1100): bitmap 0x1100: size 536870912x8 is not 1 to 4096");
    // 0x40000000 colours of 4 bytes come to 2 to the power of 32, which is 0 in 32 bits, so the
    // count has to be refused before it is multiplied.
    fixture_flipped("huge_palette", "bitmap-sound", {set(bitmap_field(0x1000, 32), 0x40000000)},
                    "switch: element 1 (image 0x1000): bitmap 0x1000: colours used 1073741824");
    // The first descriptor, KERNEL32.dll's: its name table, name, address table.
    auto import = [](size_t offset) { return in_directory(directory_import, offset); };
    fixture_flipped("import_dll_name", "import-dll-name", {set(import(12), 0x7ffffff0)},
                    "import table: descriptor 1: the DLL name at 0x7FFFFFF0 lies outside the image");
    // The name stays where it is; its first letter becomes a character that no Windows file name
    // may hold.
    fixture_flipped("import_dll_file_name", "import-dll-name", {{through_rva(import(12), 0), 'K' ^ '<'}},
                    "import table: descriptor 1: the DLL name at 0x");
    // The table of names is the descriptor's first field and the table of addresses, used in the
    // next case, is at 16.
    fixture_flipped("import_names", "import-thunks", {set(import(0), 0x7ffffff0)},
                    "import table: KERNEL32.dll: its table of names at 0x7FFFFFF0 lies outside the image");
    fixture_flipped("import_addresses", "import-thunks", {set(import(16), 0x7ffffff0)},
                    "import table: KERNEL32.dll: its table of addresses at 0x7FFFFFF0 for 13 imports runs past the image");
    fixture_flipped(
        "import_name", "import-by-name",
        {set(
            [](const ModuleFile& file) {
                // The descriptor's first field is the RVA of the name table, and this is the place
                // of that table's first entry. The new value has its top bit clear, so it still
                // means an import by name and not by number.
                return file.offset(base(file) + file.read<uint32_t>(base(file) + directory_rva(file, directory_import)));
            },
            0x7ffffff0)},
        "import table: KERNEL32.dll: import 1: its hint and name at 0x7FFFFFF0 lie outside the image");
    list.push_back(
        {"import_list_end",
         edited_copy(fixture, work + "import_list_end.dll",
                     [](std::string& bytes, const ModuleFile& file) {
                         // .reloc made to fill the image's last page from bytes added to
                         // the file; the import table moved to the page's last 0x100 bytes:
                         // copies of the first descriptor, the 13th cut by the image's end.
                         const size_t reloc = header_field(0, ".reloc")(file);
                         // In a section's entry, 8 is the size in the image and 16 the size in the
                         // file. Both become a full page, so that the image's last bytes come from
                         // the file.
                         put(bytes, reloc + 8, 0x1000);
                         put(bytes, reloc + 16, 0x1000);
                         const uint32_t raw = word(bytes, reloc + 20), page = word(bytes, reloc + 12);
                         // The file is made to end exactly with the section, which the loop below
                         // relies on to stop at the image's end.
                         bytes.resize(raw + 0x1000);
                         const std::string descriptor =
                             file.bytes.substr(file.offset(base(file) + directory_rva(file, directory_import)), 20);
                         const uint32_t table = file.image.headers.size_of_image - 0x100;
                         // The 0x100 bytes take 12 descriptors of 20 bytes, 240 in all, and 16
                         // bytes of a 13th. Hence the smaller length for the last copy, and
                         // descriptor 13 at 0x12F00 + 240 = 0x12FF0. No empty descriptor ends the
                         // list.
                         for (size_t at = raw + (table - page); at < bytes.size(); at += 20)
                             bytes.replace(at, std::min<size_t>(20, bytes.size() - at), descriptor, 0,
                                           std::min<size_t>(20, bytes.size() - at));
                         // The directory is pointed at the new table last, but its position would
                         // be the same at any time, since it is looked up in the unchanged file.
                         put(bytes, directory_field(directory_import)(file), table);
                         put(bytes, directory_field(directory_import, 4)(file), 20);
                     }),
         "import-descriptors-end",
         "import table: descriptor 13 at 0x00012FF0 runs past the image, which ends at 0x13000, before the list's end"});
    // The directory holds full addresses: the start of the data template at 0, the index at 8 and
    // the callback list at 12.
    auto tls = [](size_t offset) { return in_directory(directory_tls, offset); };
    fixture_flipped("tls_template", "tls-template", {set(tls(0), 0xDEADBEEF)}, "TLS directory: its data template 0xDEADBEEF-0x");
    fixture_flipped("tls_index", "tls-index", {set(tls(8), uint32_t(fixture_base + 0x4000))},
                    "TLS directory: AddressOfIndex " + hex(fixture_base + 0x4000, 8) +
                        " lies in the read-only section .rdata; the system writes the module's TLS index there");
    // The list is kept and its first entry changed, unlike the last of these cases, which changes
    // the pointer to the list itself.
    fixture_flipped("tls_callback", "tls-callbacks", {set(through(tls(12), 0), 0xDEADBEEF)},
                    "TLS directory: callback 1 at 0xDEADBEEF lies outside the image");
    fixture_flipped("tls_callback_in_data", "tls-callbacks", {set(through(tls(12), 0), uint32_t(fixture_base + 0x3000))},
                    "TLS directory: callback 1 at " + hex(fixture_base + 0x3000, 8) +
                        " lies in section .data, which holds no code; the system runs it when it loads the module");
    // The section's bytes in the file are cut to 0x400, so that the callback, left where it is,
    // falls in the part the image fills with zeros.
    fixture_flipped("tls_callback_in_zeros", "tls-callbacks", {set(header_field(16, ".text"), 0x400)},
                    "lies past section .text's bytes in the file, where the image holds zeros; the system runs it when it loads");
    fixture_flipped("tls_callback_list", "tls-callbacks", {set(tls(12), 0xDEADBEEF)},
                    "TLS directory: its callback list at 0xDEADBEEF lies outside the image");
    return list;
}

// The counterpart of the limit cases in refused_modules: each copy holds the last value on the
// near side of a limit. Where 165 is a refused pivot column, 164 is used here. The paths come back
// in the order of the table, and work must end in a separator.
std::vector<std::string> modules_at_bounds(const std::string& build, const std::string& work) {
    const ModuleFile real = open_module(build + "Brenik.gau");
    const auto [needle_width, needle_height] = needle_bitmap_size(real);
    const size_t box = offsetof(MouseRect32, box);
    struct Bound {
        const char* name;
        std::vector<Change> changes;
    };
    // The lowest values are the limits themselves and the highest are one less than the size, as
    // rows and columns count from 0. In the last entry x and width are both 4096: each is held to
    // the canvas limit alone, not their sum.
    const Bound bounds[] = {
        {"pivot_top_left", {set(pivot_field(0), fuel1_left), set(pivot_field(4), fuel1_top)}},
        {"pivot_bottom_right",
         {set(pivot_field(0), fuel1_left + fuel1_side - 1), set(pivot_field(4), fuel1_top + fuel1_side - 1)}},
        {"pivot_offset_top_left", {set(pivot_offset_field(0), 0), set(pivot_offset_field(4), 0)}},
        {"pivot_offset_bottom_right",
         {set(pivot_offset_field(0), uint32_t(needle_width - 1)), set(pivot_offset_field(4), uint32_t(needle_height - 1))}},
        {"one_pixel_box",
         {set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, width)), 1),
          set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, height)), 1)}},
        {"canvas_box",
         {set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, x)), max_canvas),
          set(mouse_field("fuel_selector", 1, box + offsetof(MouseBox, width)), max_canvas)}},
    };
    std::vector<std::string> paths;
    // Each copy is made from the built module again, so a file differs from it by its own entry's
    // changes and no others.
    for (const Bound& bound : bounds) paths.push_back(changed_copy(real, work + bound.name + ".gau", bound.changes));
    return paths;
}

}  // namespace records_cases
