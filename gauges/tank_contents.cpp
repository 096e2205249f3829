#include "gauges/tank_contents.h"

#include <cmath>
#include <limits>

#include "gauges/boundary.h"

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

double tank_dial_value(const NeedleElement* needle, ModuleVar* capacity_var, double* capacity, TankDial dial) {
    host_read_var(capacity_var);
    *capacity = capacity_var->value;
    const double full = fullness(needle->source.value, *capacity);
    return dial == dial_empty ? (1.0 - full) * 100.0 : full * 100.0;
}
