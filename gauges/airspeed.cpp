// "Airspeed": miles per hour from the simulator's knots, over almost two turns.
#include "gauges/airspeed.h"

#include <cmath>

#include "gauges/record_builders.h"
#include "gauges/gauges.h"

double STDCALL airspeed_needle_cb(NeedleElement* needle);

namespace {

constinit FailureRecord airspeed_failures[] = {failure(21, 2), failure_end};

constinit std::array<NonlinearityPoint, airspeed::scale.size()> airspeed_calibration = airspeed::scale;

constinit std::array<MouseRect, 3> airspeed_mouse_rects = tooltip_mouse_rects(airspeed::help_id);

constinit NeedleElement airspeed_needle = needle({
    .resource_id = BMP_AIRSPEED_NEEDLE,
    .pivot = airspeed::pivot,
    .pivot_offset = airspeed::needle_pivot,
    .gauge = &airspeed_gauge,
    .children = nullptr,
    .failures = airspeed_failures,
    .token = airspeed::token,
    .calibration = airspeed_calibration,
    .max_travel = airspeed::max_travel,
    .value_function = airspeed_needle_cb,
});

constinit ElementHeader* airspeed_face_children[] = {&airspeed_needle.header, nullptr};

constinit StaticImageElement airspeed_face = static_image({
    .resource_id = BMP_AIRSPEED_FACE,
    .position = {0, 0},
    .gauge = &airspeed_gauge,
    .children = airspeed_face_children,
    .failures = airspeed_failures,
});

constinit ElementHeader* airspeed_elements[] = {&airspeed_face.header, nullptr};

}  // namespace

constinit GaugeHeader airspeed_gauge = gauge_header("Airspeed", airspeed_elements, airspeed_mouse_rects.data());

// Knots to miles per hour, held to the dial's 0 .. top_mph. The comparisons are the
// quiet kind, so a NaN reading raises nothing even with FPU exceptions unmasked.
double STDCALL airspeed_needle_cb(NeedleElement* needle) {
    const double mph = needle->source.value * airspeed::mph_per_knot;
    if (std::isgreater(mph, airspeed::top_mph)) return airspeed::top_mph;
    if (std::isless(mph, 0.0) || std::isunordered(mph, mph)) return 0.0;
    return mph;
}
