// "brake": one dial, three needles - the large "BRAKES" needle over the top
// and the small "PORT" and "STARB" needles in the lower half.
#include "gauges/brake.h"

#include <cmath>

#include "gauges/common.h"
#include "gauges/gauges.h"

double STDCALL brake_main_needle_cb(NeedleElement* needle);
double STDCALL brake_port_needle_cb(NeedleElement* needle);
double STDCALL brake_starb_needle_cb(NeedleElement* needle);

namespace {

constexpr int32_t brake_max_travel = 1;  // degrees per update, all three needles

constinit FailureRecord brake_failures[] = {failure(20, 2), failure_end};

constinit std::array<NonlinearityPoint, brake::main_scale.size()> brake_main_calibration = brake::main_scale;
constinit std::array<NonlinearityPoint, brake::port_scale.size()> brake_port_calibration = brake::port_scale;
constinit std::array<NonlinearityPoint, brake::starb_scale.size()> brake_starb_calibration = brake::starb_scale;

constinit std::array<MouseRect, 3> brake_mouse_rects = tooltip_mouse_rects(0xaa49);

constexpr ElementHeader needle_header(uint32_t bitmap, Point pivot, Point needle_pivot, ElementList children) {
    return {
        .kind = element_needle,
        .resource_id = bitmap,
        .position = pivot,
        .previous_position = {0, 0},
        .pivot_offset = needle_pivot,
        .gauge = &brake_gauge,
        .previous = nullptr,
        .children = children,
        .failures = brake_failures,
        .image_flags = image_moving,
        .special_flags = 0,
        .reserved = 0,
    };
}

constinit NeedleElement brake_starb_needle = {
    .header = needle_header(BMP_BRAKE_STARB_NEEDLE, brake::starb_pivot, brake::small_needle_pivot, nullptr),
    .source = {.token = 321, .sim_words = {}, .value = 0, .previous_value = 0},
    .sim_words_a = {},
    .calibration = brake_starb_calibration.data(),
    .calibration_rows = brake_starb_calibration.size(),
    .max_travel = brake_max_travel,
    .sim_words_b = {},
    .value_function = brake_starb_needle_cb,
    .sim_words_c = {},
};

constinit ElementHeader* brake_port_children[] = {&brake_starb_needle.header, nullptr};

constinit NeedleElement brake_port_needle = {
    .header = needle_header(BMP_BRAKE_PORT_NEEDLE, brake::port_pivot, brake::small_needle_pivot, brake_port_children),
    .source = {.token = 320, .sim_words = {}, .value = 0, .previous_value = 0},
    .sim_words_a = {},
    .calibration = brake_port_calibration.data(),
    .calibration_rows = brake_port_calibration.size(),
    .max_travel = brake_max_travel,
    .sim_words_b = {},
    .value_function = brake_port_needle_cb,
    .sim_words_c = {},
};

constinit ElementHeader* brake_main_children[] = {&brake_port_needle.header, nullptr};

constinit NeedleElement brake_main_needle = {
    .header = needle_header(BMP_BRAKE_MAIN_NEEDLE, brake::main_pivot, brake::main_needle_pivot, brake_main_children),
    .source = {.token = 322, .sim_words = {}, .value = 0, .previous_value = 0},
    .sim_words_a = {},
    .calibration = brake_main_calibration.data(),
    .calibration_rows = brake_main_calibration.size(),
    .max_travel = brake_max_travel,
    .sim_words_b = {},
    .value_function = brake_main_needle_cb,
    .sim_words_c = {},
};

constinit ElementHeader* brake_face_children[] = {&brake_main_needle.header, nullptr};

constinit StaticImageElement brake_face = {
    .header = {
        .kind = element_static_image,
        .resource_id = BMP_BRAKE_FACE,
        .position = {0, 0},
        .previous_position = {0, 0},
        .pivot_offset = no_offset,
        .gauge = &brake_gauge,
        .previous = nullptr,
        .children = brake_face_children,
        .failures = brake_failures,
        .image_flags = image_static,
        .special_flags = 0,
        .reserved = 0,
    },
    .sim_words = {},
};

constinit ElementHeader* brake_elements[] = {&brake_face.header, nullptr};

// reading x top / full, multiplication first, nothing limited. A reading so
// large that its product could overflow a double is divided first instead, so
// no input raises an FPU overflow; NaN and infinities pass through quietly.
double scaled(double reading, double top, double full) {
    if (std::isless(std::fabs(reading), 1e300)) return reading * top / full;
    return reading / full * top;
}

}  // namespace

constinit GaugeHeader brake_gauge = gauge_header("brake", brake_elements, brake_mouse_rects.data());

double STDCALL brake_main_needle_cb(NeedleElement* needle) { return scaled(needle->source.value, 60, 16000); }
double STDCALL brake_port_needle_cb(NeedleElement* needle) { return scaled(needle->source.value, 12, 32000); }
double STDCALL brake_starb_needle_cb(NeedleElement* needle) { return scaled(needle->source.value, 12, 32000); }
