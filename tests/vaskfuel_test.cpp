// "vaskfuel": its records and its attitude-compensated needle value.
#include <float.h>

#include <cmath>
#include <limits>
#include <string>

#include "gauges/vaskfuel.h"
#include "model/dial.h"
#include "tests/test_module.h"

namespace {

using Vaskfuel = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t quantity_token = 387;
constexpr uint32_t attitude_token = 77;

NeedleElement* needle() { return element_at<NeedleElement>("vaskfuel", 1); }

// The needle value for one pair of readings, with the FPU's invalid-operation,
// divide-by-zero and overflow exceptions unmasked: a fault fails the test.
double needle_value(double quantity, double attitude) {
    bench::set_var(quantity_token, quantity);
    bench::set_var(attitude_token, attitude);
    NeedleElement* hand = needle();
    const unsigned saved = _controlfp(0, 0);
    _clearfp();
    _controlfp(_EM_INEXACT | _EM_UNDERFLOW | _EM_DENORMAL, _MCW_EM);
    const double value = hand->value_function(hand);
    _clearfp();
    _controlfp(saved, _MCW_EM);
    return value;
}

// The quantity reading that the dial's 0.83 turns into exactly `gallons`.
double quantity_for(double gallons) {
    double q = gallons / 0.83;
    while (q * 0.83 < gallons) q = std::nextafter(q, inf);
    while (q * 0.83 > gallons) q = std::nextafter(q, -inf);
    return q;
}

TEST_F(Vaskfuel, ChainIsFaceNeedleCoverSharingOneFailureList) {
    GaugeHeader* gauge = gauge_named("vaskfuel");
    const auto elements = bench::chain(gauge);
    ASSERT_EQ(elements.size(), 3u);
    struct Expected {
        uint32_t kind, id;
        Point position, pivot_offset;
        uint32_t flags;
    };
    const Expected expected[] = {
        {element_static_image, 0x2800, {0, 0}, {0, 0}, 0x1},
        {element_needle, 0x3000, {78, 95}, {27, 3}, 0x3},
        {element_static_image, 0x2900, {0, 0}, {0, 0}, 0x1},
    };
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const ElementHeader& e = *elements[i];
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.resource_id, expected[i].id);
        EXPECT_EQ(e.position.x, expected[i].position.x);
        EXPECT_EQ(e.position.y, expected[i].position.y);
        EXPECT_EQ(e.pivot_offset.x, expected[i].pivot_offset.x);
        EXPECT_EQ(e.pivot_offset.y, expected[i].pivot_offset.y);
        EXPECT_EQ(e.previous_position.x | e.previous_position.y, 0);
        EXPECT_EQ(e.image_flags, expected[i].flags);
        EXPECT_EQ(e.gauge, gauge);
        EXPECT_EQ(e.previous, nullptr);
        EXPECT_EQ(e.special_flags, 0u);
        EXPECT_EQ(e.reserved, 0u);
        EXPECT_EQ(e.failures, elements[0]->failures) << "all three share one list";
    }
    // Each element holds the next as its only child; the cover plate ends the chain.
    EXPECT_EQ(elements[0]->children[1], nullptr);
    EXPECT_EQ(elements[1]->children[0], elements[2]) << "the cover plate is the needle's child";
    EXPECT_EQ(elements[1]->children[1], nullptr);
    EXPECT_EQ(elements[2]->children, nullptr);
    for (uint32_t word : reinterpret_cast<StaticImageElement*>(elements[0])->sim_words) EXPECT_EQ(word, 0u);
    for (uint32_t word : reinterpret_cast<StaticImageElement*>(elements[2])->sim_words) EXPECT_EQ(word, 0u);

    const FailureRecord* failures = elements[0]->failures;
    const FailureRecord rows[] = {{20, 2, 0}, {10, 1, 0}, {0, 0, 0}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(failures[i].key, rows[i].key);
        EXPECT_EQ(failures[i].action, rows[i].action);
        EXPECT_EQ(failures[i].reserved, 0u);
    }
}

TEST_F(Vaskfuel, NeedleHasNoSourceAndTurnsThirtySixDegreesPerUpdate) {
    const NeedleElement* hand = needle();
    EXPECT_EQ(hand->source.token, 0u);
    EXPECT_EQ(hand->max_travel, 36);
    EXPECT_NE(hand->value_function, nullptr);
    for (uint32_t word : hand->sim_words_a) EXPECT_EQ(word, 0u);
    for (uint32_t word : hand->sim_words_b) EXPECT_EQ(word, 0u);
    for (uint32_t word : hand->sim_words_c) EXPECT_EQ(word, 0u);
}

// The two rows aim beyond the arc band; their directions are the 0 and 50 marks.
TEST_F(Vaskfuel, CalibrationRowsAreTheOuterZeroAndFiftyMarks) {
    struct Row {
        Point point;
        double value, direction, distance;
    };
    const Row rows[] = {{{11, 56}, 0.0, 300.2, 77.5}, {{144, 56}, 50.0, 59.4, 76.7}};
    const NeedleElement* hand = needle();
    ASSERT_EQ(hand->calibration_rows, std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i + 1);
        const NonlinearityPoint& p = hand->calibration[i];
        EXPECT_EQ(p.point.x, rows[i].point.x);
        EXPECT_EQ(p.point.y, rows[i].point.y);
        EXPECT_EQ(p.value, rows[i].value);
        EXPECT_EQ(p.degrees, 0.0);
        EXPECT_NEAR(dial_direction(hand->header.position, p.point), rows[i].direction, 0.06);
        EXPECT_NEAR(std::hypot(p.point.x - 78, p.point.y - 95), rows[i].distance, 0.06);
    }
}

TEST_F(Vaskfuel, MouseListOnlyCarriesTheTankGaugesTooltip) {
    const MouseRect* rows = gauge_named("vaskfuel")->mouse_rects;
    const uint32_t kinds[] = {1, 3, 0};
    const uint32_t help_ids[] = {0xab26, 0, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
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

// Quantity readings turn into gallons (x 0.83, held to 0-50); level attitude
// shows them on the outer scale, -12.5 where the inner scale shows them, and
// the needle moves linearly with attitude beyond both, held to 0-50 again.
TEST_F(Vaskfuel, NeedleValueBlendsBothScalesByAttitude) {
    const double q25 = quantity_for(25);
    const double q50 = quantity_for(50);
    struct Case {
        double quantity, attitude, value;
    };
    const Case cases[] = {
        // Empty: outer 0 in level attitude, inner 0 (outer 7) tail down.
        {0, 0, 0},
        {0, -12.5, 7},
        {0, -6.25, 3.5},
        // 41.5 gallons.
        {50, 0, 41.5},
        {50, -12.5, 36.88},
        {40, -6.25, 32.052},
        // The 50-gallon limit, reached at 50 / 0.83 and held beyond it.
        {q50, 0, 50},
        {q50, -6.25, 46.5},
        {q50, -12.5, 43},
        {61, 0, 50},
        {1e6, -12.5, 43},
        {inf, 0, 50},
        // At 25 gallons both scales agree, whatever the attitude.
        {q25, 0, 25},
        {q25, -3, 25},
        {q25, -12.5, 25},
        {q25, -25, 25},
        {q25, 12.5, 25},
        // The weight is not limited: twice tail-down, and nose-down.
        {0, -25, 14},
        {q50, -25, 36},
        {0, 12.5, 0},
        {q50, 12.5, 50},
        // Negative, -0 and NaN quantities are 0 gallons.
        {-10, 0, 0},
        {-10, -12.5, 7},
        {-inf, -12.5, 7},
        {-0.0, 0, 0},
        {nan, 0, 0},
        {nan, -12.5, 7},
        {-nan, -12.5, 7},
        // An unreadable attitude gives 0.
        {50, nan, 0},
        {0, nan, 0},
        {q50, -nan, 0},
        {50, inf, 0},
        {50, -inf, 0},
        {0, -inf, 0},
        {q25, inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("quantity " + std::to_string(c.quantity) + ", attitude " + std::to_string(c.attitude));
        const double value = needle_value(c.quantity, c.attitude);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 50.0);
        EXPECT_FALSE(value == 0 && std::signbit(value)) << "the lower limit gives +0";
    }
}

TEST_F(Vaskfuel, EachCallReadsQuantityThenAttitudeIntoItsOwnRecords) {
    NeedleElement* hand = needle();
    const ModuleVar* first_quantity = nullptr;
    const ModuleVar* first_attitude = nullptr;
    for (double quantity : {12.0, 48.0}) {
        bench::service_log().clear();
        needle_value(quantity, -3.0);
        const auto& reads = bench::service_log().reads;
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[0].token, quantity_token);
        EXPECT_EQ(reads[1].token, attitude_token);
        EXPECT_NE(reads[0].var, reads[1].var);
        EXPECT_NE(reads[0].var, &hand->source) << "standalone records, not the needle's source";
        EXPECT_NE(reads[1].var, &hand->source);
        EXPECT_EQ(reads[0].var->value, quantity);
        EXPECT_EQ(reads[1].var->value, -3.0);
        if (!first_quantity) {
            first_quantity = reads[0].var;
            first_attitude = reads[1].var;
        }
        EXPECT_EQ(reads[0].var, first_quantity) << "the same module record on every call";
        EXPECT_EQ(reads[1].var, first_attitude);
        EXPECT_TRUE(bench::service_log().events.empty());
    }
    // The element is not read: the function works without one.
    bench::service_log().clear();
    bench::set_var(quantity_token, 50);
    bench::set_var(attitude_token, 0);
    EXPECT_DOUBLE_EQ(hand->value_function(nullptr), 41.5);
    EXPECT_EQ(bench::service_log().reads.size(), 2u);
}

TEST_F(Vaskfuel, NeedleValueDependsOnlyOnThisCallsReadings) {
    struct Readings {
        double quantity, attitude;
    };
    const Readings before[] = {{0, 0}, {1e6, -25}, {nan, nan}, {-inf, inf}, {30, 12.5}, {50, -1e300}};
    const Readings now[] = {{0, -12.5}, {50, -6.25}, {20, 0}, {nan, -12.5}};
    for (const Readings& n : now) {
        const double expected = needle_value(n.quantity, n.attitude);
        for (const Readings& b : before) {
            SCOPED_TRACE(std::to_string(b.quantity) + ", " + std::to_string(b.attitude) + " before " +
                         std::to_string(n.quantity) + ", " + std::to_string(n.attitude));
            needle_value(b.quantity, b.attitude);
            EXPECT_EQ(needle_value(n.quantity, n.attitude), expected);
        }
    }
}

}  // namespace
