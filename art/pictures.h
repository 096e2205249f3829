// Every picture of the module, by resource id. Each gauge's art file
// (art/<gauge>.cpp) defines its draw functions; declare them here
// and add their rows to the table in pictures.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "art/kit.h"

namespace art {

struct Picture {
    uint32_t id;       // resource id, also the file name: resources/bitmaps/XXXX.bmp
    const char* name;  // for messages and the contact sheet
    int bits;          // 8 (own 256-colour palette) or 24 (no palette)
    Image (*draw)();
};

// In ascending id order.
std::span<const Picture> pictures();

// airspeed.cpp
Image draw_airspeed_face();
Image draw_airspeed_needle();

// tanks.cpp
Image draw_fuel0_face();
Image draw_fuel0_needle();
Image draw_fuel1_face();
Image draw_tank_needle();  // 0x1500 and 0x1700
Image draw_fuel2_face();

// temps.cpp
Image draw_oil_face();
Image draw_rad_face();
Image draw_temp_needle();

// brake.cpp
Image draw_brake_face();
Image draw_brake_main_needle();
Image draw_brake_small_needle();  // both lower needles

// vaskfuel.cpp
Image draw_vaskfuel_face();
Image draw_vaskfuel_cover();
Image draw_vaskfuel_needle();

// fuel_selector.cpp
Image draw_selector_plate();
Image draw_selector_lever_all();
Image draw_selector_lever_nose_right();
Image draw_selector_lever_main_right();
Image draw_selector_lever_off();
Image draw_selector_lever_main_left();
Image draw_selector_lever_nose_left();

}  // namespace art
