// "fuel0": contents of the MAIN tank, on a scale over the top of the dial.
#include "gauges/common.h"
#include "gauges/gauges.h"
#include "gauges/tank_contents.h"
#include "gauges/tanks.h"

// The face image is the root element and the needle its child, both tied to one gauge header. The
// needle's source variable supplies the quantity, while its callback refreshes a separate capacity
// record and returns percent full, which the calibration places on the dial.
double STDCALL fuel_main_needle_cb(NeedleElement* needle);

namespace {

constinit ModuleVar main_capacity_var = module_var(tanks::main_tank.capacity_token);
constinit double main_capacity = 0;  // the capacity as last read

// Face and needle share this list, which the all-zero record ends.
constinit FailureRecord fuel0_failures[] = {failure(20, 2), failure(10, 1), failure_end};

// A writable copy, since the needle builder takes a span of non-const points.
constinit std::array<NonlinearityPoint, tanks::main_scale.size()> main_calibration = tanks::main_scale;

constinit std::array<MouseRect, 3> fuel0_mouse_rects = tooltip_mouse_rects(tanks::help_id);

constinit NeedleElement main_needle = needle({
    .resource_id = BMP_FUEL0_NEEDLE,
    .pivot = tanks::main_pivot,
    .pivot_offset = tanks::main_needle_pivot,
    .gauge = &fuel0_gauge,
    .children = nullptr,
    .failures = fuel0_failures,
    .token = tanks::main_tank.quantity_token,
    .calibration = main_calibration,
    .max_travel = tanks::max_travel,
    .value_function = fuel_main_needle_cb,
});

constinit ElementHeader* fuel0_face_children[] = {&main_needle.header, nullptr};

constinit StaticImageElement fuel0_face = static_image({
    .resource_id = BMP_FUEL0_FACE,
    .position = tanks::main_face_position,
    .gauge = &fuel0_gauge,
    .children = fuel0_face_children,
    .failures = fuel0_failures,
});

constinit ElementHeader* fuel0_elements[] = {&fuel0_face.header, nullptr};

}  // namespace

constinit GaugeHeader fuel0_gauge = gauge_header("fuel0", fuel0_elements, fuel0_mouse_rects.data());

// A quantity of 30 with a capacity of 120 gives 25; a capacity of 0 gives 0, not a division by
// zero.
double STDCALL fuel_main_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &main_capacity_var, &main_capacity, dial_contents);
}
