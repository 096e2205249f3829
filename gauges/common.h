// Building blocks every gauge's records share.
#pragma once

#include <array>

#include "model/records.h"
#include "module/lifecycle.h"

// A gauge header with the shared lifecycle routines and default values.
constexpr GaugeHeader gauge_header(const char* name, ElementList elements, MouseRect* mouse_rects) {
    return {
        .version = gauge_header_version,
        .name = name,
        .elements = elements,
        .query = gauge_query,
        .install = gauge_install,
        .initialize = gauge_initialize,
        .update = gauge_update,
        .generate = gauge_generate,
        .draw = gauge_draw,
        .kill = gauge_kill,
        .reserved = 0,
        .default_size = gauge_default_size,
        .sim_words_a = {},
        .mouse_rects = mouse_rects,
        .sim_words_b = {},
    };
}

// Mouse rows other than active areas: no box, cursor -1.
constexpr MouseRect mouse_row(MouseRectKind kind, uint32_t help_id = 0) {
    return {
        .kind = kind,
        .box = {0, 0, 0, 0},
        .cursor = -1,
        .help_id = help_id,
        .mouse_flags = 0,
        .event_id = 0,
        .handler = nullptr,
        .data = nullptr,
    };
}

// The mouse list of a gauge that only shows a tooltip.
constexpr std::array<MouseRect, 3> tooltip_mouse_rects(uint32_t help_id) {
    return {mouse_row(mouse_open, help_id), mouse_row(mouse_close), mouse_row(mouse_end)};
}

constexpr FailureRecord failure(uint32_t key, uint32_t action) { return {.key = key, .action = action, .reserved = 0}; }
inline constexpr FailureRecord failure_end = failure(0, 0);

constexpr Point no_offset{0, 0};
