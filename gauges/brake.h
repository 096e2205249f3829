// Geometry of the "brake" gauge, shared by its records and its artwork.
#pragma once

#include <array>

#include "model/dial.h"
#include "model/records.h"
#include "resources/resource_ids.h"

namespace brake {

inline constexpr Point face_size{154, 154};
inline constexpr Point needle_size{66, 20};       // all three needle pictures
inline constexpr Point main_pivot{76, 76};        // on the gauge (face at 0, 0)
inline constexpr Point port_pivot{68, 90};
inline constexpr Point starb_pivot{86, 90};
inline constexpr Point main_needle_pivot{6, 10};  // inside the large needle's picture
inline constexpr Point small_needle_pivot{6, 9};  // inside the small needle's picture

inline constexpr uint32_t main_token = 322;   // the readings of the three needles
inline constexpr uint32_t port_token = 320;
inline constexpr uint32_t starb_token = 321;
inline constexpr int32_t max_travel = 1;      // degrees per update, all three needles
inline constexpr uint32_t help_id = 0xaa49;   // the tooltip

// The scales' tops in dial units, and the readings that take the needles there.
inline constexpr double main_top = 60;
inline constexpr double small_top = 12;
inline constexpr double main_full_reading = 16000;
inline constexpr double small_full_reading = 32000;

// Dial units against the point each needle aims at. Every table runs clockwise:
// the large needle over the top from 9 to 3 o'clock, the port needle up the left
// side, the starboard needle down the right side with its value falling.
inline constexpr std::array<NonlinearityPoint, 2> main_scale{{
    {.point = {21, 76}, .value = 0, .degrees = 0},
    {.point = {128, 76}, .value = main_top, .degrees = 0},
}};
inline constexpr std::array<NonlinearityPoint, 2> port_scale{{
    {.point = {59, 130}, .value = 0, .degrees = 0},
    {.point = {46, 57}, .value = small_top, .degrees = 0},
}};
inline constexpr std::array<NonlinearityPoint, 2> starb_scale{{
    {.point = {104, 57}, .value = small_top, .degrees = 0},
    {.point = {92, 130}, .value = 0, .degrees = 0},
}};

// The starboard scale is the port scale mirrored about the column between
// pixels 75 and 76: pixel x of one lies opposite pixel mirror_x(x) of the other.
constexpr int mirror_x(int x) { return 151 - x; }

// The round instrument: the face's middle (in continuous coordinates, where
// pixel x covers [x, x + 1)), its radii, and the four screw heads.
inline constexpr DialPoint face_centre{77, 77};
inline constexpr double bezel_radius = 77;
inline constexpr double dial_radius = 60;
inline constexpr std::array<Point, 4> screws{{{14, 14}, {137, 14}, {14, 141}, {138, 141}}};
inline constexpr double screw_radius = 6;

// The printed port scale is compressed toward 0: where its "4" and level
// marks stand (the 0 and "12" marks are on the calibration points).
inline constexpr double port_mark_4 = 216.7;
inline constexpr double port_mark_8 = 268.0;

// Texts and the boxes their ink fills on the face.
inline constexpr std::array<DialText, 3> main_numerals{{
    {.text = "0", .box = {.left = 25, .top = 64, .right = 29, .bottom = 73}},
    {.text = "30", .box = {.left = 70, .top = 30, .right = 81, .bottom = 39}},
    {.text = "50", .box = {.left = 105, .top = 44, .right = 114, .bottom = 54}},
}};
inline constexpr DialText main_caption{.text = "BRAKES", .box = {.left = 56, .top = 43, .right = 96, .bottom = 50}};
inline constexpr std::array<DialText, 3> port_texts{{
    {.text = "4", .box = {.left = 49, .top = 107, .right = 54, .bottom = 115}},
    {.text = "12", .box = {.left = 53, .top = 60, .right = 61, .bottom = 69}},
    {.text = "PORT", .box = {.left = 37, .top = 82, .right = 64, .bottom = 89}},
}};
inline constexpr std::array<DialText, 3> starb_texts{{
    {.text = "4", .box = {.left = 95, .top = 109, .right = 99, .bottom = 116}},
    // the port "12" box mirrored: clear of its mark
    {.text = "12", .box = {.left = 90, .top = 60, .right = 98, .bottom = 69}},
    {.text = "STARB", .box = {.left = 81, .top = 82, .right = 115, .bottom = 89}},
}};

}  // namespace brake
