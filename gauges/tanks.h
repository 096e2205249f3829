// Geometry of the tank contents gauges "fuel0" (MAIN), "fuel1" (LEFT over NOSE)
// and "fuel2" (RIGHT), shared by their records and their artwork.
#pragma once

#include <array>

#include "model/dial.h"
#include "model/records.h"
#include "resources/resource_ids.h"

namespace tanks {

inline constexpr Point face_size{156, 156};
inline constexpr Point main_needle_size{70, 9};
inline constexpr Point short_needle_size{48, 9};  // LEFT, NOSE and RIGHT
inline constexpr Point main_needle_pivot{9, 4};   // inside the needle pictures
inline constexpr Point short_needle_pivot{4, 4};

// "fuel0": face at the gauge's origin, the pivot on the face's centre.
inline constexpr Point main_face_position{0, 0};
inline constexpr Point main_pivot{78, 78};

// "fuel1" and "fuel2": faces shifted right, so the pivots at gauge x 87 stand
// on the pictures' centre column. The pivots are gauge points.
inline constexpr Point pair_face_position{9, 0};
inline constexpr Point upper_pivot{87, 63};  // LEFT, RIGHT
inline constexpr Point lower_pivot{87, 92};  // NOSE

// A gauge point as a point on a "fuel1"/"fuel2" picture.
constexpr Point on_pair_face(Point gauge) { return {gauge.x - pair_face_position.x, gauge.y - pair_face_position.y}; }

// Percent of contents against the point the needle aims at. The NOSE needle's
// value is the empty percentage, so its 0 is the right end of its scale.
inline constexpr std::array<NonlinearityPoint, 2> main_scale{{
    {.point = {3, 153}, .value = 0, .degrees = 0},
    {.point = {152, 153}, .value = 100, .degrees = 0},
}};
inline constexpr std::array<NonlinearityPoint, 2> upper_scale{{
    {.point = {0, 54}, .value = 0, .degrees = 0},
    {.point = {155, 54}, .value = 100, .degrees = 0},
}};
inline constexpr std::array<NonlinearityPoint, 2> nose_scale{{
    {.point = {155, 102}, .value = 0, .degrees = 0},
    {.point = {0, 102}, .value = 100, .degrees = 0},
}};

inline constexpr int32_t max_travel = 36;  // degrees per update, every needle

// Each tank's quantity and the capacity its needle reads it against.
struct Tank {
    uint32_t quantity_token;
    uint32_t capacity_token;
};
inline constexpr Tank main_tank{305, 290};
inline constexpr Tank left_tank{304, 292};
inline constexpr Tank nose_tank{385, 384};
inline constexpr Tank right_tank{303, 298};

inline constexpr uint32_t help_id = 0xab26;  // the tooltip of every tank contents gauge

// ---- faces ----------------------------------------------------------------------

// Every face is a dial on the picture's centre; on "fuel0" that is the pivot.
inline constexpr Point face_centre{78, 78};  // picture point

// "fuel0": the MAIN band about the pivot, red from its 0 end to the 25 tick.
inline constexpr double main_band_inner = 64.0;
inline constexpr double main_band_outer = 67.5;
inline constexpr double main_red_to = 25.0;

// "fuel1" and "fuel2": both scales lie on one circle about the face's centre,
// not about either pivot. Their quarter ticks stand on the diagonals and the
// vertical as seen from each scale's pivot; their ends come from the calibration.
inline constexpr double pair_band_inner = 63.0;
inline constexpr double pair_band_outer = 66.0;
inline constexpr std::array<double, 3> upper_ticks{{315.0, 0.0, 45.0}};    // 25, 50, 75
inline constexpr std::array<double, 3> lower_ticks{{225.0, 180.0, 135.0}};  // NOSE 25, 50, 75

// Captions, centred on the pivots' column: the rows their ink fills.
struct Caption {
    const char* text;
    int top;
    int bottom;
};
inline constexpr Caption main_caption{"MAIN", 52, 61};    // just above the pivot
inline constexpr Caption left_caption{"LEFT", 48, 55};    // just above the LEFT pivot
inline constexpr Caption nose_caption{"NOSE", 102, 109};  // just below the NOSE pivot
inline constexpr Caption right_caption{"RIGHT", 54, 61};  // just above the RIGHT pivot

}  // namespace tanks
