#include "bench/core/number.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "bench/core/error.h"
#include "bench/core/text.h"

namespace bench {

namespace {

bool is_digit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Whether digits start here: a digit, or a point before one.
bool digits_start(std::string_view text, bool hex) {
    if (!text.empty() && text[0] == '.') text.remove_prefix(1);
    return !text.empty() && is_digit(text[0], hex);
}

// What comes before the digits: a sign, then 0x or 0X where hex is allowed.
struct Head {
    bool negative = false;
    bool hex = false;
};

Head take_head(std::string_view& text, bool hex_allowed) {
    Head head;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        head.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (hex_allowed && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        head.hex = true;
        text.remove_prefix(2);
    }
    return head;
}

// Whether a number too far out for a double is too large rather than too
// small: where its first significant digit stands, plus its exponent (e, in
// tens; p, in twos, each hex digit standing for four).
bool too_large(std::string_view number, bool hex) {
    long long place = 0;  // of the first significant digit: 0 the units, -1 the first after the point
    bool significant = false, point = false;
    size_t i = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            point = true;
        } else if (!is_digit(c, hex)) {
            break;
        } else if (point) {
            if (!significant) {
                --place;
                significant = c != '0';
            }
        } else if (significant) {
            ++place;
        } else {
            significant = c != '0';
        }
    }
    long long exponent = 0;
    if (i < number.size()) {  // e or p
        const bool negative = ++i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        for (; i < number.size() && is_digit(number[i], false); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    return (hex ? place * 4 : place) + exponent >= 0;
}

// How much of `text` a hex number takes: hex digits, a point and more, then
// p, an optional sign and decimal digits (the exponent only when digits
// follow). The library's reader is given no more, since it also takes a
// second sign (0x1p+-4).
size_t hex_length(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_digit(text[i], true)) ++i;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && is_digit(text[i], true);) ++i;
    if (i < text.size() && (text[i] == 'p' || text[i] == 'P')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j], false)) {
            while (j < text.size() && is_digit(text[j], false)) ++j;
            i = j;
        }
    }
    return i;
}

enum class Fault { none, not_integer, out_of_range };

struct Whole {
    long long value = 0;
    Fault fault = Fault::none;
};

Whole whole_number(std::string_view text, bool hex_allowed) {
    text = trim(text);
    const Head head = take_head(text, hex_allowed);
    if (text.empty() || !is_digit(text[0], head.hex)) return {.value = 0, .fault = Fault::not_integer};
    unsigned long long magnitude = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), magnitude, head.hex ? 16 : 10);
    if (end != text.data() + text.size()) return {.value = 0, .fault = Fault::not_integer};
    if (fault != std::errc() || magnitude > (head.negative ? 1ull << 63 : (unsigned long long)LLONG_MAX))
        return {.value = 0, .fault = Fault::out_of_range};
    return {.value = head.negative ? (long long)(0 - magnitude) : (long long)magnitude, .fault = Fault::none};
}

}  // namespace

std::optional<Leading> leading_number(std::string_view text, const NumberForm& form) {
    size_t lead = 0;
    trim(text, &lead);
    text.remove_prefix(lead);
    const Head head = take_head(text, form.hex);
    const bool word = !head.hex && form.special && !text.empty() && std::string_view("nNiI").find(text[0]) != std::string_view::npos;
    if (!word && !digits_start(text, head.hex)) return std::nullopt;
    const std::chars_format format = head.hex       ? std::chars_format::hex
                                     : form.exponent ? std::chars_format::general
                                                     : std::chars_format::fixed;
    double value = 0;
    const char* const end_of_text = text.data() + text.size();
    const auto [end, fault] =
        std::from_chars(text.data(), head.hex ? text.data() + hex_length(text) : end_of_text, value, format);
    if (fault == std::errc::invalid_argument) return std::nullopt;
    // Out of range, from_chars leaves the value alone: one too small is zero,
    // one too large is marked so.
    bool large = false;
    if (fault == std::errc::result_out_of_range) {
        large = too_large(std::string_view(text.data(), size_t(end - text.data())), head.hex);
        value = large ? HUGE_VAL : 0.0;
    }
    return Leading{.value = head.negative ? -value : value,
                   .rest = std::string_view(end, size_t(end_of_text - end)),
                   .too_large = large};
}

std::optional<double> read_number(std::string_view text, const NumberForm& form) {
    const std::optional<Leading> number = leading_number(text, form);
    if (!number || number->too_large || !trim(number->rest).empty()) return std::nullopt;
    return number->value;
}

std::string number_fault(std::string_view text, const NumberForm& form) {
    const std::optional<Leading> number = leading_number(text, form);
    if (number && number->too_large)
        return std::string("is too large: numbers go up to 1.8e308") + (form.special ? ", or write inf" : "");
    return "is not a number";
}

double parse_number(std::string_view text, const std::string& what, const NumberForm& form) {
    const std::optional<double> number = read_number(text, form);
    if (!number) throw Error(what + " " + in_quotes(text) + " " + number_fault(text, form));
    return *number;
}

std::optional<long long> read_integer(std::string_view text, bool hex) {
    const Whole whole = whole_number(text, hex);
    if (whole.fault != Fault::none) return std::nullopt;
    return whole.value;
}

long long parse_integer(std::string_view text, const std::string& what, long long low, long long high) {
    const Whole whole = whole_number(text, true);
    if (whole.fault == Fault::not_integer) throw Error(what + " " + in_quotes(text) + " is not an integer (decimal or 0x-hex)");
    if (whole.fault == Fault::out_of_range || whole.value < low || whole.value > high)
        throw Error(what + " " + std::string(trim(text)) + " is out of range: give " + std::to_string(low) + " to " +
                    std::to_string(high));
    return whole.value;
}

}  // namespace bench
