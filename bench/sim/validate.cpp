/*
 * Walks the records of a loaded gauge module in memory and throws an Error that names the first
 * fault met. The checks rest on the section list from image_sections: Checker::place tests a
 * pointer against it, and routine, text and rows build on place. validate_exports has to pass
 * before validate_gauges, which reads through the module's linkage record and runs a fresh
 * GaugeWalk over each gauge. Bitmaps are located by find_bitmap and judged by dib_fault, which
 * returns words instead of throwing. Apart from these, exported looks a name up in the export
 * table and load_failure explains why a module did not load.
 */
#include "bench/sim/validate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace bench {

// Either flag is enough, so an executable section counts as code even if it is also marked as
// holding initialized data.
bool Section::code() const { return characteristics & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE); }
// Code is ruled out first, so no section is both; a section without the read flag is neither.
bool Section::data() const {
    return !code() && (characteristics & IMAGE_SCN_MEM_READ) &&
           (characteristics & (IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_CNT_UNINITIALIZED_DATA));
}
// Builds on data(), so a section that is both writable and executable does not count as writable
// here.
bool Section::writable() const { return data() && (characteristics & IMAGE_SCN_MEM_WRITE); }

namespace {

// Eight digits hold a full address of a PE32 image, the one format nt_headers accepts.
std::string hex(uintptr_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

// Pads to four digits and grows beyond them: 5 becomes 0x0005, 0x12345 stays whole.
std::string hex4(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
    return text;
}

// The headers of a loaded image were accepted by the loader; they are still
// read with every offset bounded by the image's size.
const IMAGE_NT_HEADERS32* nt_headers(HMODULE base) {
    // The handle of a loaded module is the address of its first byte, so the headers can be read
    // straight from it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(base);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes);
    // e_lfanew is signed; a negative value would put the NT headers before the image.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 || dos->e_lfanew > 0x10000) return nullptr;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes + dos->e_lfanew);
    // The magic matters as much as the signature: a 64-bit optional header is laid out
    // differently, and the reads of OptionalHeader elsewhere presume the 32-bit form. Callers must
    // expect null.
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return nullptr;
    return nt;
}

}  // namespace

// Gives the sections as half-open address ranges in memory, in header order. Without readable
// headers the list is empty.
std::vector<Section> image_sections(HMODULE base) {
    std::vector<Section> sections;
    const IMAGE_NT_HEADERS32* nt = nt_headers(base);
    if (!nt) return sections;
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t size = nt->OptionalHeader.SizeOfImage;
    const auto* header = IMAGE_FIRST_SECTION(nt);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections && i < 96; ++i, ++header) {
        // A section header must end within SizeOfHeaders; the first that does not ends the list,
        // and the sections before it are kept.
        if (reinterpret_cast<uintptr_t>(header + 1) > start + nt->OptionalHeader.SizeOfHeaders) break;
        // A virtual size of 0 falls back to the size of the raw data.
        const uintptr_t length = header->Misc.VirtualSize ? header->Misc.VirtualSize : header->SizeOfRawData;
        // Dropping sections that start past the image also keeps the subtraction size -
        // VirtualAddress below from wrapping round.
        if (header->VirtualAddress >= size) continue;
        // A name that fills its 8 bytes has no terminating zero, hence strnlen. The end is clipped
        // to the image: in a 0x5000-byte image a section at 0x4000 with length 0x3000 ends at
        // 0x5000.
        Section section{.name = std::string(reinterpret_cast<const char*>(header->Name),
                                            strnlen(reinterpret_cast<const char*>(header->Name), 8)),
                        .start = start + header->VirtualAddress,
                        .end = start + header->VirtualAddress + std::min<uintptr_t>(length, size - header->VirtualAddress),
                        .characteristics = header->Characteristics};
        sections.push_back(section);
    }
    return sections;
}

// Returns an empty string for a bitmap the bench accepts, otherwise a phrase the caller puts
// behind the bitmap's id. The order of the tests matters: the header must be present before its
// fields are read, and the sides must be positive and bounded before they are multiplied.
std::string dib_fault(const unsigned char* data, size_t size) {
    BITMAPINFOHEADER info{};
    if (size < sizeof info) return "holds " + std::to_string(size) + " bytes, less than a bitmap header";
    // Copied out, so the resource's bytes need not be aligned for the struct.
    memcpy(&info, data, sizeof info);
    const unsigned header = info.biSize;
    // The longer headers begin with the same 40 bytes, so the fields read through info are valid
    // for each size listed.
    if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
        return "header size " + std::to_string(header) + " is not that of a bitmap header (40, 52, 56, 108 or 124)";
    if (header > size) return "header size " + std::to_string(header) + " runs past the " + std::to_string(size) + "-byte resource";
    // Tested ahead of the range check so that a top-down bitmap gets its own message instead of a
    // complaint about its size.
    if (info.biHeight < 0) return "height " + std::to_string(info.biHeight) + ": stored top-down; gauge bitmaps are bottom-up";
    if (info.biWidth < 1 || info.biWidth > max_canvas || info.biHeight < 1 || info.biHeight > max_canvas)
        return "size " + std::to_string(info.biWidth) + "x" + std::to_string(info.biHeight) + " is not 1 to " +
               std::to_string(max_canvas) + " pixels a side";
    if (info.biPlanes != 1) return "planes " + std::to_string(info.biPlanes) + ", not 1";
    if (info.biCompression != BI_RGB || (info.biBitCount != 8 && info.biBitCount != 24))
        return std::to_string(info.biBitCount) + " bits per pixel, compression " + std::to_string(info.biCompression) +
               ": not an uncompressed 8- or 24-bit DIB";
    if (info.biClrUsed > 256) return "colours used " + std::to_string(info.biClrUsed) + ", more than 256";
    // In an 8-bit bitmap 0 colours used means the full palette of 256. A 24-bit one may have no
    // palette, but if it declares colours their space is counted too.
    const uint64_t colours = info.biBitCount == 8 && info.biClrUsed == 0 ? 256 : info.biClrUsed;
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits take 30 bytes and are stored
    // in 32, at 8 bits they take 10 and are stored in 12.
    const uint64_t stride = (uint64_t(info.biWidth) * info.biBitCount / 8 + 3) & ~uint64_t(3);
    // Worked in 64 bits so the sum cannot wrap. A 10x10 8-bit bitmap with a 40-byte header and a
    // full palette needs 40 + 1024 + 120 = 1184 bytes; a resource holding more than needed passes.
    const uint64_t needed = header + colours * 4 + stride * uint64_t(info.biHeight);
    if (needed > size)
        return std::to_string(info.biWidth) + "x" + std::to_string(info.biHeight) + " at " + std::to_string(info.biBitCount) +
               " bits with " + std::to_string(colours) + " colours needs " + std::to_string(needed) + " bytes, the resource holds " +
               std::to_string(size);
    return "";
}

namespace {

// What a reference has to point into: writable asks for a data section that also has the write
// flag.
enum class Kind { data, writable, code };

// The pointer checks for one module, with the image covering base up to but not including end. A
// check that returns has passed, because failures throw, so the caller may go on to read what it
// asked about.
struct Checker {
    const Module& module;
    std::vector<Section> sections;
    uintptr_t base = 0;
    uintptr_t end = 0;

    // Being noreturn lets the checks use a pointer right after the test that would have failed,
    // and lets rows end without a return value.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw Error(module.path + ": " + where + ": " + what);
    }

    // An address inside the image can still have no section, for example in the headers or in a
    // gap between sections; that gives null.
    const Section* section_of(uintptr_t address) const {
        for (const Section& section : sections)
            if (address >= section.start && address < section.end) return &section;
        return nullptr;
    }

    // Where `field` (a reference to a `size`-byte record) points, or a failure
    // naming what it points to instead.
    const Section& place(const std::string& where, const std::string& field, uintptr_t address, size_t size, Kind kind) const {
        // The tests go from coarse to fine so the message names the first thing wrong: empty,
        // outside the image, in no section, in the wrong sort of section, read-only, and last too
        // near the section's end.
        if (!address) fail(where, field + " is empty");
        if (address < base || address >= end)
            fail(where, field + " points to " + hex(address) + ", outside the module's image (" + hex(base) + "-" + hex(end) + ")");
        const Section* section = section_of(address);
        if (!section) fail(where, field + " points to " + hex(address) + ", in no section of the module");
        const char* holds = section->code() ? "code" : section->data() ? "data" : "neither code nor data";
        if (kind == Kind::code && !section->code())
            fail(where, field + " points to " + hex(address) + " in section " + section->name + ", which holds " + holds +
                            ", not code");
        // Kind::writable passes through this test as well, so a code section is reported as not
        // data before its write flag matters.
        if (kind != Kind::code && !section->data())
            fail(where, field + " points to " + hex(address) + " in section " + section->name + ", which holds " + holds +
                            ", not data");
        if (kind == Kind::writable && !section->writable())
            fail(where, field + " points to " + hex(address) + " in the read-only section " + section->name +
                            "; the simulator writes into this record");
        // The whole record must fit in the section it starts in. With a section ending at
        // 0x10005000, a 16-byte record at 0x10004FF8 would reach 0x10005008 and fails. The sum is
        // 64-bit so that a large size cannot wrap it.
        if (uint64_t(address) + size > section->end)
            fail(where, field + " points to a " + std::to_string(size) + "-byte record at " + hex(address) +
                            " that runs past the end of section " + section->name);
        return *section;
    }

    // A routine reference: empty, or into code.
    void routine(const std::string& where, const std::string& field, const void* address) const {
        // A routine's length is unknown, so one byte inside a code section is all that is asked;
        // null passes untested.
        if (address) place(where, field, reinterpret_cast<uintptr_t>(address), 1, Kind::code);
    }

    // A text reference: it ends inside its section and holds printable text.
    std::string text(const std::string& where, const std::string& field, const char* address) const {
        // Checks that the first byte lies in a data section; the section's end then limits how far
        // the search for the terminator may read.
        const Section& section = place(where, field, reinterpret_cast<uintptr_t>(address), 1, Kind::data);
        const size_t room = section.end - reinterpret_cast<uintptr_t>(address);
        const size_t length = strnlen(address, std::min<size_t>(room, 256));
        // The scan stops at the smaller of room and 256. With 40 bytes left and no zero among them
        // length is 40, which equals room: the text runs off its section. With 4096 left and 300
        // characters it is 256: the text is too long.
        if (length == room) fail(where, field + " at " + hex(uintptr_t(address)) + " does not end within section " + section.name);
        if (length == 256) fail(where, field + " is longer than 255 characters");
        if (length == 0) fail(where, field + " is an empty text");
        // The cast to unsigned char lets bytes from 0x80 up pass; as signed chars they would be
        // negative and count as control characters.
        for (size_t i = 0; i < length; ++i)
            if (static_cast<unsigned char>(address[i]) < 0x20 || address[i] == 0x7f)
                fail(where, field + " holds control character " + std::to_string(int(address[i])) + " at position " +
                                std::to_string(i + 1));
        return std::string(address, length);
    }

    // How many rows a list at `address` holds before its end row, the first
    // for which `last` holds; the end row must lie within the list's section.
    template <typename Row, typename Last>
    size_t rows(const std::string& where, const std::string& field, const Row* address, Last last, Kind kind) const {
        // Room for one row is demanded up front, since even an empty list has its end row.
        const Section& section = place(where, field, reinterpret_cast<uintptr_t>(address), sizeof(Row), kind);
        // Rounds down to whole rows, so a part row at the section's end is not read: 50 bytes left
        // hold three 16-byte rows.
        const size_t room = (section.end - reinterpret_cast<uintptr_t>(address)) / sizeof(Row);
        for (size_t i = 0; i < room; ++i)
            if (last(address[i])) return i;
        fail(where, field + " at " + hex(uintptr_t(address)) + " does not end within section " + section.name + " (" +
                        std::to_string(room) + " rows there, none of them the end row)");
    }

    // A bitmap resource: its size, or a failure naming the element.
    struct Size {
        int width, height;
    };
    // Finds the resource and has dib_fault judge it before taking the size, so the width and
    // height returned lie between 1 and max_canvas.
    Size bitmap(const std::string& where, uint32_t id) const {
        const unsigned char* data = nullptr;
        size_t size = 0;
        if (!find_bitmap(id, data, size))
            fail(where, "resource id " + hex4(id) + ": the module has no bitmap resource " + hex4(id) + " in language 1033");
        const std::string fault = dib_fault(data, size);
        if (!fault.empty()) fail(where, "bitmap " + hex4(id) + ": " + fault);
        BITMAPINFOHEADER info;
        memcpy(&info, data, sizeof info);
        return {info.biWidth, info.biHeight};
    }

    // Adds the checker's module to the free function. The bench:: is needed, since the plain name
    // would find this member.
    bool find_bitmap(uint32_t id, const unsigned char*& data, size_t& size) const {
        return bench::find_bitmap(module, id, data, size);
    }
};

}  // namespace

// Descends the resource tree through its levels of type, name and language. On success data points
// into the loaded image, so it holds while the module stays loaded; on failure data and size are
// left as they were.
bool find_bitmap(const Module& module, uint32_t id, const unsigned char*& data, size_t& size) {
    const IMAGE_NT_HEADERS32* nt = nt_headers(module.handle);
    const uintptr_t base = reinterpret_cast<uintptr_t>(module.handle);
    const uintptr_t end = nt ? base + nt->OptionalHeader.SizeOfImage : base;
    // The directory array has NumberOfRvaAndSizes entries in use, so the index is tested against
    // that before the entry is read.
    if (!nt || nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_RESOURCE) return false;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    const uintptr_t root = base + directory.VirtualAddress;
    if (!directory.VirtualAddress || root >= end) return false;
    // The tree must lie within both the image and the declared size of the resource directory,
    // whichever ends first.
    const uintptr_t limit = std::min<uint64_t>(end, uint64_t(root) + directory.Size);
    // The test against root also catches an address that wrapped round when an offset was added to
    // it.
    auto fits = [&](uintptr_t at, size_t bytes) { return at >= root && uint64_t(at) + bytes <= limit; };
    // The entry for `key` (an id) in the directory at `offset`; 0 if none.
    auto entry = [&](uint32_t offset, uint32_t key, bool any) -> uint32_t {
        // Offsets within the tree count from root, not from the image base. The value returned is
        // the raw OffsetToData, with the top bit still marking a subdirectory.
        const uintptr_t at = root + offset;
        if (!fits(at, sizeof(IMAGE_RESOURCE_DIRECTORY))) return 0;
        const auto* dir = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(at);
        const unsigned count = dir->NumberOfNamedEntries + dir->NumberOfIdEntries;
        const auto* entries = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(dir + 1);
        // The count comes from the module, so the whole entry array is bounded before the loop
        // reads any of it.
        if (!fits(reinterpret_cast<uintptr_t>(entries), size_t(count) * sizeof *entries)) return 0;
        // A linear scan, so it does not depend on the entries being sorted; entries named by a
        // string are passed over when an id is wanted.
        for (unsigned i = 0; i < count; ++i)
            if (any || (!entries[i].NameIsString && entries[i].Id == key)) return entries[i].OffsetToData;
        return 0;
    };
    // RT_BITMAP is a small number dressed as a pointer; the cast turns it back into the type id.
    uint32_t type = entry(0, uintptr_t(RT_BITMAP), false);
    // The 0 that entry returns for nothing found lacks the directory bit, so this one test covers
    // a missing type as well as a malformed one.
    if (!(type & IMAGE_RESOURCE_DATA_IS_DIRECTORY)) return false;
    uint32_t name = entry(type & 0x7fffffff, id, false);
    if (!(name & IMAGE_RESOURCE_DATA_IS_DIRECTORY)) return false;
    uint32_t language = entry(name & 0x7fffffff, resource_language, false);
    // The language entry must be a leaf, so the directory bit is now the fault, and 0 needs a test
    // of its own.
    if (!language || (language & IMAGE_RESOURCE_DATA_IS_DIRECTORY)) return false;
    const uintptr_t at = root + language;
    if (!fits(at, sizeof(IMAGE_RESOURCE_DATA_ENTRY))) return false;
    const auto* item = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(at);
    // Unlike the offsets within the tree, the data entry's offset counts from the image base,
    // which is why the bits are bounded by the image's end and not by limit.
    const uintptr_t bits = base + item->OffsetToData;
    if (item->OffsetToData >= end - base || uint64_t(bits) + item->Size > end) return false;
    data = reinterpret_cast<const unsigned char*>(bits);
    size = item->Size;
    return true;
}


namespace {

// ---- gauges ----------------------------------------------------------------

struct GaugeWalk {
    // Borrowed from validate_gauges, whose local it is; the walk must not outlive it.
    const Checker& check;
    const GaugeHeader* gauge;
    std::string name;
    // Shared by all the lists of the gauge, so a repeated element is refused wherever it turns up;
    // this is what ends the walk on a cycle.
    std::set<const ElementHeader*> seen;
    // Numbers the elements in walk order, a parent before its children, for the messages.
    int count = 0;
    // Set by the first image or icon whose checks pass; the needles after it have their pivots
    // measured against its box.
    bool have_background = false;
    int bx = 0, by = 0, bw = 0, bh = 0;  // the background's box on the gauge

    // Finds the end row before visiting anything, then visits depth first: element calls back here
    // for its children. A child list may be empty, a top list may not.
    void list(const std::string& where, const std::string& field, ElementList list, bool top) {
        const size_t entries = check.rows(where, field, list, [](const ElementHeader* e) { return e == nullptr; }, Kind::data);
        if (top && entries == 0) check.fail(where, field + " holds no element; a gauge's top list holds its background");
        for (size_t i = 0; i < entries; ++i) element(list[i]);
    }

    void element(ElementHeader* element) {
        // Counting before anything else bounds the recursion too, as no chain of children can go
        // deeper than 256 elements.
        ++count;
        std::string where = name + ": element " + std::to_string(count);
        if (count > 256) check.fail(where, "more than 256 elements in one gauge");
        // The kind is not known until the header can be read, so the header is placed first; the
        // full record, whose size depends on the kind, is placed further down.
        check.place(where, "reference", reinterpret_cast<uintptr_t>(element), sizeof(ElementHeader), Kind::writable);
        if (!seen.insert(element).second)
            check.fail(where, "element at " + hex(uintptr_t(element)) + " is listed again (the element lists run in a cycle)");
        const char* kind = element->kind == element_static_image ? "image"
                           : element->kind == element_needle     ? "needle"
                           : element->kind == element_icon       ? "icon"
                                                                 : nullptr;
        if (!kind)
            check.fail(where, "kind " + std::to_string(element->kind) + " is not one the bench draws (0 image, 1 needle, 4 icon)");
        where += std::string(" (") + kind + " " + hex4(element->resource_id) + ")";
        const size_t size = element->kind == element_needle ? sizeof(NeedleElement)
                            : element->kind == element_icon ? sizeof(IconElement)
                                                            : sizeof(StaticImageElement);
        check.place(where, "record", reinterpret_cast<uintptr_t>(element), size, Kind::writable);
        // The back reference must name the gauge being walked, so an element shared between two
        // gauges fails in at least one of them.
        if (element->gauge != gauge)
            check.fail(where, "owning gauge points to " + hex(uintptr_t(element->gauge)) + ", not to " + name + "'s header at " +
                                  hex(uintptr_t(gauge)));
        // The list is optional; the check confirms that it ends, with a row whose key is 0, inside
        // its section.
        if (element->failures)
            check.rows(where, "failure list", element->failures, [](const FailureRecord& row) { return row.key == 0; }, Kind::data);
        const Point at = element->position;
        // A needle's position is its pivot rather than a top-left corner, so it gets its own tests
        // in place of the box test below.
        if (element->kind == element_needle) {
            needle(where, *reinterpret_cast<NeedleElement*>(element));
        } else {
            const Checker::Size picture = check.bitmap(where, element->resource_id);
            if (element->kind == element_icon) icon(where, *reinterpret_cast<IconElement*>(element));
            // The sums are 64-bit because position comes unbounded from the module and adding the
            // size could overflow an int. Negative positions are allowed down to -max_canvas.
            if (at.x < -max_canvas || at.y < -max_canvas || int64_t(at.x) + picture.width > max_canvas ||
                int64_t(at.y) + picture.height > max_canvas)
                check.fail(where, "position (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") puts its " +
                                      std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                                      " bitmap outside the largest gauge the bench draws, " + std::to_string(max_canvas) + "x" +
                                      std::to_string(max_canvas));
            if (!have_background) {
                have_background = true;
                bx = at.x, by = at.y, bw = picture.width, bh = picture.height;
            }
        }
        // Children come last so that a background's box is already recorded when a needle in its
        // child list is checked.
        if (element->children) list(where, "child list", element->children, false);
    }

    void needle(const std::string& where, NeedleElement& needle) {
        const ElementHeader& header = needle.header;
        // Without a background the box is still 0x0, and the pivot test below would fail with a
        // misleading message.
        if (!have_background) check.fail(where, "comes before any image; a gauge's first element is its background");
        const Checker::Size picture = check.bitmap(where, header.resource_id);
        const Point pivot = header.position, offset = header.pivot_offset;
        // The far edges are excluded: a background 200 wide at x 0 takes pivots from 0 to 199.
        if (pivot.x < bx || pivot.y < by || pivot.x >= int64_t(bx) + bw || pivot.y >= int64_t(by) + bh)
            check.fail(where, "pivot (" + std::to_string(pivot.x) + ", " + std::to_string(pivot.y) + ") lies outside the " +
                                  std::to_string(bw) + "x" + std::to_string(bh) + " background at (" + std::to_string(bx) + ", " +
                                  std::to_string(by) + ")");
        // The offset is a pixel of the needle's own bitmap, so it runs from 0 to width - 1 and 0
        // to height - 1, independent of the background.
        if (offset.x < 0 || offset.y < 0 || offset.x >= picture.width || offset.y >= picture.height)
            check.fail(where, "pivot offset (" + std::to_string(offset.x) + ", " + std::to_string(offset.y) + ") lies outside its " +
                                  std::to_string(picture.width) + "x" + std::to_string(picture.height) + " bitmap");
        check.routine(where, "value function", reinterpret_cast<const void*>(needle.value_function));
        // A needle starts at its first calibration row, so an empty table would leave it no
        // direction to stand at.
        if (needle.calibration_rows == 0) check.fail(where, "calibration rows 0; a needle needs at least one row");
        const std::string field = "calibration table (" + std::to_string(needle.calibration_rows) + " rows)";
        const uint64_t bytes = uint64_t(needle.calibration_rows) * sizeof(NonlinearityPoint);
        // This must precede the cast to size_t, which could cut a huge product to a small one in a
        // 32-bit build: were a row 16 bytes, 0x10000001 rows would come out as 16 bytes and pass.
        if (bytes > uint64_t(check.end - check.base))
            check.fail(where, field + " is larger than the whole module");
        check.place(where, field, reinterpret_cast<uintptr_t>(needle.calibration), size_t(bytes), Kind::data);
        for (uint32_t i = 0; i < needle.calibration_rows; ++i) {
            const NonlinearityPoint& row = needle.calibration[i];
            // Rejects NaN as well as both infinities.
            if (!std::isfinite(row.value))
                check.fail(where, "calibration row " + std::to_string(i + 1) + ": value " + std::to_string(row.value) +
                                      " is not a finite number");
            // A row's direction runs from the pivot to its point; when the two coincide there is
            // none.
            if (row.point.x == pivot.x && row.point.y == pivot.y)
                check.fail(where, "calibration row " + std::to_string(i + 1) + ": point (" + std::to_string(row.point.x) + ", " +
                                      std::to_string(row.point.y) + ") is the pivot itself, which gives no direction");
        }
    }

    void icon(const std::string& where, IconElement& icon) {
        check.routine(where, "value function", reinterpret_cast<const void*>(icon.value_function));
        // The limit also bounds the loop below. Counts 0 and 1 are accepted and leave the loop
        // nothing to do.
        if (icon.frame_count > 256) check.fail(where, "frame count " + std::to_string(icon.frame_count) + " is more than 256");
        // Filled by find_bitmap but not used here: its answer tells whether the frame exists, and
        // bitmap then looks it up again to judge it. An icon 0x1200 with 3 frames has 0x1201 and
        // 0x1202 tried.
        const unsigned char* data = nullptr;
        size_t size = 0;
        // Frame 0 is the element's own bitmap; a missing later frame is the
        // icon check's to report, one that exists must be sound.
        for (uint32_t frame = 1; frame < icon.frame_count; ++frame)
            if (check.find_bitmap(icon.header.resource_id + frame, data, size)) check.bitmap(where, icon.header.resource_id + frame);
    }

    void mouse(const std::string& where) {
        // A gauge without a mouse list is valid.
        if (!gauge->mouse_rects) return;
        const MouseRect* rows = gauge->mouse_rects;
        // The end row is recognised by its kind alone and is not counted, so its box and handler
        // go unchecked.
        const size_t count = check.rows(where, "mouse list", rows, [](const MouseRect& row) { return row.kind == mouse_end; }, Kind::data);
        for (size_t i = 0; i < count; ++i) {
            const MouseRect& row = rows[i];
            const std::string at = where + ": mouse row " + std::to_string(i + 1);
            if (row.kind > mouse_close) check.fail(at, "kind " + std::to_string(row.kind) + " is not a mouse row kind (0 to 3)");
            const MouseBox& box = row.box;
            // Position and size are each bounded on their own. A width or height of 0 passes, a
            // negative one does not.
            if (box.x < -max_canvas || box.y < -max_canvas || box.x > max_canvas || box.y > max_canvas || box.width < 0 ||
                box.height < 0 || box.width > max_canvas || box.height > max_canvas)
                check.fail(at, "box (" + std::to_string(box.x) + ", " + std::to_string(box.y) + ") " + std::to_string(box.width) +
                                   "x" + std::to_string(box.height) + " is not within " + std::to_string(max_canvas) + " pixels");
            // A row may have no handler; hit-testing then passes it over.
            check.routine(at, "handler", reinterpret_cast<const void*>(row.handler));
        }
    }

    // The name comes first because the later messages lead with it; until it is known the gauge
    // goes by its 1-based position in the list.
    void run(size_t position) {
        name = check.text("Linkage: gauge " + std::to_string(position), "name", gauge->name);
        // Any of these may be null. Install and generate need a loop of their own because their
        // type differs.
        for (LifecycleRoutine routine : {gauge->query, gauge->initialize, gauge->update, gauge->draw, gauge->kill})
            check.routine(name, "lifecycle routine", reinterpret_cast<const void*>(routine));
        for (LifecycleRoutineArg routine : {gauge->install, gauge->generate})
            check.routine(name, "lifecycle routine", reinterpret_cast<const void*>(routine));
        list(name, "top element list", gauge->elements, true);
        mouse(name);
    }
};

// With no readable headers end equals base, so place refuses whatever address it is given. The
// result refers to module, which must outlive it.
Checker checker(const Module& module) {
    Checker check{.module = module, .sections = image_sections(module.handle), .base = 0, .end = 0};
    const IMAGE_NT_HEADERS32* nt = nt_headers(module.handle);
    check.base = reinterpret_cast<uintptr_t>(module.handle);
    check.end = check.base + (nt ? nt->OptionalHeader.SizeOfImage : 0);
    return check;
}

}  // namespace

// Reads the export table in the loaded image itself. A module with no export table, or without
// this name, gives null; a table that does not lie inside the image throws. Whether the address
// suits a record is left to validate_exports.
void* exported(const Module& module, const char* name) {
    const Checker check = checker(module);
    const IMAGE_NT_HEADERS32* nt = nt_headers(module.handle);
    if (!nt) check.fail("headers", "the loaded image has no PE headers");
    if (nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return nullptr;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!directory.VirtualAddress) return nullptr;
    const uintptr_t base = check.base, size = check.end - check.base;
    // Takes 64-bit values so that an offset near the 32-bit limit plus a length cannot wrap back
    // into the image.
    auto inside = [&](uint64_t rva, uint64_t bytes) { return rva < size && rva + bytes <= size; };
    const char* where = "export table";
    if (!inside(directory.VirtualAddress, sizeof(IMAGE_EXPORT_DIRECTORY)))
        check.fail(where, "directory at " + hex(directory.VirtualAddress) + " lies outside the image");
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    // The whole of each array is bounded here, so the loop can index them freely up to the stated
    // counts.
    if (!inside(exports->AddressOfNames, uint64_t(exports->NumberOfNames) * 4) ||
        !inside(exports->AddressOfNameOrdinals, uint64_t(exports->NumberOfNames) * 2) ||
        !inside(exports->AddressOfFunctions, uint64_t(exports->NumberOfFunctions) * 4))
        check.fail(where, "its tables of " + std::to_string(exports->NumberOfNames) + " names and " +
                              std::to_string(exports->NumberOfFunctions) + " addresses do not lie inside the image");
    // Names and ordinals run in parallel, and the ordinal is the index into functions: if the name
    // matches at names[1] and ordinals[1] is 0, the address is functions[0].
    const auto* names = reinterpret_cast<const uint32_t*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const uint16_t*>(base + exports->AddressOfNameOrdinals);
    const auto* functions = reinterpret_cast<const uint32_t*>(base + exports->AddressOfFunctions);
    const size_t wanted = strlen(name);
    for (uint32_t i = 0; i < exports->NumberOfNames; ++i) {
        // Bounds the bytes memcmp is about to read. The comparison takes in the terminating zero,
        // so a longer name that merely begins with the wanted one does not match.
        if (!inside(names[i], wanted + 1)) check.fail(where, "name " + std::to_string(i + 1) + " lies outside the image");
        if (memcmp(reinterpret_cast<const char*>(base + names[i]), name, wanted + 1) != 0) continue;
        // The ordinal index is read from the module and must be below the count before it selects
        // an address.
        if (ordinals[i] >= exports->NumberOfFunctions)
            check.fail(where, std::string(name) + " has ordinal index " + std::to_string(ordinals[i]) + " beyond its " +
                                  std::to_string(exports->NumberOfFunctions) + " addresses");
        const uint32_t rva = functions[ordinals[i]];
        if (!inside(rva, 1)) check.fail(where, std::string(name) + " is at " + hex(rva) + ", outside the image");
        return reinterpret_cast<void*>(base + rva);
    }
    return nullptr;
}

namespace {

// The names of the DLLs a module file imports from, read from the file.
std::vector<std::string> imported_dlls(const std::string& file) {
    // Works on the file because a module that failed to load has no image to look at. It reports
    // no errors: a file that cannot be opened or parsed gives an empty or shortened list.
    std::vector<std::string> names;
    // Shared for deletion too: the live window holds its copies open so.
    std::string bytes;
    HANDLE in = CreateFileW(wide_path(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
    if (in != INVALID_HANDLE_VALUE) {
        char block[65536];
        DWORD got = 0;
        while (ReadFile(in, block, sizeof block, &got, nullptr) && got) bytes.append(block, got);
        CloseHandle(in);
    }
    // Reads past the end give 0, so a truncated file makes the steps below find nothing instead of
    // failing.
    auto word = [&](uint64_t at) -> uint32_t {
        if (at + 4 > bytes.size()) return 0;
        uint32_t value;
        memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    // The file's word at 0x3c is the offset of the PE signature.
    const uint32_t pe = word(0x3c);
    const unsigned count = word(pe + 6) & 0xffff;
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header: with pe 0x80 and an optional header of 0xE0 bytes it starts at 0x178.
    const uint64_t table = pe + 24 + (word(pe + 20) & 0xffff);
    // Turns an address relative to the image into a file offset: in a section starting at 0x2000
    // with its raw data at 0x800, 0x2010 becomes 0x810. An address in no section gives the file's
    // size, which the callers treat as nothing there.
    auto offset = [&](uint32_t rva) -> uint64_t {
        for (unsigned i = 0; i < count && i < 96; ++i) {
            const uint64_t at = table + i * 40;
            // From a 40-byte section header: virtual size at 8, virtual address at 12, raw size at
            // 16, raw offset at 20. The larger size is used, so an address counts as inside if
            // either covers it.
            const uint32_t start = word(at + 12), size = std::max(word(at + 8), word(at + 16)), raw = word(at + 20);
            if (rva >= start && rva < uint64_t(start) + size) return uint64_t(rva) - start + raw;
        }
        return bytes.size();
    };
    // In a 32-bit optional header the data directories start at byte 96, and the import directory
    // is the second 8-byte entry, hence 104.
    const uint64_t imports = offset(word(pe + 24 + 104));
    // Each import descriptor is 20 bytes with the DLL's name address at 12; a zero there ends the
    // list. The cap of 64 names stops a table that lacks its end.
    for (uint64_t at = imports; at + 20 <= bytes.size() && names.size() < 64; at += 20) {
        const uint32_t name = word(at + 12);
        if (!name) break;
        const uint64_t text = offset(name);
        if (text >= bytes.size()) break;
        // Cut at 256 characters or the end of the file, whichever is nearer, in case the
        // terminator is missing.
        names.push_back(bytes.substr(text, strnlen(bytes.data() + text, std::min<uint64_t>(256, bytes.size() - text))));
    }
    return names;
}

}  // namespace

// Turns a load error into a phrase for a message. The code is passed in, so the loads tried here
// cannot disturb it.
std::string load_failure(const std::string& file, DWORD error) {
    if (error == ERROR_MOD_NOT_FOUND) {
        std::string missing;
        for (const std::string& dll : imported_dlls(file)) {
            // Loading as a data file tests whether the DLL can be found without running its
            // start-up code or resolving its own imports.
            HMODULE found = LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (found) {
                FreeLibrary(found);
                continue;
            }
            missing += (missing.empty() ? "" : ", ") + dll;
        }
        // If each direct import is found, or the file gave no names, the general sentence below is
        // used; the missing DLL may be one that an import needs in turn.
        if (!missing.empty()) return "needs " + missing + ", which cannot be found; gauge modules import only system DLLs";
        return "a DLL it needs cannot be found";
    }
    if (error == ERROR_NOACCESS || error == ERROR_DLL_INIT_FAILED)
        return "the module's start-up code (DllMain) faulted or refused to load";
    if (error == ERROR_BAD_EXE_FORMAT) return "not a valid Windows DLL for this machine";
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text, nullptr);
    std::string message = text;
    // Ignoring inserts leaves a literal %1 where the system expects a file name. The loop ends
    // because the replacement contains no %1 itself.
    for (size_t at; (at = message.find("%1")) != std::string::npos;) message.replace(at, 2, "the module");
    while (!message.empty() && strchr("\r\n .;", message.back())) message.pop_back();
    // The number is given either way, and stands alone when the system has no text for it.
    return message.empty() ? "error " + std::to_string(error) : message + " (error " + std::to_string(error) + ")";
}

// Has to pass before validate_gauges, which dereferences module.linkage without placing it again.
void validate_exports(const Module& module) {
    const Checker check = checker(module);
    // Both import rows must lie in writable data, as one block.
    check.place("ImportTable", "record", reinterpret_cast<uintptr_t>(module.import_table), 2 * sizeof(ImportRow), Kind::writable);
    // The linkage record is measured only up to its gauge list, whose length is not known here;
    // validate_gauges finds the end of that list with rows.
    check.place("Linkage", "record", reinterpret_cast<uintptr_t>(module.linkage), offsetof(ModuleLinkage, gauges), Kind::data);
}

void validate_gauges(const Module& module) {
    const Checker check = checker(module);
    const ModuleLinkage& linkage = *module.linkage;
    check.routine("Linkage", "start routine", reinterpret_cast<const void*>(linkage.init));
    check.routine("Linkage", "stop routine", reinterpret_cast<const void*>(linkage.deinit));
    GaugeHeader* const* list = linkage.gauges;
    // The list is closed by a null pointer, which rows looks for within the section, so the
    // entries below count are not null.
    const size_t count = check.rows("Linkage", "gauge list", list, [](const GaugeHeader* g) { return g == nullptr; }, Kind::data);
    if (count == 0) check.fail("Linkage", "gauge list holds no gauge; a module lists at least one");
    if (count > 256) check.fail("Linkage", "gauge list holds " + std::to_string(count) + " gauges, more than 256");
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        // The header must be placed before the walk reads the name and the lists from it.
        check.place("Linkage", "gauge " + std::to_string(i + 1), reinterpret_cast<uintptr_t>(list[i]), sizeof(GaugeHeader),
                    Kind::writable);
        // A fresh walk for each gauge, so the element count, the set of seen elements and the
        // background start over.
        GaugeWalk walk{.check = check, .gauge = list[i], .name = {}, .seen = {}};
        walk.run(i + 1);
        // Compared after the walk because run fills in the name.
        if (!names.insert(walk.name).second)
            check.fail("Linkage", "gauge " + std::to_string(i + 1) + " is named \"" + walk.name + "\" like an earlier one");
    }
}

}  // namespace bench
