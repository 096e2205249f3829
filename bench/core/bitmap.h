// A decoded picture, as the bench holds a module's bitmap resources and a
// panel's background files: 0xRRGGBB pixels, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Largest gauge the bench draws, in either direction, in pixels.
inline constexpr int max_canvas = 4096;

struct Bitmap {
    int width = 0;
    int height = 0;
    int bit_count = 0;
    uint32_t compression = 0;
    bool bottom_up = false;
    std::vector<uint32_t> palette;  // 0xRRGGBB, empty for 24-bit pictures
    std::vector<uint32_t> pixels;   // 0xRRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

constexpr int red(uint32_t rgb) { return int(rgb >> 16) & 0xff; }
constexpr int green(uint32_t rgb) { return int(rgb >> 8) & 0xff; }
constexpr int blue(uint32_t rgb) { return int(rgb) & 0xff; }

}  // namespace bench
