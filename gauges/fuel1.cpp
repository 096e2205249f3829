// "fuel1": the LEFT tank on the upper scale and the NOSE tank on the lower one.
// The NOSE scale runs backwards under the dial, so its needle gets the empty
// percentage and its calibration puts 0 at the right end. The LEFT needle is
// the NOSE needle's child and lies over it.
#include "gauges/common.h"
#include "gauges/gauges.h"
#include "gauges/tank_contents.h"
#include "gauges/tanks.h"

double STDCALL fuel_left_needle_cb(NeedleElement* needle);
double STDCALL fuel_nose_needle_cb(NeedleElement* needle);

namespace {

constinit ModuleVar left_capacity_var = module_var(tanks::left_tank.capacity_token);
constinit ModuleVar nose_capacity_var = module_var(tanks::nose_tank.capacity_token);
constinit double left_capacity = 0;  // the capacities as last read
constinit double nose_capacity = 0;

constinit FailureRecord fuel1_failures[] = {failure(20, 2), failure(10, 1), failure_end};

constinit std::array<NonlinearityPoint, tanks::upper_scale.size()> left_calibration = tanks::upper_scale;
constinit std::array<NonlinearityPoint, tanks::nose_scale.size()> nose_calibration = tanks::nose_scale;

constinit std::array<MouseRect, 3> fuel1_mouse_rects = tooltip_mouse_rects(tanks::help_id);

constinit NeedleElement left_needle = needle({
    .resource_id = BMP_TANK_NEEDLE,
    .pivot = tanks::upper_pivot,
    .pivot_offset = tanks::short_needle_pivot,
    .gauge = &fuel1_gauge,
    .children = nullptr,
    .failures = fuel1_failures,
    .token = tanks::left_tank.quantity_token,
    .calibration = left_calibration,
    .max_travel = tanks::max_travel,
    .value_function = fuel_left_needle_cb,
});

constinit ElementHeader* nose_needle_children[] = {&left_needle.header, nullptr};

constinit NeedleElement nose_needle = needle({
    .resource_id = BMP_TANK_NEEDLE,
    .pivot = tanks::lower_pivot,
    .pivot_offset = tanks::short_needle_pivot,
    .gauge = &fuel1_gauge,
    .children = nose_needle_children,
    .failures = fuel1_failures,
    .token = tanks::nose_tank.quantity_token,
    .calibration = nose_calibration,
    .max_travel = tanks::max_travel,
    .value_function = fuel_nose_needle_cb,
});

constinit ElementHeader* fuel1_face_children[] = {&nose_needle.header, nullptr};

constinit StaticImageElement fuel1_face = static_image({
    .resource_id = BMP_FUEL1_FACE,
    .position = tanks::pair_face_position,
    .gauge = &fuel1_gauge,
    .children = fuel1_face_children,
    .failures = fuel1_failures,
});

constinit ElementHeader* fuel1_elements[] = {&fuel1_face.header, nullptr};

}  // namespace

constinit GaugeHeader fuel1_gauge = gauge_header("fuel1", fuel1_elements, fuel1_mouse_rects.data());

double STDCALL fuel_left_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &left_capacity_var, &left_capacity, dial_contents);
}

double STDCALL fuel_nose_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &nose_capacity_var, &nose_capacity, dial_empty);
}
