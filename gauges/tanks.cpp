// The tank contents gauges: "fuel0", the MAIN tank on a scale over the top of
// the dial; "fuel1", the LEFT tank on the upper scale and the NOSE tank on the
// lower one; "fuel2", the RIGHT tank on the upper half of the two-scale face.
// The NOSE scale runs backwards under the dial, so its needle gets the empty
// percentage and its calibration puts 0 at the right end. On "fuel1" the LEFT
// needle is the NOSE needle's child and lies over it. The four needles' value
// functions differ only in their capacity record, their copy of it and the
// scale they read on.
#include "gauges/tanks.h"

#include <cmath>
#include <limits>

#include "gauges/record_builders.h"
#include "gauges/gauges.h"

double STDCALL fuel_main_needle_cb(NeedleElement* needle);
double STDCALL fuel_left_needle_cb(NeedleElement* needle);
double STDCALL fuel_nose_needle_cb(NeedleElement* needle);
double STDCALL fuel_right_needle_cb(NeedleElement* needle);

// ---- the value function of every needle ----

enum TankDial {
    dial_contents,  // percent full
    dial_empty,     // percent empty, for a scale that runs backwards
};

namespace {

// Past this the dial value (times 100, or 1 minus it, times 100) would leave
// the range of doubles.
constexpr double largest_fraction = 1e300;

// quantity / capacity, worked so that no reading faults where the simulator runs
// with FPU exceptions unmasked. A tank of no capacity reads empty. Where the
// division itself would fault (infinity over infinity) or overflow, the result
// is what it gives with exceptions masked: NaN, or an infinity of its sign.
// Once NaNs are out of the way, comparisons cannot raise anything.
double fullness(double quantity, double capacity) {
    if (capacity == 0.0) return 0.0;
    if (std::isunordered(quantity, capacity)) return std::numeric_limits<double>::quiet_NaN();
    const double amount = std::fabs(quantity);
    const double size = std::fabs(capacity);
    if (std::isinf(size)) {
        return std::isinf(amount) ? std::numeric_limits<double>::quiet_NaN() : quantity / capacity;
    }
    const bool overflows = size >= 1.0 ? amount / size > largest_fraction : amount > size * largest_fraction;
    if (overflows) return std::signbit(quantity) == std::signbit(capacity) ? HUGE_VAL : -HUGE_VAL;
    return quantity / capacity;
}

}  // namespace

// Reads the quantity from the needle's source variable, refreshes the capacity
// record through the simulator and copies its value to `capacity`, then returns
// the quantity as a percentage of the capacity on the given dial. Outside the
// anonymous namespace on purpose: with internal linkage the compiler would
// give it a register calling convention of its own, and the shipped code
// would change.
double tank_dial_value(const NeedleElement* needle, ModuleVar* capacity_var, double* capacity, TankDial dial) {
    host_read_var(capacity_var);
    *capacity = capacity_var->value;
    const double full = fullness(needle->source.value, *capacity);
    return dial == dial_empty ? (1.0 - full) * 100.0 : full * 100.0;
}

namespace {

// ---- "fuel0" ----

constinit ModuleVar main_capacity_var = module_var(tanks::main_tank.capacity_token);
constinit double main_capacity = 0;  // the capacity as last read

constinit FailureRecord fuel0_failures[] = {failure(20, 2), failure(10, 1), failure_end};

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

// ---- "fuel1" ----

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

// ---- "fuel2" ----

constinit ModuleVar right_capacity_var = module_var(tanks::right_tank.capacity_token);
constinit double right_capacity = 0;  // the capacity as last read

constinit FailureRecord fuel2_failures[] = {failure(20, 2), failure(10, 1), failure_end};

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

constinit GaugeHeader fuel0_gauge = gauge_header("fuel0", fuel0_elements, fuel0_mouse_rects.data());
constinit GaugeHeader fuel1_gauge = gauge_header("fuel1", fuel1_elements, fuel1_mouse_rects.data());
constinit GaugeHeader fuel2_gauge = gauge_header("fuel2", fuel2_elements, fuel2_mouse_rects.data());

double STDCALL fuel_main_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &main_capacity_var, &main_capacity, dial_contents);
}

double STDCALL fuel_left_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &left_capacity_var, &left_capacity, dial_contents);
}

double STDCALL fuel_nose_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &nose_capacity_var, &nose_capacity, dial_empty);
}

double STDCALL fuel_right_needle_cb(NeedleElement* needle) {
    return tank_dial_value(needle, &right_capacity_var, &right_capacity, dial_contents);
}
