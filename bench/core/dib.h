// Device-independent bitmaps as a module's bitmap resources hold them: a
// bitmap header, a palette and the rows of pixels, bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "bench/core/bitmap.h"

namespace bench {

// The fields of a DIB's header the bench reads (its first 40 bytes).
struct DibHeader {
    uint32_t size = 0;  // of the header itself
    int32_t width = 0;
    int32_t height = 0;  // negative: stored top row first
    uint16_t planes = 0;
    uint16_t bit_count = 0;
    uint32_t compression = 0;  // 0: none
    uint32_t colours_used = 0;
};

inline constexpr size_t dib_header_size = 40;

// The header of a DIB of at least dib_header_size bytes; zeros if shorter.
DibHeader dib_header(std::span<const unsigned char> dib);

// What is wrong with a bitmap resource, or "" if it is an uncompressed,
// bottom-up 8- or 24-bit DIB whose palette and pixels lie inside the resource
// and whose sides are 1 to max_canvas pixels.
std::string dib_fault(std::span<const unsigned char> dib);

// The pixels of a DIB dib_fault finds nothing wrong with.
Bitmap decode_dib(std::span<const unsigned char> dib);

}  // namespace bench
