// The tank contents gauges "fuel0", "fuel1" and "fuel2": their records and the
// four value functions.
#include <float.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gauges/tanks.h"
#include "model/dial.h"
#include "tests/test_module.h"

namespace {

using Tanks = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The four needles: where they are, what drives them and what their face prints.
struct Needle {
    const char* name;
    const char* gauge;
    size_t step;  // in drawing order, the face being step 0
    uint32_t bitmap;
    Point pivot;
    Point pivot_offset;
    uint32_t quantity_token;
    uint32_t capacity_token;
    bool empty_scale;  // returns the empty percentage
    NonlinearityPoint rows[2];
    double directions[2];  // of the two rows, seen from the pivot
};

const Needle needles[] = {
    {"MAIN", "fuel0", 1, 0x1300, {78, 78}, {9, 4}, 305, 290, false,
     {{{3, 153}, 0, 0}, {{152, 153}, 100, 0}}, {225.0, 135.4}},
    {"NOSE", "fuel1", 1, 0x1500, {87, 92}, {4, 4}, 385, 384, true,
     {{{155, 102}, 0, 0}, {{0, 102}, 100, 0}}, {98.4, 263.4}},
    {"LEFT", "fuel1", 2, 0x1500, {87, 63}, {4, 4}, 304, 292, false,
     {{{0, 54}, 0, 0}, {{155, 54}, 100, 0}}, {275.9, 82.5}},
    {"RIGHT", "fuel2", 1, 0x1500, {87, 63}, {4, 4}, 303, 298, false,
     {{{0, 54}, 0, 0}, {{155, 54}, 100, 0}}, {275.9, 82.5}},
};

NeedleElement* element(const Needle& n) { return element_at<NeedleElement>(n.gauge, n.step); }

// Sets the tank's quantity and capacity as the simulator holds them and calls
// the needle's value function.
double reading(const Needle& n, double quantity, double capacity) {
    NeedleElement* hand = element(n);
    bench::set_var(n.capacity_token, capacity);
    hand->source.value = quantity;
    return hand->value_function(hand);
}

// Where the simulator points a needle for a dial value: linear in angle from
// row 1 clockwise to row 2.
double needle_direction(const NeedleElement* hand, double value) {
    const double from = dial_direction(hand->header.position, hand->calibration[0].point);
    double sweep = dial_direction(hand->header.position, hand->calibration[1].point) - from;
    if (sweep < 0) sweep += 360;
    const double t = (value - hand->calibration[0].value) / (hand->calibration[1].value - hand->calibration[0].value);
    return std::fmod(from + t * sweep + 360, 360);
}

TEST_F(Tanks, EachGaugeIsAChainOfFaceAndNeedlesSharingItsOwnFailureList) {
    struct Gauge {
        const char* name;
        uint32_t face;
        Point position;
        size_t elements;
    };
    const Gauge gauges[] = {{"fuel0", 0x1200, {0, 0}, 2}, {"fuel1", 0x1400, {9, 0}, 3}, {"fuel2", 0x1600, {9, 0}, 2}};
    const FailureRecord* seen[3] = {};
    for (size_t g = 0; g < std::size(gauges); ++g) {
        SCOPED_TRACE(gauges[g].name);
        GaugeHeader* gauge = gauge_named(gauges[g].name);
        ASSERT_NE(gauge, nullptr);
        const auto elements = bench::chain(gauge);
        ASSERT_EQ(elements.size(), gauges[g].elements);
        const ElementHeader& face = *elements[0];
        EXPECT_EQ(face.kind, element_static_image);
        EXPECT_EQ(face.resource_id, gauges[g].face);
        EXPECT_EQ(face.image_flags, 0x1u);
        EXPECT_EQ(face.position.x, gauges[g].position.x);
        EXPECT_EQ(face.position.y, gauges[g].position.y);
        EXPECT_EQ(face.pivot_offset.x | face.pivot_offset.y, 0);
        EXPECT_EQ(elements.back()->children, nullptr);
        for (const ElementHeader* e : elements) {
            EXPECT_EQ(e->gauge, gauge);
            EXPECT_EQ(e->failures, face.failures);
            EXPECT_EQ(e->previous, nullptr);
            EXPECT_EQ(e->previous_position.x | e->previous_position.y, 0);
            EXPECT_EQ(e->special_flags | e->reserved, 0u);
            if (e->children) {
                EXPECT_EQ(e->children[1], nullptr) << "each list holds one element";
            }
        }
        const FailureRecord* failures = face.failures;
        ASSERT_NE(failures, nullptr);
        const uint32_t rows[3][2] = {{20, 2}, {10, 1}, {0, 0}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(failures[i].key, rows[i][0]) << "row " << i + 1;
            EXPECT_EQ(failures[i].action, rows[i][1]) << "row " << i + 1;
            EXPECT_EQ(failures[i].reserved, 0u) << "row " << i + 1;
        }
        for (size_t other = 0; other < g; ++other) EXPECT_NE(failures, seen[other]) << "each gauge has its own list";
        seen[g] = failures;

        const MouseRect* mouse = gauge->mouse_rects;
        const uint32_t kinds[] = {1, 3, 0}, help_ids[] = {0xab26, 0, 0};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "mouse row " << i + 1);
            EXPECT_EQ(mouse[i].kind, kinds[i]);
            EXPECT_EQ(mouse[i].help_id, help_ids[i]);
            EXPECT_EQ(mouse[i].cursor, -1);
            EXPECT_EQ(mouse[i].box.x | mouse[i].box.y | mouse[i].box.width | mouse[i].box.height, 0);
            EXPECT_EQ(mouse[i].mouse_flags | mouse[i].event_id, 0u);
            EXPECT_EQ(mouse[i].handler, nullptr);
            EXPECT_EQ(mouse[i].data, nullptr);
        }
    }
}

TEST_F(Tanks, InFuel1TheLeftNeedleIsDrawnOverTheNoseNeedle) {
    const auto elements = bench::chain(gauge_named("fuel1"));
    ASSERT_EQ(elements.size(), 3u);
    const auto* nose = reinterpret_cast<const NeedleElement*>(elements[1]);
    const auto* left = reinterpret_cast<const NeedleElement*>(elements[2]);
    EXPECT_EQ(elements[0]->children[0], elements[1]) << "the face's child is the NOSE needle";
    EXPECT_EQ(elements[1]->children[0], elements[2]) << "the NOSE needle's child is the LEFT needle";
    EXPECT_EQ(nose->source.token, 385u);
    EXPECT_EQ(left->source.token, 304u);
}

TEST_F(Tanks, NeedlesHaveTheirBitmapsPivotsSourcesAndCalibration) {
    for (const Needle& n : needles) {
        SCOPED_TRACE(n.name);
        const NeedleElement* hand = element(n);
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->header.kind, element_needle);
        EXPECT_EQ(hand->header.resource_id, n.bitmap);
        EXPECT_EQ(hand->header.image_flags, 0x3u);
        EXPECT_EQ(hand->header.position.x, n.pivot.x);
        EXPECT_EQ(hand->header.position.y, n.pivot.y);
        EXPECT_EQ(hand->header.pivot_offset.x, n.pivot_offset.x);
        EXPECT_EQ(hand->header.pivot_offset.y, n.pivot_offset.y);
        EXPECT_EQ(hand->source.token, n.quantity_token);
        EXPECT_EQ(hand->source.sim_words[0] | hand->source.sim_words[1], 0u);
        EXPECT_EQ(hand->max_travel, 36);
        EXPECT_NE(hand->value_function, nullptr);
        ASSERT_EQ(hand->calibration_rows, 2u);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i + 1);
            const NonlinearityPoint& row = hand->calibration[i];
            EXPECT_EQ(row.point.x, n.rows[i].point.x);
            EXPECT_EQ(row.point.y, n.rows[i].point.y);
            EXPECT_EQ(row.value, n.rows[i].value);
            EXPECT_EQ(row.degrees, 0.0);
            EXPECT_NEAR(dial_direction(n.pivot, row.point), n.directions[i], 0.05);
        }
        for (uint32_t word : hand->sim_words_a) EXPECT_EQ(word, 0u);
        for (uint32_t word : hand->sim_words_b) EXPECT_EQ(word, 0u);
        for (uint32_t word : hand->sim_words_c) EXPECT_EQ(word, 0u);
    }
    // Four functions, one per tank; LEFT and RIGHT share calibration values but not records.
    EXPECT_NE(element(needles[2])->calibration, element(needles[3])->calibration);
    for (size_t i = 0; i < std::size(needles); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(element(needles[i])->value_function, element(needles[j])->value_function);
}

// Quantity as a percentage of capacity; the NOSE needle gets the empty percentage.
// A tank without capacity reads empty.
TEST_F(Tanks, ValueFunctionsGiveContentsOrEmptyPercentage) {
    struct Case {
        double quantity, capacity, contents, empty;
    };
    const Case cases[] = {
        {100, 100, 100, 0},  // full: every needle at the right end of its scale
        {0, 100, 0, 100},    // empty: at the left end
        {25, 100, 25, 75},
        {150, 100, 150, -50},  // not limited
        {-10, 100, -10, 110},
        {60, 80, 75, 25},
        {42.5, 42.5, 100, 0},
        {-0.0, 100, -0.0, 100},
        {0, 0, 0, 100},  // no capacity
        {50, 0, 0, 100},
        {-50, 0, 0, 100},
        {50, -0.0, 0, 100},
        {inf, 0, 0, 100},
        {nan, 0, 0, 100},
        {50, nan, 0, 100},  // no readable capacity
        {50, -nan, 0, 100},
        {50, inf, 0, 100},
        {inf, inf, 0, 100},
        {nan, 100, 0, 100},  // no readable quantity
    };
    for (const Needle& n : needles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << n.name << ": quantity " << c.quantity << ", capacity " << c.capacity);
            const double value = reading(n, c.quantity, c.capacity);
            const double expected = n.empty_scale ? c.empty : c.contents;
            EXPECT_DOUBLE_EQ(value, expected);
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
        }
    }
}

// Where the quotient leaves the range of doubles the result is held large but
// finite, with the quotient's sign, so no overflow reaches the simulator either.
TEST_F(Tanks, QuotientsBeyondTheDoubleRangeStayFinite) {
    struct Case {
        double quantity, capacity;
        bool full;  // positive quotient
    };
    const Case cases[] = {
        {inf, 100, true}, {-inf, 100, false}, {inf, -100, false}, {1e308, 1e-300, true},
        {-1e300, 1e-300, false}, {std::numeric_limits<double>::max(), 0.5, true}, {std::numeric_limits<double>::max(), 1.5, true},
    };
    for (const Needle& n : needles) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << n.name << ": quantity " << c.quantity << ", capacity " << c.capacity);
            const double value = reading(n, c.quantity, c.capacity);
            EXPECT_TRUE(std::isfinite(value));
            const bool reads_high = n.empty_scale ? !c.full : c.full;
            EXPECT_GT(reads_high ? value : -value, 1e100);
        }
    }
    // Large but representable quotients are not held.
    EXPECT_DOUBLE_EQ(reading(needles[0], 1e200, 1e-10), 1e212);
}

TEST_F(Tanks, EachCallReadsItsOwnCapacityOnceAndUsesItAtOnce) {
    for (const Needle& n : needles) {
        SCOPED_TRACE(n.name);
        bench::service_log().clear();
        const double at_100 = reading(n, 50, 100);
        const double at_200 = reading(n, 50, 200);
        EXPECT_DOUBLE_EQ(at_100, 50.0);
        EXPECT_DOUBLE_EQ(at_200, n.empty_scale ? 75.0 : 25.0) << "a changed capacity shows at the next call";
        const auto& reads = bench::service_log().reads;
        ASSERT_EQ(reads.size(), 2u) << "one host_read_var per call";
        EXPECT_EQ(reads[0].token, n.capacity_token);
        EXPECT_EQ(reads[0].var, reads[1].var);
        const auto* var = reinterpret_cast<const char*>(reads[0].var);
        const auto* hand = reinterpret_cast<const char*>(element(n));
        EXPECT_FALSE(var >= hand && var < hand + sizeof(NeedleElement)) << "the capacity is a record of its own";
        EXPECT_EQ(reads[0].var->sim_words[0] | reads[0].var->sim_words[1], 0u);
    }
}

// A quarter-full NOSE tank: the function returns 75, and the calibration turns
// that to the lower left, where the face prints the NOSE "25".
TEST_F(Tanks, NoseNeedleInvertsTwice) {
    const NeedleElement* nose = element(needles[1]);
    EXPECT_DOUBLE_EQ(reading(needles[1], 25, 100), 75.0);
    EXPECT_NEAR(needle_direction(nose, 75.0), 225.0, 3.0);
    EXPECT_NEAR(needle_direction(nose, reading(needles[1], 50, 100)), 180.0, 1.0) << "half: straight down";
    EXPECT_NEAR(needle_direction(nose, reading(needles[1], 100, 100)), 98.4, 0.05) << "full: the right end";
    EXPECT_NEAR(needle_direction(nose, reading(needles[1], 0, 100)), 263.4, 0.05) << "empty: the left end";
    const NeedleElement* left = element(needles[2]);
    EXPECT_NEAR(needle_direction(left, reading(needles[2], 25, 100)), 315.0, 3.0) << "LEFT 25, upper left";
}

// ---- FPU exceptions -------------------------------------------------------------

// The exceptions a simulator may unmask. msvcrt's status flags (_clearfp) use
// the same bits as its mask bits (_controlfp).
constexpr unsigned faults = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;
constexpr unsigned fault_flags = faults;

// Written as bits: passing it as a double would load it into the FPU and quieten it.
constexpr uint64_t signalling_nan = 0x7ff0000000000001;

// Zero capacity with the invalid, divide-by-zero and overflow exceptions
// unmasked, as the simulator may run: a fault would end this test program.
TEST_F(Tanks, ZeroCapacityRaisesNothingWithExceptionsUnmasked) {
    for (const Needle& n : needles) {
        SCOPED_TRACE(n.name);
        for (double quantity : {0.0, -0.0, 30.0, -30.0, inf}) {
            for (double capacity : {0.0, -0.0}) {
                _clearfp();
                const unsigned saved = _controlfp(0, 0);
                _controlfp(_MCW_EM & ~faults, _MCW_EM);
                const double value = reading(n, quantity, capacity);
                _controlfp(saved, _MCW_EM);
                EXPECT_EQ(value, n.empty_scale ? 100.0 : 0.0) << "an empty tank";
                EXPECT_EQ(_clearfp() & fault_flags, 0u);
            }
        }
    }
}

// No input at all raises an exception flag, a signalling NaN quantity included;
// checked with the exceptions masked, so the flags show what would have faulted.
TEST_F(Tanks, NoInputRaisesAnFpuExceptionFlag) {
    const double max = std::numeric_limits<double>::max(), tiny = std::numeric_limits<double>::min();
    const double values[] = {0, -0.0, 1, -1, 100, 1e-300, tiny, max, -max, inf, -inf, nan, -nan};
    for (const Needle& n : needles) {
        for (double quantity : values) {
            for (double capacity : values) {
                SCOPED_TRACE(testing::Message() << n.name << ": quantity " << quantity << ", capacity " << capacity);
                bench::set_var(n.capacity_token, capacity);
                NeedleElement* hand = element(n);
                hand->source.value = quantity;
                _clearfp();
                const double value = hand->value_function(hand);
                EXPECT_EQ(_clearfp() & fault_flags, 0u);
                EXPECT_TRUE(std::isfinite(value));
            }
        }
        SCOPED_TRACE(testing::Message() << n.name << ": signalling NaN quantity");
        bench::set_var(n.capacity_token, 100);
        NeedleElement* hand = element(n);
        std::memcpy(&hand->source.value, &signalling_nan, sizeof signalling_nan);
        _clearfp();
        const double value = hand->value_function(hand);
        EXPECT_EQ(_clearfp() & fault_flags, 0u);
        EXPECT_EQ(value, n.empty_scale ? 100.0 : 0.0);
    }
}

}  // namespace
