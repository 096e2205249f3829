// Geometry and arithmetic of the "vaskfuel" gauge, shared by its records, its
// artwork and its tests.
#pragma once

#include <array>

#include "model/dial.h"
#include "model/records.h"
#include "gauges/tanks.h"
#include "resources/resource_ids.h"

namespace vaskfuel {

inline constexpr Point face_size{156, 156};
inline constexpr Point cover_size{156, 156};  // laid exactly over the face
inline constexpr Point needle_size{77, 10};
inline constexpr Point pivot{78, 95};        // on the gauge (face at 0, 0)
inline constexpr Point needle_pivot{27, 3};  // inside the needle picture

// The needle has no source variable: its value function reads both readings.
inline constexpr uint32_t quantity_token = 387;
inline constexpr uint32_t attitude_token = 77;
inline constexpr int32_t max_travel = 36;           // degrees per update
inline constexpr uint32_t help_id = tanks::help_id;  // the tank gauges' tooltip

// The dial's range in outer-scale gallons.
inline constexpr double empty_gallons = 0.0;
inline constexpr double full_gallons = 50.0;

// Gallons against the point the needle aims at: the outer scale's 0 and 50 marks.
// Both points lie beyond the arc band; only their directions matter.
inline constexpr std::array<NonlinearityPoint, 2> scale{{
    {.point = {11, 56}, .value = empty_gallons, .degrees = 0},
    {.point = {144, 56}, .value = full_gallons, .degrees = 0},
}};

// Gallons on the dial per unit of the quantity reading (variable 387).
inline constexpr double gallons_per_reading = 0.83;
// Pitch reading (variable 77, nose-up negative) with the tail on the ground.
inline constexpr double tail_down_attitude = -12.5;

// The inner "TAIL ON GROUND" scale spans outer positions 7 to 43.
inline constexpr double ground_empty = 7.0;
inline constexpr double ground_full = 43.0;

// Outer-scale position at which the inner scale shows `gallons`:
// gallons x 36 / 50 + 7, worked in that order.
constexpr double ground_position(double gallons) {
    return gallons * (ground_full - ground_empty) / full_gallons + ground_empty;
}

// ---- face ---------------------------------------------------------------------

inline constexpr double band_inner = 45.0;  // arc band radii about the pivot
inline constexpr double band_outer = 50.0;
inline constexpr double outer_tick_in = band_outer;  // outer ticks stand on the band
inline constexpr double outer_tick_out = 56.0;
inline constexpr double outer_major_out = 57.5;      // the numbered ticks, every 10
inline constexpr double inner_tick_out = band_inner;  // inner ticks hang from the band
inline constexpr double inner_tick_in = 38.0;
inline constexpr double inner_heavy_in = 36.5;  // the 0 and 50 ticks

inline constexpr double outer_step = 5.0;                                  // gallons between outer ticks
inline constexpr std::array<double, 3> inner_numbered{{0.0, 25.0, 50.0}};  // inner numerals
inline constexpr std::array<double, 5> inner_light{{10.0, 20.0, 25.0, 30.0, 40.0}};

inline constexpr DialText flight_caption{.text = "NORMAL FLIGHT",
                                          .box = {.left = 48, .top = 18, .right = 107, .bottom = 23}};
inline constexpr DialText ground_caption{.text = "TAIL ON GROUND",
                                          .box = {.left = 46, .top = 77, .right = 109, .bottom = 82}};

// ---- cover plate --------------------------------------------------------------

// Its top is the upper edge in the middle, its bottom the bowl's lowest point.
inline constexpr PixelRect plate{.left = 16, .top = 86, .right = 140, .bottom = 143};
inline constexpr int plate_side_top = 98;  // the upper edge at the sides
inline constexpr DialText plate_lettering{.text = "GALLONS FUEL",
                                           .box = {.left = 39, .top = 101, .right = 118, .bottom = 108}};

// ---- needle -------------------------------------------------------------------

inline constexpr int counterweight_right = 12;  // the counterweight spans x 0 to here
inline constexpr PixelRect shaft{.left = 10, .top = 1, .right = 60, .bottom = 6};  // 6 px tall
inline constexpr int tip = 76;                         // the 2-px point ends here

}  // namespace vaskfuel
