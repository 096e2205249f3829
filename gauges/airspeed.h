// Geometry of the "Airspeed" gauge, shared by its records and its artwork.
#pragma once

#include <array>

#include "model/records.h"
#include "resources/resource_ids.h"

namespace airspeed {

inline constexpr Point face_size{156, 156};
inline constexpr Point needle_size{86, 15};
inline constexpr Point pivot{79, 77};         // on the gauge (face at 0, 0)
inline constexpr Point needle_pivot{28, 7};   // inside the needle picture

// Miles per hour against the point the needle aims at; rows 1 and 2 share
// 6 o'clock, rows 3-7 are the outer numerals, rows 8-12 the inner ones.
inline constexpr std::array<NonlinearityPoint, 12> scale{{
    {.point = {79, 141}, .value = 0, .degrees = 0},
    {.point = {79, 141}, .value = 50, .degrees = 0},
    {.point = {18, 102}, .value = 100, .degrees = 0},
    {.point = {30, 32}, .value = 150, .degrees = 0},
    {.point = {99, 14}, .value = 200, .degrees = 0},
    {.point = {143, 69}, .value = 250, .degrees = 0},
    {.point = {110, 132}, .value = 300, .degrees = 0},
    {.point = {40, 132}, .value = 350, .degrees = 0},
    {.point = {13, 61}, .value = 400, .degrees = 0},
    {.point = {68, 12}, .value = 450, .degrees = 0},
    {.point = {133, 38}, .value = 500, .degrees = 0},
    {.point = {128, 122}, .value = 550, .degrees = 0},
}};

}  // namespace airspeed
