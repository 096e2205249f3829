// The one number reader and the typed values of the catalogue: the first byte
// picks the form and the token, the rest is the text.
#include <cmath>
#include <cstdint>
#include <optional>

#include "bench/core/catalogue.h"
#include "bench/core/error.h"
#include "bench/core/number.h"
#include "tests/fuzz/fuzz.h"

namespace {

// Plain == would fail a NaN that reads back as NaN and would let 0 pass for -0, so NaN matches NaN
// here and the signs must agree.
bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b); }

// The call may return or throw bench::Error with a well-formed message; an exception of another
// type is not caught here and ends the run.
template <typename Call>
void errors_only(Call call) {
    try {
        call();
    } catch (const bench::Error& error) {
        fuzz::check_message(error.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is nothing to pick from, and size - 1 would wrap around.
    if (size == 0) return 0;
    // Bits 0 to 2 set the form, bit 3 sets hex for the integer reader alone, and the high four
    // bits index the variables: 0x25 gives hex and special without exponent, a decimal integer,
    // and variables[2].
    const unsigned pick = data[0];
    const std::string_view text = fuzz::text(data + 1, size - 1);
    const bench::NumberForm form{.hex = bool(pick & 1), .exponent = bool(pick & 2), .special = bool(pick & 4)};

    if (const auto leading = bench::leading_number(text, form)) {
        // The rest must end where the text ends and be shorter than it, so a number takes at least
        // one character.
        const char* end = text.data() + text.size();
        fuzz::expect(leading->rest.data() + leading->rest.size() == end && leading->rest.size() < text.size(),
                     "the rest is not what follows the number");
    }
    const std::optional<double> number = bench::read_number(text, form);
    if (number) {
        fuzz::expect(!std::isinf(*number) || form.special, "an infinity read without nan/inf allowed");
        // What the bench writes reads back as the same number.
        const std::optional<double> back = bench::read_number(bench::format_number(*number));
        fuzz::expect(back && same(*back, *number), "format_number does not read back", bench::format_number(*number));
        // Plain decimal is a part of every form.
        const auto wider = bench::read_number(text);
        fuzz::expect(wider && same(*wider, *number), "a narrower form reads what the widest does not");
    }
    const bool hex = pick & 8;
    if (const auto integer = bench::read_integer(text, hex)) {
        const auto real = bench::read_number(text, {.hex = hex, .exponent = false, .special = false});
        fuzz::expect(real && *real == double(*integer), "an integer that reads as another number");
    }
    errors_only([&] { bench::parse_number(text, "value", form); });
    errors_only([&] { bench::parse_integer(text, "--updates", 0, 1000000); });
    errors_only([&] { bench::parse_token(text); });
    const auto variables = bench::variables();
    // The index runs from 0 to 15, and one past the table's end becomes token 999 instead of an
    // out-of-bounds read.
    const uint32_t token = (pick >> 4) < variables.size() ? variables[pick >> 4].token : 999;
    // format_dial gets only values that parse_value accepted for the same token, since a throw
    // skips it.
    errors_only([&] {
        const double value = bench::parse_value(token, text);
        (void)bench::format_dial(token, value);
    });
    errors_only([&] { bench::parse_value(token, text, "C"); });
    return 0;
}
