// Every picture of the module, drawn: the rows of the registry in
// gauges/pictures.h, each with the function that draws it. Each gauge's art
// file (art/<gauge>.cpp) defines draw<ID>() for its pictures; a picture that
// repeats another is drawn by the other's.
#pragma once

#include <cstdint>
#include <span>

#include "art/kit.h"
#include "gauges/pictures.h"

namespace art {

// Draws the picture with resource id Id.
template <uint32_t Id>
Image draw();

struct Picture {
    uint32_t id;       // resource id, also the file name: resources/bitmaps/XXXX.bmp
    const char* name;  // for messages and the contact sheet
    int bits;          // 8 (own 256-colour palette) or 24 (no palette)
    Point size;        // as the gauge's geometry has it
    Image (*draw)();
};

// In ascending id order, one per row of the registry.
std::span<const Picture> pictures();

}  // namespace art
