#include "art/pictures.h"

#include "resources/resource_ids.h"

namespace art {

namespace {

// One row per bitmap resource, in ascending id order. A picture used under two
// ids gets two rows naming the same function.
constexpr Picture table[] = {
    {BMP_AIRSPEED_FACE, "Airspeed face", 8, draw_airspeed_face},
    {BMP_AIRSPEED_NEEDLE, "Airspeed needle", 8, draw_airspeed_needle},
    {BMP_FUEL0_FACE, "fuel0 MAIN face", 8, draw_fuel0_face},
    {BMP_FUEL0_NEEDLE, "fuel0 MAIN needle", 8, draw_fuel0_needle},
    {BMP_FUEL1_FACE, "fuel1 LEFT and NOSE face", 8, draw_fuel1_face},
    {BMP_TANK_NEEDLE, "tank needle (LEFT, NOSE, RIGHT)", 8, draw_tank_needle},
    {BMP_FUEL2_FACE, "fuel2 RIGHT face", 8, draw_fuel2_face},
    {BMP_TANK_NEEDLE_SPARE, "tank needle, spare copy", 8, draw_tank_needle},
    {BMP_OIL_FACE, "oiltemp face", 8, draw_oil_face},
    {BMP_OIL_NEEDLE, "oiltemp needle", 8, draw_temp_needle},
    {BMP_RAD_FACE, "Radtemp face", 24, draw_rad_face},
    {BMP_RAD_NEEDLE, "Radtemp needle", 8, draw_temp_needle},
    {BMP_BRAKE_FACE, "brake face", 8, draw_brake_face},
    {BMP_BRAKE_STARB_NEEDLE, "brake starboard needle", 8, draw_brake_small_needle},
    {BMP_BRAKE_PORT_NEEDLE, "brake port needle", 8, draw_brake_small_needle},
    {BMP_BRAKE_MAIN_NEEDLE, "brake large needle", 8, draw_brake_main_needle},
    {BMP_SELECTOR_PLATE, "fuel_selector plate", 8, draw_selector_plate},
    {BMP_SELECTOR_LEVER + 0, "fuel_selector lever ALL", 8, draw_selector_lever_all},
    {BMP_SELECTOR_LEVER + 1, "fuel_selector lever NOSE RIGHT", 8, draw_selector_lever_nose_right},
    {BMP_SELECTOR_LEVER + 2, "fuel_selector lever MAIN RIGHT", 8, draw_selector_lever_main_right},
    {BMP_SELECTOR_LEVER + 3, "fuel_selector lever OFF", 8, draw_selector_lever_off},
    {BMP_SELECTOR_LEVER + 4, "fuel_selector lever MAIN LEFT", 8, draw_selector_lever_main_left},
    {BMP_SELECTOR_LEVER + 5, "fuel_selector lever NOSE LEFT", 8, draw_selector_lever_nose_left},
    {BMP_CONTENTS_FACE, "vaskfuel face", 8, draw_vaskfuel_face},
    {BMP_CONTENTS_COVER, "vaskfuel cover plate", 8, draw_vaskfuel_cover},
    {BMP_CONTENTS_NEEDLE, "vaskfuel needle", 8, draw_vaskfuel_needle},
};

}  // namespace

std::span<const Picture> pictures() { return table; }

}  // namespace art
