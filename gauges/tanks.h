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

}  // namespace tanks
