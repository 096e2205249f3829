// Geometry of the "Airspeed" gauge, shared by its records and its artwork.
#pragma once

#include <array>

#include "model/dial.h"
#include "model/records.h"
#include "resources/resource_ids.h"

namespace airspeed {

inline constexpr Point face_size{156, 156};
inline constexpr Point needle_size{86, 15};
inline constexpr Point pivot{79, 77};         // on the gauge (face at 0, 0)
inline constexpr Point needle_pivot{28, 7};   // inside the needle picture

inline constexpr uint32_t token = 61;         // the airspeed, in knots
inline constexpr int32_t max_travel = 6;      // degrees per update
inline constexpr uint32_t help_id = 0xab02;   // the tooltip
inline constexpr double mph_per_knot = 1.150779;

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
inline constexpr double top_mph = scale.back().value;  // the dial holds readings to 0 .. top_mph

// The face: the bezel ring is centred here, a little off the pivot, and four
// screw heads sit in the corners.
inline constexpr Point bezel_centre{77, 78};
inline constexpr std::array<Point, 4> screws{{{15, 15}, {140, 14}, {15, 144}, {140, 143}}};

// Numerals of the outer scale (50-300 mph, at rows 2-7), of the inner scale
// (350-550 mph, at rows 8-12) and the two captions, with their boxes on the face.
inline constexpr std::array<DialText, 6> outer_numerals{{
    {.text = "5", .box = {.left = 74, .top = 124, .right = 81, .bottom = 134}},
    {.text = "10", .box = {.left = 25, .top = 94, .right = 40, .bottom = 105}},
    {.text = "15", .box = {.left = 30, .top = 38, .right = 45, .bottom = 49}},
    {.text = "20", .box = {.left = 88, .top = 21, .right = 104, .bottom = 32}},
    {.text = "25", .box = {.left = 121, .top = 64, .right = 137, .bottom = 75}},
    {.text = "30", .box = {.left = 98, .top = 115, .right = 113, .bottom = 126}},
}};
inline constexpr std::array<DialText, 5> inner_numerals{{
    {.text = "35", .box = {.left = 57, .top = 94, .right = 70, .bottom = 103}},
    {.text = "40", .box = {.left = 46, .top = 66, .right = 60, .bottom = 75}},
    {.text = "45", .box = {.left = 66, .top = 47, .right = 79, .bottom = 55}},
    {.text = "50", .box = {.left = 93, .top = 58, .right = 106, .bottom = 67}},
    {.text = "55", .box = {.left = 88, .top = 94, .right = 101, .bottom = 102}},
}};
inline constexpr std::array<DialText, 2> captions{{
    {.text = "AIR", .box = {.left = 69, .top = 59, .right = 87, .bottom = 68}},
    {.text = "MPH", .box = {.left = 68, .top = 83, .right = 90, .bottom = 92}},
}};

}  // namespace airspeed
