// The bench's catalogue of simulation variables and key events, and its value
// sets: checked against the built module (what it reads, what its dials show
// for a value typed in the catalogue's units) and against the fuel cock's
// geometry header.
#include <windows.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "bench/core/catalogue.h"
#include "bench/sim/run.h"
#include "bench/core/values.h"
#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/fuel_selector.h"
#include "gauges/tanks.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"
#include "tests/test_module.h"

namespace {

using Catalogue = ModuleTest;

std::string temp_file(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + "brenik-catalogue-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// What a needle's value function returns for the variables set, as the
// simulator calls it: its source variable refreshed first.
double dial_reading(const char* gauge, size_t element) {
    NeedleElement* needle = element_at<NeedleElement>(gauge, element);
    if (needle->source.token) bench::refresh(needle->source);
    return bench::call_value_function(*needle);
}

TEST_F(Catalogue, NamesExactlyTheTokensTheModuleReads) {
    std::vector<uint32_t> named;
    for (const bench::Variable& variable : bench::variables()) {
        named.push_back(variable.token);
        EXPECT_FALSE(variable.name.empty());
        EXPECT_FALSE(variable.unit.empty()) << variable.token;
        ASSERT_FALSE(variable.units.empty()) << variable.token;
        EXPECT_EQ(variable.units[0].scale, 1.0) << variable.token << ": the first unit is the simulator's own";
        EXPECT_EQ(variable.units[0].offset, 0.0) << variable.token;
    }
    std::sort(named.begin(), named.end());
    EXPECT_EQ(bench::tokens_read(module_under_test()), named);
    EXPECT_TRUE(bench::service_log().reads.empty()) << "finding the tokens leaves the service log as it was";
}

// A value typed in a catalogue unit shows on the dial as the catalogue says.
TEST_F(Catalogue, ValuesTypedInEitherUnitLandOnTheDialAsDescribed) {
    struct Case {
        const char* gauge;
        size_t needle;  // element index in drawing order
        std::vector<std::pair<uint32_t, const char*>> typed;
        double dial;
        const char* shown;
    };
    const Case cases[] = {
        {"Airspeed", 1, {{airspeed::token, "150 mph"}}, 150.0, "150.0 mph"},
        {"Airspeed", 1, {{airspeed::token, "130"}}, 149.6, "149.6 mph"},
        {"Airspeed", 1, {{airspeed::token, "240.76 km/h"}}, 149.6, "149.6 mph"},
        {"oiltemp", 1, {{oiltemp::token, "75 C"}}, 75.0, "75.0 C"},
        {"oiltemp", 1, {{oiltemp::token, "167 F"}}, 75.0, "75.0 C"},
        {"Radtemp", 1, {{radtemp::token, "363.15 K"}}, 90.0, "90.0 C"},
        {"vaskfuel", 1, {{vaskfuel::quantity_token, "10"}, {vaskfuel::attitude_token, "0 deg"}}, 8.3, "8.3 gal"},
        {"brake", 1, {{brake::main_token, "8000"}}, 30.0, "30.0 of 60"},
        {"brake", 2, {{brake::port_token, "16000"}}, 6.0, "6.0 of 12"},
        {"brake", 3, {{brake::starb_token, "32000"}}, 12.0, "12.0 of 12"},
        {"fuel0", 1, {{tanks::main_tank.quantity_token, "25"}, {tanks::main_tank.capacity_token, "100 gal"}},
         25.0, "25.0 %"},
        {"fuel1", 1, {{tanks::nose_tank.quantity_token, "25"}, {tanks::nose_tank.capacity_token, "100"}},
         75.0, "75.0 % empty"},
        {"fuel1", 2, {{tanks::left_tank.quantity_token, "10"}, {tanks::left_tank.capacity_token, "40"}},
         25.0, "25.0 %"},
        {"fuel2", 1, {{tanks::right_tank.quantity_token, "50"}, {tanks::right_tank.capacity_token, "50"}},
         100.0, "100.0 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gauge + std::string(" ") + c.typed.front().second);
        for (const auto& [token, text] : c.typed) bench::set_var(token, bench::parse_value(token, text));
        NeedleElement* needle = element_at<NeedleElement>(c.gauge, c.needle);
        const uint32_t token = needle->source.token ? needle->source.token : c.typed.front().first;
        const double dial = dial_reading(c.gauge, c.needle);
        EXPECT_NEAR(dial, c.dial, 0.05);
        EXPECT_EQ(bench::format_dial(token, dial), c.shown);
        for (const auto& typed : c.typed) bench::set_var(typed.first, 0);
    }
    bench::service_log().clear();
}

TEST(CatalogueParsing, TypedValuesTakeNumbersSpecialValuesAndUnits) {
    struct Case {
        uint32_t token;
        const char* text;
        double value;
    };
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
    EXPECT_TRUE(std::isnan(bench::parse_value(61, "nan")));
    EXPECT_TRUE(std::isnan(bench::parse_value(416, "NaN C")));
    EXPECT_EQ(bench::parse_value(61, "inf"), HUGE_VAL);
    EXPECT_EQ(bench::parse_value(61, "-inf"), -HUGE_VAL);
    EXPECT_EQ(bench::parse_value(61, "-Infinity"), -HUGE_VAL);
    EXPECT_EQ(bench::parse_value(61, "1e400"), HUGE_VAL) << "too large for a double: as large as there is";
    EXPECT_TRUE(std::signbit(bench::parse_value(61, "-0")));
    EXPECT_NEAR(bench::parse_value(416, "20", "C"), 527.67, 1e-9) << "a default unit for plain numbers";

    struct Bad {
        uint32_t token;
        const char* text;
        const char* says;
    };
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
    EXPECT_EQ(bench::parse_token("0xffffffff"), 0xffffffffu);
    for (const char* bad : {"", "0", "-5", "61a", "0x", "0x100000000", "4294967296", "6 1", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(bench::parse_token(bad), bench::Error);
    }
}

TEST(CatalogueParsing, NumbersAreWrittenShortAndReadBackExactly) {
    for (double value : {626.67, 0.1, 130.0, -3.0, 1e300, 5e-324, -0.0, 491.67 + 75 * 1.8, HUGE_VAL, -HUGE_VAL}) {
        const std::string text = bench::format_number(value);
        SCOPED_TRACE(text);
        const double back = bench::parse_value(61, text);
        EXPECT_EQ(back, value);
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    EXPECT_EQ(bench::format_number(626.67), "626.67");
    EXPECT_EQ(bench::format_number(std::nan("")), "nan");
    EXPECT_EQ(bench::format_number(-std::nan("")), "nan");
}

TEST(CatalogueText, DescribesEachVariableWithItsUnitsAndUnknownsPlainly) {
    EXPECT_EQ(bench::describe_variable(61), "61 airspeed, knots -> miles per hour");
    EXPECT_EQ(bench::describe_variable(416), "416 oil temperature, degrees Rankine -> degrees Celsius");
    EXPECT_TRUE(contains(bench::describe_variable(77), "pitch attitude, degrees (nose-up negative"));
    EXPECT_EQ(bench::describe_variable(290), "290 MAIN tank capacity, gallons");
    EXPECT_EQ(bench::describe_variable(999), "999 (not in the catalogue)");
    EXPECT_EQ(bench::variable_name(999), "token 999");
    EXPECT_EQ(bench::describe_event(65960), "65960 (fuel selector to NOSE RIGHT)");
    EXPECT_EQ(bench::describe_event(1234), "1234");
    EXPECT_EQ(bench::format_dial(999, 2.25), "2.2");
}

// The fuel cock's areas are labelled by the events their handlers send; the
// labels match the plate's, and labelling leaves the lever where it was.
TEST_F(Catalogue, FuelCockAreasAreLabelledAsOnThePlateAndTheLeverStays) {
    GaugeHeader* gauge = gauge_named("fuel_selector");
    IconElement* lever = element_at<IconElement>("fuel_selector", 1);
    for (fuel_selector::Position start : {fuel_selector::all, fuel_selector::off, fuel_selector::nose_left}) {
        SCOPED_TRACE(start);
        const MouseBox& box = fuel_selector::settings[start].box;
        bench::click(gauge, {box.x + 1, box.y + 1});
        bench::service_log().clear();
        const std::vector<bench::AreaLabel> labels = bench::label_areas(gauge);
        ASSERT_EQ(labels.size(), fuel_selector::position_count);
        for (const fuel_selector::Setting& setting : fuel_selector::settings) {
            const auto found = std::find_if(labels.begin(), labels.end(), [&](const bench::AreaLabel& label) {
                return label.area->box.x == setting.box.x && label.area->box.y == setting.box.y;
            });
            ASSERT_NE(found, labels.end()) << setting.label.text;
            EXPECT_EQ(found->label, setting.label.text);
            ASSERT_EQ(found->events.size(), 1u);
            EXPECT_EQ(found->events[0].event_id, setting.event);
        }
        EXPECT_EQ(bench::call_value_function(*lever), double(start)) << "the lever is put back";
        EXPECT_TRUE(bench::service_log().events.empty()) << "labelling sends nothing the log keeps";
    }
    bench::click(gauge, {fuel_selector::settings[fuel_selector::all].box.x + 1, fuel_selector::settings[0].box.y + 1});
    bench::service_log().clear();
}

// ---- value sets --------------------------------------------------------------

TEST_F(Catalogue, ShippedFlightValuesGiveEveryTokenTheModuleReads) {
    const bench::ValueSet& flight = bench::flight_values();
    std::vector<uint32_t> given;
    for (const auto& [token, value] : flight.values) {
        given.push_back(token);
        EXPECT_TRUE(std::isfinite(value)) << token;
    }
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, bench::tokens_read(module_under_test()));
    EXPECT_NEAR(*flight.find(416), 626.67, 1e-9) << "written as 75 C";
    EXPECT_EQ(*flight.find(61), 130.0);
    for (uint32_t capacity : {290u, 292u, 298u, 384u}) EXPECT_GT(*flight.find(capacity), 0) << capacity;

    // The file beside the sources is what the bench carries.
    std::ifstream in(BRENIK_SOURCE_DIR "/bench/flight.values", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), bench::flight_values_text());
}

TEST(ValueSets, ReadCommentsBlankLinesUnitsAndLaterValuesWin) {
    const bench::ValueSet set =
        bench::parse_values("# heading\r\n\r\n61=130\r\n  416 = 75 C   # oil\n0x131=nan\n61=140\n77=-inf", "v.txt");
    ASSERT_EQ(set.values.size(), 4u);
    EXPECT_EQ(set.values[0], (std::pair<uint32_t, double>{61, 140}));
    EXPECT_NEAR(set.values[1].second, 626.67, 1e-9);
    EXPECT_EQ(set.values[2].first, 305u);
    EXPECT_TRUE(std::isnan(set.values[2].second));
    EXPECT_EQ(set.values[3].second, -HUGE_VAL);
}

TEST(ValueSets, ErrorsNameTheSourceLineAndColumn) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"61=130\n  61", "v.txt, line 2, column 3: write TOKEN=VALUE"},
        {"x=5", "v.txt, line 1, column 1: token \"x\" is not a whole number"},
        {"0=5", "v.txt, line 1, column 1: token \"0\" must be a positive"},
        {"# c\n61= fast\r", "v.txt, line 2, column 5: value \"fast\" is not a number"},
        {"416=75 X", "v.txt, line 1, column 5: value \"75 X\": unit \"X\""},
        {"61=", "v.txt, line 1, column 4: value \"\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(throws_error([&] { bench::parse_values(c.text, "v.txt"); }, c.says));
    }
}

TEST(ValueSets, SavedSetsReadBackExactlyAndAFailedSaveSaysWhere) {
    bench::ValueSet set;
    for (const auto& [token, value] : std::vector<std::pair<uint32_t, double>>{
             {61, 130.1}, {416, 491.67 + 75 * 1.8}, {77, -0.0}, {999, 1e-300}, {305, HUGE_VAL}})
        set.set(token, value);
    set.set(320, std::nan(""));
    const std::string path = temp_file("saved.values");
    bench::save_values(path, set, "saved by the test");
    const bench::ValueSet back = bench::load_values(path);
    ASSERT_EQ(back.values.size(), set.values.size());
    for (size_t i = 0; i < set.values.size(); ++i) {
        EXPECT_EQ(back.values[i].first, set.values[i].first);
        const double a = back.values[i].second, b = set.values[i].second;
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << set.values[i].first;
        EXPECT_EQ(std::signbit(a), std::signbit(b)) << set.values[i].first;
    }
    const std::string text = bench::format_values(set, "saved by the test");
    EXPECT_TRUE(contains(text, "# saved by the test\n")) << text;
    EXPECT_TRUE(contains(text, "# oil temperature, degrees Rankine (75.00 C)")) << text;
    EXPECT_TRUE(contains(text, "# token 999")) << text;
    // Saving again replaces the file whole and leaves no temporary file.
    set.set(61, 99);
    bench::save_values(path, set, "");
    EXPECT_EQ(*bench::load_values(path).find(61), 99.0);
    EXPECT_EQ(GetFileAttributesA((path + ".saving").c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(path.c_str());

    const std::string nowhere = temp_file("no-such-folder") + "\\x.values";
    EXPECT_TRUE(throws_error([&] { bench::save_values(nowhere, set, ""); }, nowhere));
    EXPECT_TRUE(throws_error([&] { bench::load_values(nowhere); }, nowhere + ": cannot read"));
}

TEST(ValueSets, TokensNoGaugeReadsAreWarnedAboutWithWhatIsRead) {
    const std::vector<uint32_t> read{61, 77};
    EXPECT_EQ(bench::unread_warnings({61, 77, 61}, read, "--set", "Brenik.gau"), "");
    const std::string text = bench::unread_warnings({999, 61, 416, 999}, read, "--set", "C:\\gauges\\Brenik.gau");
    EXPECT_EQ(text,
              "warning: --set: no gauge of Brenik.gau reads token 999 (not in the catalogue); it reads 61, 77\n"
              "warning: --set: no gauge of Brenik.gau reads token 416 (oil temperature); it reads 61, 77\n");
}

}  // namespace
