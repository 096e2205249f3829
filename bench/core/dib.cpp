/*
 * Checks a bitmap held as raw bytes and decodes it into 0xRRGGBB pixels, top row first. dib_fault
 * has to come first and return "", because decode_dib reads through plain pointers and relies on
 * the sizes checked there. Both take the palette length and the row length from the same two
 * helpers, so the size that is checked is the size that is read.
 */
#include "bench/core/dib.h"

#include "bench/core/bytes.h"

namespace bench {

namespace {

// The palette entries a DIB holds: as many as it says it uses, all 256 for
// an 8-bit picture that says 0.
uint64_t colours_of(const DibHeader& info) {
    // A 24-bit picture that says 0 has no palette. If it names some colours they still take up
    // room before the pixels.
    return info.bit_count == 8 && info.colours_used == 0 ? 256 : info.colours_used;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, and (15 + 3) with
// the low two bits cleared is 16. The width must be positive, as a negative one would turn huge in
// the cast.
uint64_t stride_of(const DibHeader& info) { return (uint64_t(info.width) * info.bit_count / 8 + 3) & ~uint64_t(3); }

}  // namespace

DibHeader dib_header(std::span<const unsigned char> dib) {
    if (dib.size() < dib_header_size) return {};
    // The fields from offset 20 to 31, image size and resolution, are not read.
    return {.size = le32(dib, 0),
            .width = int32_t(le32(dib, 4)),
            .height = int32_t(le32(dib, 8)),
            .planes = le16(dib, 12),
            .bit_count = le16(dib, 14),
            .compression = le32(dib, 16),
            .colours_used = le32(dib, 32)};
}

std::string dib_fault(std::span<const unsigned char> dib) {
    const size_t size = dib.size();
    if (size < dib_header_size) return "holds " + std::to_string(size) + " bytes, less than a bitmap header";
    const DibHeader info = dib_header(dib);
    const unsigned header = info.size;
    if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
        return "header size " + std::to_string(header) + " is not that of a bitmap header (40, 52, 56, 108 or 124)";
    // A long header can pass the first size test, which asks for 40 bytes only: one of 124 in a
    // 100-byte resource stops here.
    if (header > size) return "header size " + std::to_string(header) + " runs past the " + std::to_string(size) + "-byte resource";
    // Tested before the range below, which would also refuse a negative height but with a less
    // helpful message.
    if (info.height < 0) return "height " + std::to_string(info.height) + ": stored top-down; gauge bitmaps are bottom-up";
    if (info.width < 1 || info.width > max_canvas || info.height < 1 || info.height > max_canvas)
        return "size " + std::to_string(info.width) + "x" + std::to_string(info.height) + " is not 1 to " +
               std::to_string(max_canvas) + " pixels a side";
    if (info.planes != 1) return "planes " + std::to_string(info.planes) + ", not 1";
    if (info.compression != 0 || (info.bit_count != 8 && info.bit_count != 24))
        return std::to_string(info.bit_count) + " bits per pixel, compression " + std::to_string(info.compression) +
               ": not an uncompressed 8- or 24-bit DIB";
    // Bounds the palette at 1024 bytes.
    if (info.colours_used > 256) return "colours used " + std::to_string(info.colours_used) + ", more than 256";
    const uint64_t colours = colours_of(info);
    // Summed in 64 bits so it cannot wrap. A 100x50 8-bit picture that says 0 colours needs 40 +
    // 256 x 4 + 100 x 50 = 6064 bytes. Bytes beyond that are allowed.
    const uint64_t needed = header + colours * 4 + stride_of(info) * uint64_t(info.height);
    if (needed > size)
        return std::to_string(info.width) + "x" + std::to_string(info.height) + " at " + std::to_string(info.bit_count) +
               " bits with " + std::to_string(colours) + " colours needs " + std::to_string(needed) + " bytes, the resource holds " +
               std::to_string(size);
    return "";
}

Bitmap decode_dib(std::span<const unsigned char> dib) {
    const DibHeader info = dib_header(dib);
    Bitmap bitmap{.width = info.width,
                  .height = info.height,
                  .bit_count = info.bit_count,
                  .compression = info.compression,
                  .bottom_up = true,
                  .palette = {},
                  .pixels = {}};
    const size_t colours = size_t(colours_of(info));
    const size_t stride = size_t(stride_of(info));
    const size_t bits_at = info.size + colours * 4;
    for (size_t i = 0; i < colours; ++i) {
        const unsigned char* quad = dib.data() + info.size + i * 4;  // blue, green, red, reserved
        bitmap.palette.push_back(uint32_t(quad[2]) << 16 | uint32_t(quad[1]) << 8 | quad[0]);
    }
    // The decoded rows lie back to back, without the padding of the stored ones.
    bitmap.pixels.resize(size_t(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // With a height of 3, output row 0 comes from stored row 2.
        const int row = bitmap.bottom_up ? bitmap.height - 1 - y : y;
        const unsigned char* bits = dib.data() + bits_at + stride * row;
        for (int x = 0; x < bitmap.width; ++x) {
            uint32_t rgb;
            if (info.bit_count == 8) {
                // An index past a short palette gives 0, pure black, which the drawing code treats
                // as transparent.
                rgb = bits[x] < bitmap.palette.size() ? bitmap.palette[bits[x]] : 0;
            } else {
                const unsigned char* p = bits + x * 3;
                rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            bitmap.pixels[size_t(y) * bitmap.width + x] = rgb;
        }
    }
    return bitmap;
}

}  // namespace bench
