// What the reader (pe.cpp) and the file check (pe_check.cpp) share and no
// one else needs: where the headers' fields lie, and the file check's rules,
// by which the reader's own walkers (the export table) refuse too. The rules'
// ids are in pe_check.cpp; file_rules() lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench::pe {

// Offsets in the headers: of the NT headers' start (in the DOS header), and
// from that start.
inline constexpr size_t dos_header_size = 64;
inline constexpr size_t nt_offset_at = 0x3c;
inline constexpr uint32_t max_nt_offset = 0x10000;
inline constexpr size_t machine_at = 4;
inline constexpr size_t section_count_at = 6;
inline constexpr size_t optional_size_at = 20;
inline constexpr size_t file_flags_at = 22;
inline constexpr size_t optional_at = 24;
// From the optional header's start.
inline constexpr size_t magic_at = 0;
inline constexpr size_t entry_point_at = 16;
inline constexpr size_t image_base_at = 28;
inline constexpr size_t section_alignment_at = 32;
inline constexpr size_t file_alignment_at = 36;
inline constexpr size_t size_of_image_at = 56;
inline constexpr size_t size_of_headers_at = 60;
inline constexpr size_t directory_count_at = 92;
inline constexpr size_t directories_at = 96;
// From a section header's start.
inline constexpr size_t virtual_size_at = 8;
inline constexpr size_t virtual_address_at = 12;
inline constexpr size_t raw_size_at = 16;
inline constexpr size_t raw_offset_at = 20;
inline constexpr size_t characteristics_at = 36;

inline constexpr uint32_t nt_signature = 0x00004550;  // "PE\0\0"
inline constexpr uint16_t pe32_magic = 0x010b;
inline constexpr uint16_t relocations_stripped = 0x0001;  // in the file header's characteristics
inline constexpr size_t section_header_size = 40;
inline constexpr unsigned max_sections = 96;
inline constexpr unsigned max_directories = 16;
inline constexpr size_t export_directory_size = 40;
inline constexpr uint32_t resource_is_directory = 0x80000000;  // in an entry's offset
inline constexpr uint32_t resource_is_named = 0x80000000;      // in an entry's name
inline constexpr size_t resource_directory_size = 16;
inline constexpr size_t resource_entry_size = 8;
inline constexpr size_t resource_data_size = 16;

enum class FileRule {
    file_size,
    truncated,
    dos_signature,
    pe_offset,
    pe_signature,
    machine,
    dll_flag,
    optional_magic,
    optional_size,
    section_count,
    file_alignment,
    section_alignment,
    headers_size,
    image_base,
    image_size_limit,
    section_address_alignment,
    section_overlap,
    section_gap,
    raw_alignment,
    raw_in_file,
    image_size,
    entry_point,
    relocations_present,
    directory_inside,
    clr_header,
    certificates,
    import_list,
    import_dll_name,
    import_thunks,
    import_name,
    tls_template,
    tls_index,
    tls_callbacks,
    load_config_record,
    load_config_cookie,
    load_config_handlers,
    load_config_locks,
    load_config_guard,
    relocation_block,
    relocation_type,
    relocation_target,
    export_tables,
    export_name,
    export_ordinal,
    export_address,
    resource_table,
    resource_name,
    resource_depth,
    resource_loop,
    resource_data,
    version_record,
    version_block,
    count
};

// Throws Refusal with the rule's id and `message`, the whole line.
[[noreturn]] void refuse(FileRule rule, const std::string& message);

}  // namespace bench::pe
