// "oiltemp" and "Radtemp": their scales, their value functions and their pictures.
#include <float.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <span>
#include <string>
#include <vector>

#include "bench/front/cli.h"
#include "gauges/temps.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using Thermometers = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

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
        bench::set_var(oiltemp::token, c.rankine);
        bench::set_var(radtemp::token, c.rankine);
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
    oil->source.value = rad->source.value = 0;
}

// ---- pictures ----------------------------------------------------------------

struct Face {
    uint32_t id;
    double bezel_outer;
};
constexpr Face faces[] = {{BMP_OIL_FACE, oiltemp::bezel_outer}, {BMP_RAD_FACE, radtemp::bezel_outer}};

struct Sample {
    uint32_t id;
    int x, y;
    uint32_t rgb;  // within `within` per channel
    int within;
    const char* what;
};

constexpr Sample samples[] = {
    {BMP_OIL_FACE, 110, 90, 0x394149, 3, "dial"},
    {BMP_OIL_FACE, 34, 34, 0x863B01, 10, "bright copper, upper left"},
    {BMP_OIL_FACE, 121, 121, 0x683300, 10, "bright copper, lower right"},
    {BMP_OIL_FACE, 23, 23, 0x522300, 10, "dark brown edge, upper left"},
    {BMP_OIL_FACE, 132, 132, 0x421A00, 10, "dark brown edge, lower right"},
    {BMP_OIL_FACE, 12, 13, 0x1E1E1E, 12, "screw head"},
    {BMP_RAD_FACE, 110, 90, 0x3A424A, 0, "dial"},
    {BMP_RAD_FACE, 34, 34, 0x080808, 2, "black bezel, upper left"},
    {BMP_RAD_FACE, 121, 121, 0x080810, 2, "black bezel, lower right"},
    {BMP_RAD_FACE, 144, 145, 0x1E1E1E, 12, "screw head"},
    {BMP_OIL_NEEDLE, 19, 4, 0x000028, 0, "tail at the pivot"},
    {BMP_OIL_NEEDLE, 19, 0, 0x78849E, 0, "tail's light rim, full height"},
    {BMP_OIL_NEEDLE, 19, 2, 0x000028, 0, "tail inside its rim"},
    {BMP_OIL_NEEDLE, 40, 8, 0xFFFFFF, 0, "blade, full height"},
    {BMP_OIL_NEEDLE, 58, 4, 0xFFFFFF, 0, "tip"},
};

TEST(ThermometerPictures, MainAreasHaveTheirColours) {
    for (const Sample& s : samples) {
        const uint32_t got = picture(s.id).at(s.x, s.y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(got >> shift) & 0xff, int(s.rgb >> shift) & 0xff, s.within)
                << std::hex << s.id << " " << s.what << " at (" << std::dec << s.x << ", " << s.y << ")";
    }
    // The rim of the radiator bezel is a dark blue-grey.
    const uint32_t rim = picture(BMP_RAD_FACE).at(78, 2);
    EXPECT_GT(bench::blue(rim), bench::red(rim) + 4);
    EXPECT_GE(level(rim), 25);
    EXPECT_LE(level(rim), 70);
}

// The needle, column by column: a navy tail pointed at x 0, lined in a light
// blue-grey, full height over 16-23 around the pivot; a white blade from 26 to
// the blunt tip at 58, narrow at its root (the captions near the pivot show
// beside it) and full height over most of its length. Edge pixels are the
// needle's colours blended towards the slate dial, never darker than both.
TEST(ThermometerPictures, NeedleShape) {
    const bench::Bitmap needle = picture(BMP_OIL_NEEDLE);
    ASSERT_EQ(needle.width, 59);
    const int row = temps::needle_pivot.y;
    constexpr int dial_level = 74;
    int previous_height = 0, full_blade = 0;
    for (int x = 0; x < needle.width; ++x) {
        SCOPED_TRACE("column " + std::to_string(x));
        int top = needle.height, bottom = -1;
        for (int y = 0; y < needle.height; ++y) {
            const uint32_t rgb = needle.at(x, y);
            if (rgb == 0) continue;
            top = std::min(top, y), bottom = std::max(bottom, y);
            if (x <= 25) {
                EXPECT_GT(bench::blue(rgb), bench::red(rgb)) << "navy or its blue-grey rim, row " << y;
            } else {
                EXPECT_GE(level(rgb), (dial_level + 255) / 2 - 2) << "white, or its edge blended at most halfway, row " << y;
            }
        }
        ASSERT_GE(bottom, top) << "an empty column";
        EXPECT_EQ(top + bottom, 2 * row) << "centred on the pivot's row";
        for (int y = top; y <= bottom; ++y) EXPECT_NE(needle.at(x, y), 0u) << "a hole at row " << y;
        const int height = bottom - top + 1;
        if (x == 0) {
            EXPECT_EQ(height, 1) << "the tail comes to a point";
        } else if (x <= 16) {
            EXPECT_GE(height, previous_height) << "the tail widens towards the pivot";
        }
        if (x >= 16 && x <= 23) {
            EXPECT_EQ(height, 9) << "full height around the pivot";
        }
        if (x >= 26 && x <= 28) {
            EXPECT_LE(height, 5) << "the blade's narrow root";
        }
        if (x >= 26 && height == 9) ++full_blade;
        if (x > 52) {
            EXPECT_LE(height, previous_height) << "the blade's end narrows";
        }
        previous_height = height;
    }
    EXPECT_GT(full_blade, (58 - 26 + 1) / 2) << "full height over most of the blade";
    EXPECT_EQ(needle.at(19, row), 0x000028u) << "navy at the pivot";
    EXPECT_LT(needle.at(58, 0) | needle.at(58, 8), 1u) << "the blade's end corners are cut";
    EXPECT_EQ(58 - temps::needle_pivot.x, 39) << "tip 39 px from the pivot";
}

// Marks crossing a circle about the pivot: the centre of each one's brightness
// above the dial, in dial directions.
std::vector<double> marks_at(const bench::Bitmap& face, double radius) {
    constexpr int steps = 3600;
    constexpr double dial = 80, bright = 120;  // the dial is ~74, the marks ~187
    const DialPoint pivot{temps::pivot.x + 0.5, temps::pivot.y + 0.5};
    std::vector<double> above(steps);
    for (int i = 0; i < steps; ++i) {
        const DialPoint p = dial_point(pivot.x, pivot.y, i * 360.0 / steps, radius);
        above[i] = brightness(face, p.x, p.y) - dial;
    }
    int first_off = 0;
    while (first_off < steps && above[first_off] >= bright - dial) ++first_off;
    std::vector<double> centres;
    for (int k = 0; k < steps;) {
        if (above[(first_off + k) % steps] < bright - dial) {
            ++k;
            continue;
        }
        // Widen the run to where the mark fades into the dial, then take its centroid.
        int from = k, to = k;
        while (to + 1 < steps && above[(first_off + to + 1) % steps] >= bright - dial) ++to;
        k = to + 1;
        while (from > 0 && above[(first_off + from - 1) % steps] > 0) --from;
        while (to + 1 < steps && above[(first_off + to + 1) % steps] > 0) ++to;
        double weight = 0, moment = 0;
        for (int j = from; j <= to; ++j) {
            const double w = std::max(0.0, above[(first_off + j) % steps]);
            weight += w, moment += w * j;
        }
        centres.push_back(std::fmod((first_off + moment / weight) * 360.0 / steps, 360.0));
    }
    return centres;
}

// Every mark sits on the described grid, and every calibration row's direction
// falls on a mark: the needle points at the mark of its numeral.
TEST(ThermometerPictures, MarksLieOnTheScaleAndUnderEveryRow) {
    struct Dial {
        const char* gauge;
        uint32_t face;
        double arc_radius;
        std::vector<double> grid;  // the described mark directions
    };
    std::vector<double> oil_grid, rad_grid = {202.5, 213.75, 225, 236.25, 247.5};
    for (double d = 202.5; d <= 360 + 157.5; d += 22.5) oil_grid.push_back(std::fmod(d, 360.0));
    for (double d = 270; d <= 360 + 157.5; d += 22.5) rad_grid.push_back(std::fmod(d, 360.0));
    const Dial dials[] = {
        {"oiltemp", BMP_OIL_FACE, oiltemp::arc_radius, oil_grid},
        {"Radtemp", BMP_RAD_FACE, radtemp::arc_radius, rad_grid},
    };
    ASSERT_EQ(oil_grid.size(), 15u);
    ASSERT_EQ(rad_grid.size(), 17u);
    for (const Dial& dial : dials) {
        SCOPED_TRACE(dial.gauge);
        const bench::Bitmap face = picture(dial.face);
        const std::vector<double> marks = marks_at(face, dial.arc_radius - 2.5);
        ASSERT_EQ(marks.size(), dial.grid.size());
        for (double m : marks) {
            double nearest = 360;
            for (double g : dial.grid) nearest = std::min(nearest, angle_between(m, g));
            EXPECT_LE(nearest, 1.0) << "a mark at " << m << " is off the scale's grid";
        }
        const NeedleElement* needle = needle_of(dial.gauge);
        for (uint32_t i = 0; i < needle->calibration_rows; ++i) {
            const double d = dial_direction(needle->header.position, needle->calibration[i].point);
            double nearest = 360;
            for (double m : marks) nearest = std::min(nearest, angle_between(m, d));
            EXPECT_LE(nearest, 0.3) << "row " << i + 1 << " at " << d << " has no mark under it";
        }
        // The arc is closed over the top and open at the bottom.
        const DialPoint pivot{temps::pivot.x + 0.5, temps::pivot.y + 0.5};
        for (double d : {270.0, 0.0, 90.0}) {
            const DialPoint p = dial_point(pivot.x, pivot.y, d + 5, dial.arc_radius);
            EXPECT_GE(level(face.at(int(p.x), int(p.y))), 130) << "no arc at " << d + 5;
        }
        const DialPoint gap = dial_point(pivot.x, pivot.y, 180, dial.arc_radius);
        EXPECT_LT(level(face.at(int(gap.x), int(gap.y))), 100) << "the scale is open at the bottom";
    }
}

// Each numeral and word is printed near-white (where it lies: text_boxes_test).
TEST(ThermometerPictures, NumeralsAndWordsAreNearWhite) {
    struct Texts {
        uint32_t face;
        std::vector<DialText> texts;
    };
    std::vector<DialText> oil(oiltemp::numerals.begin(), oiltemp::numerals.end());
    oil.insert(oil.end(), oiltemp::captions.begin(), oiltemp::captions.end());
    std::vector<DialText> rad(radtemp::numerals.begin(), radtemp::numerals.end());
    rad.insert(rad.end(), radtemp::captions.begin(), radtemp::captions.end());
    for (const Texts& set : {Texts{BMP_OIL_FACE, oil}, Texts{BMP_RAD_FACE, rad}}) {
        const bench::Bitmap face = picture(set.face);
        for (const DialText& t : set.texts) {
            SCOPED_TRACE(std::string("\"") + t.text + "\"");
            constexpr int white = 205;  // above the marks' grey
            const Extent ink = ink_extent(face, t.box, [](uint32_t rgb) { return level(rgb) >= white; });
            ASSERT_TRUE(ink.found());
            EXPECT_NEAR(ink.brightest, 225, 3) << "near-white";
        }
    }
}

}  // namespace
