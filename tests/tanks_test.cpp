// The tank contents gauges "fuel0", "fuel1" and "fuel2": their records and the
// four value functions.
#include <float.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "bench/sim/check.h"
#include "gauges/tanks.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using Tanks = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The four needles: where they are in their gauge, the tank they read (the
// records are checked against the geometry in gauges_test.cpp) and where their
// rows point.
struct Needle {
    const char* name;
    const char* gauge;
    size_t step;  // in drawing order, the face being step 0
    tanks::Tank tank;
    bool empty_scale;      // returns the empty percentage
    double directions[2];  // of the two rows, seen from the pivot
};

const Needle needles[] = {
    {"MAIN", "fuel0", 1, tanks::main_tank, false, {225.0, 135.4}},
    {"NOSE", "fuel1", 1, tanks::nose_tank, true, {98.4, 263.4}},
    {"LEFT", "fuel1", 2, tanks::left_tank, false, {275.9, 82.5}},
    {"RIGHT", "fuel2", 1, tanks::right_tank, false, {275.9, 82.5}},
};

NeedleElement* element(const Needle& n) { return element_at<NeedleElement>(n.gauge, n.step); }

// Sets the tank's quantity and capacity as the simulator holds them and calls
// the needle's value function.
double reading(const Needle& n, double quantity, double capacity) {
    NeedleElement* hand = element(n);
    bench::set_var(n.tank.capacity_token, capacity);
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

TEST_F(Tanks, InFuel1TheLeftNeedleIsDrawnOverTheNoseNeedle) {
    const auto elements = bench::chain(gauge_named("fuel1"));
    ASSERT_EQ(elements.size(), 3u);
    const auto* nose = reinterpret_cast<const NeedleElement*>(elements[1]);
    const auto* left = reinterpret_cast<const NeedleElement*>(elements[2]);
    EXPECT_EQ(elements[0]->children[0], elements[1]) << "the face's child is the NOSE needle";
    EXPECT_EQ(elements[1]->children[0], elements[2]) << "the NOSE needle's child is the LEFT needle";
    EXPECT_EQ(nose->source.token, tanks::nose_tank.quantity_token);
    EXPECT_EQ(left->source.token, tanks::left_tank.quantity_token);
}

TEST_F(Tanks, RowsPointWhereTheFacesPrintTheirEnds) {
    for (const Needle& n : needles) {
        SCOPED_TRACE(n.name);
        const NeedleElement* hand = element(n);
        ASSERT_NE(hand, nullptr);
        ASSERT_EQ(hand->calibration_rows, 2u);
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(dial_direction(hand->header.position, hand->calibration[i].point), n.directions[i], 0.05)
                << "row " << i + 1;
    }
    // Four functions, one per tank; LEFT and RIGHT share calibration values but not records.
    EXPECT_NE(element(needles[2])->calibration, element(needles[3])->calibration);
    for (size_t i = 0; i < std::size(needles); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(element(needles[i])->value_function, element(needles[j])->value_function);
}

// Quantity as a percentage of capacity; the NOSE needle gets the empty percentage.
// A tank without capacity reads empty; quotients beyond the range of doubles
// give the infinity the division would.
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
        {50, inf, 0, 100},
        {inf, 100, inf, -inf},  // what the division gives: nothing is limited
        {-inf, 100, -inf, inf},
        {inf, -100, -inf, inf},
        {1e308, 1e-300, inf, -inf},  // would overflow: the infinity it would give
        {-1e300, 1e-300, -inf, inf},
        {1e200, 1e-10, 1e212, -1e212},  // large but representable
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

// A reading that is not a number, and infinity over infinity, give NaN, as the
// division does; nothing in the module replaces it.
TEST_F(Tanks, UnreadableReadingsGiveNaN) {
    const std::pair<double, double> cases[] = {{nan, 100}, {-nan, 100}, {50, nan}, {nan, nan}, {inf, inf}, {-inf, inf}};
    for (const Needle& n : needles) {
        for (const auto& [quantity, capacity] : cases) {
            SCOPED_TRACE(testing::Message() << n.name << ": quantity " << quantity << ", capacity " << capacity);
            EXPECT_TRUE(std::isnan(reading(n, quantity, capacity)));
        }
    }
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
        EXPECT_EQ(reads[0].token, n.tank.capacity_token);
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

// msvcrt's status flags (_clearfp) use the same bits as its mask bits.
constexpr unsigned fault_flags = unmasked_faults;

// Zero capacity with the FPU's faults unmasked, as the simulator may run.
TEST_F(Tanks, ZeroCapacityRaisesNothingWithExceptionsUnmasked) {
    for (const Needle& n : needles) {
        SCOPED_TRACE(n.name);
        for (double quantity : {0.0, -0.0, 30.0, -30.0, inf}) {
            for (double capacity : {0.0, -0.0}) {
                const double value = call_unmasked([&] { return reading(n, quantity, capacity); }, n.name);
                EXPECT_EQ(value, n.empty_scale ? 100.0 : 0.0) << "an empty tank";
            }
        }
    }
}

// No input at all raises an exception flag; checked with the exceptions masked, so the flags show what would have faulted.
TEST_F(Tanks, NoInputRaisesAnFpuExceptionFlag) {
    const double max = std::numeric_limits<double>::max(), tiny = std::numeric_limits<double>::min();
    const double values[] = {0, -0.0, 1, -1, 100, 1e-300, tiny, max, -max, inf, -inf, nan, -nan};
    for (const Needle& n : needles) {
        for (double quantity : values) {
            for (double capacity : values) {
                SCOPED_TRACE(testing::Message() << n.name << ": quantity " << quantity << ", capacity " << capacity);
                bench::set_var(n.tank.capacity_token, capacity);
                NeedleElement* hand = element(n);
                hand->source.value = quantity;
                _clearfp();
                const double value = hand->value_function(hand);
                EXPECT_EQ(_clearfp() & fault_flags, 0u) << "gave " << value;
            }
        }
    }
}

// ---- pictures ---------------------------------------------------------------------

constexpr double pi = 3.14159265358979323846;

bool is_red(uint32_t rgb) { return bench::red(rgb) > 140 && bench::green(rgb) < 90 && bench::blue(rgb) < 60; }
bool is_slate(uint32_t rgb) {
    return std::abs(bench::red(rgb) - 58) <= 8 && std::abs(bench::green(rgb) - 66) <= 8 &&
           std::abs(bench::blue(rgb) - 74) <= 8;
}

// The pixel at a dial direction and distance from a point (pixel centres).
uint32_t pixel_at(const bench::Bitmap& b, DialPoint from, double degrees, double r) {
    const double a = degrees * pi / 180;
    return b.at(int(std::floor(from.x + r * std::sin(a))), int(std::floor(from.y - r * std::cos(a))));
}

constexpr DialPoint middle(Point p) { return {p.x + 0.5, p.y + 0.5}; }
constexpr DialPoint dial_centre = middle(tanks::face_centre);

// Direction about the dial's centre at which a direction from a pivot meets a
// circle of radius r about that centre.
double about_centre(DialPoint pivot, double degrees, double r) {
    const double a = degrees * pi / 180, ux = std::sin(a), uy = -std::cos(a);
    const double dx = pivot.x - dial_centre.x, dy = pivot.y - dial_centre.y, along = dx * ux + dy * uy;
    const double t = -along + std::sqrt(along * along - (dx * dx + dy * dy) + r * r);
    return dial_direction(dial_centre.x, dial_centre.y, pivot.x + t * ux, pivot.y + t * uy);
}

const uint32_t faces[] = {BMP_FUEL0_FACE, BMP_FUEL1_FACE, BMP_FUEL2_FACE};

// Round dials in pure black: nothing beyond the bezel, nothing black inside it.
// A slate dial in a dark bezel (the black surround is checked with every
// round face's, in gauges_test.cpp).
TEST(TankPictures, FacesAreSlateDialsInDarkBezels) {
    for (uint32_t id : faces) {
        SCOPED_TRACE(testing::Message() << "bitmap 0x" << std::hex << id);
        const bench::Bitmap face = picture(id);
        EXPECT_TRUE(is_slate(face.at(110, 78))) << "the dial, right of the centre";
        EXPECT_LT(bench::red(face.at(78, 151)), 60) << "the dark bezel";
    }
}

// Along the MAIN band: red from the 0 end to the 25 tick, white on to 100.
// The only other red is the "0".
TEST(TankPictures, MainBandIsRedFromEmptyToTheQuarter) {
    const bench::Bitmap face = picture(BMP_FUEL0_FACE);
    const NeedleElement* hand = element(needles[0]);
    const DialPoint pivot = middle(tanks::main_pivot);
    const double empty = needle_direction(hand, 0), quarter = needle_direction(hand, 25);
    const double sweep = clockwise(empty, needle_direction(hand, 100));
    const double band = (tanks::main_band_inner + tanks::main_band_outer) / 2;
    for (double along = 1; along < sweep - 1; along += 0.5) {
        const double d = std::fmod(empty + along, 360);
        SCOPED_TRACE(testing::Message() << "band at " << d);
        const uint32_t rgb = pixel_at(face, pivot, d, band);
        if (along < clockwise(empty, quarter) - 1) {
            EXPECT_TRUE(is_red(rgb));
        } else if (along > clockwise(empty, quarter) + 1) {
            EXPECT_TRUE(is_white(rgb));
        }
    }
    int red_inside = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            if (std::hypot(x + 0.5 - pivot.x, y + 0.5 - pivot.y) < tanks::main_band_inner - 4 && is_red(face.at(x, y))) {
                ++red_inside;
                EXPECT_GT(dial_direction(pivot.x, pivot.y, x + 0.5, y + 0.5), 180.0) << "the red 0 is at the lower left";
                EXPECT_LT(dial_direction(pivot.x, pivot.y, x + 0.5, y + 0.5), 270.0) << "the red 0 is at the lower left";
            }
    EXPECT_GT(red_inside, 10) << "the 0 is red";
}

// The two-scale faces: each band red from its 0 end to its 25 tick, white on to
// 100; the RIGHT face has no lower scale and no red but its upper one's.
TEST(TankPictures, PairBandsAreRedFromEmptyToTheQuarter) {
    struct Scale {
        uint32_t face;
        const Needle& needle;
        double empty_value, full_value;  // dial values at the scale's 0 and 100
        double quarter_tick;
    };
    const Scale scales[] = {
        {BMP_FUEL1_FACE, needles[2], 0, 100, 315},
        {BMP_FUEL1_FACE, needles[1], 100, 0, 225},
        {BMP_FUEL2_FACE, needles[3], 0, 100, 315},
    };
    const double band = (tanks::pair_band_inner + tanks::pair_band_outer) / 2;
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.needle.name);
        const bench::Bitmap face = picture(s.face);
        const NeedleElement* hand = element(s.needle);
        const DialPoint pivot = middle(tanks::on_pair_face(hand->header.position));
        const double empty = about_centre(pivot, needle_direction(hand, s.empty_value), band);
        const double full = about_centre(pivot, needle_direction(hand, s.full_value), band);
        const double quarter = about_centre(pivot, s.quarter_tick, band);
        // Upper scales run clockwise from 0 to 100, the NOSE scale the other way.
        const bool upper = s.empty_value == 0;
        const double from = upper ? empty : full, sweep = clockwise(from, upper ? full : empty);
        const double red_from = upper ? 0 : clockwise(from, quarter), red_to = upper ? clockwise(from, quarter) : sweep;
        int red = 0;
        for (double along = 1; along < sweep - 1; along += 0.5) {
            const double d = std::fmod(from + along, 360);
            SCOPED_TRACE(testing::Message() << "band at " << d << " about the centre");
            const uint32_t rgb = pixel_at(face, dial_centre, d, band);
            if (along > red_from + 1 && along < red_to - 1) {
                EXPECT_TRUE(is_red(rgb));
                ++red;
            } else if (along < red_from - 1 || along > red_to + 1) {
                EXPECT_TRUE(is_white(rgb));
            }
        }
        EXPECT_GT(red, 20);
    }
    const bench::Bitmap right = picture(BMP_FUEL2_FACE);
    for (int y = 79; y < right.height; ++y)
        for (int x = 0; x < right.width; ++x) {
            const double r = std::hypot(x + 0.5 - dial_centre.x, y + 0.5 - dial_centre.y);
            if (r < 69) {
                ASSERT_TRUE(is_slate(right.at(x, y))) << "the RIGHT face's lower half is plain, at " << x << ", " << y;
            }
        }
}

// The RIGHT face is the LEFT and NOSE face's upper half but for its caption.
TEST(TankPictures, RightFaceIsTheUpperHalfOfTheLeftAndNoseFace) {
    const bench::Bitmap pair = picture(BMP_FUEL1_FACE);
    const bench::Bitmap right = picture(BMP_FUEL2_FACE);
    int differ = 0;
    for (int y = 0; y <= 62; ++y)
        for (int x = 0; x < pair.width; ++x) {
            const bool caption = y >= 46 && x >= 52 && x <= 105;
            if (caption) continue;
            const uint32_t a = pair.at(x, y), b = right.at(x, y);
            if (std::abs(bench::red(a) - bench::red(b)) > 8 || std::abs(bench::green(a) - bench::green(b)) > 8 ||
                std::abs(bench::blue(a) - bench::blue(b)) > 8)
                ++differ;
        }
    EXPECT_EQ(differ, 0);
}

// Quarter ticks: on MAIN where the calibration puts 25, 50 and 75; on the
// two-scale faces on the diagonals and the vertical seen from each pivot.
// Each shows as marking pixels inward of its band.
TEST(TankPictures, QuarterTicksStandWhereDescribed) {
    struct Tick {
        uint32_t face;
        Point pivot;  // on the picture
        double direction;
    };
    std::vector<Tick> ticks;
    const NeedleElement* main = element(needles[0]);
    for (double v : {25.0, 50.0, 75.0}) ticks.push_back({BMP_FUEL0_FACE, tanks::main_pivot, needle_direction(main, v)});
    for (uint32_t face : {BMP_FUEL1_FACE, BMP_FUEL2_FACE})
        for (double d : tanks::upper_ticks) ticks.push_back({face, tanks::on_pair_face(tanks::upper_pivot), d});
    for (double d : tanks::lower_ticks) ticks.push_back({BMP_FUEL1_FACE, tanks::on_pair_face(tanks::lower_pivot), d});
    // The stretch from 5 px to 1 px inside the band's inner edge, along a direction.
    auto inside_band = [](const Tick& t, double d) {
        if (t.face == BMP_FUEL0_FACE) return std::pair(tanks::main_band_inner - 5, tanks::main_band_inner - 1);
        const DialPoint p = middle(t.pivot);
        const double a = d * pi / 180, ux = std::sin(a), uy = -std::cos(a);
        const double dx = p.x - dial_centre.x, dy = p.y - dial_centre.y, along = dx * ux + dy * uy;
        const double r = tanks::pair_band_inner;
        const double edge = -along + std::sqrt(along * along - (dx * dx + dy * dy) + r * r);
        return std::pair(edge - 5, edge - 1);
    };
    EXPECT_EQ(tanks::upper_ticks, (std::array<double, 3>{315, 0, 45}));
    EXPECT_EQ(tanks::lower_ticks, (std::array<double, 3>{225, 180, 135}));
    bench::Pictures library{.module = &module_under_test(), .bitmaps = {}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(testing::Message() << "bitmap 0x" << std::hex << t.face << std::dec << " at " << t.direction);
        bench::Image face(tanks::face_size.x, tanks::face_size.y);
        bench::draw_bitmap(face, library.get(t.face), 0, 0);
        const DialPoint p = middle(t.pivot);
        const auto [from, to] = inside_band(t, t.direction);
        EXPECT_GE(bench::marking_pixels(face, p.x, p.y, t.direction, from, to), 3);
        for (double side : {t.direction - 6, t.direction + 6}) {
            const auto [side_from, side_to] = inside_band(t, side);
            EXPECT_EQ(bench::marking_pixels(face, p.x, p.y, side, side_from, side_to), 0) << "nothing beside it";
        }
    }
}

// Both needles: white along the middle, grey at the edges, full height at the
// left, tapering to a point 2 px across in the last column; the pivot offset puts
// the tip 60 and 43 px out.
TEST(TankPictures, NeedlesTaperToAPointOnTheirPivotRow) {
    struct Hand {
        uint32_t id;
        Point pivot;
        int tip_distance;
    };
    const Hand hands[] = {{BMP_FUEL0_NEEDLE, tanks::main_needle_pivot, 60}, {BMP_TANK_NEEDLE, tanks::short_needle_pivot, 43}};
    for (const Hand& h : hands) {
        SCOPED_TRACE(testing::Message() << "bitmap 0x" << std::hex << h.id);
        const bench::Bitmap b = picture(h.id);
        const int tip = b.width - 1;
        EXPECT_EQ(tip - h.pivot.x, h.tip_distance);
        for (int y = 0; y < b.height; ++y) {
            EXPECT_NE(b.at(0, y), 0u) << "full height at the left, row " << y;
            // The point, 2 px across the pivot's row: that row and half of each neighbour.
            EXPECT_EQ(b.at(tip, y) != 0, std::abs(y - h.pivot.y) <= 1) << "the point, row " << y;
        }
        EXPECT_TRUE(is_white(b.at(h.pivot.x, h.pivot.y)));
        EXPECT_LT(bench::red(b.at(0, 0)), 200) << "grey edge";
        int previous = b.height;
        for (int x = 0; x < b.width; ++x) {
            int height = 0;
            for (int y = 0; y < b.height; ++y) {
                height += b.at(x, y) != 0;
                EXPECT_EQ(b.at(x, y) != 0, b.at(x, b.height - 1 - y) != 0) << "symmetric about the pivot row, x " << x;
            }
            EXPECT_LE(height, previous) << "tapers, x " << x;
            EXPECT_GE(height, 1) << "unbroken, x " << x;
            previous = height;
        }
    }
}

// Each caption's white ink fills its rows and is centred on the pivots' column.
TEST(TankPictures, CaptionsStandOnThePivotsColumn) {
    struct Placed {
        uint32_t face;
        const tanks::Caption& caption;
    };
    const Placed placed[] = {{BMP_FUEL0_FACE, tanks::main_caption},
                             {BMP_FUEL1_FACE, tanks::left_caption},
                             {BMP_FUEL1_FACE, tanks::nose_caption},
                             {BMP_FUEL2_FACE, tanks::right_caption}};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.caption.text);
        const bench::Bitmap face = picture(p.face);
        // The caption's columns about the centre: the numerals stand beyond them.
        const PixelRect within{.left = tanks::face_centre.x - 24,
                               .top = p.caption.top - 3,
                               .right = tanks::face_centre.x + 24,
                               .bottom = p.caption.bottom + 3};
        const PixelRect ink = ink_extent(face, within, [](uint32_t rgb) { return is_white(rgb); }).box;
        EXPECT_EQ(ink.top, p.caption.top);
        EXPECT_EQ(ink.bottom, p.caption.bottom);
        EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, tanks::face_centre.x + 0.5, 0.5);
        EXPECT_GT(ink.right - ink.left, 2 * (ink.bottom - ink.top)) << "a word, not a mark";
    }
}

}  // namespace
