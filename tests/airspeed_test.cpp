// "Airspeed": where its calibration rows point, its value function and its pictures.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gauges/airspeed.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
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

// ---- the Airspeed pictures ----------------------------------------------------------

struct Sample {
    uint32_t id;
    int x;
    int y;
    uint32_t rgb;  // expected, within 10 per channel
    const char* what;
};


// Points in the main areas and the colours described for them.
constexpr Sample samples[] = {
    {BMP_AIRSPEED_FACE, 60, 120, grey(20), "dial, lower left"},
    {BMP_AIRSPEED_FACE, 110, 40, grey(20), "dial, upper right"},
    {BMP_AIRSPEED_FACE, 77, 2, grey(42), "bezel rim at the top"},
    {BMP_AIRSPEED_FACE, 77, 154, grey(42), "bezel rim at the bottom"},
    {BMP_AIRSPEED_FACE, 147, 90, grey(50), "lit crescent just below 3 o'clock"},
    {BMP_AIRSPEED_FACE, 152, 91, grey(74), "lit crescent's outer rim line"},
    {BMP_AIRSPEED_FACE, 8, 96, grey(29), "dim crescent at 8:30"},
    {BMP_AIRSPEED_FACE, 3, 98, grey(59), "dim crescent's outer rim line"},
    {BMP_AIRSPEED_FACE, 15, 17, grey(22), "screw head"},
    {BMP_AIRSPEED_NEEDLE, 45, 7, 0xF8F8F8, "blade"},
    {BMP_AIRSPEED_NEEDLE, 75, 6, 0xF8F8F8, "blade, narrow part"},
    // Edge rows are half covered: their light grey blended halfway towards the dial.
    {BMP_AIRSPEED_NEEDLE, 35, 4, grey(125), "blade's upper edge near the hub"},
    {BMP_AIRSPEED_NEEDLE, 80, 9, grey(106), "blade's lower edge near the tip"},
    {BMP_AIRSPEED_NEEDLE, 15, 7, 0x38404B, "tail"},
    {BMP_AIRSPEED_NEEDLE, 15, 5, 0x4C5152, "tail's outline"},
    {BMP_AIRSPEED_NEEDLE, 15, 4, 0x303233, "tail's outline, half covered"},
    {BMP_AIRSPEED_NEEDLE, 7, 2, 0x4C5152, "counterweight's outline"},
    {BMP_AIRSPEED_NEEDLE, 8, 11, 0x38404B, "counterweight"},
    {BMP_AIRSPEED_NEEDLE, 0, 0, 0, "surround"},
    {BMP_AIRSPEED_NEEDLE, 85, 7, 0, "surround beyond the tip"},
    {BMP_AIRSPEED_NEEDLE, 40, 12, 0, "surround below the blade"},
};

TEST(AirspeedPictures, MainAreasHaveTheirColours) {
    for (const Sample& s : samples) {
        const bench::Bitmap bitmap = picture(s.id);
        const uint32_t got = bitmap.at(s.x, s.y);
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            EXPECT_NEAR(int(got >> shift) & 0xff, int(s.rgb >> shift) & 0xff, 10)
                << hex(s.id) << " " << s.what << " at (" << s.x << ", " << s.y << ")";
        }
    }
}

// Edge pixels (next to the surround) have the shape's own colour, not a blend
// towards black that would show as a dark halo on the panel. The needle lies on
// the near-black dial: its edges blend at most halfway towards the dial.
TEST(AirspeedPictures, EdgesHaveNoDarkHalo) {
    struct Edge {
        uint32_t id;
        int least;  // darkest allowed edge level
        const char* what;
    };
    const Edge edges[] = {
        {BMP_AIRSPEED_FACE, 34, "bezel rim"},
        {BMP_AIRSPEED_NEEDLE, 46, "needle outline and blade edge"},
    };
    for (const Edge& e : edges) {
        const bench::Bitmap bitmap = picture(e.id);
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                if (bitmap.at(x, y) == 0) continue;
                bool on_screw = false;
                for (Point s : airspeed::screws) on_screw |= e.id == BMP_AIRSPEED_FACE && distance(s.x, s.y, x, y) < 8;
                if (on_screw) continue;  // screw heads are near-black all through
                bool edge = false;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    edge |= nx < 0 || ny < 0 || nx >= bitmap.width || ny >= bitmap.height || bitmap.at(nx, ny) == 0;
                }
                if (edge) {
                    EXPECT_GE(level(bitmap.at(x, y)), e.least)
                        << hex(e.id) << " " << e.what << " at (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// Each numeral and caption is printed in white (where it lies: text_boxes_test).
TEST(AirspeedPictures, NumeralsAndCaptionsAreWhite) {
    const bench::Bitmap face = picture(BMP_AIRSPEED_FACE);
    std::vector<DialText> texts(airspeed::outer_numerals.begin(), airspeed::outer_numerals.end());
    texts.insert(texts.end(), airspeed::inner_numerals.begin(), airspeed::inner_numerals.end());
    texts.insert(texts.end(), airspeed::captions.begin(), airspeed::captions.end());
    for (const DialText& t : texts) {
        SCOPED_TRACE(std::string("\"") + t.text + "\"");
        const Extent ink = ink_extent(face, t.box, [](uint32_t rgb) { return level(rgb) >= 128; });
        ASSERT_TRUE(ink.found()) << "no ink in its box";
        EXPECT_GE(ink.brightest, 239) << "markings are white";
    }
}

// For every calibration row, a white mark lies along the row's direction from
// the pivot, within 1 degree, at radii where its scale's ticks are described.
TEST(AirspeedPictures, EveryCalibrationRowHasItsMark) {
    const bench::Bitmap face = picture(BMP_AIRSPEED_FACE);
    struct Band {
        size_t first_row, last_row;
        std::vector<double> radii;
        const char* what;
    };
    const Band bands[] = {
        {0, 6, {62.5, 63.5, 64.5}, "outer tick (59-68 px)"},
        {7, 11, {35.0, 36.0, 37.0}, "inner tick (34-37 px), at least 2 px of it"},
    };
    const double px = airspeed::pivot.x + 0.5, py = airspeed::pivot.y + 0.5;
    for (const Band& band : bands) {
        for (size_t row = band.first_row; row <= band.last_row; ++row) {
            const double direction = dial_direction(airspeed::pivot, airspeed::scale[row].point);
            for (double r : band.radii) {
                // Centre of the mark's brightness across +-3 degrees (ticks are 13 apart).
                double weight = 0, moment = 0, peak = 0;
                for (double off = -3; off <= 3; off += 0.1) {
                    const DialPoint p = dial_point(px, py, direction + off, r);
                    const double b = std::max(0.0, brightness(face, p.x, p.y) - 40);
                    weight += b, moment += b * off, peak = std::max(peak, b + 40);
                }
                SCOPED_TRACE("row " + std::to_string(row + 1) + ", " + band.what + " at " + std::to_string(r) + " px");
                ASSERT_GT(peak, 150) << "no white mark at " << direction << " degrees";
                EXPECT_NEAR(moment / weight, 0.0, 1.0) << "mark off the row's direction " << direction;
            }
        }
    }
}

TEST(AirspeedPictures, NeedleLiesAlongItsPivotRow) {
    const bench::Bitmap needle = picture(BMP_AIRSPEED_NEEDLE);
    const Point pivot = airspeed::needle_pivot;
    EXPECT_NE(needle.at(pivot.x, pivot.y), 0u) << "the pivot lies on the hub";
    const PixelRect drawn = ink_extent(needle, whole(needle), [](uint32_t rgb) { return rgb != 0; }).box;
    EXPECT_EQ(drawn.right - pivot.x, 54) << "tip 54 px from the pivot";
    EXPECT_EQ(pivot.x - drawn.left, 25) << "tail end 25 px behind the pivot";
    // The counterweight, 12 px tall about the pivot's row: its end rows half covered.
    EXPECT_EQ(drawn.top, 1) << "counterweight top";
    EXPECT_EQ(drawn.bottom, 13) << "counterweight bottom";
    EXPECT_LT(level(needle.at(7, 1)), level(needle.at(7, 2))) << "half-covered end row";
    // The blade's tip is centred on the pivot's row.
    const PixelRect tip =
        ink_extent(needle, {.left = drawn.right, .top = 0, .right = drawn.right, .bottom = needle.height - 1},
                   [](uint32_t rgb) { return rgb != 0; })
            .box;
    EXPECT_NEAR((tip.top + tip.bottom) / 2.0, pivot.y, 1.0);
}

}  // namespace
