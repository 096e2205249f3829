// PE files, the format of 32-bit Windows DLLs, read from their bytes: as a
// file holds them, or as an image with each section at its address. Every
// offset is bounded by the bytes there are, since a module still being built
// may hold anything.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Section header flags (characteristics) the bench tells sections apart by.
inline constexpr uint32_t section_holds_code = 0x00000020;
inline constexpr uint32_t section_holds_data = 0x00000040;
inline constexpr uint32_t section_holds_zeros = 0x00000080;  // uninitialised data
inline constexpr uint32_t section_executable = 0x20000000;
inline constexpr uint32_t section_readable = 0x40000000;
inline constexpr uint32_t section_writable = 0x80000000;

inline constexpr uint16_t machine_i386 = 0x014c;
inline constexpr uint16_t file_is_dll = 0x2000;  // in the file header's characteristics

// Data directories, by their index in the optional header.
inline constexpr unsigned directory_export = 0;
inline constexpr unsigned directory_import = 1;
inline constexpr unsigned directory_resource = 2;
inline constexpr unsigned directory_certificates = 4;  // the one that holds a file offset, not an RVA
inline constexpr unsigned directory_relocations = 5;
inline constexpr unsigned directory_tls = 9;
inline constexpr unsigned directory_load_config = 10;
inline constexpr unsigned directory_clr = 14;

// Resource types, and the language a gauge module's bitmaps are in.
inline constexpr uint32_t resource_bitmap = 2;
inline constexpr uint32_t resource_version = 16;
inline constexpr uint32_t resource_language = 1033;

struct Section {
    std::string name;
    uint32_t rva = 0;
    uint32_t size = 0;  // in the image: its virtual size (or raw size if that is 0), cut at the image's end
    uint32_t raw_offset = 0;  // its bytes in the file
    uint32_t raw_size = 0;
    uint32_t characteristics = 0;
    bool code() const;
    bool data() const;  // readable data, and not code
    bool writable() const;
};

struct DataDirectory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

struct PeHeaders {
    uint16_t machine = 0;
    uint16_t characteristics = 0;
    uint32_t image_base = 0;
    uint32_t size_of_image = 0;
    uint32_t size_of_headers = 0;
    std::vector<Section> sections;  // at most 96, those that start inside the image
    std::vector<DataDirectory> directories;  // at most 16
    // The directory at `index`; empty if the headers list fewer.
    DataDirectory directory(unsigned index) const;
};

// Text out of a module's bytes as its errors print it: up to the first NUL,
// every byte that is not printable ASCII as '?'.
std::string printable(std::span<const unsigned char> text);

// The PE32 headers at the start of `bytes`, a file or an image (the headers
// lie at the start of both); none if there are no such headers there.
std::optional<PeHeaders> read_headers(std::span<const unsigned char> bytes);

// Where in the file the byte at `rva` lies; none if in no section's file
// bytes nor in the headers.
std::optional<uint32_t> file_offset(const PeHeaders& headers, uint32_t rva);

// A PE image at an address: its bytes from RVA 0 to the size of the image,
// however they came there, a DLL the system loaded or a file mapped by
// map_image. Addresses are base + RVA.
struct ImageView {
    uint64_t base = 0;
    std::span<const unsigned char> bytes;
    PeHeaders headers;

    uint64_t end() const { return base + bytes.size(); }
    uint64_t start_of(const Section& section) const { return base + section.rva; }
    uint64_t end_of(const Section& section) const { return base + section.rva + section.size; }
    // The section holding `address`; null if none does.
    const Section* section_of(uint64_t address) const;
    // The `size` bytes at `address`; empty unless they all lie in the image.
    std::span<const unsigned char> at(uint64_t address, uint64_t size) const;
    // A record read by value from `address`; bytes outside the image read as zeros.
    template <typename Record>
    Record read(uint64_t address) const {
        Record record{};
        if (address >= base && address - base < bytes.size())
            std::memcpy(&record, bytes.data() + (address - base),
                        std::min<uint64_t>(sizeof record, bytes.size() - (address - base)));
        return record;
    }
};

// A file's sections laid out at their RVAs, at its preferred address
// (ImageBase), as the system would map it there: the addresses its records
// hold are then those of the image, with no relocation.
struct MappedImage {
    std::vector<unsigned char> bytes;
    PeHeaders headers;
    ImageView view() const { return {.base = headers.image_base, .bytes = bytes, .headers = headers}; }
};

// Largest image map_image lays out.
inline constexpr uint32_t max_mapped_image = 64 << 20;

// Throws Error naming `path` when the file has no PE32 headers, is larger than
// max_mapped_image as an image, or has a section whose bytes are not in the file.
MappedImage map_image(std::span<const unsigned char> file, const std::string& path);

// Largest file the bench reads as a module.
inline constexpr uint32_t max_module_file = max_mapped_image;

// The whole file checked before any loader sees it, and laid out: the
// headers and the section table (sections in order, each where the one
// before ends, raw data inside the file, alignments, SizeOfImage), every data
// directory inside the image, the import descriptors with their names and
// thunks, the TLS directory and its callbacks, the load configuration, every
// relocation block and fixup target, the export table, the resource tree
// (three levels, no table reached twice) and the version resource. Throws
// Refusal (bench/core/refusal.h), one line: "PATH: " then the structure, the
// field and what was found there; a file that ends too soon is called
// truncated, with where.
MappedImage check_file(std::span<const unsigned char> file, const std::string& path);

// The ids of every rule check_file refuses by, in its order.
std::span<const std::string_view> file_rules();

struct Export {
    std::string_view name;  // into the image's bytes
    uint32_t rva = 0;
};

// Every export that has a name, in the table's order. Throws Refusal "PATH:
// export table: ..." when the export directory, its tables, names or
// addresses do not lie in the image.
std::vector<Export> exports(const ImageView& image, const std::string& path);

// The address of the export `name`; 0 if there is no such export. Throws
// Refusal as exports() does.
uint64_t find_export(const ImageView& image, std::string_view name, const std::string& path);

struct Resource {
    uint64_t address = 0;
    std::span<const unsigned char> bytes;
};

// The resource of a type and id, in `language` (or the first one listed),
// found down the three levels of the resource directory with every offset
// bounded by the directory and the image; none if it is not there.
std::optional<Resource> find_resource(const ImageView& image, uint32_t type, uint32_t id,
                                      std::optional<uint32_t> language = std::nullopt);
// The ids of every resource of a type that has one (not a name), ascending.
std::vector<uint32_t> resource_ids(const ImageView& image, uint32_t type);

// The DLLs the image imports from and what it imports from each, in their
// order, as the system's loader reads them: at most 64 DLLs of at most 4096
// imports each, every name cut at 256 characters and at the image's end.
struct ImportedDll {
    std::string name;
    std::vector<std::string> functions;  // by name, or "#N" by ordinal
};
std::vector<ImportedDll> imports(const ImageView& image);

// The names of the DLLs the image imports from, in their order (at most 64).
std::vector<std::string> imported_dlls(const ImageView& image);

// The file version in the version record (resource 1 of its type).
struct FileVersion {
    unsigned major = 0, minor = 0, patch = 0, build = 0;
};
std::optional<FileVersion> file_version(const ImageView& image);

}  // namespace bench
