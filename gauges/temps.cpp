// "oiltemp" and "Radtemp": two thermometers built alike, reading degrees Celsius
// from the simulator's degrees Rankine. Each has a face and one needle sharing
// its own failure list; they differ in variable, face, scale and tooltip.
#include "gauges/temps.h"

#include "gauges/common.h"
#include "gauges/gauges.h"

double STDCALL oil_temp_needle_cb(NeedleElement* needle);
double STDCALL rad_temp_needle_cb(NeedleElement* needle);

namespace {

constexpr int32_t max_travel = 36;

constexpr NeedleElement thermometer_needle(uint32_t bitmap, uint32_t token, GaugeHeader* gauge,
                                           FailureRecord* failures, NonlinearityPoint* rows, uint32_t row_count,
                                           NeedleValueFunction value_function) {
    return {
        .header = {
            .kind = element_needle,
            .resource_id = bitmap,
            .position = temps::pivot,
            .previous_position = {0, 0},
            .pivot_offset = temps::needle_pivot,
            .gauge = gauge,
            .previous = nullptr,
            .children = nullptr,
            .failures = failures,
            .image_flags = image_moving,
            .special_flags = 0,
            .reserved = 0,
        },
        .source = {.token = token, .sim_words = {}, .value = 0, .previous_value = 0},
        .sim_words_a = {},
        .calibration = rows,
        .calibration_rows = row_count,
        .max_travel = max_travel,
        .sim_words_b = {},
        .value_function = value_function,
        .sim_words_c = {},
    };
}

constexpr StaticImageElement thermometer_face(uint32_t bitmap, GaugeHeader* gauge, ElementList children,
                                              FailureRecord* failures) {
    return {
        .header = {
            .kind = element_static_image,
            .resource_id = bitmap,
            .position = {0, 0},
            .previous_position = {0, 0},
            .pivot_offset = no_offset,
            .gauge = gauge,
            .previous = nullptr,
            .children = children,
            .failures = failures,
            .image_flags = image_static,
            .special_flags = 0,
            .reserved = 0,
        },
        .sim_words = {},
    };
}

// ---- "oiltemp" ----

constinit FailureRecord oil_failures[] = {failure(20, 2), failure_end};

constinit std::array<NonlinearityPoint, oiltemp::scale.size()> oil_calibration = oiltemp::scale;

constinit std::array<MouseRect, 3> oil_mouse_rects = tooltip_mouse_rects(0xa022);

constinit NeedleElement oil_needle = thermometer_needle(BMP_OIL_NEEDLE, 416, &oiltemp_gauge, oil_failures,
                                                        oil_calibration.data(), oil_calibration.size(),
                                                        oil_temp_needle_cb);

constinit ElementHeader* oil_face_children[] = {&oil_needle.header, nullptr};

constinit StaticImageElement oil_face = thermometer_face(BMP_OIL_FACE, &oiltemp_gauge, oil_face_children, oil_failures);

constinit ElementHeader* oil_elements[] = {&oil_face.header, nullptr};

// ---- "Radtemp" ----

constinit FailureRecord rad_failures[] = {failure(20, 2), failure_end};

constinit std::array<NonlinearityPoint, radtemp::scale.size()> rad_calibration = radtemp::scale;

constinit std::array<MouseRect, 3> rad_mouse_rects = tooltip_mouse_rects(0xab23);

constinit NeedleElement rad_needle = thermometer_needle(BMP_RAD_NEEDLE, 417, &radtemp_gauge, rad_failures,
                                                        rad_calibration.data(), rad_calibration.size(),
                                                        rad_temp_needle_cb);

constinit ElementHeader* rad_face_children[] = {&rad_needle.header, nullptr};

constinit StaticImageElement rad_face = thermometer_face(BMP_RAD_FACE, &radtemp_gauge, rad_face_children, rad_failures);

constinit ElementHeader* rad_elements[] = {&rad_face.header, nullptr};

// Rankine to Fahrenheit, then to Celsius, in that order and unlimited. The
// divisor is a constant, so nothing can fault: NaN and infinities pass through.
double rankine_to_celsius(double rankine) { return (rankine - 459.67 - 32.0) / 1.8; }

}  // namespace

constinit GaugeHeader oiltemp_gauge = gauge_header("oiltemp", oil_elements, oil_mouse_rects.data());
constinit GaugeHeader radtemp_gauge = gauge_header("Radtemp", rad_elements, rad_mouse_rects.data());

double STDCALL oil_temp_needle_cb(NeedleElement* needle) { return rankine_to_celsius(needle->source.value); }
double STDCALL rad_temp_needle_cb(NeedleElement* needle) { return rankine_to_celsius(needle->source.value); }
