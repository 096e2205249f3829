// "oiltemp" and "Radtemp": two thermometers built alike, reading degrees Celsius
// from the simulator's degrees Rankine. Each has a face and one needle sharing
// its own failure list; they differ in variable, face, scale and tooltip.
#include "gauges/temps.h"

#include "gauges/record_builders.h"
#include "gauges/gauges.h"

double STDCALL oil_temp_needle_cb(NeedleElement* needle);
double STDCALL rad_temp_needle_cb(NeedleElement* needle);

namespace {


// ---- "oiltemp" ----

constinit FailureRecord oil_failures[] = {failure(20, 2), failure_end};

constinit std::array<NonlinearityPoint, oiltemp::scale.size()> oil_calibration = oiltemp::scale;

constinit std::array<MouseRect, 3> oil_mouse_rects = tooltip_mouse_rects(oiltemp::help_id);

constinit NeedleElement oil_needle = needle({
    .resource_id = BMP_OIL_NEEDLE,
    .pivot = temps::pivot,
    .pivot_offset = temps::needle_pivot,
    .gauge = &oiltemp_gauge,
    .children = nullptr,
    .failures = oil_failures,
    .token = oiltemp::token,
    .calibration = oil_calibration,
    .max_travel = temps::max_travel,
    .value_function = oil_temp_needle_cb,
});

constinit ElementHeader* oil_face_children[] = {&oil_needle.header, nullptr};

constinit StaticImageElement oil_face = static_image({
    .resource_id = BMP_OIL_FACE,
    .position = {0, 0},
    .gauge = &oiltemp_gauge,
    .children = oil_face_children,
    .failures = oil_failures,
});

constinit ElementHeader* oil_elements[] = {&oil_face.header, nullptr};

// ---- "Radtemp" ----

constinit FailureRecord rad_failures[] = {failure(20, 2), failure_end};

constinit std::array<NonlinearityPoint, radtemp::scale.size()> rad_calibration = radtemp::scale;

constinit std::array<MouseRect, 3> rad_mouse_rects = tooltip_mouse_rects(radtemp::help_id);

constinit NeedleElement rad_needle = needle({
    .resource_id = BMP_RAD_NEEDLE,
    .pivot = temps::pivot,
    .pivot_offset = temps::needle_pivot,
    .gauge = &radtemp_gauge,
    .children = nullptr,
    .failures = rad_failures,
    .token = radtemp::token,
    .calibration = rad_calibration,
    .max_travel = temps::max_travel,
    .value_function = rad_temp_needle_cb,
});

constinit ElementHeader* rad_face_children[] = {&rad_needle.header, nullptr};

constinit StaticImageElement rad_face = static_image({
    .resource_id = BMP_RAD_FACE,
    .position = {0, 0},
    .gauge = &radtemp_gauge,
    .children = rad_face_children,
    .failures = rad_failures,
});

constinit ElementHeader* rad_elements[] = {&rad_face.header, nullptr};

// Rankine to Fahrenheit, then to Celsius, in that order and unlimited. The
// divisor is a constant, so nothing can fault: NaN and infinities pass through.
double rankine_to_celsius(double rankine) { return (rankine - 459.67 - 32.0) / 1.8; }

}  // namespace

constinit GaugeHeader oiltemp_gauge = gauge_header("oiltemp", oil_elements, oil_mouse_rects.data());
constinit GaugeHeader radtemp_gauge = gauge_header("Radtemp", rad_elements, rad_mouse_rects.data());

double STDCALL oil_temp_needle_cb(NeedleElement* needle) { return rankine_to_celsius(needle->source.value); }
double STDCALL rad_temp_needle_cb(NeedleElement* needle) { return rankine_to_celsius(needle->source.value); }
