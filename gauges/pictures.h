// Every bitmap of the module, one row each: the registry that the artwork
// program draws (and writes the resource script's BITMAP lines from) and that
// the picture tests check the built module against. A new picture is a row
// here and, unless it is the same as another, a draw function in art/.
#pragma once

#include <array>
#include <cstdint>

#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/fuel_selector.h"
#include "gauges/tanks.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"
#include "model/records.h"
#include "resources/resource_ids.h"

namespace pictures {

struct Row {
    uint32_t id;       // resource id, also the file name: resources/bitmaps/XXXX.bmp
    const char* name;  // for messages and the contact sheet
    Point size;
    int bits;              // 8 (own 256-colour palette) or 24 (no palette)
    uint32_t same_as = 0;  // the id of the picture this one repeats byte for byte, or 0
};

// In ascending id order.
inline constexpr std::array rows{
    Row{BMP_AIRSPEED_FACE, "Airspeed face", airspeed::face_size, 8},
    Row{BMP_AIRSPEED_NEEDLE, "Airspeed needle", airspeed::needle_size, 8},
    Row{BMP_FUEL0_FACE, "fuel0 MAIN face", tanks::face_size, 8},
    Row{BMP_FUEL0_NEEDLE, "fuel0 MAIN needle", tanks::main_needle_size, 8},
    Row{BMP_FUEL1_FACE, "fuel1 LEFT and NOSE face", tanks::face_size, 8},
    Row{BMP_TANK_NEEDLE, "tank needle (LEFT, NOSE, RIGHT)", tanks::short_needle_size, 8},
    Row{BMP_FUEL2_FACE, "fuel2 RIGHT face", tanks::face_size, 8},
    Row{BMP_TANK_NEEDLE_SPARE, "tank needle, spare copy", tanks::short_needle_size, 8, BMP_TANK_NEEDLE},
    Row{BMP_OIL_FACE, "oiltemp face", temps::face_size, 8},
    Row{BMP_OIL_NEEDLE, "oiltemp needle", temps::needle_size, 8},
    Row{BMP_RAD_FACE, "Radtemp face", temps::face_size, 24},
    Row{BMP_RAD_NEEDLE, "Radtemp needle", temps::needle_size, 8, BMP_OIL_NEEDLE},
    Row{BMP_BRAKE_FACE, "brake face", brake::face_size, 8},
    Row{BMP_BRAKE_STARB_NEEDLE, "brake starboard needle", brake::needle_size, 8},
    Row{BMP_BRAKE_PORT_NEEDLE, "brake port needle", brake::needle_size, 8, BMP_BRAKE_STARB_NEEDLE},
    Row{BMP_BRAKE_MAIN_NEEDLE, "brake large needle", brake::needle_size, 8},
    Row{BMP_SELECTOR_PLATE, "fuel_selector plate", fuel_selector::plate_size, 8},
    Row{BMP_SELECTOR_LEVER + fuel_selector::all, "fuel_selector lever ALL", fuel_selector::plate_size, 8},
    Row{BMP_SELECTOR_LEVER + fuel_selector::nose_right, "fuel_selector lever NOSE RIGHT", fuel_selector::plate_size, 8},
    Row{BMP_SELECTOR_LEVER + fuel_selector::main_right, "fuel_selector lever MAIN RIGHT", fuel_selector::plate_size, 8},
    Row{BMP_SELECTOR_LEVER + fuel_selector::off, "fuel_selector lever OFF", fuel_selector::plate_size, 8},
    Row{BMP_SELECTOR_LEVER + fuel_selector::main_left, "fuel_selector lever MAIN LEFT", fuel_selector::plate_size, 8},
    Row{BMP_SELECTOR_LEVER + fuel_selector::nose_left, "fuel_selector lever NOSE LEFT", fuel_selector::plate_size, 8},
    Row{BMP_CONTENTS_FACE, "vaskfuel face", vaskfuel::face_size, 8},
    Row{BMP_CONTENTS_COVER, "vaskfuel cover plate", vaskfuel::cover_size, 8},
    Row{BMP_CONTENTS_NEEDLE, "vaskfuel needle", vaskfuel::needle_size, 8},
};

// The row of an id, or nullptr.
constexpr const Row* find(uint32_t id) {
    for (const Row& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

// Ids ascend, every picture is 8- or 24-bit, and a repeated picture names an
// earlier one of its own size and depth that repeats nothing itself.
consteval bool rows_consistent() {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (i > 0 && row.id <= rows[i - 1].id) return false;
        if (row.bits != 8 && row.bits != 24) return false;
        if (!row.same_as) continue;
        const Row* source = find(row.same_as);
        if (!source || source->id >= row.id || source->same_as || source->bits != row.bits ||
            source->size.x != row.size.x || source->size.y != row.size.y)
            return false;
    }
    return true;
}
static_assert(rows_consistent());

}  // namespace pictures
