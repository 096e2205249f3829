/*
 * Turns the bytes of a 32-bit Windows DLL into structures the bench can query. read_headers parses
 * the raw file, and map_image uses it to lay the sections out at their rvas in one zero-filled
 * buffer. The queries for exports, resources, imports and the version then run on an ImageView of
 * such a layout, so an rva serves directly as an index into its bytes. A bad export table is
 * refused with a message naming the path, while the resource and import walks return nothing or
 * what they had gathered so far.
 */
#include "bench/core/pe.h"

#include <algorithm>
#include <cstring>

#include "bench/core/bytes.h"
#include "bench/core/error.h"
#include "bench/core/hex.h"
#include "bench/core/pe_format.h"

namespace bench {

using namespace pe;

// Either flag is enough, and code wins over data: a section that is both executable and writable
// is neither data() nor writable().
bool Section::code() const { return characteristics & (section_holds_code | section_executable); }
bool Section::data() const {
    return !code() && (characteristics & section_readable) && (characteristics & (section_holds_data | section_holds_zeros));
}
bool Section::writable() const { return data() && (characteristics & section_writable); }

// An index past the directories the file lists gives an empty DataDirectory, so callers test rva
// for 0 rather than the index.
DataDirectory PeHeaders::directory(unsigned index) const {
    return index < directories.size() ? directories[index] : DataDirectory{};
}

namespace {

// The size is tested first, so that the two letters, and later the offset of the PE header, can be
// read.
bool has_dos_header(std::span<const unsigned char> bytes) {
    return bytes.size() >= dos_header_size && bytes[0] == 'M' && bytes[1] == 'Z';
}

}  // namespace

// Stops at the first zero byte or at the end of the span: a section name that fills its 8 bytes
// has no terminator. Bytes outside 0x20-0x7e become '?', which keeps messages on one line.
std::string printable(std::span<const unsigned char> text) {
    std::string out;
    for (unsigned char c : text) {
        if (!c) break;
        out += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    return out;
}

// Gives nothing when the signatures do not fit a PE32 file. Directory or section lists that are
// cut short do not fail here: the entries that fit are kept.
std::optional<PeHeaders> read_headers(std::span<const unsigned char> bytes) {
    if (!has_dos_header(bytes)) return std::nullopt;
    const int32_t pe_at = int32_t(le32(bytes, nt_offset_at));
    // The offset is read as signed, so 0xFFFFFFFF becomes -1 and is turned away before anything is
    // added to it.
    if (pe_at < 0 || uint32_t(pe_at) > max_nt_offset) return std::nullopt;
    // Held in 64 bits so that the sums below cannot wrap round to a small offset.
    const uint64_t nt = uint64_t(pe_at), optional = nt + optional_at;
    if (le32(bytes, nt) != nt_signature || le16(bytes, optional + magic_at) != pe32_magic) return std::nullopt;
    PeHeaders headers{.machine = le16(bytes, nt + machine_at),
                      .characteristics = le16(bytes, nt + file_flags_at),
                      .image_base = le32(bytes, optional + image_base_at),
                      .size_of_image = le32(bytes, optional + size_of_image_at),
                      .size_of_headers = le32(bytes, optional + size_of_headers_at),
                      .sections = {},
                      .directories = {}};
    const unsigned directories = std::min(le32(bytes, optional + directory_count_at), uint32_t(max_directories));
    for (unsigned i = 0; i < directories; ++i) {
        const uint64_t at = optional + directories_at + i * 8;
        if (at + 8 > bytes.size()) break;
        headers.directories.push_back({.rva = le32(bytes, at), .size = le32(bytes, at + 4)});
    }
    // The section table follows the optional header at the size the file declares for it, whatever
    // number of directories was read above.
    const uint64_t table = optional + le16(bytes, nt + optional_size_at);
    const unsigned count = std::min(unsigned(le16(bytes, nt + section_count_at)), max_sections);
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t at = table + i * section_header_size;
        // A section header has to lie whole within both the declared headers and the file; the
        // first that does not ends the list.
        if (at + section_header_size > std::min<uint64_t>(headers.size_of_headers, bytes.size())) break;
        const uint32_t virtual_size = le32(bytes, at + virtual_size_at), rva = le32(bytes, at + virtual_address_at),
                       raw_size = le32(bytes, at + raw_size_at);
        // Besides dropping a section that starts beyond the image, this keeps the subtraction of
        // rva below from wrapping.
        if (rva >= headers.size_of_image) continue;
        // A virtual size of 0 falls back to the raw size, and the result is cut at the end of the
        // image: rva 0x3000 with virtual size 0x1800 in an image of 0x4000 gives 0x1000.
        headers.sections.push_back({.name = printable(bytes.subspan(at, 8)),
                                    .rva = rva,
                                    .size = std::min(virtual_size ? virtual_size : raw_size, headers.size_of_image - rva),
                                    .raw_offset = le32(bytes, at + raw_offset_at),
                                    .raw_size = raw_size,
                                    .characteristics = le32(bytes, at + characteristics_at)});
    }
    return headers;
}

// Headers lie at the same place in file and image. In a section only the raw bytes count: with rva
// 0x2000, raw offset 0x600 and raw size 0x200, 0x2010 gives 0x610, while 0x2300 has no bytes in
// the file and gives nothing.
std::optional<uint32_t> file_offset(const PeHeaders& headers, uint32_t rva) {
    if (rva < headers.size_of_headers) return rva;
    for (const Section& section : headers.sections)
        if (rva >= section.rva && rva - section.rva < section.raw_size) return section.raw_offset + (rva - section.rva);
    return std::nullopt;
}

// Ends are exclusive, and the first section in header order wins. Addresses in the headers or in
// gaps between sections give nullptr. The pointer leads into headers.sections and is valid only as
// long as that vector is unchanged.
const Section* ImageView::section_of(uint64_t address) const {
    for (const Section& section : headers.sections)
        if (address >= start_of(section) && address < end_of(section)) return &section;
    return nullptr;
}

// Compares the size with the room left instead of forming address + size, which could wrap. With
// 0x5000 bytes, 8 bytes at base + 0x4FFC leave room for 4 and give an empty span; so does a size
// of 0.
std::span<const unsigned char> ImageView::at(uint64_t address, uint64_t size) const {
    if (address < base || address - base > bytes.size() || size > bytes.size() - (address - base)) return {};
    return bytes.subspan(size_t(address - base), size_t(size));
}

// Copies bytes only: no relocation is applied and no import is bound, so pointers in the image
// keep the values the file holds, made for headers.image_base.
MappedImage map_image(std::span<const unsigned char> file, const std::string& path) {
    std::optional<PeHeaders> headers = read_headers(file);
    if (!headers) throw Error(path + ": not a Windows DLL (no PE32 header)");
    // Tested before the buffer is made, since its size comes straight from the file.
    if (headers->size_of_image > max_mapped_image)
        throw Error(path + ": its image of " + std::to_string(headers->size_of_image) + " bytes is larger than the " +
                    std::to_string(max_mapped_image) + " the bench lays out");
    MappedImage image{.bytes = std::vector<unsigned char>(headers->size_of_image), .headers = *headers};
    const size_t header_bytes = std::min<size_t>({headers->size_of_headers, file.size(), image.bytes.size()});
    std::copy_n(file.begin(), header_bytes, image.bytes.begin());
    for (const Section& section : headers->sections) {
        // The smaller size counts. Raw 0x400 in a section of 0x250 copies 0x250, leaving the
        // file's padding out; raw 0x400 in one of 0x900 copies 0x400 and leaves 0x500 zeros.
        const uint32_t count = std::min(section.raw_size, section.size);
        // Added in 64 bits, so that a raw offset near 4 GiB cannot wrap and pass.
        if (count && uint64_t(section.raw_offset) + count > file.size())
            throw Error(path + ": section " + section.name + " has its bytes at " + hex(section.raw_offset, 8) + "-" +
                        hex(uint64_t(section.raw_offset) + count, 8) + ", past the end of the " + std::to_string(file.size()) +
                        "-byte file");
        // The target has room because read_headers cut section.size to what is left of the image
        // after its rva.
        std::copy_n(file.begin() + section.raw_offset, count, image.bytes.begin() + section.rva);
    }
    return image;
}

namespace {

// Cut to 64 characters, as a name in the image may run on for as long as there is no zero byte.
std::string printable_name(std::string_view name) {
    return printable({reinterpret_cast<const unsigned char*>(name.data()), std::min<size_t>(name.size(), 64)});
}

}  // namespace

// Two passes: the first lists the named exports in the order of the name table, the second checks
// every address slot. An export with an ordinal but no name is therefore checked but not listed.
std::vector<Export> exports(const ImageView& image, const std::string& path) {
    std::vector<Export> list;
    const DataDirectory directory = image.headers.directory(directory_export);
    if (!directory.rva) return list;
    const std::span<const unsigned char> bytes = image.bytes;
    // Even an empty table must start within the image. The arguments are 64-bit, so a count times
    // its entry size does not wrap.
    auto inside = [&](uint64_t rva, uint64_t size) { return rva < bytes.size() && rva + size <= bytes.size(); };
    // The reads after each call rely on refuse not returning.
    auto fail = [&](FileRule rule, const std::string& what) { refuse(rule, path + ": export table: " + what); };
    if (!inside(directory.rva, export_directory_size))
        fail(FileRule::directory_inside, "directory at " + hex(directory.rva, 8) + " lies outside the image");
    const uint64_t at = directory.rva;
    const uint32_t functions = le32(bytes, at + 20), names = le32(bytes, at + 24);
    const uint32_t function_table = le32(bytes, at + 28), name_table = le32(bytes, at + 32), ordinal_table = le32(bytes, at + 36);
    // This also bounds the counts before a vector of that many entries is made: each address takes
    // 4 bytes of the image.
    if (!inside(name_table, uint64_t(names) * 4) || !inside(ordinal_table, uint64_t(names) * 2) ||
        !inside(function_table, uint64_t(functions) * 4))
        fail(FileRule::export_tables, "its tables of " + std::to_string(names) + " names and " + std::to_string(functions) +
                                          " addresses do not lie inside the image");
    // Every address lies in the image, named or not; unused slots hold 0.
    std::vector<std::string_view> named(functions);
    for (uint32_t i = 0; i < names; ++i) {
        const uint32_t text = le32(bytes, name_table + uint64_t(i) * 4);
        const std::string where = "name " + std::to_string(i + 1);
        if (!inside(text, 1)) fail(FileRule::export_name, where + " lies outside the image");
        const auto* start = reinterpret_cast<const char*>(bytes.data() + text);
        const size_t room = bytes.size() - text, length = strnlen(start, room);
        // strnlen gives the whole room when it meets no zero byte, so equality means the name is
        // not terminated.
        if (length == room) fail(FileRule::export_name, where + " does not end within the image");
        const std::string_view name(start, length);
        // This is a zero-based index into the address table, without the ordinal base: 7 picks the
        // address at function_table + 28.
        const uint16_t ordinal = le16(bytes, ordinal_table + uint64_t(i) * 2);
        if (ordinal >= functions)
            fail(FileRule::export_ordinal, printable_name(name) + " has ordinal index " + std::to_string(ordinal) +
                                               " beyond its " + std::to_string(functions) + " addresses");
        // Kept for the messages of the second pass; where several names share a slot, the last one
        // is used.
        named[ordinal] = name;
        list.push_back({.name = name, .rva = le32(bytes, function_table + uint64_t(ordinal) * 4)});
    }
    for (uint32_t i = 0; i < functions; ++i) {
        const uint32_t rva = le32(bytes, function_table + uint64_t(i) * 4);
        if (rva && !inside(rva, 1))
            fail(FileRule::export_address, (named[i].empty() ? "address " + std::to_string(i + 1) : printable_name(named[i])) +
                                               " is at " + hex(rva, 8) + ", outside the image");
    }
    return list;
}

// 0 stands both for a name that is not there and for one whose slot is unused. Case matters. The
// whole table is read on each call, so a fault anywhere in it is raised even if the name itself is
// sound.
uint64_t find_export(const ImageView& image, std::string_view name, const std::string& path) {
    for (const Export& entry : exports(image, path))
        if (entry.name == name) return entry.rva ? image.base + entry.rva : 0;
    return 0;
}

// The directory is a tree of three levels, type, id and language, walked
// down one level a step: no offset is followed twice.
std::optional<Resource> find_resource(const ImageView& image, uint32_t type, uint32_t id, std::optional<uint32_t> language) {
    const DataDirectory directory = image.headers.directory(directory_resource);
    const std::span<const unsigned char> bytes = image.bytes;
    if (!directory.rva || directory.rva >= bytes.size()) return std::nullopt;
    const uint64_t root = directory.rva;
    // Offsets in the tree count from root and must stay within both the directory's declared size
    // and the image.
    const uint64_t limit = std::min<uint64_t>(bytes.size(), root + directory.size);
    auto fits = [&](uint64_t at, uint64_t size) { return at >= root && at + size <= limit; };
    // The offset in the entry for `key` (an id; none: the first entry) in the
    // directory at `offset`; 0 if there is none.
    auto entry = [&](uint32_t offset, std::optional<uint32_t> key) -> uint32_t {
        const uint64_t at = root + offset;
        if (!fits(at, resource_directory_size)) return 0;
        // Entries with names and entries with ids are counted apart but stored in one run.
        const unsigned count = unsigned(le16(bytes, at + 12)) + le16(bytes, at + 14);
        const uint64_t entries = at + resource_directory_size;
        if (!fits(entries, uint64_t(count) * resource_entry_size)) return 0;
        for (unsigned i = 0; i < count; ++i) {
            const uint32_t name = le32(bytes, entries + i * resource_entry_size);
            // Without a key the first entry is taken, even a named one. With key 16, an entry of
            // 0x00000010 matches and a named one does not, whatever its low bits are.
            if (!key || (!(name & resource_is_named) && (name & 0xffff) == *key))
                return le32(bytes, entries + i * resource_entry_size + 4);
        }
        return 0;
    };
    const uint32_t types = entry(0, type);
    // The flag test also covers a missing entry, as 0 has no flag set. The flag is masked off
    // before the offset is followed.
    if (!(types & resource_is_directory)) return std::nullopt;
    const uint32_t names = entry(types & ~resource_is_directory, id);
    if (!(names & resource_is_directory)) return std::nullopt;
    const uint32_t item = entry(names & ~resource_is_directory, language);
    // The third level must lead to a data record, so a further directory is refused; 0 would point
    // back at the root.
    if (!item || (item & resource_is_directory)) return std::nullopt;
    if (!fits(root + item, resource_data_size)) return std::nullopt;
    const uint32_t rva = le32(bytes, root + item), size = le32(bytes, root + item + 4);
    // The record gives an rva, not an offset from root, so the data is held against the whole
    // image instead of limit.
    if (rva >= bytes.size() || uint64_t(rva) + size > bytes.size()) return std::nullopt;
    // The bytes are a view into the image, which must outlive the Resource.
    return Resource{.address = image.base + rva, .bytes = bytes.subspan(rva, size)};
}

std::vector<uint32_t> resource_ids(const ImageView& image, uint32_t type) {
    std::vector<uint32_t> ids;
    const DataDirectory directory = image.headers.directory(directory_resource);
    const std::span<const unsigned char> bytes = image.bytes;
    if (!directory.rva || directory.rva >= bytes.size()) return ids;
    const uint64_t root = directory.rva;
    const uint64_t limit = std::min<uint64_t>(bytes.size(), root + directory.size);
    // The entries of the directory at `offset`, within the directory's bytes.
    auto entries = [&](uint64_t offset, auto each) {
        const uint64_t at = root + offset;
        if (at + resource_directory_size > limit) return;
        const unsigned count = unsigned(le16(bytes, at + 12)) + le16(bytes, at + 14);
        for (unsigned i = 0; i < count && at + resource_directory_size + (i + 1) * resource_entry_size <= limit; ++i) {
            const uint64_t entry = at + resource_directory_size + i * resource_entry_size;
            each(le32(bytes, entry), le32(bytes, entry + 4));
        }
    };
    entries(0, [&](uint32_t name, uint32_t offset) {
        if ((name & resource_is_named) || (name & 0xffff) != type || !(offset & resource_is_directory)) return;
        entries(offset & ~resource_is_directory, [&](uint32_t id, uint32_t) {
            // Ids are 16 bits wide, so 65536 places hold every value once; the cap bounds the list
            // when entries repeat.
            if (!(id & resource_is_named) && ids.size() < 65536) ids.push_back(id & 0xffff);
        });
    });
    // unique drops only neighbours that are equal, so the ids must be sorted first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Does not refuse a damaged table: the walk stops at the first entry it cannot use, and the limits
// bound it where no terminator is found.
std::vector<ImportedDll> imports(const ImageView& image) {
    constexpr size_t descriptor_size = 20, most_dlls = 64, most_functions = 4096, longest_name = 256;
    constexpr uint32_t by_ordinal = 0x80000000;
    const std::span<const unsigned char> bytes = image.bytes;
    // Gives an empty string for an rva outside the image, and cuts text that has no zero byte
    // within longest_name.
    auto text = [&](uint64_t rva) {
        if (rva >= bytes.size()) return std::string();
        const auto* start = reinterpret_cast<const char*>(bytes.data() + rva);
        return std::string(start, strnlen(start, std::min<size_t>(longest_name, bytes.size() - rva)));
    };
    std::vector<ImportedDll> dlls;
    const uint32_t table = image.headers.directory(directory_import).rva;
    if (!table) return dlls;
    for (uint64_t at = table; at + descriptor_size <= bytes.size() && dlls.size() < most_dlls; at += descriptor_size) {
        const uint32_t names = le32(bytes, at), name = le32(bytes, at + 12), addresses = le32(bytes, at + 16);
        // A descriptor of zeros ends the table; the directory's size is not consulted.
        if (!name || !addresses || name >= bytes.size()) break;
        ImportedDll dll{.name = text(name), .functions = {}};
        // The lookup table is preferred because the address table may already hold bound
        // addresses; it serves when there is no lookup table.
        const uint64_t thunks = names ? names : addresses;
        for (uint64_t i = 0; i < most_functions && thunks + 4 * i + 4 <= bytes.size(); ++i) {
            const uint32_t thunk = le32(bytes, thunks + 4 * i);
            if (!thunk) break;
            // With the top bit set the low 16 bits are an ordinal: 0x80000011 gives "#17".
            // Otherwise the thunk is the rva of a two-byte hint followed by the name, so 0x3040
            // reads text at 0x3042.
            dll.functions.push_back(thunk & by_ordinal ? std::string("#").append(std::to_string(thunk & 0xffff))
                                                       : text(uint64_t(thunk) + 2));
        }
        dlls.push_back(std::move(dll));
    }
    return dlls;
}

// Keeps the order of the import table, and a DLL listed twice appears twice.
std::vector<std::string> imported_dlls(const ImageView& image) {
    std::vector<std::string> names;
    for (const ImportedDll& dll : imports(image)) names.push_back(dll.name);
    return names;
}

std::optional<FileVersion> file_version(const ImageView& image) {
    constexpr uint32_t fixed_info_signature = 0xFEEF04BD;  // the fixed file information starts here
    const std::optional<Resource> record = find_resource(image, resource_version, 1);
    if (!record) return std::nullopt;
    const std::span<const unsigned char> bytes = record->bytes;
    // Searches for the signature instead of parsing the block's header and key. The fixed
    // information is aligned to 4 bytes, hence the step; 16 bytes reach to the end of the two
    // version words.
    for (size_t at = 0; at + 16 <= bytes.size(); at += 4) {
        if (le32(bytes, at) != fixed_info_signature) continue;
        // Each word packs two parts, the higher first: 0x000A0002 and 0x00030004 give 10.2.3.4.
        const uint32_t most = le32(bytes, at + 8), least = le32(bytes, at + 12);
        return FileVersion{.major = most >> 16, .minor = most & 0xffff, .patch = least >> 16, .build = least & 0xffff};
    }
    return std::nullopt;
}

}  // namespace bench
