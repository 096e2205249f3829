// "brake": its records, its three value functions and its pictures.
#include <float.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <sstream>

#include "bench/front/cli.h"
#include "bench/sim/run.h"
#include "gauges/brake.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using Brake = ModuleTest;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double huge = std::numeric_limits<double>::max();

// Elements in drawing order.
enum : size_t { face = 0, large = 1, port = 2, starb = 3 };

NeedleElement* needle(size_t n) { return element_at<NeedleElement>("brake", n); }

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
    // The large needle's rows are exactly opposite, level with its pivot, so
    // its way from 0 to 60 is set by the clockwise rule alone: over the top,
    // through 12 o'clock at 30, never through the lower half of the dial
    // where the small scales are.
    const NeedleElement* big = needle(large);
    const Point pivot = big->header.position, zero = big->calibration[0].point, top = big->calibration[1].point;
    EXPECT_EQ(zero.y, pivot.y);
    EXPECT_EQ(top.y, pivot.y);
    EXPECT_LT(zero.x, pivot.x) << "0 at 9 o'clock";
    EXPECT_GT(top.x, pivot.x) << "60 at 3 o'clock";
    for (double value = 0; value <= 60; value += 2.5) {
        const double d = folded_direction(needle_target(*big, value));
        EXPECT_TRUE(d >= 270.0 || d <= 90.0) << value << " points into the lower half at " << d;
    }
    EXPECT_NEAR(folded_direction(needle_target(*big, 30)), 0.0, 1e-9) << "30 at 12 o'clock";
    // The starboard table starts at its top value: as the value falls from 12
    // to 0 the needle turns clockwise, down the right side through 3 o'clock.
    const NeedleElement* right = needle(starb);
    EXPECT_GT(right->calibration[0].value, right->calibration[1].value);
    double before = needle_target(*right, 12);
    for (double value = 11; value >= 0; value -= 1) {
        const double now = needle_target(*right, value);
        EXPECT_NEAR(now - before, 142.9 / 12, 0.05) << "from " << value + 1 << " to " << value;
        before = now;
    }
}

TEST_F(Brake, ValueFunctionsScaleTheirReadingAndLimitNothing) {
    struct Case {
        double reading;
        double large;  // reading x main_top / main_full_reading
        double small;  // reading x small_top / small_full_reading
    };
    using brake::main_full_reading, brake::main_top, brake::small_full_reading, brake::small_top;
    const Case cases[] = {
        {0, 0, 0},
        {main_full_reading, main_top, main_full_reading / small_full_reading * small_top},
        {main_full_reading / 2, main_top / 2, main_full_reading / small_full_reading * small_top / 2},
        {small_full_reading, small_full_reading / main_full_reading * main_top, small_top},
        // Worked through by hand: 60 at 16000 and 12 at 32000, nothing limited.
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
        EXPECT_DOUBLE_EQ(call_unmasked(needle(large)), reading / brake::main_full_reading * brake::main_top);
        needle(port)->source.value = reading;
        EXPECT_DOUBLE_EQ(call_unmasked(needle(port)), reading / brake::small_full_reading * brake::small_top);
    }
    EXPECT_TRUE(bench::service_log().reads.empty()) << "the functions read only their own element";
}

// Each function reads its own element only: the other needles' readings and
// the starboard needle's own value do not leak across.
TEST_F(Brake, EachNeedleScalesItsOwnReading) {
    needle(large)->source.value = brake::main_full_reading;
    needle(port)->source.value = brake::small_full_reading;
    needle(starb)->source.value = brake::small_full_reading / 4;
    EXPECT_EQ(needle(large)->value_function(needle(large)), brake::main_top);
    EXPECT_EQ(needle(port)->value_function(needle(port)), brake::small_top);
    EXPECT_EQ(needle(starb)->value_function(needle(starb)), brake::small_top / 4);
}

// ---- drawing -----------------------------------------------------------------

// Settles the gauge with the given readings and checks that wherever the
// large needle's picture and a small needle's overlap, the small one is seen.
void expect_small_needle_on_top(double large_reading, size_t small, double small_reading) {
    bench::Pictures pictures{.module = &module_under_test(), .bitmaps = {}};
    bench::set_var(brake::main_token, large_reading);
    bench::set_var(needle(small)->source.token, small_reading);
    bench::GaugeRun run = bench::start_gauge(gauge_named("brake"), pictures);
    bench::settle(run);
    auto only = [&](size_t element) {
        std::vector<bool> include(run.elements.size(), false);
        include[element] = true;
        return bench::draw(run, pictures, include);
    };
    const bench::Image all = bench::draw(run, pictures), big = only(large), top = only(small);
    int overlap = 0;
    for (int y = 0; y < all.height; ++y)
        for (int x = 0; x < all.width; ++x) {
            if (big.at(x, y).a < 1 || top.at(x, y).a < 1) continue;
            ++overlap;
            EXPECT_EQ(all.rgb(x, y), top.rgb(x, y)) << "the large needle shows through at (" << x << ", " << y << ")";
        }
    EXPECT_GT(overlap, 10) << "the needles do not cross at these readings";
}

TEST_F(Brake, SmallNeedlesAreSeenOverTheLargeOne) {
    {
        SCOPED_TRACE("large needle at 0, port needle at 12");
        expect_small_needle_on_top(0, port, brake::small_full_reading);
    }
    {
        SCOPED_TRACE("large needle at 60, starboard needle at 12");
        expect_small_needle_on_top(brake::main_full_reading, starb, brake::small_full_reading);
    }
}

// ---- pictures ------------------------------------------------------------------

bool is_green(uint32_t rgb) {
    return bench::green(rgb) > bench::red(rgb) + 40 && bench::green(rgb) > bench::blue(rgb) + 40;
}

// Every text on the face.
std::vector<DialText> face_texts() {
    std::vector<DialText> texts(brake::main_numerals.begin(), brake::main_numerals.end());
    texts.push_back(brake::main_caption);
    texts.insert(texts.end(), brake::port_texts.begin(), brake::port_texts.end());
    texts.insert(texts.end(), brake::starb_texts.begin(), brake::starb_texts.end());
    return texts;
}

// Pixels of a small scale: its green arc and marks and its white marks (any
// white away from the texts), in the ring about the scale's centre on its
// own side of the face.
bool scale_pixel(const bench::Bitmap& face, int x, int y, DialPoint centre, std::span<const DialText> texts) {
    const double r = distance(centre.x, centre.y, x + 0.5, y + 0.5);
    if (r < 31 || r > 43 || (x < 76) != (centre.x < 76)) return false;
    const uint32_t rgb = face.at(x, y);
    if (is_green(rgb)) return true;
    if (!is_white(rgb)) return false;
    for (const DialText& t : texts)
        if (grown(t.box, 2).contains(x, y)) return false;
    return true;
}

// The starboard scale is the port scale mirrored about x = 75.5, to within a pixel.
TEST(BrakePictures, StarboardScaleMirrorsThePortScale) {
    const bench::Bitmap face = picture(BMP_BRAKE_FACE);
    const DialPoint port_centre{brake::port_pivot.x + 0.5, brake::port_pivot.y + 0.5};
    const DialPoint starb_centre{brake::mirror_x(brake::port_pivot.x) + 0.5, brake::port_pivot.y + 0.5};
    const std::vector<DialText> texts = face_texts();
    struct Side {
        const char* name;
        DialPoint centre;
    };
    const Side sides[] = {{"port", port_centre}, {"starboard", starb_centre}};
    for (const Side& side : sides) {
        int pixels = 0;
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x) {
                if (!scale_pixel(face, x, y, side.centre, texts)) continue;
                ++pixels;
                const int mx = brake::mirror_x(x);
                const bool green = is_green(face.at(x, y));
                bool mirrored = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const uint32_t rgb = face.at(mx + dx, y + dy);
                        mirrored = mirrored || (green ? is_green(rgb) : is_white(rgb));
                    }
                EXPECT_TRUE(mirrored) << side.name << " scale pixel (" << x << ", " << y << ") has no counterpart near ("
                                      << mx << ", " << y << ")";
            }
        EXPECT_GT(pixels, 250) << side.name;
    }
}

// What the needle pictures show where the description places their parts.
TEST(BrakePictures, NeedlesHaveHubBladeRingAndTip) {
    const bench::Bitmap large_needle = picture(BMP_BRAKE_MAIN_NEEDLE);
    const bench::Bitmap small_needle = picture(BMP_BRAKE_STARB_NEEDLE);
    auto hub_level = [](const bench::Bitmap& b, int x, int y) {
        const uint32_t rgb = b.at(x, y);
        EXPECT_GT(bench::blue(rgb), bench::red(rgb)) << "hub is blue-grey at (" << x << ", " << y << ")";
        EXPECT_LT(bench::blue(rgb), 130) << "hub is dark at (" << x << ", " << y << ")";
        return bench::red(rgb) + bench::green(rgb) + bench::blue(rgb);
    };
    // Hubs: the large one lighter below its pivot, the small one above.
    const Point lp = brake::main_needle_pivot, sp = brake::small_needle_pivot;
    EXPECT_GT(hub_level(large_needle, lp.x - 3, lp.y + 3), hub_level(large_needle, lp.x - 3, lp.y - 3));
    EXPECT_GT(hub_level(small_needle, sp.x - 3, sp.y - 3), hub_level(small_needle, sp.x - 3, sp.y + 3));
    EXPECT_EQ(large_needle.at(lp.x - 6, lp.y), 0u) << "hub about 11 px across";
    EXPECT_EQ(small_needle.at(sp.x - 6, sp.y), 0u) << "hub about 11 px across";

    // Blade edges are blended towards the dial: covered at least halfway.
    enum Seen { white, edge, surround };
    struct Spot {
        const bench::Bitmap* bitmap;
        int x, y;
        Seen seen;
        const char* what;
    };
    const Spot spots[] = {
        {&large_needle, 14, lp.y - 2, white, "blade, 7 px at the hub"},
        {&large_needle, 14, lp.y + 2, white, "blade, 7 px at the hub"},
        {&large_needle, 14, lp.y - 3, edge, "blade's edge, 7 px at the hub"},
        {&large_needle, 14, lp.y + 3, edge, "blade's edge, 7 px at the hub"},
        {&large_needle, 14, lp.y - 4, surround, "above the blade"},
        {&large_needle, 39, lp.y - 1, edge, "blade, 3 px before the ring"},
        {&large_needle, 39, lp.y - 2, surround, "above the thin blade"},
        {&large_needle, 45, lp.y - 4, white, "ring, top"},
        {&large_needle, 45, lp.y + 4, white, "ring, bottom"},
        {&large_needle, 45, lp.y, surround, "ring, open middle"},
        {&large_needle, 58, lp.y, white, "tip's end, on the pivot row"},
        {&large_needle, 58, lp.y - 1, edge, "tip's end, the row above"},
        {&large_needle, 58, lp.y + 1, edge, "tip's end, the row below"},
        {&large_needle, 55, lp.y - 2, surround, "above the tip"},
        {&large_needle, 55, lp.y + 2, surround, "below the tip"},
        {&large_needle, 59, lp.y, surround, "beyond the tip"},
        {&small_needle, 14, sp.y, white, "blade at the hub"},
        {&small_needle, 37, sp.y, white, "tip, 31 px from the pivot"},
        {&small_needle, 38, sp.y, surround, "beyond the tip"},
        {&small_needle, 37, sp.y - 2, surround, "above the tip"},
    };
    constexpr int dial_level = 37, white_level = 253;
    for (const Spot& s : spots) {
        const uint32_t rgb = s.bitmap->at(s.x, s.y);
        if (s.seen == white) {
            EXPECT_TRUE(is_white(rgb)) << s.what << " at (" << s.x << ", " << s.y << ")";
        } else if (s.seen == edge) {
            EXPECT_GE(level(rgb), (dial_level + white_level) / 2 - 2) << s.what << " at (" << s.x << ", " << s.y << ")";
        } else {
            EXPECT_EQ(rgb, 0u) << s.what << " at (" << s.x << ", " << s.y << ")";
        }
    }
    for (int y = 0; y < small_needle.height; ++y)
        for (int x = 38; x < small_needle.width; ++x)
            EXPECT_EQ(small_needle.at(x, y), 0u) << "right of x = 37 at (" << x << ", " << y << ")";
    // The large needle's farthest pixel is 52 px from its pivot.
    for (int y = 0; y < large_needle.height; ++y)
        for (int x = lp.x + 53; x < large_needle.width; ++x)
            EXPECT_EQ(large_needle.at(x, y), 0u) << "beyond the tip at (" << x << ", " << y << ")";
}

// The face's colours and where its scales' ends and calibration points fall.
TEST(BrakePictures, FaceShowsItsScalesInGreenAndWhite) {
    const bench::Bitmap face = picture(BMP_BRAKE_FACE);
    // The dial's own colour: the median of a patch below the pivots.
    std::vector<int> channels[3];
    for (int y = 100; y < 106; ++y)
        for (int x = 70; x < 82; ++x) {
            channels[0].push_back(bench::red(face.at(x, y)));
            channels[1].push_back(bench::green(face.at(x, y)));
            channels[2].push_back(bench::blue(face.at(x, y)));
        }
    const int dial[] = {29, 29, 37};
    for (int c = 0; c < 3; ++c) {
        std::nth_element(channels[c].begin(), channels[c].begin() + channels[c].size() / 2, channels[c].end());
        EXPECT_NEAR(channels[c][channels[c].size() / 2], dial[c], 6) << "dial channel " << c;
    }
    struct Spot {
        Point at;
        bool white;  // white, or else green
        const char* what;
    };
    const Spot spots[] = {
        {brake::main_scale[0].point, false, "large 0 point, on the arc"},
        {brake::main_scale[1].point, true, "large 60 point, outer end of its mark"},
        {{76, 76 - 54}, false, "large arc at 12 o'clock"},
        {{76, 76 - 50}, true, "the 30 mark"},
        {brake::port_scale[0].point, false, "port 0 point, on the arc"},
        {brake::port_scale[1].point, true, "port 12 point, outer end of its mark"},
        {brake::starb_scale[1].point, false, "starboard 0 point, on the arc"},
        {{32, 91}, true, "port mark level with the pivot"},
        {{brake::mirror_x(32), 91}, true, "starboard mark level with the pivot"},
    };
    for (const Spot& s : spots) {
        const uint32_t rgb = face.at(s.at.x, s.at.y);
        EXPECT_TRUE(s.white ? is_white(rgb) : is_green(rgb))
            << s.what << " at (" << s.at.x << ", " << s.at.y << ") is " << std::hex << rgb;
    }
    // The large scale stays in the upper half: nothing green below its pivot
    // beyond the small scales' reach.
    for (int y = brake::main_pivot.y + 2; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const double from_port = distance(brake::port_pivot.x, brake::port_pivot.y, x, y);
            const double from_starb = distance(brake::mirror_x(brake::port_pivot.x), brake::port_pivot.y, x, y);
            if (std::min(from_port, from_starb) > 43) {
                EXPECT_FALSE(is_green(face.at(x, y))) << "green at (" << x << ", " << y << ")";
            }
        }
}

// The small scales' 0 marks, short green marks inside their arcs, reach at
// least 2 px into the band 34.5-37.5 px from their arcs' centres.
TEST(BrakePictures, SmallScalesZeroMarksReachIntoTheirBand) {
    const bench::Bitmap face = picture(BMP_BRAKE_FACE);
    const DialPoint port{brake::port_pivot.x + 0.5, brake::port_pivot.y + 0.5};
    const double d0 = dial_direction(brake::port_pivot, brake::port_scale[0].point);
    for (bool starboard : {false, true}) {
        SCOPED_TRACE(starboard ? "starboard" : "port");
        int green = 0;
        for (double r = 34.75; r < 37.5; r += 0.5) {
            const DialPoint p = dial_point(port.x, port.y, d0, r);
            const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
            green += is_green(face.at(starboard ? brake::mirror_x(x) : x, y));
        }
        EXPECT_GE(green, 4) << "of 6 samples, half a pixel apart";
    }
}

}  // namespace
