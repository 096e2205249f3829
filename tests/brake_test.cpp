// "brake": its records, its three value functions and its pictures.
#include <float.h>

#include <array>
#include <cmath>
#include <limits>

#include "model/dial.h"
#include "tests/test_module.h"

namespace {

using Brake = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double huge = std::numeric_limits<double>::max();

// Elements in drawing order.
enum : size_t { face = 0, large = 1, port = 2, starb = 3 };

NeedleElement* needle(size_t n) { return element_at<NeedleElement>("brake", n); }

// The clockwise turn from one dial direction to another, in [0, 360).
double clockwise(double from, double to) { return std::fmod(to - from + 360.0, 360.0); }

TEST_F(Brake, ChainIsFaceLargePortStarboardSharingOneFailureList) {
    GaugeHeader* gauge = gauge_named("brake");
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->elements[1], nullptr);
    const auto elements = bench::chain(gauge);
    ASSERT_EQ(elements.size(), 4u);
    struct Expected {
        uint32_t kind, bitmap, flags;
        Point position, pivot_offset;
    };
    const Expected expected[] = {
        {element_static_image, 0x2200, 0x1, {0, 0}, {0, 0}},
        {element_needle, 0x2500, 0x3, {76, 76}, {6, 10}},
        {element_needle, 0x2400, 0x3, {68, 90}, {6, 9}},
        {element_needle, 0x2300, 0x3, {86, 90}, {6, 9}},
    };
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const ElementHeader& e = *elements[i];
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.resource_id, expected[i].bitmap);
        EXPECT_EQ(e.image_flags, expected[i].flags);
        EXPECT_EQ(e.position.x, expected[i].position.x);
        EXPECT_EQ(e.position.y, expected[i].position.y);
        EXPECT_EQ(e.pivot_offset.x, expected[i].pivot_offset.x);
        EXPECT_EQ(e.pivot_offset.y, expected[i].pivot_offset.y);
        EXPECT_EQ(e.previous_position.x | e.previous_position.y, 0);
        EXPECT_EQ(e.gauge, gauge);
        EXPECT_EQ(e.previous, nullptr);
        EXPECT_EQ(e.special_flags, 0u);
        EXPECT_EQ(e.reserved, 0u);
        EXPECT_EQ(e.failures, elements[0]->failures) << "all four elements share one list";
        // Each child list holds exactly the next element: starboard is drawn
        // over port, port over the large needle, the large needle over the face.
        if (i + 1 < elements.size()) {
            ASSERT_NE(e.children, nullptr);
            EXPECT_EQ(e.children[0], elements[i + 1]);
            EXPECT_EQ(e.children[1], nullptr);
        } else {
            EXPECT_EQ(e.children, nullptr) << "the starboard needle is drawn last";
        }
    }
    const FailureRecord* failures = elements[0]->failures;
    EXPECT_EQ(failures[0].key, 20u);
    EXPECT_EQ(failures[0].action, 2u);
    EXPECT_EQ(failures[0].reserved, 0u);
    EXPECT_EQ(failures[1].key, 0u);
    EXPECT_EQ(failures[1].action, 0u);
    EXPECT_EQ(failures[1].reserved, 0u);
    for (uint32_t word : reinterpret_cast<StaticImageElement*>(elements[0])->sim_words) EXPECT_EQ(word, 0u);
}

TEST_F(Brake, NeedlesReadTheirTokensAndTurnOneDegreePerUpdate) {
    struct Expected {
        size_t element;
        uint32_t token;
        std::array<NonlinearityPoint, 2> rows;
    };
    const Expected expected[] = {
        {large, 322, {{{.point = {21, 76}, .value = 0, .degrees = 0}, {.point = {128, 76}, .value = 60, .degrees = 0}}}},
        {port, 320, {{{.point = {59, 130}, .value = 0, .degrees = 0}, {.point = {46, 57}, .value = 12, .degrees = 0}}}},
        {starb, 321, {{{.point = {104, 57}, .value = 12, .degrees = 0}, {.point = {92, 130}, .value = 0, .degrees = 0}}}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.element);
        const NeedleElement* hand = needle(e.element);
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->source.token, e.token);
        EXPECT_EQ(hand->source.sim_words[0] | hand->source.sim_words[1], 0u);
        EXPECT_EQ(hand->max_travel, 1);
        ASSERT_EQ(hand->calibration_rows, 2u);
        for (size_t r = 0; r < 2; ++r) {
            EXPECT_EQ(hand->calibration[r].point.x, e.rows[r].point.x);
            EXPECT_EQ(hand->calibration[r].point.y, e.rows[r].point.y);
            EXPECT_EQ(hand->calibration[r].value, e.rows[r].value);
            EXPECT_EQ(hand->calibration[r].degrees, 0.0);
        }
        for (uint32_t word : hand->sim_words_a) EXPECT_EQ(word, 0u);
        for (uint32_t word : hand->sim_words_b) EXPECT_EQ(word, 0u);
        for (uint32_t word : hand->sim_words_c) EXPECT_EQ(word, 0u);
    }
    EXPECT_NE(needle(large)->calibration, needle(port)->calibration);
    EXPECT_NE(needle(port)->calibration, needle(starb)->calibration);
}

// The directions the rows give, seen from each needle's pivot, and the way
// each needle turns from its first row to its second: always clockwise.
TEST_F(Brake, NeedlesTurnClockwiseAlongTheirScales) {
    struct Expected {
        size_t element;
        double first, second, turn;
    };
    const Expected expected[] = {
        {large, 270.0, 90.0, 180.0},
        {port, 192.7, 326.3, 133.6},
        {starb, 28.6, 171.5, 142.9},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.element);
        const NeedleElement* hand = needle(e.element);
        const double first = dial_direction(hand->header.position, hand->calibration[0].point);
        const double second = dial_direction(hand->header.position, hand->calibration[1].point);
        EXPECT_NEAR(first, e.first, 0.05);
        EXPECT_NEAR(second, e.second, 0.05);
        EXPECT_NEAR(clockwise(first, second), e.turn, 0.1);
    }
    // The large needle's rows are exactly opposite, level with its pivot:
    // turning clockwise from 0 at 9 o'clock it passes 12 o'clock at 30 and
    // never enters the lower half of the dial, where the small scales are.
    const NeedleElement* big = needle(large);
    const Point pivot = big->header.position, zero = big->calibration[0].point, top = big->calibration[1].point;
    EXPECT_EQ(zero.y, pivot.y);
    EXPECT_EQ(top.y, pivot.y);
    EXPECT_LT(zero.x, pivot.x) << "0 at 9 o'clock";
    EXPECT_GT(top.x, pivot.x) << "60 at 3 o'clock";
    for (double value = 0; value <= 60; value += 1) {
        const double d = std::fmod(270.0 + 180.0 * value / 60, 360.0);
        EXPECT_TRUE(d >= 270.0 || d <= 90.0) << value << " points into the lower half at " << d;
    }
    EXPECT_EQ(std::fmod(270.0 + 180.0 * 30 / 60, 360.0), 0.0) << "30 at 12 o'clock";
    // The starboard table starts at its top value and falls: the needle turns
    // clockwise as the value drops from 12 to 0, so anticlockwise as it rises.
    const NeedleElement* right = needle(starb);
    EXPECT_GT(right->calibration[0].value, right->calibration[1].value);
    EXPECT_LT(needle(port)->calibration[0].value, needle(port)->calibration[1].value);
    EXPECT_LT(big->calibration[0].value, big->calibration[1].value);
}

TEST_F(Brake, MouseListOnlyCarriesTheTooltip) {
    const MouseRect* rows = gauge_named("brake")->mouse_rects;
    ASSERT_NE(rows, nullptr);
    const uint32_t kinds[] = {1, 3, 0};
    const uint32_t help_ids[] = {0xaa49, 0, 0};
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

// Calls a value function with every FPU exception unmasked but "inexact",
// which any rounded result raises; a fault stops the test program.
double call_unmasked(NeedleElement* hand) {
    const unsigned saved = _controlfp(0, 0);
    _clearfp();
    _controlfp(_EM_INEXACT, _MCW_EM);
    const double value = hand->value_function(hand);
    _clearfp();
    _controlfp(saved, _MCW_EM);
    return value;
}

TEST_F(Brake, ValueFunctionsScaleTheirReadingAndLimitNothing) {
    struct Case {
        double reading;
        double large;  // reading x 60 / 16000
        double small;  // reading x 12 / 32000
    };
    const Case cases[] = {
        {0, 0, 0},
        {16000, 60, 6},
        {8000, 30, 3},
        {32000, 120, 12},
        {40000, 150, 15},
        {-800, -3, -0.3},
        {nan, nan, nan},
        {inf, inf, inf},
        {-inf, -inf, -inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        for (size_t element : {large, port, starb}) {
            SCOPED_TRACE(element);
            NeedleElement* hand = needle(element);
            hand->source.value = c.reading;
            const double got = call_unmasked(hand);
            const double want = element == large ? c.large : c.small;
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << got;
            } else {
                EXPECT_EQ(got, want);
            }
        }
    }
    // The sign of zero is kept; readings too large to multiply first still
    // give their quotient, not an overflow.
    needle(large)->source.value = -0.0;
    EXPECT_TRUE(std::signbit(call_unmasked(needle(large))));
    for (double reading : {huge, -huge}) {
        needle(large)->source.value = reading;
        EXPECT_DOUBLE_EQ(call_unmasked(needle(large)), reading / 16000 * 60);
        needle(port)->source.value = reading;
        EXPECT_DOUBLE_EQ(call_unmasked(needle(port)), reading / 32000 * 12);
    }
    EXPECT_TRUE(bench::service_log().reads.empty()) << "the functions read only their own element";
}

// Each function reads its own element only: the other needles' readings and
// the starboard needle's own value do not leak across.
TEST_F(Brake, EachNeedleScalesItsOwnReading) {
    needle(large)->source.value = 16000;
    needle(port)->source.value = 32000;
    needle(starb)->source.value = 8000;
    EXPECT_EQ(needle(large)->value_function(needle(large)), 60.0);
    EXPECT_EQ(needle(port)->value_function(needle(port)), 12.0);
    EXPECT_EQ(needle(starb)->value_function(needle(starb)), 3.0);
}

}  // namespace
