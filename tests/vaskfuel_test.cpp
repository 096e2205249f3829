// "vaskfuel": its records and its attitude-compensated needle value.
#include <float.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bench/sim/check.h"
#include "gauges/vaskfuel.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using Vaskfuel = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

NeedleElement* needle() { return element_at<NeedleElement>("vaskfuel", 1); }

// The needle value for one pair of readings, with the FPU's faults unmasked.
double needle_value(double quantity, double attitude) {
    bench::set_var(vaskfuel::quantity_token, quantity);
    bench::set_var(vaskfuel::attitude_token, attitude);
    return call_unmasked(needle());
}

// The quantity reading that the dial's 0.83 turns into exactly `gallons`.
double quantity_for(double gallons) {
    double q = gallons / 0.83;
    while (q * 0.83 < gallons) q = std::nextafter(q, inf);
    while (q * 0.83 > gallons) q = std::nextafter(q, -inf);
    return q;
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
        EXPECT_EQ(reads[0].token, vaskfuel::quantity_token);
        EXPECT_EQ(reads[1].token, vaskfuel::attitude_token);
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
    bench::set_var(vaskfuel::quantity_token, 50);
    bench::set_var(vaskfuel::attitude_token, 0);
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

// ---- pictures -------------------------------------------------------------------

constexpr double pivot_x = 78.5, pivot_y = 95.5;  // centre of pixel (78, 95)

// Centres of the bright marks met going clockwise round the pivot at radius r,
// from one direction to another (unwrapped past 12 o'clock).
std::vector<double> marks_at(const bench::Bitmap& face, double r, double from, double to) {
    std::vector<double> marks;
    double weight = 0, moment = 0;
    for (double d = from; d <= to; d += 0.05) {
        const DialPoint p = dial_point(pivot_x, pivot_y, d, r);
        const double b = brightness(face, p.x, p.y) - 150;  // the dial is ~74, marks ~248
        if (b > 0) {
            weight += b, moment += b * d;
        } else if (weight > 0) {
            marks.push_back(std::fmod(moment / weight, 360.0));
            weight = moment = 0;
        }
    }
    return marks;
}

// Outer ticks every 5 gallons, 11.92 degrees apart from the 0 mark at 300.2;
// inner ticks where 0.72 g + 7 outer gallons lie, and nothing else on either ring.
TEST(VaskfuelPictures, TicksStandWhereTheNeedlePointsForTheirGallons) {
    const bench::Bitmap face = picture(BMP_CONTENTS_FACE);
    struct Ring {
        double radius, from, to;
        std::vector<double> directions;
        const char* what;
    };
    std::vector<double> outer;
    for (int k = 0; k <= 10; ++k) outer.push_back(std::fmod(300.2 + k * 5 * 119.2 / 50, 360.0));
    std::vector<double> inner;
    for (double g : {0.0, 10.0, 20.0, 25.0, 30.0, 40.0, 50.0})
        inner.push_back(std::fmod(300.2 + (0.72 * g + 7) * 119.2 / 50, 360.0));
    const Ring rings[] = {
        {53.0, 294, 426, outer, "outer scale, outside the band"},
        {41.0, 306, 414, inner, "inner scale, inside the band"},
    };
    // The inner directions as the description lists them.
    const double listed[] = {316.9, 334.1, 351.2, 359.8, 8.4, 25.6, 42.7};
    for (size_t i = 0; i < std::size(listed); ++i) EXPECT_NEAR(angle_between(inner[i], listed[i]), 0.0, 0.06);

    for (const Ring& ring : rings) {
        SCOPED_TRACE(ring.what);
        const std::vector<double> marks = marks_at(face, ring.radius, ring.from, ring.to);
        ASSERT_EQ(marks.size(), ring.directions.size());
        for (size_t i = 0; i < marks.size(); ++i)
            EXPECT_LE(angle_between(marks[i], ring.directions[i]), 1.0)
                << "mark at " << marks[i] << ", its gallons at " << ring.directions[i];
    }
    // The band itself: cream all the way from the 0 to the 50 mark.
    for (double d = 302.0; d <= 417.6; d += 0.5) {  // edge pixels are partly slate
        const DialPoint p = dial_point(pivot_x, pivot_y, d, 47.5);
        ASSERT_TRUE(near_colour(face.at(int(p.x), int(p.y)), 242, 248, 228, 12)) << "band at " << d;
    }
}

// The black surround is checked with every round face's, in gauges_test.cpp.
TEST(VaskfuelPictures, FaceIsASlateDialInADarkBezel) {
    const bench::Bitmap face = picture(BMP_CONTENTS_FACE);
    for (int y = 0; y < face.height; ++y) {
        for (int x = 0; x < face.width; ++x) {
            const double r = std::hypot(x + 0.5 - 78, y + 0.5 - 78);
            const uint32_t rgb = face.at(x, y);
            if (r > 71 && r <= 76.5) {
                EXPECT_LT(level(rgb), 70) << "bezel at (" << x << ", " << y << ")";
            }
            // The lower half is plain dial, left for the cover plate.
            if (r < 68 && y >= 86) {
                ASSERT_TRUE(near_colour(rgb, 58, 66, 74, 8)) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

// The captions and the plate's lettering are cream capitals (where they lie:
// text_boxes_test).
TEST(VaskfuelPictures, CaptionsAndLetteringAreCream) {
    struct Text {
        uint32_t id;
        DialText text;
    };
    const Text texts[] = {
        {BMP_CONTENTS_FACE, vaskfuel::flight_caption},
        {BMP_CONTENTS_FACE, vaskfuel::ground_caption},
        {BMP_CONTENTS_COVER, vaskfuel::plate_lettering},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text.text);
        const bench::Bitmap bitmap = picture(t.id);
        int cream = 0;
        for (int y = t.text.box.top; y <= t.text.box.bottom; ++y)
            for (int x = t.text.box.left; x <= t.text.box.right; ++x)
                cream += near_colour(bitmap.at(x, y), 242, 248, 228, 8);
        EXPECT_GE(cream, 15) << "cream capitals";
    }
}

TEST(VaskfuelPictures, CoverPlateIsADarkBowlOnBlack) {
    const bench::Bitmap cover = picture(BMP_CONTENTS_COVER);
    const PixelRect bowl = ink_extent(cover, whole(cover), [](uint32_t rgb) { return rgb != 0; }).box;
    EXPECT_EQ(bowl.left, 16);
    EXPECT_EQ(bowl.right, 140);
    EXPECT_EQ(bowl.top, 86);
    EXPECT_EQ(bowl.bottom, 143);
    auto top_of = [&](int x) {
        int y = 0;
        while (y < cover.height && cover.at(x, y) == 0) ++y;
        return y;
    };
    EXPECT_NEAR(top_of(78), 86, 1) << "upper edge in the middle";
    EXPECT_NEAR(top_of(17), 98, 1.5) << "upper edge at the left";
    EXPECT_NEAR(top_of(139), 98, 1.5) << "upper edge at the right";
    EXPECT_EQ(cover.at(17, 140), 0u) << "the bowl narrows towards its foot";
    EXPECT_EQ(cover.at(139, 140), 0u);
    const Point plate[] = {{78, 92}, {25, 104}, {130, 104}, {78, 120}, {78, 141}};
    for (Point p : plate)
        EXPECT_TRUE(near_colour(cover.at(p.x, p.y), 40, 38, 40, 8)) << "plate at (" << p.x << ", " << p.y << ")";
}

// The shaft is 6 px tall about the pivot's row: 5 cream rows and, either side,
// a row half covered, blended halfway towards the slate dial. Its point, 2 px
// across, is drawn in the dial's own dark colour.
TEST(VaskfuelPictures, NeedleHasItsShaftPointAndCounterweight) {
    const bench::Bitmap needle = picture(BMP_CONTENTS_NEEDLE);
    auto column = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < needle.height; ++y)
            if (needle.at(x, y) != 0) rows.push_back(y);
        return rows;
    };
    for (int x : {14, 27, 40, 59}) {
        SCOPED_TRACE(x);
        const std::vector<int> rows = column(x);
        ASSERT_EQ(rows.size(), 7u) << "the shaft is 6 px tall, its edge rows half covered";
        EXPECT_EQ(rows.front() + rows.back(), 2 * 3) << "centred on the pivot row";
        for (int y = rows.front() + 1; y < rows.back(); ++y) EXPECT_TRUE(near_colour(needle.at(x, y), 250, 246, 238, 8));
        for (int y : {rows.front(), rows.back()})
            EXPECT_TRUE(near_colour(needle.at(x, y), (250 + 58) / 2, (246 + 66) / 2, (238 + 74) / 2, 8)) << "edge row " << y;
    }
    const std::vector<int> point = column(76);
    ASSERT_EQ(point.size(), 3u) << "a 2-px point in the last column, on the pivot row and half of each neighbour";
    EXPECT_EQ(point.front() + point.back(), 2 * 3);
    EXPECT_TRUE(near_colour(needle.at(76, 3), 58, 66, 74, 8)) << "the point in the dial's dark colour";
    for (int x = 0; x <= 12; ++x) {  // blunt: full height but for its corners
        const std::vector<int> rows = column(x);
        for (int y : rows) {
            // Nearly black; where the corners are cut, blended at most halfway towards the dial.
            const bool end = y == rows.front() || y == rows.back();
            EXPECT_LT(level(needle.at(x, y)), end ? (26 + 74) / 2 + 2 : 40) << "counterweight at (" << x << ", " << y << ")";
        }
        EXPECT_GE(column(x).size(), x < 2 ? 4u : 7u);
    }
    EXPECT_NE(needle.at(27, 3), 0u) << "the pivot lies in the shaft";
    EXPECT_EQ(needle.at(40, 7), 0u);
    EXPECT_EQ(needle.at(40, 9), 0u);
    EXPECT_EQ(needle.at(70, 1), 0u) << "the shaft narrows before the point";
}

// Turned to any direction it can show, the needle's pivot, counterweight and
// the foot of its shaft lie under the cover plate, and its tip over the band.
TEST(VaskfuelPictures, CoverPlateHidesTheNeedlesHubAtEveryReading) {
    const bench::Bitmap needle = picture(BMP_CONTENTS_NEEDLE);
    const bench::Bitmap cover = picture(BMP_CONTENTS_COVER);
    constexpr double pi = 3.14159265358979323846;
    for (double d = 300.2; d <= 419.4; d += 1.0) {
        // Needle pictures lie pointing at 90 degrees; turn clockwise by d - 90.
        const double a = (d - 90) * pi / 180, c = std::cos(a), s = std::sin(a);
        for (int y = 0; y < needle.height; ++y) {
            for (int x = 0; x <= 27 + 6; ++x) {
                if (needle.at(x, y) == 0) continue;
                const double dx = x - 27.0, dy = y - 3.0;
                const int gx = int(std::lround(78 + dx * c - dy * s)), gy = int(std::lround(95 + dx * s + dy * c));
                ASSERT_NE(cover.at(gx, gy), 0u)
                    << "needle pixel (" << x << ", " << y << ") shows at (" << gx << ", " << gy << ") for " << d;
            }
        }
    }
    const double tip = 76 - 27;
    EXPECT_GE(tip, 45.0);
    EXPECT_LE(tip, 50.0);
}

// Shown on the bench, the needle reads the true contents on the scale for the
// attitude: 41.5 gallons on the outer scale level, on the inner one tail down.
TEST_F(Vaskfuel, SettledNeedleReadsTheContentsOnTheScaleForTheAttitude) {
    struct Case {
        double quantity, attitude, direction;
        const char* what;
    };
    const Case cases[] = {
        {50, 0, 39.1, "outer 41.5"},
        {50, -12.5, 28.1, "inner 41.5, outer 36.88"},
        {0, -12.5, 316.9, "inner 0"},
        {0, 0, 300.2, "outer 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench::Pictures library{.module = &module_under_test(), .bitmaps = {}};
        bench::GaugeRun run = bench::start_gauge(gauge_named("vaskfuel"), library);
        bench::set_var(vaskfuel::quantity_token, c.quantity);
        bench::set_var(vaskfuel::attitude_token, c.attitude);
        bench::settle(run);
        EXPECT_NEAR(angle_between(run.elements[1].angle, c.direction), 0.0, 0.1);
    }
}

}  // namespace
