// Geometry of the "fuel_selector" gauge (the fuel cock), shared by its records,
// its artwork and its tests: one row per lever position binds the label, the
// mouse box over it, the key event and the lever frame.
#pragma once

#include <array>
#include <cstdint>

#include "model/dial.h"
#include "model/records.h"
#include "resources/resource_ids.h"

namespace fuel_selector {

inline constexpr Point plate_size{180, 184};  // plate and every lever frame, all at (0, 0)

// Lever positions, clockwise from the top in steps of 60 degrees.
enum Position : uint32_t { all, nose_right, main_right, off, main_left, nose_left };
inline constexpr uint32_t position_count = 6;

// How a lever frame is made: drawn on its own, or another frame mirrored.
enum class Drawing { drawn, mirror_top_bottom, mirror_left_right };
inline constexpr int mirror_row_sum = 170;     // top to bottom about row 85: y becomes 170 - y
inline constexpr int mirror_column_sum = 175;  // left to right: x becomes 175 - x

// The lever, measured along its length from the pivot (in frame 0: upwards).
inline constexpr double lever_width = 35;
inline constexpr double lever_reach = 60.5;        // pivot to the pointing end
inline constexpr double lever_tail = 32.5;         // pivot to the bevelled end
inline constexpr double lever_tip_corner = 6;      // radius of the pointing end's corners
inline constexpr double bolt_diameter = 8;

struct Setting {
    Position position;
    DialText label;   // two-word labels print one word per line, first word on top
    MouseBox box;     // the mouse area over the label
    uint32_t event;   // key event sent, always with value 0
    double lever;     // dial direction of the lever's pointing end in this frame
    DialPoint pivot;  // the lever's pivot and bolt in this frame (pixel edges at whole numbers)
    Drawing drawing;
    Position source;  // the frame mirrored, for mirrored frames
    double reach = lever_reach;  // pivot to the pointing end in this frame
};

// Frame 2 is drawn on its own a little further right,
// its pointing end shorter so that it stops at the
// edge of "MAIN"; the mirrored frames follow from their sources.
inline constexpr std::array<Setting, position_count> settings{{
    {all,
     {.text = "ALL", .box = {.left = 81, .top = 11, .right = 101, .bottom = 18}},
     {66, 5, 40, 30}, 65956, 0, {88.5, 85.5}, Drawing::drawn, all},
    {nose_right,
     {.text = "NOSE RIGHT", .box = {.left = 139, .top = 33, .right = 169, .bottom = 50}},
     {130, 27, 45, 30}, 65960, 60, {88.0, 85.5}, Drawing::drawn, nose_right},
    {main_right,
     {.text = "MAIN RIGHT", .box = {.left = 138, .top = 114, .right = 168, .bottom = 132}},
     {130, 111, 45, 30}, 65958, 120, {94.0, 85.5}, Drawing::drawn, main_right, 55.5},
    {off,
     {.text = "OFF", .box = {.left = 78, .top = 149, .right = 96, .bottom = 156}},
     {66, 138, 40, 30}, 65955, 180, {88.5, 85.5}, Drawing::mirror_top_bottom, all},
    {main_left,
     {.text = "MAIN LEFT", .box = {.left = 10, .top = 113, .right = 36, .bottom = 131}},
     {3, 105, 45, 30}, 65957, 240, {88.5, 85.5}, Drawing::drawn, main_left},
    {nose_left,
     {.text = "NOSE LEFT", .box = {.left = 13, .top = 33, .right = 39, .bottom = 52}},
     {3, 29, 45, 30}, 65959, 300, {88.0, 85.5}, Drawing::mirror_left_right, nose_right},
}};

// Each row sits at its position's index, and a mirrored frame's pivot and
// direction are its source's mirrored.
consteval bool settings_consistent() {
    for (uint32_t n = 0; n < position_count; ++n) {
        const Setting& s = settings[n];
        const Setting& from = settings[s.source];
        if (s.position != n) return false;
        // Pixel x mirrors to mirror_column_sum - x, so pixel edge x to mirror_column_sum + 1 - x.
        if (s.drawing == Drawing::mirror_left_right &&
            (s.pivot.x != mirror_column_sum + 1 - from.pivot.x || s.pivot.y != from.pivot.y ||
             s.lever != 360 - from.lever))
            return false;
        if (s.drawing == Drawing::mirror_top_bottom &&
            (s.pivot.y != mirror_row_sum + 1 - from.pivot.y || s.pivot.x != from.pivot.x ||
             s.lever != 180 - from.lever))
            return false;
    }
    return true;
}
static_assert(settings_consistent());

// The active mouse rows run clockwise from the upper right and end with the top one.
inline constexpr std::array<Position, position_count> mouse_order{nose_right, main_right, off,
                                                                 main_left,  nose_left,  all};

inline constexpr uint32_t help_id = 0xab2d;
inline constexpr uint32_t lever_switch_mode = 3;  // the icon shows frame n for value n
inline constexpr int32_t cursor = 5;
inline constexpr uint32_t mouse_flags = 0x20000000;

// The plate: the boss in the middle, screws near the corners.
inline constexpr Point boss_centre{88, 85};
inline constexpr std::array<Point, 4> screws{{{15, 17}, {161, 16}, {15, 162}, {160, 163}}};

}  // namespace fuel_selector
