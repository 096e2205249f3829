// "Airspeed": its records and its value function.
#include <cmath>
#include <limits>

#include "model/dial.h"
#include "tests/test_module.h"

namespace {

using Airspeed = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

NeedleElement* needle() { return element_at<NeedleElement>("Airspeed", 1); }

TEST_F(Airspeed, ChainIsFaceThenNeedleSharingOneFailureList) {
    GaugeHeader* gauge = gauge_named("Airspeed");
    const auto elements = bench::chain(gauge);
    ASSERT_EQ(elements.size(), 2u);
    const ElementHeader& face = *elements[0];
    const ElementHeader& hand = *elements[1];
    EXPECT_EQ(face.kind, element_static_image);
    EXPECT_EQ(face.resource_id, 0x1000u);
    EXPECT_EQ(face.image_flags, 0x1u);
    EXPECT_EQ(face.position.x, 0);
    EXPECT_EQ(face.position.y, 0);
    EXPECT_EQ(hand.kind, element_needle);
    EXPECT_EQ(hand.resource_id, 0x1100u);
    EXPECT_EQ(hand.image_flags, 0x3u);
    EXPECT_EQ(hand.position.x, 79);
    EXPECT_EQ(hand.position.y, 77);
    EXPECT_EQ(hand.pivot_offset.x, 28);
    EXPECT_EQ(hand.pivot_offset.y, 7);
    EXPECT_EQ(hand.children, nullptr) << "a missing child list is an empty reference";
    for (const ElementHeader* element : elements) {
        EXPECT_EQ(element->gauge, gauge);
        EXPECT_EQ(element->special_flags, 0u);
        EXPECT_EQ(element->reserved, 0u);
    }
    ASSERT_EQ(face.failures, hand.failures);
    const FailureRecord* failures = face.failures;
    EXPECT_EQ(failures[0].key, 21u);
    EXPECT_EQ(failures[0].action, 2u);
    EXPECT_EQ(failures[0].reserved, 0u);
    EXPECT_EQ(failures[1].key, 0u);
    EXPECT_EQ(failures[1].action, 0u);
}

TEST_F(Airspeed, NeedleReadsAirspeedAndTurnsSixDegreesPerUpdate) {
    const NeedleElement* hand = needle();
    EXPECT_EQ(hand->source.token, 61u);
    EXPECT_EQ(hand->max_travel, 6);
    EXPECT_EQ(hand->calibration_rows, 12u);
    EXPECT_NE(hand->value_function, nullptr);
}

// Directions of the calibration points from the pivot, as printed on the face.
TEST_F(Airspeed, CalibrationRowsPointAtTheirMarks) {
    struct Row {
        double value, direction;
    };
    const Row rows[] = {{0, 180.0},   {50, 180.0},  {100, 247.7}, {150, 312.6}, {200, 17.6},  {250, 82.9},
                        {300, 150.6}, {350, 215.3}, {400, 283.6}, {450, 350.4}, {500, 54.2},  {550, 132.6}};
    const NeedleElement* hand = needle();
    ASSERT_EQ(hand->calibration_rows, std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const NonlinearityPoint& point = hand->calibration[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(point.value, rows[i].value);
        EXPECT_EQ(point.degrees, 0.0);
        EXPECT_NEAR(dial_direction(hand->header.position, point.point), rows[i].direction, 0.06);
        const double distance = std::hypot(point.point.x - 79, point.point.y - 77);
        EXPECT_GE(distance, 63.0);
        EXPECT_LE(distance, 68.5);
    }
}

TEST_F(Airspeed, MouseListOnlyCarriesTheTooltip) { expect_tooltip_only(gauge_named("Airspeed"), 0xab02); }

TEST_F(Airspeed, ValueFunctionConvertsKnotsAndHoldsTheDialRange) {
    struct Case {
        double knots;
        double mph;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {40.0, 40.0 * 1.150779},
        {100.0, 115.0779},
        {477.93, 477.93 * 1.150779},
        {477.94, 550.0},
        {1000.0, 550.0},
        {550.0 / 1.150779, 550.0},
        {-5.0, 0.0},
        {nan, 0.0},
        {-nan, 0.0},
        {inf, 550.0},
        {-inf, 0.0},
    };
    NeedleElement* hand = needle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knots);
        hand->source.value = c.knots;
        const double mph = hand->value_function(hand);
        EXPECT_DOUBLE_EQ(mph, c.mph);
        EXPECT_LE(mph, 550.0);
    }
    // Zero keeps its sign: both are returned unchanged.
    for (double zero : {0.0, -0.0}) {
        hand->source.value = zero;
        const double mph = hand->value_function(hand);
        EXPECT_EQ(mph, 0.0);
        EXPECT_EQ(std::signbit(mph), std::signbit(zero));
    }
    EXPECT_TRUE(bench::service_log().reads.empty()) << "the function reads only its own element";
}

}  // namespace
