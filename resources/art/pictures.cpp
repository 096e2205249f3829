#include "resources/art/pictures.h"

#include "resources/resource_ids.h"

namespace art {

namespace {

// One row per bitmap resource, in ascending id order. A picture used under two
// ids gets two rows naming the same function.
constexpr Picture table[] = {
    {BMP_AIRSPEED_FACE, "Airspeed face", 8, draw_airspeed_face},
    {BMP_AIRSPEED_NEEDLE, "Airspeed needle", 8, draw_airspeed_needle},
    {BMP_OIL_FACE, "oiltemp face", 8, draw_oil_face},
    {BMP_OIL_NEEDLE, "oiltemp needle", 8, draw_temp_needle},
    {BMP_RAD_FACE, "Radtemp face", 24, draw_rad_face},
    {BMP_RAD_NEEDLE, "Radtemp needle", 8, draw_temp_needle},
    {BMP_CONTENTS_FACE, "vaskfuel face", 8, draw_vaskfuel_face},
    {BMP_CONTENTS_COVER, "vaskfuel cover plate", 8, draw_vaskfuel_cover},
    {BMP_CONTENTS_NEEDLE, "vaskfuel needle", 8, draw_vaskfuel_needle},
};

}  // namespace

std::span<const Picture> pictures() { return table; }

}  // namespace art
