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
    {"0", 60, 65, 110, 119},
    {"2", 48, 53, 101, 110},
    {"4", 33, 38, 73, 82},
    {"6", 60, 65, 35, 44},
    {"8", 113, 118, 58, 67},
    {"10", 85, 94, 110, 119},
}};
inline constexpr std::array<DialText, 2> captions{{
    {"OIL", 69, 88, 50, 59},
    {"TEMP", 61, 95, 91, 100},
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
    {"2", 65, 70, 110, 119},
    {"4", 50, 55, 100, 109},
    {"6", 40, 45, 86, 95},
    {"8", 39, 44, 57, 66},
    {"10", 57, 68, 36, 45},
    {"12", 108, 119, 58, 67},
    {"14", 90, 101, 108, 117},
}};
inline constexpr std::array<DialText, 2> captions{{
    {"RAD", 65, 97, 57, 68},
    {"TEMP", 58, 101, 90, 101},
}};

}  // namespace radtemp
