// Geometry of the two thermometers, "oiltemp" and "Radtemp", shared by their
// records and their artwork. Both have the same face size, pivot and needle.
#pragma once

#include <array>

#include "model/dial.h"
#include "model/records.h"
#include "resources/resource_ids.h"

namespace temps {

inline constexpr Point face_size{156, 156};
inline constexpr Point needle_size{59, 9};
inline constexpr Point pivot{78, 78};        // on the gauge (face at 0, 0)
inline constexpr Point needle_pivot{19, 4};  // inside the needle picture
inline constexpr int32_t max_travel = 36;    // degrees per update, both needles

// Both faces: dial and bezel are centred on the picture (between pixels), with
// a screw head in each corner, 16 px across.
inline constexpr DialPoint face_centre{78.0, 78.0};
inline constexpr std::array<DialPoint, 4> screws{{{12, 12}, {144, 12}, {12, 144}, {144, 144}}};
inline constexpr double screw_radius = 8;

}  // namespace temps

namespace oiltemp {

inline constexpr uint32_t token = 416;        // the oil temperature, in degrees Rankine
inline constexpr uint32_t help_id = 0xa022;   // the tooltip

// Degrees Celsius against the point the needle aims at, clockwise from the
// lower left over the top to the lower right.
inline constexpr std::array<NonlinearityPoint, 6> scale{{
    {.point = {57, 128}, .value = 0, .degrees = 0},
    {.point = {40, 115}, .value = 20, .degrees = 0},
    {.point = {24, 78}, .value = 40, .degrees = 0},
    {.point = {57, 28}, .value = 60, .degrees = 0},
    {.point = {127, 58}, .value = 80, .degrees = 0},
    {.point = {98, 126}, .value = 100, .degrees = 0},
}};

// Unnumbered marks between one row's mark and the next, evenly spaced in direction.
inline constexpr std::array<int, scale.size() - 1> marks_between{0, 1, 2, 3, 3};

inline constexpr double dial_radius = 59;    // copper bezel from here
inline constexpr double bezel_outer = 78;    // touches the picture's sides
inline constexpr double arc_radius = 53;     // the scale arc, about the pivot

// The numeral of each row, in row order, and the two words, with their boxes.
inline constexpr std::array<DialText, scale.size()> numerals{{
    {.text = "0", .box = {.left = 60, .top = 110, .right = 65, .bottom = 119}},
    {.text = "2", .box = {.left = 48, .top = 101, .right = 53, .bottom = 110}},
    {.text = "4", .box = {.left = 33, .top = 73, .right = 38, .bottom = 82}},
    {.text = "6", .box = {.left = 60, .top = 35, .right = 65, .bottom = 44}},
    {.text = "8", .box = {.left = 113, .top = 58, .right = 118, .bottom = 67}},
    {.text = "10", .box = {.left = 85, .top = 110, .right = 94, .bottom = 119}},
}};
inline constexpr std::array<DialText, 2> captions{{
    {.text = "OIL", .box = {.left = 69, .top = 50, .right = 88, .bottom = 59}},
    {.text = "TEMP", .box = {.left = 61, .top = 91, .right = 95, .bottom = 100}},
}};

}  // namespace oiltemp

namespace radtemp {

inline constexpr uint32_t token = 417;        // the radiator temperature, in degrees Rankine
inline constexpr uint32_t help_id = 0xab23;   // the tooltip

inline constexpr std::array<NonlinearityPoint, 7> scale{{
    {.point = {57, 128}, .value = 20, .degrees = 0},
    {.point = {40, 115}, .value = 40, .degrees = 0},
    {.point = {28, 99}, .value = 60, .degrees = 0},
    {.point = {27, 56}, .value = 80, .degrees = 0},
    {.point = {57, 26}, .value = 100, .degrees = 0},
    {.point = {130, 57}, .value = 120, .degrees = 0},
    {.point = {98, 126}, .value = 140, .degrees = 0},
}};

inline constexpr std::array<int, scale.size() - 1> marks_between{1, 1, 1, 1, 3, 3};

inline constexpr double dial_radius = 60;  // black bezel from here
inline constexpr double bezel_outer = 77;
inline constexpr double arc_radius = 55;

inline constexpr std::array<DialText, scale.size()> numerals{{
    {.text = "2", .box = {.left = 65, .top = 110, .right = 70, .bottom = 119}},
    {.text = "4", .box = {.left = 50, .top = 100, .right = 55, .bottom = 109}},
    {.text = "6", .box = {.left = 40, .top = 86, .right = 45, .bottom = 95}},
    {.text = "8", .box = {.left = 39, .top = 57, .right = 44, .bottom = 66}},
    {.text = "10", .box = {.left = 57, .top = 36, .right = 68, .bottom = 45}},
    {.text = "12", .box = {.left = 108, .top = 58, .right = 119, .bottom = 67}},
    {.text = "14", .box = {.left = 90, .top = 108, .right = 101, .bottom = 117}},
}};
inline constexpr std::array<DialText, 2> captions{{
    {.text = "RAD", .box = {.left = 65, .top = 57, .right = 97, .bottom = 68}},
    {.text = "TEMP", .box = {.left = 58, .top = 90, .right = 101, .bottom = 101}},
}};

}  // namespace radtemp
