// "vaskfuel": fuel contents corrected for pitch attitude. The needle blends the
// outer "NORMAL FLIGHT" reading with the position where the inner "TAIL ON
// GROUND" scale shows the same gallons, weighted by how far the nose is up.
#include "gauges/vaskfuel.h"

#include <cmath>
#include <limits>

#include "gauges/record_builders.h"
#include "gauges/gauges.h"
#include "gauges/boundary.h"

double STDCALL contents_needle_cb(NeedleElement* needle);

namespace {

constinit FailureRecord contents_failures[] = {failure(20, 2), failure(10, 1), failure_end};

constinit std::array<NonlinearityPoint, vaskfuel::scale.size()> contents_calibration = vaskfuel::scale;

constinit std::array<MouseRect, 3> contents_mouse_rects = tooltip_mouse_rects(vaskfuel::help_id);

constinit StaticImageElement contents_cover = static_image({
    .resource_id = BMP_CONTENTS_COVER,
    .position = {0, 0},
    .gauge = &vaskfuel_gauge,
    .children = nullptr,
    .failures = contents_failures,
});

constinit ElementHeader* contents_needle_children[] = {&contents_cover.header, nullptr};

constinit NeedleElement contents_needle = needle({
    .resource_id = BMP_CONTENTS_NEEDLE,
    .pivot = vaskfuel::pivot,
    .pivot_offset = vaskfuel::needle_pivot,
    .gauge = &vaskfuel_gauge,
    .children = contents_needle_children,
    .failures = contents_failures,
    .token = 0,
    .calibration = contents_calibration,
    .max_travel = vaskfuel::max_travel,
    .value_function = contents_needle_cb,
});

constinit ElementHeader* contents_face_children[] = {&contents_needle.header, nullptr};

constinit StaticImageElement contents_face = static_image({
    .resource_id = BMP_CONTENTS_FACE,
    .position = {0, 0},
    .gauge = &vaskfuel_gauge,
    .children = contents_face_children,
    .failures = contents_failures,
});

constinit ElementHeader* contents_elements[] = {&contents_face.header, nullptr};

// The two readings the needle function refreshes itself on every call.
constinit ModuleVar contents_quantity_var = module_var(vaskfuel::quantity_token);
constinit ModuleVar contents_attitude_var = module_var(vaskfuel::attitude_token);

// Working values of contents_needle_cb, each written before it is read.
constinit double contents_value = 0;          // reading, then gallons, then the needle value
constinit double contents_flight_pos = 0;     // needle value in level attitude
constinit double contents_ground_pos = 0;     // needle value with the tail on the ground
constinit double contents_ground_weight = 0;  // attitude reading, then the tail-down weight

// A weight beyond this would let the blend overflow into infinity minus
// infinity; such an attitude reading (infinity, say) counts as unreadable.
constexpr double largest_weight = 1e300;

// The needle's limits: 50 and above is 50; anything not above 0 (NaN too) is +0.
// Quiet comparisons, so a NaN raises nothing with FPU exceptions unmasked.
double limited(double value) {
    if (std::isgreaterequal(value, vaskfuel::full_gallons)) value = vaskfuel::full_gallons;
    if (!std::isgreater(value, vaskfuel::empty_gallons)) value = 0.0;
    return value;
}

}  // namespace

constinit GaugeHeader vaskfuel_gauge = gauge_header("vaskfuel", contents_elements, contents_mouse_rects.data());

double STDCALL contents_needle_cb(NeedleElement*) {
    host_read_var(&contents_quantity_var);
    contents_value = contents_quantity_var.value;
    host_read_var(&contents_attitude_var);
    contents_ground_weight = contents_attitude_var.value;

    contents_value = limited(contents_value * vaskfuel::gallons_per_reading);
    contents_flight_pos = contents_value;
    contents_ground_pos = vaskfuel::ground_position(contents_flight_pos);

    // 0 in level attitude, 1 with the tail on the ground; not limited.
    contents_ground_weight = -(contents_ground_weight / -vaskfuel::tail_down_attitude);
    if (!std::isless(std::fabs(contents_ground_weight), largest_weight))
        contents_ground_weight = std::numeric_limits<double>::quiet_NaN();

    contents_value = (1.0 - contents_ground_weight) * contents_flight_pos +
                     contents_ground_weight * contents_ground_pos;
    contents_value = limited(contents_value);
    return contents_value;
}
