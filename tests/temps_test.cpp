// "oiltemp" and "Radtemp": their records, their value functions and their pictures.
#include <float.h>

#include <cmath>
#include <limits>
#include <string>

#include "gauges/temps.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using Thermometers = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// What tells the two gauges apart.
struct Thermometer {
    const char* name;
    uint32_t face;
    uint32_t needle;
    uint32_t token;
    uint32_t help_id;
    size_t rows;
};
constexpr Thermometer thermometers[] = {
    {"oiltemp", 0x1800, 0x1900, 416, 0xa022, 6},
    {"Radtemp", 0x2000, 0x2100, 417, 0xab23, 7},
};

NeedleElement* needle_of(const char* gauge) { return element_at<NeedleElement>(gauge, 1); }

// The direction a needle points at for a value, as the simulator turns it:
// linear in angle between the two rows around the value, clockwise.
double pointing(const NeedleElement* needle, double value) {
    const Point pivot = needle->header.position;
    const NonlinearityPoint* rows = needle->calibration;
    for (uint32_t i = 0; i + 1 < needle->calibration_rows; ++i) {
        if (value > rows[i + 1].value) continue;
        const double from = dial_direction(pivot, rows[i].point);
        const double step = std::fmod(dial_direction(pivot, rows[i + 1].point) - from + 360.0, 360.0);
        const double t = (value - rows[i].value) / (rows[i + 1].value - rows[i].value);
        return std::fmod(from + t * step, 360.0);
    }
    return dial_direction(pivot, rows[needle->calibration_rows - 1].point);
}

TEST_F(Thermometers, EachIsAFaceThenANeedleSharingItsOwnFailureList) {
    const FailureRecord* lists[2] = {};
    for (size_t g = 0; g < std::size(thermometers); ++g) {
        const Thermometer& t = thermometers[g];
        SCOPED_TRACE(t.name);
        GaugeHeader* gauge = gauge_named(t.name);
        ASSERT_NE(gauge, nullptr);
        const auto elements = bench::chain(gauge);
        ASSERT_EQ(elements.size(), 2u);
        const ElementHeader& face = *elements[0];
        const ElementHeader& hand = *elements[1];
        EXPECT_EQ(face.kind, element_static_image);
        EXPECT_EQ(face.resource_id, t.face);
        EXPECT_EQ(face.image_flags, 0x1u);
        EXPECT_EQ(face.position.x, 0);
        EXPECT_EQ(face.position.y, 0);
        EXPECT_EQ(face.pivot_offset.x | face.pivot_offset.y, 0);
        EXPECT_EQ(hand.kind, element_needle);
        EXPECT_EQ(hand.resource_id, t.needle);
        EXPECT_EQ(hand.image_flags, 0x3u);
        EXPECT_EQ(hand.position.x, 78);
        EXPECT_EQ(hand.position.y, 78);
        EXPECT_EQ(hand.pivot_offset.x, 19);
        EXPECT_EQ(hand.pivot_offset.y, 4);
        EXPECT_EQ(hand.children, nullptr);
        for (const ElementHeader* element : elements) {
            EXPECT_EQ(element->gauge, gauge);
            EXPECT_EQ(element->previous, nullptr);
            EXPECT_EQ(element->special_flags, 0u);
            EXPECT_EQ(element->reserved, 0u);
        }
        ASSERT_EQ(face.failures, hand.failures);
        const FailureRecord* failures = face.failures;
        EXPECT_EQ(failures[0].key, 20u);
        EXPECT_EQ(failures[0].action, 2u);
        EXPECT_EQ(failures[0].reserved, 0u);
        EXPECT_EQ(failures[1].key, 0u);
        EXPECT_EQ(failures[1].action, 0u);
        lists[g] = failures;

        const NeedleElement* needle = reinterpret_cast<const NeedleElement*>(&hand);
        EXPECT_EQ(needle->source.token, t.token);
        EXPECT_EQ(needle->max_travel, 36);
        EXPECT_EQ(needle->calibration_rows, t.rows);
        EXPECT_NE(needle->value_function, nullptr);
    }
    EXPECT_NE(lists[0], lists[1]) << "each gauge has a list of its own";
}

TEST_F(Thermometers, MouseListOnlyCarriesTheTooltip) {
    for (const Thermometer& t : thermometers) {
        const MouseRect* rows = gauge_named(t.name)->mouse_rects;
        const uint32_t kinds[] = {1, 3, 0};
        const uint32_t help_ids[] = {t.help_id, 0, 0};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(i + 1));
            EXPECT_EQ(rows[i].kind, kinds[i]);
            EXPECT_EQ(rows[i].help_id, help_ids[i]);
            EXPECT_EQ(rows[i].cursor, -1);
            EXPECT_EQ(rows[i].box.x | rows[i].box.y | rows[i].box.width | rows[i].box.height, 0);
            EXPECT_EQ(rows[i].mouse_flags, 0u);
            EXPECT_EQ(rows[i].event_id, 0u);
            EXPECT_EQ(rows[i].handler, nullptr);
            EXPECT_EQ(rows[i].data, nullptr);
        }
    }
}

// Each row's point, value, direction and distance from the pivot; the needle
// turns clockwise from row to row over the top, 314.6 degrees in all.
TEST_F(Thermometers, CalibrationRowsRunClockwiseOverTheTop) {
    struct Row {
        Point point;
        double value, direction, distance;
    };
    struct Table {
        const char* gauge;
        std::vector<Row> rows;
    };
    const Table tables[] = {
        {"oiltemp",
         {{{57, 128}, 0, 202.8, 54},
          {{40, 115}, 20, 225.8, 53},
          {{24, 78}, 40, 270.0, 54},
          {{57, 28}, 60, 337.2, 54},
          {{127, 58}, 80, 67.8, 53},
          {{98, 126}, 100, 157.4, 52}}},
        {"Radtemp",
         {{{57, 128}, 20, 202.8, 54},
          {{40, 115}, 40, 225.8, 53},
          {{28, 99}, 60, 247.2, 54},
          {{27, 56}, 80, 293.3, 56},
          {{57, 26}, 100, 338.0, 56},
          {{130, 57}, 120, 68.0, 56},
          {{98, 126}, 140, 157.4, 52}}},
    };
    for (const Table& table : tables) {
        const NeedleElement* needle = needle_of(table.gauge);
        ASSERT_NE(needle, nullptr);
        ASSERT_EQ(needle->calibration_rows, table.rows.size());
        const Point pivot = needle->header.position;
        double turned = 0;
        for (size_t i = 0; i < table.rows.size(); ++i) {
            const NonlinearityPoint& row = needle->calibration[i];
            const Row& expected = table.rows[i];
            SCOPED_TRACE(std::string(table.gauge) + " row " + std::to_string(i + 1));
            EXPECT_EQ(row.point.x, expected.point.x);
            EXPECT_EQ(row.point.y, expected.point.y);
            EXPECT_EQ(row.value, expected.value);
            EXPECT_EQ(row.degrees, 0.0);
            EXPECT_NEAR(dial_direction(pivot, row.point), expected.direction, 0.06);
            EXPECT_NEAR(std::hypot(row.point.x - pivot.x, row.point.y - pivot.y), expected.distance, 0.5);
            if (i == 0) continue;
            const NonlinearityPoint& previous = needle->calibration[i - 1];
            EXPECT_GT(row.value, previous.value);
            const double step =
                std::fmod(dial_direction(pivot, row.point) - dial_direction(pivot, previous.point) + 360.0, 360.0);
            EXPECT_GT(step, 0.0);
            EXPECT_LT(step, 180.0);
            turned += step;
        }
        EXPECT_NEAR(turned, 314.6, 0.06) << table.gauge;
    }
}

// Calls a value function with invalid-operation and divide-by-zero faults unmasked.
double call_unmasked(NeedleElement* needle) {
    const unsigned saved = _controlfp(0, 0);
    _clearfp();
    _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_OVERFLOW | _EM_DENORMAL, _MCW_EM);
    const double value = needle->value_function(needle);
    _clearfp();
    _controlfp(saved, _MCW_EM);
    return value;
}

// Rankine in, Celsius out, unlimited, from both functions alike.
TEST_F(Thermometers, ValueFunctionsConvertRankineToCelsius) {
    struct Case {
        double rankine;
        double celsius;  // NaN: a NaN result
        double within;
    };
    const Case cases[] = {
        {491.67, 0.0, 0.0},  // exactly: 0 °C, the oil dial's first row
        {527.67, 20.0, 1e-12},
        {671.67, 100.0, 1e-12},
        {743.67, 140.0, 1e-12},
        {0.0, -273.15, 1e-12},  // absolute zero, nothing limits it
        {-100.0, -328.7055555555556, 1e-9},
        {2000.0, 837.9611111111111, 1e-9},
        {1e308, 1e308 / 1.8, 1e294},
        {inf, inf, 0.0},
        {-inf, -inf, 0.0},
        {nan, nan, 0.0},
    };
    for (const char* gauge : {"oiltemp", "Radtemp"}) {
        NeedleElement* needle = needle_of(gauge);
        ASSERT_NE(needle, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gauge) + " reading " + std::to_string(c.rankine));
            needle->source.value = c.rankine;
            const double celsius = call_unmasked(needle);
            if (std::isnan(c.celsius)) {
                EXPECT_TRUE(std::isnan(celsius)) << celsius;
            } else if (std::isinf(c.celsius)) {
                EXPECT_EQ(celsius, c.celsius);
            } else if (c.within == 0.0) {
                EXPECT_EQ(celsius, c.celsius);
            } else {
                EXPECT_NEAR(celsius, c.celsius, c.within);
            }
        }
        needle->source.value = 0;
    }
    EXPECT_TRUE(bench::service_log().reads.empty()) << "the functions read only their own element";
    EXPECT_TRUE(bench::service_log().events.empty());
}

// One reading on both variables: the same Celsius value, but each dial places
// it on its own scale.
TEST_F(Thermometers, SameReadingPointsDifferentlyOnTheTwoDials) {
    struct Case {
        double rankine;
        double oil_direction;
        double rad_direction;
    };
    const Case cases[] = {
        {527.67, 225.8, 202.8},  // 20 °C
        {671.67, 157.4, 338.0},  // 100 °C
    };
    NeedleElement* oil = needle_of("oiltemp");
    NeedleElement* rad = needle_of("Radtemp");
    ASSERT_TRUE(oil && rad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rankine);
        bench::set_var(416, c.rankine);
        bench::set_var(417, c.rankine);
        bench::refresh(oil->source);
        bench::refresh(rad->source);
        // Stored as doubles, as the simulator stores them: x87 returns carry
        // extended precision until they are stored.
        volatile double oil_celsius = oil->value_function(oil);
        volatile double rad_celsius = rad->value_function(rad);
        EXPECT_EQ(oil_celsius, rad_celsius);
        EXPECT_NEAR(pointing(oil, oil_celsius), c.oil_direction, 0.06);
        EXPECT_NEAR(pointing(rad, rad_celsius), c.rad_direction, 0.06);
    }
    bench::sim_vars().erase(416);
    bench::sim_vars().erase(417);
    oil->source.value = rad->source.value = 0;
}

}  // namespace
