// The whole PE file checked before any loader sees it (check_file,
// bench/core/pe.h). The system's loader trusts what the file says: a data
// directory, a thunk or a TLS callback pointing anywhere, or a fixup past the
// image's end, faults inside it, and most damage comes back as one word,
// "not a valid Windows DLL". Here every structure a loader follows is
// followed first, with every offset bounded, and the first fault is named.
#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "bench/core/bytes.h"
#include "bench/core/hex.h"
#include "bench/core/pe.h"
#include "bench/core/pe_format.h"
#include "bench/core/refusal.h"

namespace bench {

using namespace pe;

namespace {

constexpr RuleId<FileRule> rule_ids[] = {
    {FileRule::file_size, "file-size"},
    {FileRule::truncated, "file-truncated"},
    {FileRule::dos_signature, "dos-signature"},
    {FileRule::pe_offset, "pe-header-offset"},
    {FileRule::pe_signature, "pe-signature"},
    {FileRule::machine, "machine-i386"},
    {FileRule::dll_flag, "dll-flag"},
    {FileRule::optional_magic, "optional-header-magic"},
    {FileRule::optional_size, "optional-header-size"},
    {FileRule::section_count, "section-count"},
    {FileRule::file_alignment, "file-alignment"},
    {FileRule::section_alignment, "section-alignment"},
    {FileRule::headers_size, "headers-size"},
    {FileRule::image_base, "image-base"},
    {FileRule::image_size_limit, "image-size-limit"},
    {FileRule::section_address_alignment, "section-address-aligned"},
    {FileRule::section_overlap, "section-overlap"},
    {FileRule::section_gap, "section-gap"},
    {FileRule::raw_alignment, "section-raw-aligned"},
    {FileRule::raw_in_file, "section-raw-in-file"},
    {FileRule::image_size, "image-size"},
    {FileRule::entry_point, "entry-point-in-code"},
    {FileRule::relocations_present, "relocations-present"},
    {FileRule::directory_inside, "directory-inside-image"},
    {FileRule::clr_header, "no-clr-header"},
    {FileRule::certificates, "certificates-in-file"},
    {FileRule::import_list, "import-descriptors-end"},
    {FileRule::import_dll_name, "import-dll-name"},
    {FileRule::import_thunks, "import-thunks"},
    {FileRule::import_name, "import-by-name"},
    {FileRule::tls_template, "tls-template"},
    {FileRule::tls_index, "tls-index"},
    {FileRule::tls_callbacks, "tls-callbacks"},
    {FileRule::load_config_record, "load-config-record"},
    {FileRule::load_config_cookie, "load-config-cookie"},
    {FileRule::load_config_handlers, "load-config-handlers"},
    {FileRule::load_config_locks, "load-config-lock-prefixes"},
    {FileRule::load_config_guard, "load-config-guard"},
    {FileRule::relocation_block, "relocation-block"},
    {FileRule::relocation_type, "relocation-type"},
    {FileRule::relocation_target, "relocation-target"},
    {FileRule::export_tables, "export-tables"},
    {FileRule::export_name, "export-name"},
    {FileRule::export_ordinal, "export-ordinal"},
    {FileRule::export_address, "export-address"},
    {FileRule::resource_table, "resource-table"},
    {FileRule::resource_name, "resource-name"},
    {FileRule::resource_depth, "resource-depth"},
    {FileRule::resource_loop, "resource-loop"},
    {FileRule::resource_data, "resource-data"},
    {FileRule::version_record, "version-record"},
    {FileRule::version_block, "version-block"},
};
static_assert(rules_in_order(rule_ids));

constexpr auto rule_names = [] {
    std::array<std::string_view, std::size(rule_ids)> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = rule_ids[i].id;
    return names;
}();

// What the data directories hold, by index, and the least each one's record
// takes (the load configuration's own Size field says how much more it has).
constexpr const char* directory_names[max_directories] = {
    "export table",         "import table",     "resource directory", "exception table",
    "certificate table",    "base relocations", "debug directory",    "architecture data",
    "global pointer",       "TLS directory",    "load configuration", "bound imports",
    "import address table", "delay imports",    "CLR header",         "directory 15",
};
constexpr uint32_t directory_least[max_directories] = {40, 20, 16, 0, 0, 8, 0, 0, 0, 24, 4, 0, 0, 0, 0, 0};

constexpr size_t import_descriptor_size = 20;
constexpr uint32_t import_by_ordinal = 0x80000000;  // in a thunk
constexpr size_t longest_dll_name = 259, longest_import_name = 4095;
constexpr uint32_t least_file_alignment = 0x200, most_alignment = 0x10000, page = 0x1000;
constexpr uint32_t image_base_granularity = 0x10000;
constexpr uint32_t fixed_info_signature = 0xFEEF04BD;  // a version record's fixed file information
constexpr size_t fixed_info_size = 52;
constexpr unsigned version_levels = 4;  // the record, StringFileInfo, a string table, a string

uint64_t align_up(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }
bool power_of_two(uint32_t value) { return value && !(value & (value - 1)); }

// A section header as the file has it.
struct RawSection {
    std::string name;
    uint32_t rva, virtual_size, raw_offset, raw_size, characteristics;
    // What it takes in the image: its virtual size, or its raw size if that is 0.
    uint32_t size() const { return virtual_size ? virtual_size : raw_size; }
    std::string where(size_t index) const { return "section " + std::to_string(index + 1) + " (" + name + ")"; }
};

// The headers' fields the check reads, once each is known to be in the file.
struct Layout {
    uint16_t characteristics = 0;
    uint32_t entry_point = 0, image_base = 0, section_alignment = 0, file_alignment = 0, size_of_image = 0, size_of_headers = 0;
    std::vector<DataDirectory> directories;
    std::vector<RawSection> sections;
    DataDirectory directory(unsigned index) const { return index < directories.size() ? directories[index] : DataDirectory{}; }
};

// A UTF-16 name in a resource or version record, as printable ASCII (others '?'), at most 40 characters.
std::string ascii(std::span<const unsigned char> bytes, uint64_t at, uint64_t characters) {
    std::string text;
    for (uint64_t i = 0; i < std::min<uint64_t>(characters, 40); ++i) {
        const uint16_t c = le16(bytes, at + 2 * i);
        text += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    return characters > 40 ? text + "..." : text;
}

struct FileCheck {
    std::span<const unsigned char> file;
    const std::string& path;

    [[noreturn]] void fail(FileRule rule, const std::string& what) const { refuse(rule, path + ": " + what); }
    // `what` ("section .data's raw data runs to") reaches `end`, past the file's end.
    [[noreturn]] void truncated(const std::string& what, uint64_t end) const {
        fail(FileRule::truncated, "truncated: " + what + " " + hex(end) + " but the file ends at " + hex(file.size()) +
                                      " (is the link still running?)");
    }
    void need(const std::string& what, uint64_t end) const {
        if (end > file.size()) truncated(what, end);
    }

    // ---- headers and sections ------------------------------------------------

    Layout headers() const {
        if (file.size() > max_module_file)
            fail(FileRule::file_size,
                 "the file is larger than the " + std::to_string(max_module_file) + " bytes the bench reads as a module");
        if (file.empty()) fail(FileRule::truncated, "truncated: the file is empty (is the link still running?)");
        if (file[0] != 'M' || (file.size() > 1 && file[1] != 'Z'))
            fail(FileRule::dos_signature, "not a Windows DLL (no PE header)");
        need("the DOS header runs to", dos_header_size);
        const uint32_t nt = le32(file, nt_offset_at);
        if (nt > max_nt_offset)
            fail(FileRule::pe_offset, "DOS header: the PE header's offset " + hex(nt, 8) + " (at 0x3C) is past " +
                                          hex(max_nt_offset) + "; not a Windows DLL");
        const uint64_t optional = uint64_t(nt) + optional_at;
        if (file.size() < uint64_t(nt) + 4) truncated("the PE header runs to", optional);
        if (le32(file, nt) != nt_signature) fail(FileRule::pe_signature, "not a Windows DLL (no PE header)");
        need("the PE header runs to", optional);
        const uint16_t machine = le16(file, nt + machine_at);
        if (machine != machine_i386)
            fail(FileRule::machine, "not a 32-bit x86 DLL (machine " + hex(machine, 4) + "); gauge modules are 32-bit");
        Layout layout;
        layout.characteristics = le16(file, nt + file_flags_at);
        if (!(layout.characteristics & file_is_dll)) fail(FileRule::dll_flag, "a program, not a DLL");
        const uint16_t optional_size = le16(file, nt + optional_size_at);
        if (optional_size < directories_at)
            fail(FileRule::optional_size, "file header: SizeOfOptionalHeader " + hex(optional_size) + " is less than the " +
                                              hex(directories_at) + " bytes of the optional header before its data directories");
        need("the optional header runs to", optional + optional_size);
        const uint16_t magic = le16(file, optional + magic_at);
        if (magic != pe32_magic)
            fail(FileRule::optional_magic, "optional header: magic " + hex(magic, 4) + " is not " + hex(pe32_magic, 4) +
                                               ", that of a 32-bit image; gauge modules are 32-bit");
        const unsigned directories = std::min(le32(file, optional + directory_count_at), uint32_t(max_directories));
        if (optional_size < directories_at + 8 * directories)
            fail(FileRule::optional_size, "file header: SizeOfOptionalHeader " + hex(optional_size) +
                                              " cannot hold the optional header and its " + std::to_string(directories) +
                                              " data directories (" + hex(directories_at + 8 * directories) + " bytes)");
        for (unsigned i = 0; i < directories; ++i) {
            const uint64_t at = optional + directories_at + 8 * i;
            layout.directories.push_back({.rva = le32(file, at), .size = le32(file, at + 4)});
        }
        const unsigned count = le16(file, nt + section_count_at);
        if (count == 0 || count > max_sections)
            fail(FileRule::section_count,
                 "file header: NumberOfSections " + std::to_string(count) + " is not 1 to " + std::to_string(max_sections));
        const uint64_t table = optional + optional_size, table_end = table + section_header_size * count;
        need("the section table runs to", table_end);
        for (unsigned i = 0; i < count; ++i) {
            const uint64_t at = table + section_header_size * i;
            layout.sections.push_back({.name = printable(file.subspan(at, 8)),
                                       .rva = le32(file, at + virtual_address_at),
                                       .virtual_size = le32(file, at + virtual_size_at),
                                       .raw_offset = le32(file, at + raw_offset_at),
                                       .raw_size = le32(file, at + raw_size_at),
                                       .characteristics = le32(file, at + characteristics_at)});
        }
        layout.entry_point = le32(file, optional + entry_point_at);
        layout.image_base = le32(file, optional + image_base_at);
        layout.section_alignment = le32(file, optional + section_alignment_at);
        layout.file_alignment = le32(file, optional + file_alignment_at);
        layout.size_of_image = le32(file, optional + size_of_image_at);
        layout.size_of_headers = le32(file, optional + size_of_headers_at);

        const uint32_t file_alignment = layout.file_alignment, section_alignment = layout.section_alignment;
        if (!power_of_two(file_alignment) || file_alignment < least_file_alignment || file_alignment > most_alignment)
            fail(FileRule::file_alignment, "optional header: FileAlignment " + hex(file_alignment) +
                                               " is not a power of two from " + hex(least_file_alignment) + " to " +
                                               hex(most_alignment));
        if (section_alignment != file_alignment && !(power_of_two(section_alignment) && section_alignment >= page &&
                                                     section_alignment <= most_alignment && section_alignment >= file_alignment))
            fail(FileRule::section_alignment, "optional header: SectionAlignment " + hex(section_alignment) +
                                                  " is neither FileAlignment (" + hex(file_alignment) +
                                                  ") nor a power of two from " + hex(page) + " to " + hex(most_alignment) +
                                                  " at least as large");
        if (layout.size_of_headers < table_end)
            fail(FileRule::headers_size, "optional header: SizeOfHeaders " + hex(layout.size_of_headers) +
                                             " does not hold the section table, which ends at " + hex(table_end));
        if (layout.image_base % image_base_granularity)
            fail(FileRule::image_base, "optional header: ImageBase " + hex(layout.image_base, 8) + " is not a multiple of " +
                                           hex(image_base_granularity));
        if (uint64_t(layout.image_base) + layout.size_of_image > 0x100000000)
            fail(FileRule::image_base, "optional header: ImageBase " + hex(layout.image_base, 8) + " and SizeOfImage " +
                                           hex(layout.size_of_image) + " run past the 4 GB of addresses");
        if (layout.size_of_image > max_mapped_image)
            fail(FileRule::image_size_limit, "optional header: its image of " + std::to_string(layout.size_of_image) +
                                                 " bytes (SizeOfImage) is larger than the " + std::to_string(max_mapped_image) +
                                                 " the bench lays out");
        return layout;
    }

    // Sections follow each other in the image, each where the one before
    // ends (rounded up to SectionAlignment), as the system maps them; the
    // last one ends the image.
    void section_addresses(const Layout& layout) const {
        const uint32_t alignment = layout.section_alignment;
        uint64_t next = align_up(layout.size_of_headers, alignment);
        for (size_t i = 0; i < layout.sections.size(); ++i) {
            const RawSection& section = layout.sections[i];
            const std::string where = section.where(i) + ": VirtualAddress " + hex(section.rva);
            const std::string before = i ? "section " + layout.sections[i - 1].name + ", which" : "the headers, which";
            const char* runs = i ? " runs to " : " run to ";
            if (section.rva % alignment)
                fail(FileRule::section_address_alignment, where + " is not a multiple of SectionAlignment " + hex(alignment));
            if (section.rva < next)
                fail(FileRule::section_overlap, where + " overlaps " + before + runs + hex(next));
            if (section.rva > next)
                fail(FileRule::section_gap, where + " leaves a gap after " + before + (i ? " ends at " : " end at ") + hex(next) +
                                                "; each section starts where the one before ends");
            next = section.rva + align_up(section.size(), alignment);
            if (section.raw_size && section.raw_offset % layout.file_alignment)
                fail(FileRule::raw_alignment, section.where(i) + ": PointerToRawData " + hex(section.raw_offset) +
                                                  " is not a multiple of FileAlignment " + hex(layout.file_alignment));
        }
        if (next != layout.size_of_image)
            fail(FileRule::image_size, "optional header: SizeOfImage " + hex(layout.size_of_image) +
                                           " is not where the last section, " + layout.sections.back().name + ", ends: " +
                                           hex(next) + " (its address and virtual size, rounded up to SectionAlignment)");
    }

    // Every byte a header says is in the file is: the headers, each
    // section's raw data, the certificate table. Where the file ends in the
    // middle of what is laid out in order, it was cut short (truncated);
    // elsewhere a field points past it.
    void file_extent(const Layout& layout) const {
        need("the headers (SizeOfHeaders) run to", layout.size_of_headers);
        std::vector<size_t> order;
        for (size_t i = 0; i < layout.sections.size(); ++i)
            if (layout.sections[i].raw_size) order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return layout.sections[a].raw_offset < layout.sections[b].raw_offset; });
        for (size_t i : order) {
            const RawSection& section = layout.sections[i];
            const uint64_t end = uint64_t(section.raw_offset) + section.raw_size;
            if (end <= file.size()) continue;
            if (section.raw_offset <= file.size() && section.raw_size <= align_up(section.size(), layout.file_alignment))
                truncated("section " + section.name + "'s raw data runs to", end);
            fail(FileRule::raw_in_file, section.where(i) + ": its raw data " + hex(section.raw_offset) + "-" + hex(end) +
                                            " (PointerToRawData, SizeOfRawData) runs past the end of the " +
                                            std::to_string(file.size()) + "-byte file");
        }
        const DataDirectory certificates = layout.directory(directory_certificates);
        const uint64_t end = uint64_t(certificates.rva) + certificates.size;
        if (certificates.rva && end > file.size()) {
            if (certificates.rva <= file.size()) truncated("the certificate table runs to", end);
            fail(FileRule::certificates, "certificate table: at file offset " + hex(certificates.rva) + " (" +
                                             hex(certificates.size) + " bytes) it lies past the end of the " +
                                             std::to_string(file.size()) + "-byte file");
        }
    }

    void entry_and_directories(const Layout& layout) const {
        const uint32_t entry = layout.entry_point, image = layout.size_of_image;
        if (entry) {
            const std::string where = "optional header: AddressOfEntryPoint " + hex(entry);
            if (entry >= image) fail(FileRule::entry_point, where + " lies outside the image, which ends at " + hex(image));
            const auto in = std::find_if(layout.sections.begin(), layout.sections.end(), [&](const RawSection& section) {
                return entry >= section.rva && entry - section.rva < section.size();
            });
            if (in == layout.sections.end()) fail(FileRule::entry_point, where + " lies in the headers, not in code");
            if (!(in->characteristics & (section_holds_code | section_executable)))
                fail(FileRule::entry_point, where + " lies in section " + in->name + ", which holds no code");
            if (entry - in->rva >= std::min(in->raw_size, in->size()))
                fail(FileRule::entry_point, where + " lies past section " + in->name + "'s bytes in the file (SizeOfRawData " +
                                                hex(in->raw_size) + "), where the image holds zeros");
        }
        const std::string base = hex(layout.image_base, 8);
        if (layout.characteristics & relocations_stripped)
            fail(FileRule::relocations_present,
                 "file header: its relocations are stripped (flag 0x0001), so the system cannot move it from " + base +
                     " when another module is there; link it with its relocations");
        const DataDirectory relocations = layout.directory(directory_relocations);
        if (!relocations.rva || !relocations.size)
            fail(FileRule::relocations_present,
                 "base relocations: it has none (data directory 5 is empty), so the system cannot move it from " + base +
                     " when another module is there; link it with its relocations");
        for (unsigned i = 0; i < layout.directories.size(); ++i) {
            const DataDirectory directory = layout.directories[i];
            if (i == directory_certificates || !directory.rva) continue;
            const std::string where = std::string(directory_names[i]) + ": directory at " + hex(directory.rva, 8);
            if (i == directory_clr)
                fail(FileRule::clr_header,
                     where + " is set, which makes the module managed code to the system; a gauge module is native x86 code");
            const uint64_t size = std::max(directory.size, directory_least[i]);
            if (directory.rva >= image)
                fail(FileRule::directory_inside, where + " lies outside the image, which ends at " + hex(image));
            if (directory.rva + size > image)
                fail(FileRule::directory_inside,
                     where + " (" + hex(size) + " bytes) runs past the end of the image at " + hex(image));
        }
    }
};

// ---- what the image holds -----------------------------------------------------

struct ImageCheck {
    const FileCheck& check;
    ImageView view;

    [[noreturn]] void fail(FileRule rule, const std::string& what) const { check.fail(rule, what); }
    uint32_t image_size() const { return uint32_t(view.bytes.size()); }
    bool inside(uint64_t rva, uint64_t size) const { return rva <= view.bytes.size() && size <= view.bytes.size() - rva; }
    bool va_inside(uint64_t va, uint64_t size) const { return va >= view.base && inside(va - view.base, size); }
    uint32_t word(uint64_t rva) const { return le32(view.bytes, rva); }
    std::string image_range() const { return std::string("(").append(hex(view.base, 8)) + "-" + hex(view.end(), 8) + ")"; }

    // A text of at most `longest` characters at `rva`, ending in the image.
    std::string text(FileRule rule, const std::string& what, uint64_t rva, size_t longest) const {
        const std::string where = what + " at " + hex(rva, 8);
        if (!inside(rva, 1)) fail(rule, where + " lies outside the image, which ends at " + hex(image_size()));
        const auto* start = reinterpret_cast<const char*>(view.bytes.data() + rva);
        const size_t room = view.bytes.size() - rva, length = strnlen(start, std::min(room, longest + 1));
        if (length == room) fail(rule, where + " does not end within the image");
        if (length > longest) fail(rule, where + " is longer than " + std::to_string(longest) + " characters");
        if (length == 0) fail(rule, where + " is empty");
        return printable(view.bytes.subspan(rva, std::min<size_t>(length, 64)));
    }

    // Each DLL's descriptor up to the one with no name or no address table
    // (where the loaders stop), its name, its table of names and its table
    // of addresses, which the system fills in.
    void imports() const {
        const uint32_t table = view.headers.directory(directory_import).rva;
        if (!table) return;
        for (uint64_t n = 0;; ++n) {
            const uint64_t at = table + n * import_descriptor_size;
            const std::string where = "import table: descriptor " + std::to_string(n + 1);
            if (!inside(at, import_descriptor_size))
                fail(FileRule::import_list, where + " at " + hex(at, 8) + " runs past the image, which ends at " +
                                                hex(image_size()) + ", before the list's end (a descriptor with no name)");
            const uint32_t names = word(at), name = word(at + 12), addresses = word(at + 16);
            if (!name || !addresses) return;
            const std::string dll = text(FileRule::import_dll_name, where + ": the DLL name", name, longest_dll_name);
            for (size_t i = 0; i < dll.size(); ++i)
                if (const unsigned char c = view.bytes[name + i]; c < 0x20 || c == 0x7f || std::strchr("<>:\"|?*", c))
                    fail(FileRule::import_dll_name, where + ": the DLL name at " + hex(name, 8) + " holds byte " + hex(c, 2) +
                                                        " at position " + std::to_string(i + 1) + ", which no file name holds");
            thunks("import table: " + dll, names ? names : addresses, addresses);
        }
    }

    void thunks(const std::string& where, uint32_t names, uint32_t addresses) const {
        uint64_t count = 0;
        for (;; ++count) {
            const uint64_t at = names + count * 4;
            if (!inside(at, 4))
                fail(FileRule::import_thunks, where + ": its table of names at " + hex(names, 8) +
                                                  (count ? " does not end within the image" : " lies outside the image"));
            const uint32_t thunk = word(at);
            if (!thunk) break;
            if (thunk & import_by_ordinal) continue;
            const std::string import = where + ": import " + std::to_string(count + 1);
            if (!inside(thunk, 2))
                fail(FileRule::import_name, import + ": its hint and name at " + hex(thunk, 8) + " lie outside the image");
            text(FileRule::import_name, import + ": its name", uint64_t(thunk) + 2, longest_import_name);
        }
        if (!inside(addresses, (count + 1) * 4))
            fail(FileRule::import_thunks, where + ": its table of addresses at " + hex(addresses, 8) + " for " +
                                              std::to_string(count) + " imports runs past the image, which ends at " +
                                              hex(image_size()));
    }

    // The section an address lies in, with `size` bytes there; none if not.
    const Section* holding(uint64_t va, uint64_t size) const {
        const Section* section = view.section_of(va);
        return section && va + size <= view.end_of(*section) ? section : nullptr;
    }

    // An address the system writes a word to while loading.
    void written(FileRule rule, const std::string& where, uint32_t va, const char* what) const {
        if (!va_inside(va, 4)) fail(rule, where + " " + hex(va, 8) + " lies outside the image " + image_range());
        const Section* section = holding(va, 4);
        if (!section || !(section->characteristics & section_writable))
            fail(rule, where + " " + hex(va, 8) + " lies in " +
                           (section ? "the read-only section " + section->name : std::string("no section")) +
                           "; the system writes " + what + " there");
    }

    // A routine's address, which the system calls.
    void routine(FileRule rule, const std::string& where, uint64_t va, const char* when) const {
        if (!va_inside(va, 1)) fail(rule, where + " lies outside the image " + image_range());
        const Section* section = view.section_of(va);
        if (!section || !section->code())
            fail(rule, where + " lies in " +
                           (section ? "section " + section->name + ", which holds no code" : std::string("no section")) +
                           "; the system runs it " + when);
        if (va - view.start_of(*section) >= std::min(section->raw_size, section->size))
            fail(rule, where + " lies past section " + section->name +
                           "'s bytes in the file, where the image holds zeros; the system runs it " + when);
    }

    // A list of addresses at `va` ending with 0; calls `each` on each.
    template <typename Each>
    void address_list(FileRule rule, const std::string& what, uint32_t va, Each each) const {
        for (uint64_t n = 0;; ++n) {
            const uint64_t at = uint64_t(va) + 4 * n;
            if (!va_inside(at, 4))
                fail(rule, what + " at " + hex(va, 8) + (n ? " does not end within the image" : " lies outside the image"));
            const uint32_t entry = word(at - view.base);
            if (!entry) return;
            each(n, entry);
        }
    }

    // The TLS directory's addresses are the image's own (ImageBase and up):
    // the template of its data, where the system writes the module's TLS
    // index, and the callbacks it runs when it loads the module.
    void tls() const {
        const uint32_t at = view.headers.directory(directory_tls).rva;
        if (!at) return;
        const uint32_t start = word(at), end = word(at + 4), index = word(at + 8), callbacks = word(at + 12);
        if ((start || end) && (start < view.base || end < start || end > view.end()))
            fail(FileRule::tls_template, "TLS directory: its data template " + hex(start, 8) + "-" + hex(end, 8) +
                                             " (StartAddressOfRawData to EndAddressOfRawData) does not lie inside the image " +
                                             image_range());
        written(FileRule::tls_index, "TLS directory: AddressOfIndex", index, "the module's TLS index");
        if (!callbacks) return;
        address_list(FileRule::tls_callbacks, "TLS directory: its callback list", callbacks, [&](uint64_t n, uint32_t callback) {
            routine(FileRule::tls_callbacks, "TLS directory: callback " + std::to_string(n + 1) + " at " + hex(callback, 8),
                    callback, "when it loads the module");
        });
    }

    // The load configuration's record is as long as its Size field says;
    // fields past that are not there.
    void load_config() const {
        const uint32_t at = view.headers.directory(directory_load_config).rva;
        if (!at) return;
        const uint32_t size = word(at);
        if (size < 4 || !inside(at, size))
            fail(FileRule::load_config_record, "load configuration: its record of " + hex(size) + " bytes (its Size field) at " +
                                                   hex(at, 8) +
                                                   (size < 4 ? " is shorter than the Size field itself"
                                                             : " runs past the image, which ends at " + hex(image_size())));
        auto field = [&](uint32_t offset) { return offset + 4 <= size ? word(at + offset) : 0; };
        const std::string where = "load configuration: ";
        if (const uint32_t locks = field(32))
            address_list(FileRule::load_config_locks, where + "its lock prefix list", locks, [&](uint64_t n, uint32_t lock) {
                if (!va_inside(lock, 1))
                    fail(FileRule::load_config_locks, where + "lock prefix " + std::to_string(n + 1) + " at " + hex(lock, 8) +
                                                          " lies outside the image " + image_range());
            });
        if (const uint32_t cookie = field(60))
            written(FileRule::load_config_cookie, where + "SecurityCookie", cookie, "the module's cookie");
        const uint32_t handlers = field(64), handler_count = field(68);
        if (handlers || handler_count) {
            if (!va_inside(handlers, uint64_t(handler_count) * 4))
                fail(FileRule::load_config_handlers, where + "its table of " + std::to_string(handler_count) +
                                                         " safe exception handlers at " + hex(handlers, 8) +
                                                         " does not lie inside the image " + image_range());
            for (uint32_t i = 0; i < handler_count; ++i) {
                const uint32_t rva = word(handlers - view.base + uint64_t(i) * 4);
                routine(FileRule::load_config_handlers,
                        where + "safe exception handler " + std::to_string(i + 1) + " at RVA " + hex(rva, 8), view.base + rva,
                        "when an exception reaches it");
            }
        }
        for (const auto& [name, offset] :
             {std::pair{"GuardCFCheckFunctionPointer", 72u}, std::pair{"GuardCFDispatchFunctionPointer", 76u}})
            if (const uint32_t pointer = field(offset); pointer && !va_inside(pointer, 4))
                fail(FileRule::load_config_guard,
                     where + name + " " + hex(pointer, 8) + " lies outside the image " + image_range());
        const uint32_t guarded = field(80), guarded_count = field(84), stride = 4 + (field(88) >> 28);
        if ((guarded || guarded_count) && !va_inside(guarded, uint64_t(guarded_count) * stride))
            fail(FileRule::load_config_guard, where + "its table of " + std::to_string(guarded_count) + " guarded functions at " +
                                                  hex(guarded, 8) + " does not lie inside the image " + image_range());
    }

    // Blocks of 2-byte fixups, each block a page's; every fixup the system
    // applies writes inside the image.
    void relocations() const {
        const DataDirectory directory = view.headers.directory(directory_relocations);
        const uint64_t end = uint64_t(directory.rva) + directory.size;
        unsigned block = 0;
        for (uint64_t at = directory.rva; at < end;) {
            ++block;
            const std::string where = "relocation block " + std::to_string(block);
            const std::string placed = where + " at " + hex(at, 8);
            if (end - at < 8)
                fail(FileRule::relocation_block,
                     placed + ": the last " + std::to_string(end - at) +
                         " bytes of the relocation directory are not a block (which takes 8 or more)");
            const uint32_t page_rva = word(at), size = word(at + 4);
            if (size < 8)
                fail(FileRule::relocation_block, placed + ": SizeOfBlock " + hex(size) + " is less than its 8-byte header");
            if (size % 2)
                fail(FileRule::relocation_block, placed + ": SizeOfBlock " + hex(size) + " is odd; its fixups take 2 bytes each");
            if (size > end - at)
                fail(FileRule::relocation_block,
                     placed + ": SizeOfBlock " + hex(size) + " runs past the end of the relocation directory at " + hex(end, 8));
            for (uint32_t i = 0; i < (size - 8) / 2; ++i) {
                const uint16_t fixup = le16(view.bytes, at + 8 + 2 * i);
                const unsigned type = fixup >> 12;
                const uint64_t target = uint64_t(page_rva) + (fixup & 0xfff);
                if (type == 0) continue;  // padding
                if (type > 3)
                    fail(FileRule::relocation_type, where + ": fixup " + std::to_string(i + 1) + " (at " + hex(target) +
                                                        ") has type " + std::to_string(type) +
                                                        ", not one for 32-bit x86 (0 padding, 1 and 2 halves, 3 whole)");
                if (target + (type == 3 ? 4 : 2) > image_size())
                    fail(FileRule::relocation_target,
                         where + ": fixup at " + hex(target) + " runs past the image (" + hex(image_size()) + ")");
            }
            at += size;
        }
    }

    // ---- resources ------------------------------------------------------------

    struct ResourceWalk {
        const ImageCheck& image;
        uint64_t root, limit;  // the resource directory's bounds
        std::set<uint64_t> tables = {};

        bool fits(uint64_t at, uint64_t size) const { return at >= root && at <= limit && size <= limit - at; }
        std::string place(const std::string& path) const {
            return path.empty() ? "resource directory" : "resource directory: " + path;
        }

        // An entry's name or id, as its level calls it.
        std::string key(uint32_t name, unsigned level, const std::string& path) const {
            static constexpr const char* levels[] = {"type", "id", "language"};
            const std::string label = levels[level];
            if (!(name & resource_is_named))
                return label + " " + (level == 1 ? hex(name & 0xffff, 4) : std::to_string(name & 0xffff));
            const uint64_t at = root + (name & ~resource_is_named);
            const uint64_t characters = fits(at, 2) ? le16(image.view.bytes, at) : 0;
            if (!fits(at, 2) || !fits(at + 2, characters * 2))
                image.fail(FileRule::resource_name, place(path) + ": the name of an entry (" + label + ") at " + hex(at, 8) +
                                                        " runs past the end of the resource directory at " + hex(limit, 8));
            return label + " \"" + ascii(image.view.bytes, at + 2, characters) + "\"";
        }

        void table(uint32_t offset, unsigned level, const std::string& path) {
            const uint64_t at = root + offset;
            if (!fits(at, resource_directory_size))
                image.fail(FileRule::resource_table, place(path) + ": its table at " + hex(at, 8) +
                                                         " runs past the end of the resource directory at " + hex(limit, 8));
            if (!tables.insert(at).second)
                image.fail(FileRule::resource_loop,
                           place(path) + ": its table at " + hex(at, 8) + " is listed again (the tree runs in a loop)");
            const unsigned count = unsigned(le16(image.view.bytes, at + 12)) + le16(image.view.bytes, at + 14);
            if (!fits(at + resource_directory_size, uint64_t(count) * resource_entry_size))
                image.fail(FileRule::resource_table,
                           place(path) + ": its table at " + hex(at, 8) + " of " + std::to_string(count) +
                               " entries runs past the end of the resource directory at " + hex(limit, 8));
            for (unsigned i = 0; i < count; ++i) {
                const uint64_t entry = at + resource_directory_size + uint64_t(i) * resource_entry_size;
                const uint32_t target = le32(image.view.bytes, entry + 4);
                const std::string here = (path.empty() ? "" : path + " / ") + key(le32(image.view.bytes, entry), level, path);
                const bool is_table = target & resource_is_directory;
                if (level < 2 && !is_table)
                    image.fail(FileRule::resource_depth, "resource directory: " + here + " is a resource where a table of " +
                                                             (level ? "languages" : "ids") +
                                                             " belongs; resources have three levels");
                if (level == 2 && is_table)
                    image.fail(FileRule::resource_depth, "resource directory: " + here +
                                                             " is a table where a resource belongs; resources have three levels");
                if (is_table)
                    table(target & ~resource_is_directory, level + 1, here);
                else
                    data(target, here);
            }
        }

        void data(uint32_t offset, const std::string& path) const {
            const uint64_t at = root + offset;
            if (!fits(at, resource_data_size))
                image.fail(FileRule::resource_data, "resource directory: " + path + ": its data entry at " + hex(at, 8) +
                                                        " runs past the end of the resource directory at " + hex(limit, 8));
            const uint32_t rva = le32(image.view.bytes, at), size = le32(image.view.bytes, at + 4);
            if (!image.inside(rva, size))
                image.fail(FileRule::resource_data, "resource directory: " + path + ": its data " + hex(rva, 8) + "-" +
                                                        hex(uint64_t(rva) + size, 8) + " lies outside the image, which ends at " +
                                                        hex(image.image_size()));
        }
    };

    void resources() const {
        const DataDirectory directory = view.headers.directory(directory_resource);
        if (!directory.rva) return;
        ResourceWalk walk{.image = *this, .root = directory.rva, .limit = uint64_t(directory.rva) + directory.size};
        walk.table(0, 0, "");
    }

    // The version record (resource 1 of its type, in any language): a tree
    // of blocks, each its length, its value's length, its type (1: text),
    // its key and its value, then its children, each at 4-byte alignment.
    void version() const {
        const std::optional<Resource> record = find_resource(view, resource_version, 1);
        if (!record) return;
        const std::span<const unsigned char> bytes = record->bytes;
        const std::string where = "version resource";
        const uint16_t length = le16(bytes, 0);
        if (bytes.size() < 6 || length < 6 || length > bytes.size())
            fail(FileRule::version_record, where + ": its length " + hex(length) + " is not 6 to the resource's " +
                                               std::to_string(bytes.size()) + " bytes");
        static constexpr std::string_view root_key = "VS_VERSION_INFO";
        std::string found;
        for (size_t i = 0; i <= root_key.size() && 6 + 2 * i + 2 <= length; ++i) found += char(le16(bytes, 6 + 2 * i));
        if (found != std::string(root_key).append(1, '\0'))
            fail(FileRule::version_record, where + ": its key is not " + std::string(root_key));
        const uint64_t value = align_up(6 + 2 * (root_key.size() + 1), 4), value_length = le16(bytes, 2);
        if (value_length &&
            (value_length != fixed_info_size || value + fixed_info_size > length || le32(bytes, value) != fixed_info_signature))
            fail(FileRule::version_record, where + ": its fixed file information (" + std::to_string(fixed_info_size) +
                                               " bytes from " + hex(fixed_info_signature) + ") is not there; its value is " +
                                               std::to_string(value_length) + " bytes");
        blocks(bytes, align_up(value + value_length, 4), length, where, 1);
    }

    void blocks(std::span<const unsigned char> bytes, uint64_t at, uint64_t end, const std::string& parent,
                unsigned level) const {
        for (at = align_up(at, 4); end >= at + 6; at = align_up(at, 4)) {
            const uint16_t length = le16(bytes, at), value_length = le16(bytes, at + 2), type = le16(bytes, at + 4);
            const std::string placed = parent + ": the block at " + hex(at);
            if (length < 6)
                fail(FileRule::version_block, placed + " has length " + std::to_string(length) + ", less than its 6-byte header");
            if (at + length > end)
                fail(FileRule::version_block,
                     placed + " (" + std::to_string(length) + " bytes) runs past its parent, which ends at " + hex(end));
            uint64_t key_end = at + 6;
            while (key_end + 2 <= at + length && le16(bytes, key_end)) key_end += 2;
            if (key_end + 2 > at + length) fail(FileRule::version_block, placed + ": its key does not end within the block");
            const std::string here = parent + " / " + ascii(bytes, at + 6, (key_end - at - 6) / 2);
            if (level >= version_levels)
                fail(FileRule::version_block, here + ": blocks nest deeper than " + std::to_string(version_levels) + " levels");
            // A string (a text value) ends its block: resource compilers
            // count its length in characters or in bytes.
            const uint64_t value = align_up(key_end + 2, 4);
            if (type != 1 || !value_length) {
                if (value + value_length > at + length)
                    fail(FileRule::version_block,
                         here + ": its value of " + std::to_string(value_length) + " bytes runs past its block");
                blocks(bytes, value + value_length, at + length, here, level + 1);
            }
            at += length;
        }
    }
};

}  // namespace

void pe::refuse(FileRule rule, const std::string& message) { throw Refusal(rule_ids[size_t(rule)].id, message); }

std::span<const std::string_view> file_rules() { return rule_names; }

MappedImage check_file(std::span<const unsigned char> file, const std::string& path) {
    const FileCheck check{.file = file, .path = path};
    const Layout layout = check.headers();
    check.section_addresses(layout);
    check.file_extent(layout);
    check.entry_and_directories(layout);
    MappedImage image = map_image(file, path);
    const ImageCheck contents{.check = check, .view = image.view()};
    contents.imports();
    contents.tls();
    contents.load_config();
    contents.relocations();
    (void)exports(contents.view, path);
    contents.resources();
    contents.version();
    return image;
}

}  // namespace bench
