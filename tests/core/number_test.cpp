// The one reader of numbers: every number a user types or a file holds goes
// through it, so each rule is a row here: blanks, signs, hex, exponents,
// nan and inf, numbers too far out for a double, and junk.
#include "bench/core/number.h"

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "tests/core/errors_and_folders.h"

namespace {

using bench::NumberForm;

constexpr NumberForm every_form{};
constexpr NumberForm no_special{.hex = true, .exponent = true, .special = false};
constexpr NumberForm plain = bench::plain_decimal;

const std::string many_zeros(400, '0');

// The same double, telling -0 from 0 and every nan alike.
bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b); }

TEST(Numbers, RealsReadByTheirForm) {
    const struct {
        std::string text;
        NumberForm form;
        std::optional<double> value;  // nullopt: not a number of that form
    } cases[] = {
        // Blanks around a number, never inside it.
        {" 12 ", plain, 12},
        {"\t-3\r", plain, -3},
        {"1 2", every_form, std::nullopt},
        {"- 5", every_form, std::nullopt},
        {"", every_form, std::nullopt},
        {"  ", every_form, std::nullopt},
        // Decimal: a sign, a point on either side, leading zeros.
        {"10.5", plain, 10.5},
        {"+.5", plain, 0.5},
        {"5.", plain, 5},
        {"007", plain, 7},
        {"-0", plain, -0.0},
        {"1e3", every_form, 1000},
        {"2.5E-2", every_form, 0.025},
        {"1e3", plain, std::nullopt},
        // Hex, where allowed.
        {"0x10", every_form, 16},
        {"0X1a", every_form, 26},
        {"-0x10", every_form, -16},
        {"0x1.8p1", every_form, 3},
        {"0x10", plain, std::nullopt},
        {"0x", every_form, std::nullopt},
        {"0x-5", every_form, std::nullopt},
        {"0xg", every_form, std::nullopt},
        {"0xinf", every_form, std::nullopt},
        // Found by fuzzing: the library's hex reader takes two signs.
        {"0xFp+-4", every_form, std::nullopt},
        {"0x1p-+4", every_form, std::nullopt},
        {"0x1p", every_form, std::nullopt},
        {"0xFp+-4001111111111111111111111111111", every_form, std::nullopt},
        // nan and inf, where allowed.
        {"nan", every_form, NAN},
        {"NaN", every_form, NAN},
        {"inf", every_form, HUGE_VAL},
        {"-Infinity", every_form, -HUGE_VAL},
        {"inf", no_special, std::nullopt},
        {"nan", plain, std::nullopt},
        // Too small for a double: zero, with its sign; too large: refused
        // (number_fault says so, below).
        {"1e400", every_form, std::nullopt},
        {"-1e400", every_form, std::nullopt},
        {"1e-400", every_form, 0.0},
        {"-1e-400", every_form, -0.0},
        {"0x1p2000", every_form, std::nullopt},
        {"0x1p-2000", every_form, 0.0},
        {"0x0.0001p-1060", every_form, 0.0},
        {"0x1" + many_zeros + "p-500", every_form, std::nullopt},
        {"0x0." + many_zeros + "1p500", every_form, 0.0},
        {"1" + many_zeros, plain, std::nullopt},
        {"0." + many_zeros + "1", plain, 0.0},
        {"0." + many_zeros + "1e500", every_form, 1e99},
        {"5e-324", every_form, 5e-324},
        // Junk.
        {"12abc", every_form, std::nullopt},
        {"--5", every_form, std::nullopt},
        {"+-5", every_form, std::nullopt},
        {"1.2.3", every_form, std::nullopt},
        {"e5", every_form, std::nullopt},
        {".", every_form, std::nullopt},
        {"5e", every_form, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const std::optional<double> value = bench::read_number(c.text, c.form);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << (value ? *value : 0);
        if (value) {
            EXPECT_TRUE(same(*value, *c.value)) << *value;
        }
    }
}

// A number followed by more (a unit): the number, and what follows as it is.
TEST(Numbers, LeadingNumbersLeaveTheRest) {
    const struct {
        const char* text;
        double value;
        const char* rest;
    } cases[] = {
        {"75C", 75, "C"}, {" 75 degC ", 75, " degC "}, {"0x1C", 28, ""}, {"5e", 5, "e"},
        {"1e3kn", 1000, "kn"}, {"infC", HUGE_VAL, "C"}, {"-1e-400 mph", -0.0, " mph"},
        {"0xFp+-4", 15, "p+-4"}, {"0x1.8p1 R", 3, " R"}, {"0x1pC", 1, "pC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto number = bench::leading_number(c.text);
        ASSERT_TRUE(number);
        EXPECT_TRUE(same(number->value, c.value)) << number->value;
        EXPECT_EQ(number->rest, c.rest);
    }
    for (const char* none : {"C", "", "-", "0x", ".e1"}) EXPECT_FALSE(bench::leading_number(none)) << none;
}

TEST(Numbers, IntegersAreDecimalOrHexWithinTheirRange) {
    const struct {
        std::string text;
        long long low, high;
        std::optional<long long> value;  // nullopt: refused, saying `says`
        std::string says;
    } cases[] = {
        {"61", 1, 100, 61, ""},
        {" 61 ", 1, 100, 61, ""},
        {"+61", 1, 100, 61, ""},
        {"010", 0, 100, 10, ""},
        {"0x1A0", 0, 1000, 416, ""},
        {"-0x10", -100, 0, -16, ""},
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, LLONG_MAX, ""},
        {"-9223372036854775808", LLONG_MIN, LLONG_MAX, LLONG_MIN, ""},
        {"0x", 0, 100, std::nullopt, "N \"0x\" is not an integer (decimal or 0x-hex)"},
        {"0o17", 0, 100, std::nullopt, "N \"0o17\" is not an integer"},
        {"1.5", 0, 100, std::nullopt, "N \"1.5\" is not an integer"},
        {"1e3", 0, 10000, std::nullopt, "N \"1e3\" is not an integer"},
        {"6 1", 0, 100, std::nullopt, "N \"6 1\" is not an integer"},
        {"", 0, 100, std::nullopt, "N \"\" is not an integer"},
        {"--5", -10, 10, std::nullopt, "N \"--5\" is not an integer"},
        {"0x-5", -10, 10, std::nullopt, "N \"0x-5\" is not an integer"},
        {"nan", 0, 100, std::nullopt, "N \"nan\" is not an integer"},
        {"0", 1, 4294967295, std::nullopt, "N 0 is out of range: give 1 to 4294967295"},
        {"-5", 1, 100, std::nullopt, "N -5 is out of range: give 1 to 100"},
        {"0x100000000", 0, 0xffffffff, std::nullopt, "N 0x100000000 is out of range"},
        {"9223372036854775808", LLONG_MIN, LLONG_MAX, std::nullopt, "N 9223372036854775808 is out of range"},
        {"-9223372036854775809", LLONG_MIN, LLONG_MAX, std::nullopt, "N -9223372036854775809 is out of range"},
        {"18446744073709551616", 0, 100, std::nullopt, "N 18446744073709551616 is out of range: give 0 to 100"},
        {"0x1FFFFFFFFFFFFFFFF", 0, 100, std::nullopt, "N 0x1FFFFFFFFFFFFFFFF is out of range"},
        // Found by fuzzing: the blanks around it were quoted too, a vertical tab breaking the line.
        {"\v99999999999999999999\f", 0, 100, std::nullopt, "N 99999999999999999999 is out of range: give 0 to 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        if (c.value) {
            EXPECT_EQ(bench::parse_integer(c.text, "N", c.low, c.high), *c.value);
        } else {
            EXPECT_TRUE(throws_error([&] { bench::parse_integer(c.text, "N", c.low, c.high); }, c.says));
        }
    }
    EXPECT_EQ(bench::read_integer("12", false), 12);
    EXPECT_FALSE(bench::read_integer("0x10", false)) << "hex only where allowed";
    EXPECT_FALSE(bench::read_integer("99999999999999999999")) << "beyond long long";
}

TEST(Numbers, RealsThatAreNotNumbersAreNamed) {
    EXPECT_EQ(bench::parse_number(" 0x1p1 ", "--time-limit"), 2.0);
    const struct {
        std::string text;
        NumberForm form;
        std::string says;
    } cases[] = {
        {"2 s", every_form, "--time-limit \"2 s\" is not a number"},
        {"1e400", every_form, "--time-limit \"1e400\" is too large: numbers go up to 1.8e308, or write inf"},
        {"-0x1p1024", every_form, "--time-limit \"-0x1p1024\" is too large: numbers go up to 1.8e308, or write inf"},
        {"1" + many_zeros, plain, "--time-limit \"1" + many_zeros + "\" is too large: numbers go up to 1.8e308"},
        // A control character is shown, never printed: the message stays one whole line.
        {std::string("1\0" "2", 3), every_form, "--time-limit \"1\\x002\" is not a number"},
        {"1\n2", every_form, "--time-limit \"1\\x0A2\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_TRUE(throws_error([&] { bench::parse_number(c.text, "--time-limit", c.form); }, c.says));
        EXPECT_FALSE(contains(bench::number_fault(c.text, plain), "inf")) << "plain decimal takes no inf";
    }
}

}  // namespace
