// Files for the panel.cfg tests: .bmp pictures for a test's own temporary
// folder (tests/core/temp_folder.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/core/temp_folder.h"

// An uncompressed 24-bit bottom-up .bmp of `pixels` (0xRRGGBB, top row first).
inline std::string bmp_bytes(int width, int height, const std::vector<uint32_t>& pixels) {
    const int stride = (width * 3 + 3) & ~3;
    std::string bytes(54 + size_t(stride) * height, '\0');
    auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put(2, uint32_t(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixels[size_t(y) * width + x];
            const size_t at = 54 + size_t(height - 1 - y) * stride + size_t(x) * 3;
            put(at, rgb & 0xff, 1), put(at + 1, rgb >> 8 & 0xff, 1), put(at + 2, rgb >> 16 & 0xff, 1);
        }
    return bytes;
}
