// "Airspeed": where its calibration rows point, and its value function.
#include <cmath>
#include <limits>

#include "model/dial.h"
#include "tests/test_module.h"

namespace {

using Airspeed = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

NeedleElement* needle() { return element_at<NeedleElement>("Airspeed", 1); }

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
