// "brake": one dial, three needles - the large "BRAKES" needle over the top
// and the small "PORT" and "STARB" needles in the lower half.
#include "gauges/brake.h"

#include <cmath>

#include "gauges/record_builders.h"
#include "gauges/gauges.h"

// Declared ahead of the records because each needle stores the address of its callback, while the
// bodies stand at the end, after scaled.
double STDCALL brake_main_needle_cb(NeedleElement* needle);
double STDCALL brake_port_needle_cb(NeedleElement* needle);
double STDCALL brake_starb_needle_cb(NeedleElement* needle);

namespace {

constinit FailureRecord brake_failures[] = {failure(20, 2), failure_end};

constinit std::array<NonlinearityPoint, brake::main_scale.size()> brake_main_calibration = brake::main_scale;
constinit std::array<NonlinearityPoint, brake::port_scale.size()> brake_port_calibration = brake::port_scale;
constinit std::array<NonlinearityPoint, brake::starb_scale.size()> brake_starb_calibration = brake::starb_scale;

constinit std::array<MouseRect, 3> brake_mouse_rects = tooltip_mouse_rects(brake::help_id);

// The records run from the innermost element outward, since each child list takes the address of
// an element already defined.
constinit NeedleElement brake_starb_needle = needle({
    .resource_id = BMP_BRAKE_STARB_NEEDLE,
    .pivot = brake::starb_pivot,
    .pivot_offset = brake::small_needle_pivot,
    .gauge = &brake_gauge,
    .children = nullptr,
    .failures = brake_failures,
    .token = brake::starb_token,
    .calibration = brake_starb_calibration,
    .max_travel = brake::max_travel,
    .value_function = brake_starb_needle_cb,
});

// The elements form a chain, not siblings: the face holds the main needle, which holds port, which
// holds starboard. A null pointer closes each list.
constinit ElementHeader* brake_port_children[] = {&brake_starb_needle.header, nullptr};

constinit NeedleElement brake_port_needle = needle({
    .resource_id = BMP_BRAKE_PORT_NEEDLE,
    .pivot = brake::port_pivot,
    .pivot_offset = brake::small_needle_pivot,
    .gauge = &brake_gauge,
    .children = brake_port_children,
    .failures = brake_failures,
    .token = brake::port_token,
    .calibration = brake_port_calibration,
    .max_travel = brake::max_travel,
    .value_function = brake_port_needle_cb,
});

constinit ElementHeader* brake_main_children[] = {&brake_port_needle.header, nullptr};

constinit NeedleElement brake_main_needle = needle({
    .resource_id = BMP_BRAKE_MAIN_NEEDLE,
    .pivot = brake::main_pivot,
    .pivot_offset = brake::main_needle_pivot,
    .gauge = &brake_gauge,
    .children = brake_main_children,
    .failures = brake_failures,
    .token = brake::main_token,
    .calibration = brake_main_calibration,
    .max_travel = brake::max_travel,
    .value_function = brake_main_needle_cb,
});

constinit ElementHeader* brake_face_children[] = {&brake_main_needle.header, nullptr};

constinit StaticImageElement brake_face = static_image({
    .resource_id = BMP_BRAKE_FACE,
    .position = {0, 0},
    .gauge = &brake_gauge,
    .children = brake_face_children,
    .failures = brake_failures,
});

constinit ElementHeader* brake_elements[] = {&brake_face.header, nullptr};

// reading x top / full, multiplication first, nothing limited. A reading so
// large that its product could overflow a double is divided first instead, so
// no input raises an FPU overflow; NaN and infinities pass through quietly.
double scaled(double reading, double top, double full) {
    // A main reading of 8000 gives 8000 x 60 / 16000 = 30. The test uses the magnitude, so large
    // negative readings are caught too.
    if (std::isless(std::fabs(reading), 1e300)) return reading * top / full;
    // At 1e307 the product with 60 would pass the largest double, about 1.8e308; dividing by 16000
    // first keeps it near 3.75e304. NaN also lands here, because isless is false for it.
    return reading / full * top;
}

}  // namespace

// Outside the unnamed namespace because the elements above already point back to it by this name;
// they need only its address, so the circle of references is still constant-initialized.
constinit GaugeHeader brake_gauge = gauge_header("brake", brake_elements, brake_mouse_rects.data());

double STDCALL brake_main_needle_cb(NeedleElement* needle) { return scaled(needle->source.value, brake::main_top, brake::main_full_reading); }
double STDCALL brake_port_needle_cb(NeedleElement* needle) {
    return scaled(needle->source.value, brake::small_top, brake::small_full_reading);
}
// Same formula as port, although the starboard table lists its values from 12 down to 0: the
// reversed direction lives in the calibration alone. A reading of 16000 gives 6 on both.
double STDCALL brake_starb_needle_cb(NeedleElement* needle) {
    return scaled(needle->source.value, brake::small_top, brake::small_full_reading);
}
