#include "bench/core/pe.h"

#include <algorithm>
#include <cstring>

#include "bench/core/bytes.h"
#include "bench/core/error.h"
#include "bench/core/hex.h"

namespace bench {

bool Section::code() const { return characteristics & (section_holds_code | section_executable); }
bool Section::data() const {
    return !code() && (characteristics & section_readable) && (characteristics & (section_holds_data | section_holds_zeros));
}
bool Section::writable() const { return data() && (characteristics & section_writable); }

DataDirectory PeHeaders::directory(unsigned index) const {
    return index < directories.size() ? directories[index] : DataDirectory{};
}

namespace {

// Offsets in the headers: of the NT headers' start (in the DOS header), and
// from that start.
constexpr size_t nt_offset_at = 0x3c;
constexpr size_t machine_at = 4;
constexpr size_t section_count_at = 6;
constexpr size_t optional_size_at = 20;
constexpr size_t file_flags_at = 22;
constexpr size_t optional_at = 24;
// From the optional header's start.
constexpr size_t magic_at = 0;
constexpr size_t image_base_at = 28;
constexpr size_t size_of_image_at = 56;
constexpr size_t size_of_headers_at = 60;
constexpr size_t directory_count_at = 92;
constexpr size_t directories_at = 96;

constexpr uint32_t pe_signature = 0x00004550;  // "PE\0\0"
constexpr uint16_t pe32_magic = 0x010b;
constexpr size_t section_header_size = 40;
constexpr unsigned max_sections = 96;
constexpr unsigned max_directories = 16;

bool has_dos_header(std::span<const unsigned char> bytes) { return bytes.size() >= 64 && bytes[0] == 'M' && bytes[1] == 'Z'; }

}  // namespace

std::string dll_fault(std::span<const unsigned char> file) {
    const uint32_t pe = le32(file, nt_offset_at);
    if (!has_dos_header(file) || le32(file, pe) != pe_signature) return "not a Windows DLL (no PE header)";
    const uint16_t machine = le16(file, uint64_t(pe) + machine_at);
    if (machine != machine_i386) return "not a 32-bit x86 DLL (machine " + hex(machine, 4) + "); gauge modules are 32-bit";
    if (!(le16(file, uint64_t(pe) + file_flags_at) & file_is_dll)) return "a program, not a DLL";
    return "";
}

std::optional<PeHeaders> read_headers(std::span<const unsigned char> bytes) {
    if (!has_dos_header(bytes)) return std::nullopt;
    const int32_t pe_at = int32_t(le32(bytes, nt_offset_at));
    if (pe_at < 0 || pe_at > 0x10000) return std::nullopt;
    const uint64_t pe = uint64_t(pe_at), optional = pe + optional_at;
    if (le32(bytes, pe) != pe_signature || le16(bytes, optional + magic_at) != pe32_magic) return std::nullopt;
    PeHeaders headers{.machine = le16(bytes, pe + machine_at),
                      .characteristics = le16(bytes, pe + file_flags_at),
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
    const uint64_t table = optional + le16(bytes, pe + optional_size_at);
    const unsigned count = std::min(unsigned(le16(bytes, pe + section_count_at)), max_sections);
    for (unsigned i = 0; i < count; ++i) {
        const uint64_t at = table + i * section_header_size;
        if (at + section_header_size > std::min<uint64_t>(headers.size_of_headers, bytes.size())) break;
        const uint32_t virtual_size = le32(bytes, at + 8), rva = le32(bytes, at + 12), raw_size = le32(bytes, at + 16);
        if (rva >= headers.size_of_image) continue;
        const auto* name = reinterpret_cast<const char*>(bytes.data() + at);
        headers.sections.push_back({.name = std::string(name, strnlen(name, 8)),
                                    .rva = rva,
                                    .size = std::min(virtual_size ? virtual_size : raw_size, headers.size_of_image - rva),
                                    .raw_offset = le32(bytes, at + 20),
                                    .raw_size = raw_size,
                                    .characteristics = le32(bytes, at + 36)});
    }
    return headers;
}

std::optional<uint32_t> file_offset(const PeHeaders& headers, uint32_t rva) {
    if (rva < headers.size_of_headers) return rva;
    for (const Section& section : headers.sections)
        if (rva >= section.rva && rva - section.rva < section.raw_size) return section.raw_offset + (rva - section.rva);
    return std::nullopt;
}

const Section* ImageView::section_of(uint64_t address) const {
    for (const Section& section : headers.sections)
        if (address >= start_of(section) && address < end_of(section)) return &section;
    return nullptr;
}

std::span<const unsigned char> ImageView::at(uint64_t address, uint64_t size) const {
    if (address < base || address - base > bytes.size() || size > bytes.size() - (address - base)) return {};
    return bytes.subspan(size_t(address - base), size_t(size));
}

MappedImage map_image(std::span<const unsigned char> file, const std::string& path) {
    std::optional<PeHeaders> headers = read_headers(file);
    if (!headers) throw Error(path + ": not a Windows DLL (no PE32 header)");
    if (headers->size_of_image > max_mapped_image)
        throw Error(path + ": its image of " + std::to_string(headers->size_of_image) + " bytes is larger than the " +
                    std::to_string(max_mapped_image) + " the bench lays out");
    MappedImage image{.bytes = std::vector<unsigned char>(headers->size_of_image), .headers = *headers};
    const size_t header_bytes = std::min<size_t>({headers->size_of_headers, file.size(), image.bytes.size()});
    std::copy_n(file.begin(), header_bytes, image.bytes.begin());
    for (const Section& section : headers->sections) {
        const uint32_t count = std::min(section.raw_size, section.size);
        if (uint64_t(section.raw_offset) + count > file.size())
            throw Error(path + ": section " + section.name + " has its bytes at " + hex(section.raw_offset, 8) + "-" +
                        hex(uint64_t(section.raw_offset) + count, 8) + ", past the end of the " + std::to_string(file.size()) +
                        "-byte file");
        std::copy_n(file.begin() + section.raw_offset, count, image.bytes.begin() + section.rva);
    }
    return image;
}

uint64_t find_export(const ImageView& image, std::string_view name, const std::string& path) {
    const DataDirectory directory = image.headers.directory(directory_export);
    if (!directory.rva) return 0;
    const std::span<const unsigned char> bytes = image.bytes;
    auto inside = [&](uint64_t rva, uint64_t size) { return rva < bytes.size() && rva + size <= bytes.size(); };
    auto fail = [&](const std::string& what) -> void { throw Error(path + ": export table: " + what); };
    if (!inside(directory.rva, 40)) fail("directory at " + hex(directory.rva, 8) + " lies outside the image");
    const uint64_t at = directory.rva;
    const uint32_t functions = le32(bytes, at + 20), names = le32(bytes, at + 24);
    const uint32_t function_table = le32(bytes, at + 28), name_table = le32(bytes, at + 32), ordinal_table = le32(bytes, at + 36);
    if (!inside(name_table, uint64_t(names) * 4) || !inside(ordinal_table, uint64_t(names) * 2) ||
        !inside(function_table, uint64_t(functions) * 4))
        fail("its tables of " + std::to_string(names) + " names and " + std::to_string(functions) +
             " addresses do not lie inside the image");
    for (uint32_t i = 0; i < names; ++i) {
        const uint32_t text = le32(bytes, name_table + uint64_t(i) * 4);
        if (!inside(text, name.size() + 1)) fail("name " + std::to_string(i + 1) + " lies outside the image");
        if (std::string_view(reinterpret_cast<const char*>(bytes.data() + text), name.size()) != name ||
            bytes[text + name.size()] != 0)
            continue;
        const uint16_t ordinal = le16(bytes, ordinal_table + uint64_t(i) * 2);
        if (ordinal >= functions)
            fail(std::string(name) + " has ordinal index " + std::to_string(ordinal) + " beyond its " + std::to_string(functions) +
                 " addresses");
        const uint32_t rva = le32(bytes, function_table + uint64_t(ordinal) * 4);
        if (!inside(rva, 1)) fail(std::string(name) + " is at " + hex(rva, 8) + ", outside the image");
        return image.base + rva;
    }
    return 0;
}

namespace {

constexpr uint32_t resource_is_directory = 0x80000000;  // in an entry's offset
constexpr uint32_t resource_is_named = 0x80000000;      // in an entry's name
constexpr size_t resource_directory_size = 16;
constexpr size_t resource_entry_size = 8;
constexpr size_t resource_data_size = 16;

}  // namespace

// The directory is a tree of three levels, type, id and language, walked
// down one level a step: no offset is followed twice.
std::optional<Resource> find_resource(const ImageView& image, uint32_t type, uint32_t id, std::optional<uint32_t> language) {
    const DataDirectory directory = image.headers.directory(directory_resource);
    const std::span<const unsigned char> bytes = image.bytes;
    if (!directory.rva || directory.rva >= bytes.size()) return std::nullopt;
    const uint64_t root = directory.rva;
    const uint64_t limit = std::min<uint64_t>(bytes.size(), root + directory.size);
    auto fits = [&](uint64_t at, uint64_t size) { return at >= root && at + size <= limit; };
    // The offset in the entry for `key` (an id; none: the first entry) in the
    // directory at `offset`; 0 if there is none.
    auto entry = [&](uint32_t offset, std::optional<uint32_t> key) -> uint32_t {
        const uint64_t at = root + offset;
        if (!fits(at, resource_directory_size)) return 0;
        const unsigned count = unsigned(le16(bytes, at + 12)) + le16(bytes, at + 14);
        const uint64_t entries = at + resource_directory_size;
        if (!fits(entries, uint64_t(count) * resource_entry_size)) return 0;
        for (unsigned i = 0; i < count; ++i) {
            const uint32_t name = le32(bytes, entries + i * resource_entry_size);
            if (!key || (!(name & resource_is_named) && (name & 0xffff) == *key))
                return le32(bytes, entries + i * resource_entry_size + 4);
        }
        return 0;
    };
    const uint32_t types = entry(0, type);
    if (!(types & resource_is_directory)) return std::nullopt;
    const uint32_t names = entry(types & ~resource_is_directory, id);
    if (!(names & resource_is_directory)) return std::nullopt;
    const uint32_t item = entry(names & ~resource_is_directory, language);
    if (!item || (item & resource_is_directory)) return std::nullopt;
    if (!fits(root + item, resource_data_size)) return std::nullopt;
    const uint32_t rva = le32(bytes, root + item), size = le32(bytes, root + item + 4);
    if (rva >= bytes.size() || uint64_t(rva) + size > bytes.size()) return std::nullopt;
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
            if (!(id & resource_is_named) && ids.size() < 65536) ids.push_back(id & 0xffff);
        });
    });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<std::string> imported_dlls(const ImageView& image) {
    constexpr size_t descriptor_size = 20, name_at = 12;
    std::vector<std::string> names;
    const std::span<const unsigned char> bytes = image.bytes;
    const uint32_t table = image.headers.directory(directory_import).rva;
    if (!table) return names;
    for (uint64_t at = table; at + descriptor_size <= bytes.size() && names.size() < 64; at += descriptor_size) {
        const uint32_t name = le32(bytes, at + name_at);
        if (!name || name >= bytes.size()) break;
        const auto* text = reinterpret_cast<const char*>(bytes.data() + name);
        names.emplace_back(text, strnlen(text, std::min<size_t>(256, bytes.size() - name)));
    }
    return names;
}

std::optional<FileVersion> file_version(const ImageView& image) {
    constexpr uint32_t fixed_info_signature = 0xFEEF04BD;  // the fixed file information starts here
    const std::optional<Resource> record = find_resource(image, resource_version, 1);
    if (!record) return std::nullopt;
    const std::span<const unsigned char> bytes = record->bytes;
    for (size_t at = 0; at + 16 <= bytes.size(); at += 4) {
        if (le32(bytes, at) != fixed_info_signature) continue;
        const uint32_t most = le32(bytes, at + 8), least = le32(bytes, at + 12);
        return FileVersion{.major = most >> 16, .minor = most & 0xffff, .patch = least >> 16, .build = least & 0xffff};
    }
    return std::nullopt;
}

}  // namespace bench
