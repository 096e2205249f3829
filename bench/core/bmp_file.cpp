/*
 * Resolves a name written with either slash to a regular file below a folder, and turns a .bmp's
 * bytes into 0xRRGGBB pixels, top row first. The lookup splits the name, refuses absolute and
 * device names, then walks down from the folder one part at a time, so each part is searched for
 * in the directory found before it. Decoding goes through header, limits, palette and pixels in
 * that order, and checks each against the byte count before reading it, because the little-endian
 * reader does no checking itself. No state is kept between calls.
 */
#include "bench/core/bmp_file.h"

#include <cstdint>
#include <filesystem>

#include "bench/core/error.h"
#include "bench/core/files.h"
#include "bench/core/text.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// Empty parts are dropped, so "a//b\" gives just "a" and "b".
std::vector<std::string> parts_of(std::string_view name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

bool is_device(const std::string& part) {
    // Only the text before the first dot counts, so "NUL.bmp" is a device as much as "nul" is.
    const std::string stem = lower(part.substr(0, part.find('.')));
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
        if (stem == device) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' && stem[3] <= '9';
}

// Reads from the highest byte down: 36 04 gives 0x0436. The cast keeps a byte above 0x7f from
// being sign-extended over the others. The caller must have checked that at + size lies within the
// bytes.
uint32_t le(std::string_view bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | (unsigned char)bytes[at + size_t(i)];
    return value;
}

// The value of one colour field of a bitfield pixel, scaled to 0-255.
uint32_t field(uint32_t pixel, uint32_t mask) {
    // Without this, the search below for the mask's lowest set bit would not end properly on an
    // empty mask.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const uint32_t top = mask >> shift;
    // Scales by the field's own maximum, so a full field gives 255 whatever its width. With mask
    // 0x03e0 the shift is 5 and top is 31, so pixel 0x0200 holds 16 and gives 16 * 255 / 31 = 131.
    return uint32_t(((pixel & mask) >> shift) * 255u / top);
}

}  // namespace

std::optional<std::string> find_file(const std::string& folder, std::string_view name) {
    const std::string text(name);
    // This also catches "C:panel.bmp", which has a drive but no slash after it.
    const bool drive = text.size() >= 2 && text[1] == ':';
    if (text.empty() || text[0] == '/' || text[0] == '\\' || drive)
        throw Error(in_quotes(text) + " is not a name relative to the panel.cfg's folder; give a path inside the "
                    "aircraft's folders, such as panel.bmp");
    const std::vector<std::string> parts = parts_of(text);
    for (const std::string& part : parts)
        if (is_device(part))
            throw Error(in_quotes(text) + " names the device " + part + ", not a file; give the picture's file name");
    // Built as text, so that the name found reads as the panel.cfg's folder
    // followed by the parts as they are on disk.
    std::string at = folder.empty() ? std::string(".") : folder;
    auto join = [](const std::string& base, const std::string& part) {
        return base + (base.ends_with('/') || base.ends_with('\\') ? "" : "/") + part;
    };
    std::error_code error;
    for (const std::string& part : parts) {
        // These are appended as written, since a directory listing does not contain them; the
        // filesystem resolves them when the next part or the final check uses the path.
        if (part == "." || part == "..") {
            at = join(at, part);
            continue;
        }
        // A name that is not UTF-8 was written in the system's code page, as
        // the simulator reads it (and as UTF-8 no file has it).
        const std::string wanted = is_utf8(part) ? part : code_page_text(part);
        std::optional<std::string> match;
        // The exact name goes first, so it wins over another that differs only in case.
        if (fs::exists(file_path(join(at, wanted)), error)) match = wanted;
        // Takes the first entry that matches without regard to case, in whatever order the
        // directory lists them. A folder that cannot be opened sets the error and leaves no match,
        // so the result is nullopt rather than an exception.
        for (fs::directory_iterator entry(file_path(at), error), end; !match && !error && entry != end;
             entry.increment(error))
            if (const std::string name = utf8(entry->path().filename().u8string()); same_name(name, wanted)) match = name;
        if (!match) return std::nullopt;
        at = join(at, *match);
    }
    // A name that ends at a directory counts as not found.
    if (!fs::is_regular_file(file_path(at), error)) return std::nullopt;
    return at;
}

Bitmap decode_bmp(std::string_view bytes, const std::string& path) {
    const std::string save = "; save it as an uncompressed .bmp (8- or 24-bit)";
    if (bytes.size() < 26 || bytes.substr(0, 2) != "BM") throw Error(path + ": is not a BMP picture" + save);
    const uint32_t bits_at = le(bytes, 10, 4);
    const uint32_t header = le(bytes, 14, 4);
    // 64 bits wide, so that negating a height of -2147483648 further down does not overflow.
    int64_t width = 0, height = 0;
    int bit_count = 0;
    uint32_t compression = 0, colours = 0;
    uint32_t masks[3] = {0, 0, 0};
    size_t palette_at = 14 + header, entry = 4;
    if (header == 12) {
        width = int(int16_t(le(bytes, 18, 2)));
        height = int(int16_t(le(bytes, 20, 2)));
        bit_count = int(le(bytes, 24, 2));
        entry = 3;
    } else if (header >= 40) {
        if (bytes.size() < 14 + 40) throw Error(path + ": is truncated in its header" + save);
        width = int32_t(le(bytes, 18, 4));
        height = int32_t(le(bytes, 22, 4));
        bit_count = int(le(bytes, 28, 2));
        compression = le(bytes, 30, 4);
        colours = le(bytes, 46, 4);
        if (compression == 3) {  // bitfields: masks follow a 40-byte header, or sit inside a longer one
            if (header == 40) palette_at += 12;
            if (bytes.size() < 14 + 40 + 12) throw Error(path + ": is truncated" + save);
            for (int i = 0; i < 3; ++i) masks[i] = le(bytes, 54 + size_t(i) * 4, 4);
        }
    } else {
        throw Error(path + ": has a BMP header the bench does not know (" + std::to_string(header) + " bytes)" + save);
    }
    // A header longer than the file (palette_at would run past it, or round
    // the address space on a 32-bit build).
    if (header > bytes.size() - 14) throw Error(path + ": is truncated in its header" + save);
    // A negative height marks a picture stored top row first; its sign must be read before it is
    // removed.
    const bool bottom_up = height > 0;
    height = height < 0 ? -height : height;
    // Must come before the stride and size sums, which rely on sides this small.
    if (width <= 0 || height <= 0 || width > bmp_max_side || height > bmp_max_side)
        throw Error(path + ": is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; the bench reads pictures of 1 to " + std::to_string(bmp_max_side) + " pixels each way");
    const bool plain = compression == 0 && (bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 16 ||
                                            bit_count == 24 || bit_count == 32);
    const bool fields = compression == 3 && (bit_count == 16 || bit_count == 32);
    if (!plain && !fields) {
        const std::string packed = compression == 1 || compression == 2 ? " compressed with RLE"
                                   : compression ? " with compression " + std::to_string(compression)
                                                 : std::string();
        throw Error(path + ": is a " + std::to_string(bit_count) + "-bit BMP" + packed + save);
    }
    if (compression == 0 && bit_count == 16) masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    Bitmap bitmap{.width = int(width), .height = int(height), .bit_count = bit_count, .compression = compression,
                  .bottom_up = bottom_up, .palette = {}, .pixels = {}};
    if (bit_count <= 8) {
        // Zero means a full table: 16 colours for a 4-bit picture. A larger count is cut to what
        // an index can reach.
        if (!colours || colours > (1u << bit_count)) colours = 1u << bit_count;
        if (palette_at + colours * entry > bytes.size()) throw Error(path + ": is truncated in its palette" + save);
        for (size_t i = 0; i < colours; ++i) {
            const size_t at = palette_at + i * entry;  // blue, green, red[, reserved]
            bitmap.palette.push_back(le(bytes, at + 2, 1) << 16 | le(bytes, at + 1, 1) << 8 | le(bytes, at, 1));
        }
    }
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, 12 bytes.
    const size_t stride = (size_t(width) * size_t(bit_count) + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap round.
    if (bits_at > bytes.size() || stride * size_t(height) > bytes.size() - bits_at)
        throw Error(path + ": is truncated: its " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels need more bytes than the file holds" + save);
    bitmap.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // In a bottom-up picture of 3 rows, output row 0 comes from stored row 2.
        const size_t row = bits_at + stride * size_t(bottom_up ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = 0;
            if (bit_count <= 8) {
                const size_t bit = size_t(x) * size_t(bit_count);
                const uint32_t byte = le(bytes, row + bit / 8, 1);
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const uint32_t index = byte >> (8 - bit_count - int(bit % 8)) & ((1u << bit_count) - 1);
                // An index past a short palette gives black.
                rgb = index < bitmap.palette.size() ? bitmap.palette[index] : 0;
            } else if (bit_count == 24 || (bit_count == 32 && compression == 0)) {
                // In a plain 32-bit picture the fourth byte is ignored.
                const size_t at = row + size_t(x) * size_t(bit_count / 8);
                rgb = le(bytes, at + 2, 1) << 16 | le(bytes, at + 1, 1) << 8 | le(bytes, at, 1);
            } else {
                const uint32_t pixel = le(bytes, row + size_t(x) * size_t(bit_count / 8), bit_count / 8);
                rgb = field(pixel, masks[0]) << 16 | field(pixel, masks[1]) << 8 | field(pixel, masks[2]);
            }
            bitmap.pixels[size_t(y) * size_t(width) + size_t(x)] = rgb;
        }
    }
    return bitmap;
}

Bitmap read_bmp_file(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(file_path(path), error);
    if (error) throw Error(path + ": cannot be read: " + error.message());
    // Room for the largest picture at 4 bytes a pixel, plus 4096 bytes for what precedes the
    // pixels; tested before the file is loaded into memory.
    if (size > 4u * bmp_max_side * bmp_max_side + 4096)
        throw Error(path + ": is " + std::to_string(size) + " bytes, too large for a panel background");
    std::string bytes;
    try {
        bytes = read_file(path, "picture");
    } catch (const Error&) {
        throw Error(path + ": cannot be read; check its permissions");
    }
    return decode_bmp(bytes, path);
}

}  // namespace bench
