// "fuel2": contents of the RIGHT tank, on the upper half of the two-scale face.
#include "gauges/common.h"
#include "gauges/gauges.h"
#include "gauges/tank_contents.h"
#include "gauges/tanks.h"

// One needle hangs under one face image, and the gauge header reaches both through null-terminated
// element lists. The needle's callback re-reads the capacity on every call and returns the source
// quantity as a percentage of it.
double STDCALL fuel_right_needle_cb(NeedleElement* needle);

namespace {

constinit ModuleVar right_capacity_var = module_var(tanks::right_tank.capacity_token);
constinit double right_capacity = 0;  // the capacity as last read

constinit FailureRecord fuel2_failures[] = {failure(20, 2), failure(10, 1), failure_end};

// The same scale calibrates the LEFT needle of "fuel1", so an edit to the shared table moves both.
constinit std::array<NonlinearityPoint, tanks::upper_scale.size()> right_calibration = tanks::upper_scale;

constinit std::array<MouseRect, 3> fuel2_mouse_rects = tooltip_mouse_rects(tanks::help_id);

constinit NeedleElement right_needle = needle({
    .resource_id = BMP_TANK_NEEDLE,
    .pivot = tanks::upper_pivot,
    .pivot_offset = tanks::short_needle_pivot,
    .gauge = &fuel2_gauge,
    .children = nullptr,
    .failures = fuel2_failures,
    .token = tanks::right_tank.quantity_token,
    .calibration = right_calibration,
    .max_travel = tanks::max_travel,
    .value_function = fuel_right_needle_cb,
});

constinit ElementHeader* fuel2_face_children[] = {&right_needle.header, nullptr};

constinit StaticImageElement fuel2_face = static_image({
    .resource_id = BMP_FUEL2_FACE,
    .position = tanks::pair_face_position,
    .gauge = &fuel2_gauge,
    .children = fuel2_face_children,
    .failures = fuel2_failures,
});

constinit ElementHeader* fuel2_elements[] = {&fuel2_face.header, nullptr};

}  // namespace

// Kept outside the anonymous namespace to match its extern declaration, through which the records
// above already take its address.
constinit GaugeHeader fuel2_gauge = gauge_header("fuel2", fuel2_elements, fuel2_mouse_rects.data());

// Nothing is clamped here: 75 in a tank of 60 returns 125.
double STDCALL fuel_right_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &right_capacity_var, &right_capacity, dial_contents);
}
