// The drawings of every picture of the module: the rows of the registry in
// gauges/pictures.h, each joined with the function that draws it. Each gauge's
// art file (art/<gauge>.cpp) lists its draw functions by resource id in one
// function below; a picture that repeats another is drawn by the other's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "art/drawing_kit.h"
#include "gauges/pictures.h"

namespace art {

// A draw function and the resource id of the picture it draws.
struct DrawFunction {
    uint32_t id;
    Image (*draw)();
};

// The draw functions of each gauge's art file.
std::span<const DrawFunction> airspeed_draw_functions();
std::span<const DrawFunction> tanks_draw_functions();
std::span<const DrawFunction> temps_draw_functions();
std::span<const DrawFunction> brake_draw_functions();
std::span<const DrawFunction> fuel_selector_draw_functions();
std::span<const DrawFunction> vaskfuel_draw_functions();

struct Picture {
    uint32_t id;       // resource id, also the file name: resources/bitmaps/XXXX.bmp
    const char* name;  // for messages and the contact sheet
    int bits;          // 8 (own 256-colour palette) or 24 (no palette)
    Point size;        // as the gauge's geometry has it
    Image (*draw)();
};

// The draw functions of every art file.
std::vector<DrawFunction> all_draw_functions();

// The rows joined with the drawings by id, in the rows' order. Every row that
// repeats nothing needs exactly one drawing of its id; a repeating row takes
// its source's. Each row without its one drawing and each drawing of no such
// row adds a line to `faults`.
std::vector<Picture> join(std::span<const pictures::Row> rows, std::span<const DrawFunction> drawings,
                          std::vector<std::string>& faults);

// In ascending id order, one per row of the registry. A registry and
// drawings that do not join end the program after naming every fault.
std::span<const Picture> pictures();

}  // namespace art
