// The bench's catalogue and value sets against the built module: the tokens
// it reads, what its dials show for a value typed in the catalogue's units,
// the fuel cock's areas labelled by the events they send, and the warnings
// for tokens no gauge reads. The catalogue's and the value sets' own reading
// is tested natively (tests/core).
#include <cmath>

#include "bench/core/catalogue.h"
#include "bench/core/values.h"
#include "bench/sim/area_labels.h"
#include "bench/sim/module_values.h"
#include "bench/sim/run.h"
#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/fuel_selector.h"
#include "gauges/tanks.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"
#include "tests/test_module.h"

namespace {

using Catalogue = ModuleTest;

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

// The shipped moment in flight gives every variable the module reads (what
// it holds is tested natively, in tests/core/values_test.cpp).
TEST_F(Catalogue, ShippedFlightValuesGiveEveryTokenTheModuleReads) {
    std::vector<uint32_t> given;
    for (const auto& value : bench::flight_values().values) given.push_back(value.first);
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, bench::tokens_read(module_under_test()));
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
