// Files a panel.cfg names: found as Windows finds them (without regard to the
// case of each name in the path), and .bmp backgrounds read from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/core/bitmap.h"

namespace bench {

// Largest picture the bench reads or draws, each way; larger ones are
// refused. At 4096 x 4096 a picture and the copies drawing makes of it fit a
// 32-bit process's memory.
inline constexpr int bmp_max_side = 4096;

// Looks `name` (as written in the panel.cfg, '/' or '\' between parts) up in
// `folder`: each part matched exactly, else without regard to ASCII case; a
// part that is not UTF-8 read as text of the system's code page
// (code_page_text), as the simulator reads it.
// Returns the path found, or nullopt. Throws Error for names that would leave
// the panel's own files in surprising ways: absolute paths, drive letters,
// network paths and device names (CON, NUL, COM1, ...).
std::optional<std::string> find_file(const std::string& folder, std::string_view name);

// Reads a .bmp file: uncompressed 1-, 4-, 8-, 16-, 24- or 32-bit, bottom-up or
// top-down, with the core or any later info header. Throws Error naming the
// file and what to do when it is not such a picture.
Bitmap read_bmp_file(const std::string& path);

// The same from the file's bytes; `path` names it in errors.
Bitmap decode_bmp(std::string_view bytes, const std::string& path);

}  // namespace bench
