// Writing pictures as Windows DIB files: uncompressed, bottom-up, 8 bits with
// the picture's own 256-colour palette (made by the quantiser below) or 24 bits
// without one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "art/drawing_kit.h"

namespace art {

// A picture reduced to at most 256 colours. Entry 0 is the surround (0, 0, 0)
// and only surround pixels use it; shape pixels map to entries 1-255, none of
// which is pure black. Unused entries are (0, 0, 0).
struct Indexed {
    int width = 0;
    int height = 0;
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> indices;  // top row first
};

// Exact when the shapes use at most 255 colours; otherwise median cut, always
// splitting the box with the largest squared error, then nearest colour.
Indexed quantise(const Image& image);
Image expand(const Indexed& indexed);

// Complete .bmp files (file header, info header, palette, rows).
std::vector<uint8_t> dib8(const Indexed& indexed);
std::vector<uint8_t> dib24(const Image& image);

}  // namespace art
