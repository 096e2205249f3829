#include "gauges/tank_contents.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "module/services.h"

namespace {

// Readings are taken and copied as bits and checked for NaN before any FPU
// instruction touches them: merely loading a signalling NaN raises the
// invalid-operation exception.
uint64_t bits_of(const double& value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr bool is_nan(uint64_t bits) {
    constexpr uint64_t exponent = 0x7ff0000000000000, fraction = 0x000fffffffffffff;
    return (bits & exponent) == exponent && (bits & fraction) != 0;
}

// Quotients are held to this size, so that neither the quotient nor the dial
// value made from it can overflow.
constexpr double largest_quotient = 1e298;

// quantity / capacity, computed only where that is an ordinary finite number.
// A tank with no capacity (zero, infinite or NaN) and a quantity that is NaN
// both read as an empty tank; a quotient beyond the double range (an infinite
// quantity, or a huge one over a tiny capacity) is held at largest_quotient.
// Only quiet comparisons, so nothing here raises an FPU exception.
double fullness(uint64_t quantity_bits, uint64_t capacity_bits) {
    if (is_nan(quantity_bits) || is_nan(capacity_bits)) return 0.0;
    const double quantity = std::bit_cast<double>(quantity_bits);
    const double capacity = std::bit_cast<double>(capacity_bits);
    const double size = std::fabs(capacity);
    if (!std::isgreater(size, 0.0) || !std::isless(size, HUGE_VAL)) return 0.0;
    const double amount = std::fabs(quantity);
    const bool too_large = std::isgreater(amount, size) && (std::isless(size, 1.0)
                                                               ? std::isgreater(amount, size * largest_quotient)
                                                               : std::isgreater(amount / largest_quotient, size));
    if (too_large) return std::signbit(quantity) == std::signbit(capacity) ? largest_quotient : -largest_quotient;
    return quantity / capacity;
}

}  // namespace

double tank_dial_value(const NeedleElement* needle, ModuleVar* capacity_var, double* capacity, TankDial dial) {
    const uint64_t quantity = bits_of(needle->source.value);
    host_read_var(capacity_var);
    std::memcpy(capacity, &capacity_var->value, sizeof *capacity);
    const double full = fullness(quantity, bits_of(*capacity));
    return dial == dial_empty ? (1.0 - full) * 100.0 : full * 100.0;
}
