// Building blocks every gauge's records share: each record kind with the
// fields that are the same in every gauge filled in.
#pragma once

#include <array>
#include <span>

#include "model/records.h"
#include "gauges/boundary.h"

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

// A simulation variable record for `token`, value 0 until the simulator writes it.
constexpr ModuleVar module_var(uint32_t token) {
    return {.token = token, .sim_words = {}, .value = 0, .previous_value = 0};
}

// The fields in which static images differ; the rest are the same in every one.
struct ImageParts {
    uint32_t resource_id;
    Point position;  // of the bitmap's top-left corner on the gauge
    GaugeHeader* gauge;
    ElementList children;
    FailureRecord* failures;
    uint32_t image_flags = image_static;
};

constexpr StaticImageElement static_image(const ImageParts& parts) {
    return {
        .header = {
            .kind = element_static_image,
            .resource_id = parts.resource_id,
            .position = parts.position,
            .previous_position = {0, 0},
            .pivot_offset = no_offset,
            .gauge = parts.gauge,
            .previous = nullptr,
            .children = parts.children,
            .failures = parts.failures,
            .image_flags = parts.image_flags,
            .special_flags = 0,
            .reserved = 0,
        },
        .sim_words = {},
    };
}

// The fields in which needles differ; the rest are the same in every one.
struct NeedleParts {
    uint32_t resource_id;
    Point pivot;         // on the gauge
    Point pivot_offset;  // inside the needle picture
    GaugeHeader* gauge;
    ElementList children;
    FailureRecord* failures;
    uint32_t token;  // source variable, 0 = none
    std::span<NonlinearityPoint> calibration;
    int32_t max_travel;
    NeedleValueFunction value_function;
};

constexpr NeedleElement needle(const NeedleParts& parts) {
    return {
        .header = {
            .kind = element_needle,
            .resource_id = parts.resource_id,
            .position = parts.pivot,
            .previous_position = {0, 0},
            .pivot_offset = parts.pivot_offset,
            .gauge = parts.gauge,
            .previous = nullptr,
            .children = parts.children,
            .failures = parts.failures,
            .image_flags = image_moving,
            .special_flags = 0,
            .reserved = 0,
        },
        .source = module_var(parts.token),
        .sim_words_a = {},
        .calibration = parts.calibration.data(),
        .calibration_rows = uint32_t(parts.calibration.size()),
        .max_travel = parts.max_travel,
        .sim_words_b = {},
        .value_function = parts.value_function,
        .sim_words_c = {},
    };
}
