// The bench's catalogue of simulation variables and key events: values typed
// in the variables' units, tokens, numbers written back, and the designer's
// descriptions. What the built module makes of them is tested under Wine
// (tests/catalogue_module_test.cpp).
#include "bench/core/catalogue.h"

#include <cmath>

#include "tests/core/errors_and_folders.h"

namespace {

TEST(CatalogueParsing, TypedValuesTakeNumbersSpecialValuesAndUnits) {
    struct Case {
        uint32_t token;
        const char* text;
        // In the variable's own unit, whatever unit was typed: degrees Rankine for 416, knots for
        // 61.
        double value;
    };
    // 75 C becomes 75 * 1.8 + 491.67 = 626.67 R, and -273.15 C comes to 0. A number without a unit
    // is taken as already in the variable's unit, so 626.67 and 626.67 R agree.
    const Case cases[] = {
        {416, "75 C", 626.67},  {416, "75C", 626.67},   {416, "75 c", 626.67},     {416, " 75 degC ", 626.67},
        {416, "75 \xc2\xb0" "C", 626.67}, {416, "626.67", 626.67}, {416, "626.67 R", 626.67}, {416, "-273.15 C", 0},
        {61, "0x10", 16},       {61, "-0x10", -16},     {61, "+5", 5},             {61, "1e3", 1000},
        {61, "100 mph", 86.897624}, {61, "100 kt", 100}, {999, "12.5", 12.5},      {77, "-12.5 deg", -12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(bench::parse_value(c.token, c.text), c.value, 1e-6);
    }
    // NaN equals nothing, itself included, so it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(bench::parse_value(61, "nan")));
    EXPECT_TRUE(std::isnan(bench::parse_value(416, "NaN C")));
    EXPECT_EQ(bench::parse_value(61, "inf"), HUGE_VAL);
    EXPECT_EQ(bench::parse_value(61, "-inf"), -HUGE_VAL);
    EXPECT_EQ(bench::parse_value(61, "-Infinity"), -HUGE_VAL);
    // A typed infinity is accepted, but a finite number that overflows a double is an error and
    // does not turn into infinity.
    EXPECT_TRUE(throws_error([] { bench::parse_value(61, "1e400 mph"); }, "value \"1e400 mph\" is too large: numbers go up to 1.8e308"));
    EXPECT_EQ(bench::parse_value(61, "1e-400"), 0.0) << "too small for a double: 0";
    // -0 compares equal to 0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(bench::parse_value(61, "-0")));
    // 20 * 1.8 + 491.67 = 527.67: the third argument stands in for the unit that the text leaves
    // out.
    EXPECT_NEAR(bench::parse_value(416, "20", "C"), 527.67, 1e-9) << "a default unit for plain numbers";

    struct Bad {
        uint32_t token;
        const char* text;
        const char* says;
    };
    // The faults differ: a text without a number is refused as such even when it is a unit name,
    // like C. A unit the variable does not take is answered with those it does, and 999 and 322
    // take none.
    const Bad bad[] = {
        {61, "", "is not a number"},          {61, "fast", "is not a number"},
        {61, "--5", "is not a number"},       {61, "0x", "is not a number"},
        {61, "C", "is not a number"},         {416, "75 X", "unit \"X\" is not one oil temperature (416) takes: R, C, F, K"},
        {61, "130 C", "takes: kn, mph, km/h, kt"}, {999, "5 C", "token 999 takes (it takes plain numbers)"},
        {322, "5 psi", "it takes plain numbers"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_TRUE(throws_error([&] { bench::parse_value(b.token, b.text); }, b.says));
    }
}

TEST(CatalogueParsing, TokensAreDecimalOrHexPositive32BitNumbers) {
    EXPECT_EQ(bench::parse_token("61"), 61u);
    EXPECT_EQ(bench::parse_token("0x1A0"), 416u);
    EXPECT_EQ(bench::parse_token(" 305 "), 305u);
    // The largest token, 4294967295; one more, 0x100000000, is refused below and not wrapped round
    // to 0.
    EXPECT_EQ(bench::parse_token("0xffffffff"), 0xffffffffu);
    EXPECT_EQ(bench::parse_token("+61"), 61u);
    // Text that is no integer and an integer outside the range get different messages, so 0 and -5
    // count as readable but out of range.
    const struct {
        const char* text;
        const char* says;
    } bad[] = {
        {"", "token \"\" is not an integer (decimal or 0x-hex)"},
        {"61a", "token \"61a\" is not an integer"},
        {"0x", "token \"0x\" is not an integer"},
        {"6 1", "token \"6 1\" is not an integer"},
        {"1.5", "token \"1.5\" is not an integer"},
        {"0", "token 0 is out of range: give 1 to 4294967295"},
        {"-5", "token -5 is out of range: give 1 to 4294967295"},
        {"0x100000000", "token 0x100000000 is out of range"},
        {"4294967296", "token 4294967296 is out of range"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        EXPECT_TRUE(throws_error([&] { bench::parse_token(b.text); }, b.says));
    }
}

TEST(CatalogueParsing, NumbersAreWrittenShortAndReadBackExactly) {
    // The hard cases for a round trip: 5e-324 is the smallest positive double, and the computed
    // sum may differ from the literal 626.67 in its last bits, which the text would then have to
    // show.
    for (double value : {626.67, 0.1, 130.0, -3.0, 1e300, 5e-324, -0.0, 491.67 + 75 * 1.8, HUGE_VAL, -HUGE_VAL}) {
        const std::string text = bench::format_number(value);
        SCOPED_TRACE(text);
        // Token 61 and no unit, so the number comes back without any conversion.
        const double back = bench::parse_value(61, text);
        EXPECT_EQ(back, value);
        // The equality above cannot tell -0.0 from 0.0.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    EXPECT_EQ(bench::format_number(626.67), "626.67");
    EXPECT_EQ(bench::format_number(std::nan("")), "nan");
    // The sign of a NaN is dropped, so both print alike.
    EXPECT_EQ(bench::format_number(-std::nan("")), "nan");
}

TEST(CatalogueText, DescribesEachVariableWithItsUnitsAndUnknownsPlainly) {
    EXPECT_EQ(bench::describe_variable(61), "61 airspeed, knots -> miles per hour");
    EXPECT_EQ(bench::describe_variable(416), "416 oil temperature, degrees Rankine -> degrees Celsius");
    EXPECT_TRUE(contains(bench::describe_variable(77), "pitch attitude, degrees (nose-up negative"));
    EXPECT_EQ(bench::describe_variable(290), "290 MAIN tank capacity, gallons");
    // A token outside the catalogue still gets a text, never an error.
    EXPECT_EQ(bench::describe_variable(999), "999 (not in the catalogue)");
    EXPECT_EQ(bench::variable_name(999), "token 999");
    EXPECT_EQ(bench::describe_event(65960), "65960 (fuel selector to NOSE RIGHT)");
    EXPECT_EQ(bench::describe_event(1234), "1234");
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3; the even digit is expected, so
    // rounding halves up would fail here.
    EXPECT_EQ(bench::format_dial(999, 2.25), "2.2");
}

}  // namespace
