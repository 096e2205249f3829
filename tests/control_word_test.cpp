// The value functions under the x87 settings of the hosts that call them: 53-bit
// precision, as the simulator sets it (0x027F); 24-bit, as while a hardware
// renderer is active (0x007F); and 64-bit, where mingw programs start. In each,
// invalid operation and divide by zero are unmasked, as a host may leave them.
// At 53-bit every result equals the described arithmetic, done in its order in
// IEEE double precision, bit for bit; at 24-bit it agrees to single precision;
// nothing faults anywhere. The reference arithmetic below is compiled for SSE2,
// so it is plain IEEE double whatever the x87 is set to.
#include <windows.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/test_module.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Each called with the FPU's faults unmasked, as the test kit's policy has it.
struct Setting {
    const char* name;
    Precision precision;
    double tolerance;  // relative to the largest magnitude on the way; 0: bit for bit
};

const Setting precisions[] = {
    {"53-bit (0x027F)", Precision::bits53, 0},
    {"24-bit (0x007F)", Precision::bits24, 0x1p-21},  // a few single roundings
    {"64-bit (0x037F)", Precision::bits64, 0x1p-50},
};

uint16_t control_word() {
    uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

// Pending flags are cleared first, so that unmasking cannot raise an old one.
void set_control_word(uint16_t control) { asm volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory"); }

// What the description's arithmetic gives, and the largest magnitude it meets on
// the way (which bounds the rounding error at a lower precision).
struct Result {
    double value;
    double scale;
};

Result airspeed(double knots, double, double) {
    const double mph = knots * 1.150779;
    if (mph > 550) return {550, 550};
    if (mph < 0 || std::isnan(mph)) return {0, 0};
    return {mph, mph};
}

// A tank of no capacity reads empty: the module's choice where the division
// gives no finite value.
Result contents(double quantity, double capacity, double) {
    if (capacity == 0) return {0, 100};
    const double percent = quantity / capacity * 100;
    return {percent, std::fmax(std::fabs(percent), 100)};
}

Result empty(double quantity, double capacity, double) {
    if (capacity == 0) return {100, 100};
    const double fraction = quantity / capacity;
    return {(1 - fraction) * 100, 100 * std::fmax(std::fabs(fraction), 1)};
}

double dial_limits(double gallons) {
    if (gallons >= 50) gallons = 50;
    if (!(gallons > 0)) gallons = 0;
    return gallons;
}

Result attitude_compensated(double, double quantity, double attitude) {
    const double flight_pos = dial_limits(quantity * 0.83);
    const double ground_pos = flight_pos * 36 / 50 + 7;
    const double weight = -(attitude / 12.5);
    const double needle = (1 - weight) * flight_pos + weight * ground_pos;
    return {dial_limits(needle), 50 * std::fmax(std::fabs(weight), 1) + 50};
}

Result brake_large(double reading, double, double) {
    const double value = reading * 60 / 16000;
    return {value, std::fabs(value)};
}

Result brake_small(double reading, double, double) {
    const double value = reading * 12 / 32000;
    return {value, std::fabs(value)};
}

Result celsius(double rankine, double, double) {
    const double value = (rankine - 459.67 - 32) / 1.8;
    return {value, std::fmax(std::fabs(rankine), 491.67)};
}

// The needle's source, then the variables it refreshes itself, in the order it
// reads them; each reference takes the ones its function reads.
using Readings = std::vector<std::array<double, 3>>;

const Readings airspeeds = {{0}, {-0.0}, {0.1}, {40}, {100}, {123.4}, {333.3}, {477.93}, {477.94},
                            {550 / 1.150779}, {1000}, {-5}, {nan}, {inf}, {-inf}};
const Readings tanks = {{37.3, 91.7}, {12.7, 45.1}, {91.7, 91.7}, {0, 91.7}, {25, 100}, {150, 100},
                        {-10, 100}, {0.1, 3}, {0, 0}, {50, 0}, {nan, 100}, {50, nan}, {inf, 100}};
const Readings attitudes = {{0, 37.3, -3.7}, {0, 61.2, -7.3}, {0, 12.34, 5.5}, {0, 30.1, -12.5}, {0, 41.5, 0},
                            {0, 45, -25}, {0, 0, -25}, {0, 70, 12.5}, {0, nan, -3}, {0, 20, nan},
                            {0, 20, -inf}, {0, inf, 0}};
const Readings brakes = {{0}, {12345}, {1999}, {16000}, {8000}, {32000}, {40000}, {-800}, {0.7}, {nan}, {inf}};
const Readings temperatures = {{491.67}, {671.67}, {0}, {523.4}, {600.1}, {543.21}, {743.67}, {100.3}, {1234.5}, {5000.7}, {nan}, {-inf}};

struct Function {
    const char* gauge;
    size_t step;  // in drawing order, the face being 0
    uint32_t first_token, second_token;  // what it refreshes itself, 0 = none
    Result (*reference)(double, double, double);
    const Readings& readings;
};

const Function functions[] = {
    {"Airspeed", 1, 0, 0, airspeed, airspeeds},
    {"fuel0", 1, 290, 0, contents, tanks},
    {"fuel1", 1, 384, 0, empty, tanks},
    {"fuel1", 2, 292, 0, contents, tanks},
    {"fuel2", 1, 298, 0, contents, tanks},
    {"vaskfuel", 1, 387, 77, attitude_compensated, attitudes},
    {"brake", 1, 0, 0, brake_large, brakes},
    {"brake", 2, 0, 0, brake_small, brakes},
    {"brake", 3, 0, 0, brake_small, brakes},
    {"oiltemp", 1, 0, 0, celsius, temperatures},
    {"Radtemp", 1, 0, 0, celsius, temperatures},
};

bool same_bits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using ControlWord = ModuleTest;

TEST_F(ControlWord, ValueFunctionsGiveTheDescribedArithmeticAtEachPrecision) {
    for (const Function& f : functions) {
        NeedleElement* needle = element_at<NeedleElement>(f.gauge, f.step);
        ASSERT_NE(needle, nullptr);
        for (const auto& [source, first, second] : f.readings) {
            if (f.first_token) bench::set_var(f.first_token, first);
            if (f.second_token) bench::set_var(f.second_token, second);
            const Result expected = f.reference(source, first, second);
            for (const Setting& p : precisions) {
                char what[200];
                std::snprintf(what, sizeof what, "%s needle %u, source %.17g, variables %u = %.17g, %u = %.17g, at %s",
                              f.gauge, unsigned(f.step), source, unsigned(f.first_token), first,
                              unsigned(f.second_token), second, p.name);
                SCOPED_TRACE(what);
                needle->source.value = source;
                const double value = call_unmasked([&] { return needle->value_function(needle); }, what, p.precision);
                if (p.tolerance == 0 || std::isnan(expected.value) || std::isinf(expected.value))
                    EXPECT_TRUE(same_bits(value, expected.value)) << "got " << value << ", expected " << expected.value;
                else
                    EXPECT_NEAR(value, expected.value, expected.scale * p.tolerance);
            }
        }
        if (f.first_token) bench::sim_vars().erase(f.first_token);
        if (f.second_token) bench::sim_vars().erase(f.second_token);
    }
}

// The lever's value is the recorded position, a small whole number, exactly.
TEST_F(ControlWord, SelectorGivesThePositionAtEachPrecision) {
    GaugeHeader* gauge = gauge_named("fuel_selector");
    ASSERT_NE(gauge, nullptr);
    IconElement* lever = element_at<IconElement>("fuel_selector", 1);
    ASSERT_NE(lever, nullptr);
    auto at = [&](const Setting& p) {
        return call_unmasked([&] { return lever->value_function(lever); }, std::string("fuel_selector lever at ") + p.name,
                             p.precision);
    };
    std::set<double> positions;
    for (MouseRect* row = gauge->mouse_rects; row->kind != mouse_end; ++row) {
        if (!row->handler) continue;
        MousePoint point{row->box.x + row->box.width / 2, row->box.y + row->box.height / 2};
        row->handler(&point, row->mouse_flags);
        const double position = at(precisions[0]);
        for (const Setting& p : precisions) EXPECT_TRUE(same_bits(at(p), position)) << p.name;
        EXPECT_EQ(position, std::floor(position));
        positions.insert(position);
    }
    EXPECT_EQ(positions, (std::set<double>{0, 1, 2, 3, 4, 5}));
}

// ---- the bench, as the host ------------------------------------------------

uint16_t seen_by_service = 0;
ServiceEntry bench_entries[bench::service_table_size];

void STDCALL watch_read_var(ModuleVar* var) {
    seen_by_service = control_word();
    reinterpret_cast<void(STDCALL*)(ModuleVar*)>(bench_entries[40])(var);
}

void STDCALL watch_send_event(uint32_t event, uint32_t value) {
    seen_by_service = control_word();
    reinterpret_cast<void(STDCALL*)(uint32_t, uint32_t)>(bench_entries[36])(event, value);
}

// The bench runs every call into the module at the simulator's control word,
// whatever its caller's, and gives the caller's back. Observed from inside the
// module's calls, through the service entries they use.
TEST_F(ControlWord, BenchCallsTheModuleAtTheSimulatorsControlWord) {
    std::memcpy(bench_entries, bench::service_table(), sizeof bench_entries);
    ServiceEntry watched[bench::service_table_size];
    std::memcpy(watched, bench_entries, sizeof watched);
    watched[40] = reinterpret_cast<ServiceEntry>(watch_read_var);
    watched[36] = reinterpret_cast<ServiceEntry>(watch_send_event);
    ImportRow& row = module_under_test().import_table[0];
    row.services = watched;

    GaugeHeader* selector = gauge_named("fuel_selector");
    ASSERT_NE(selector, nullptr);
    const MouseRect* area = selector->mouse_rects;
    while (area->kind != mouse_end && !area->handler) ++area;
    ASSERT_NE(area->handler, nullptr);
    struct Call {
        const char* what;
        std::function<void()> call;
    };
    const Call calls[] = {
        {"vaskfuel value function", [] { bench::call_value_function(*element_at<NeedleElement>("vaskfuel", 1)); }},
        {"fuel0 value function", [] { bench::call_value_function(*element_at<NeedleElement>("fuel0", 1)); }},
        {"fuel_selector mouse handler",
         [&] { bench::call_mouse_handler(*area, selector, {area->box.x + 1, area->box.y + 1}, area->mouse_flags); }},
    };
    for (uint16_t caller : {uint16_t(0x037F), uint16_t(0x007F), uint16_t(0x027F & ~0x0005)}) {  // the last with invalid operation and zero divide unmasked
        for (const Call& c : calls) {
            SCOPED_TRACE(testing::Message() << c.what << ", caller's control word 0x" << std::hex << caller);
            seen_by_service = 0;
            const uint16_t outside = control_word();
            set_control_word(caller);
            c.call();
            const uint16_t after = control_word();
            set_control_word(outside);
            // 53-bit precision, round to nearest, every exception masked: the simulator's.
            EXPECT_EQ(seen_by_service, 0x027F) << "the module ran at control word 0x" << std::hex << seen_by_service;
            EXPECT_EQ(after, caller) << "the caller's control word is not given back";
        }
    }
    row.services = bench::service_table();
}

}  // namespace
