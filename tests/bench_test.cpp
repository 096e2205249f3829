// The bench itself: its needle model, needle travel, drawing and the check,
// on the built module's Airspeed gauge and on records made up here.
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "bench/sim/check.h"
#include "bench/front/cli.h"
#include "bench/sim/panel.h"
#include "gauges/airspeed.h"
#include "model/dial.h"
#include "tests/test_module.h"

#include <stb_image.h>

namespace {

using Bench = ModuleTest;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Points at the loaded module's own record, which the check command also reads. A test that writes
// through it must put the old value back.
NeedleElement* airspeed_needle() { return element_at<NeedleElement>("Airspeed", 1); }

// Each call starts with no bitmaps, so a picture spoiled in one library does not carry over to the
// next.
bench::Pictures pictures() { return {.module = &module_under_test(), .bitmaps = {}}; }

// A needle made up here: a pivot and rows, nothing else.
struct MadeUpNeedle {
    // Owns the storage that needle.calibration points into. A copied MadeUpNeedle would still
    // point at the original's rows.
    std::vector<NonlinearityPoint> rows;
    NeedleElement needle{};
    // The body must read rows, not points, which has already been moved from by then.
    MadeUpNeedle(Point pivot, std::vector<NonlinearityPoint> points) : rows(std::move(points)) {
        needle.header.kind = element_needle;
        needle.header.position = pivot;
        needle.calibration = rows.data();
        needle.calibration_rows = uint32_t(rows.size());
    }
};

// Unwound means that the directions keep growing past 360 instead of starting again at 12 o'clock.
// Between 150 mph (312.6) and 200 mph (17.6) the scale crosses 12 o'clock, so 200 mph becomes
// 377.6. It crosses again between 450 and 500 mph, so 550 mph becomes 132.6 + 720 = 852.6.
TEST_F(Bench, NeedleModelUnwindsTheScaleAndHoldsBeyondTheRows) {
    // Airspeed: 0-50 mph at 6 o'clock, once round the outer scale to 300 mph,
    // on round the inner one to 550 mph, 672.6 degrees in all.
    // The starboard brake needle: values falling along its list (12, then 0).
    MadeUpNeedle falling({86, 90}, {{.point = {104, 57}, .value = 12, .degrees = 0},
                                    {.point = {92, 130}, .value = 0, .degrees = 0}});
    struct Case {
        const NeedleElement* needle;
        double value;
        double unwound;
    };
    const NeedleElement* air = airspeed_needle();
    // With y growing downwards, (104, 57) is 18 right of and 33 above the pivot, about 28.6
    // degrees. (92, 130) is 6 right and 40 below, about 171.5.
    const double starb_12 = dial_direction(86, 90, 104, 57), starb_0 = dial_direction(86, 90, 92, 130);
    // Values between two rows are interpolated linearly: 75 mph lies halfway from 50 to 100,
    // giving 213.85 degrees. Values outside the rows, infinities included, take the nearest end
    // row. For the falling list that makes 20 stop at the first row and -3 at the last.
    const Case cases[] = {
        {air, -10, 180.0},
        {air, 0, 180.0},
        {air, 25, 180.0},
        {air, 50, 180.0},
        {air, 75, (180.0 + 247.7) / 2},
        {air, 100, 247.7},
        {air, 200, 360 + 17.6},
        {air, 300, 510.6},
        {air, 350, 360 + 215.3},
        {air, 550, 852.6},
        {air, 600, 852.6},
        {air, inf, 852.6},
        {air, -inf, 180.0},
        {&falling.needle, 12, starb_12},
        {&falling.needle, 0, starb_0},
        {&falling.needle, 6, (starb_12 + starb_0) / 2},
        {&falling.needle, 20, starb_12},
        {&falling.needle, -3, starb_0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.needle == air ? "Airspeed " : "falling ") << c.value);
        // The expected directions are rounded to a tenth of a degree, so up to 0.05 of the
        // tolerance is rounding.
        EXPECT_NEAR(needle_target(*c.needle, c.value), c.unwound, 0.06);
    }
    EXPECT_NEAR(starb_0 - starb_12, 142.9, 0.06) << "clockwise from the first row to the second";
    // NaN has to come through as NaN. Holding it at an end row would pass it off as a real
    // reading.
    EXPECT_TRUE(std::isnan(needle_target(*air, nan)));

    const auto directions = unwound_directions(*air);
    ASSERT_EQ(directions.size(), 12u);
    EXPECT_EQ(directions[0], directions[1]) << "rows 1 and 2 share a point: no turn between them";
    EXPECT_NEAR(directions[11] - directions[0], 672.6, 0.06);
    // Each turn is clockwise and less than a full circle. A shared point must therefore give 0,
    // not 360.
    for (size_t i = 1; i < directions.size(); ++i) {
        EXPECT_GE(directions[i] - directions[i - 1], 0.0);
        EXPECT_LT(directions[i] - directions[i - 1], 360.0);
    }
}

// Records the needle's angle after each update and compares the whole path, because the end angle
// alone would not show which way round the needle went.
TEST_F(Bench, NeedleTravelsAlongTheUnwoundScaleAtItsMaximumTravel) {
    struct Case {
        double from_mph, to_mph;
        int updates;
        double step;  // signed: positive is clockwise
    };
    // 0 -> 200 mph: 180 to 377.6 degrees, 33 updates clockwise through 12
    // o'clock. 550 -> 0 mph: back down the whole scale anticlockwise, 672.6
    // degrees in 113 updates, not the 47.4 degrees clockwise the short way.
    const Case cases[] = {{0, 200, 33, +6}, {550, 0, 113, -6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_mph << " to " << c.to_mph << " mph");
        auto library = pictures();
        bench::GaugeRun run = bench::start_gauge(gauge_named("Airspeed"), library);
        // The variable holds knots and the gauge's value function multiplies by mph_per_knot, so
        // the wanted mph is divided first. Settling here puts the needle at its starting angle
        // before the measured move begins.
        bench::set_var(airspeed::token, c.from_mph / airspeed::mph_per_knot);
        bench::settle(run);
        bench::set_var(airspeed::token, c.to_mph / airspeed::mph_per_knot);
        const double start = run.elements[1].angle;
        std::vector<double> path{start};
        // The size test forces at least one update after the new value is set, even if settled()
        // already answers true for the old position.
        while (!bench::settled(run) || path.size() == 1) {
            bench::update(run);
            path.push_back(run.elements[1].angle);
            // Ends the test if the needle never settles, where the loop would otherwise run for
            // ever.
            ASSERT_LT(path.size(), 1000u);
        }
        EXPECT_EQ(int(path.size()) - 1, c.updates);
        // Stops short of the last update, which covers only the remainder: 197.6 - 32 * 6 = 5.6
        // degrees in the first case, 672.6 - 112 * 6 = 0.6 in the second.
        for (size_t i = 1; i + 1 < path.size(); ++i) EXPECT_NEAR(path[i] - path[i - 1], c.step, 1e-9) << "update " << i;
        const double last = path.back() - path[path.size() - 2];
        // The product is positive only when both have the same sign, so this rejects a last update
        // that overshoots and comes back.
        EXPECT_TRUE(last * c.step > 0 && std::fabs(last) <= 6) << "the last update finishes the way in the same sense";
        EXPECT_NEAR(path.back(), needle_target(*airspeed_needle(), c.to_mph), 1e-6);
    }
}

TEST_F(Bench, RenderedNeedleTipLiesWhereTheGeometryPutsIt) {
    // 200 mph: the needle points at 17.6 degrees; its tip is 54 px from the pivot.
    auto library = pictures();
    bench::GaugeRun run = bench::start_gauge(gauge_named("Airspeed"), library);
    bench::set_var(airspeed::token, 200 / airspeed::mph_per_knot);
    bench::settle(run);
    const bench::Image image = bench::draw(run, library);
    ASSERT_EQ(image.width, airspeed::face_size.x);
    const Point pivot = airspeed::pivot;
    // Index 4 is the fifth row; the assertion below stops the test if the scale is ever
    // rearranged.
    const NonlinearityPoint& row = airspeed::scale[4];
    ASSERT_EQ(row.value, 200);
    const double degrees = dial_direction(pivot, row.point);
    // Starts at the centre of the pivot's pixel, hence the 0.5, goes radius px along the needle,
    // then across px at a right angle to it. A negative radius lands behind the pivot, on the
    // tail. Truncating to int picks the pixel that contains the point.
    auto pixel_at = [&](double radius, double across = 0) {
        const DialPoint p = dial_point(pivot.x + 0.5, pivot.y + 0.5, degrees, radius);
        const DialPoint q = dial_point(p.x, p.y, degrees + 90, across);
        return image.rgb(int(q.x), int(q.y));
    };
    for (double radius : {20.0, 40.0, 52.0}) {
        SCOPED_TRACE(radius);
        const uint32_t blade = pixel_at(radius);
        EXPECT_GE(bench::red(blade), 190) << "white blade";
        EXPECT_GE(bench::blue(blade), 190);
    }
    EXPECT_LT(bench::red(pixel_at(57)), 100) << "dark dial beyond the tip, short of the ticks";
    EXPECT_LT(bench::red(pixel_at(45, 6)), 100) << "dark dial beside the blade";
    // Behind the pivot, the slate tail (56, 64, 75).
    const uint32_t tail = pixel_at(-15);
    EXPECT_NEAR(bench::red(tail), 56, 12);
    EXPECT_NEAR(bench::blue(tail), 75, 12);
    // The corners stay transparent: the face's black surround.
    EXPECT_EQ(image.at(0, 0).a, 0.0f);
}

TEST_F(Bench, RenderCommandWritesTheDrawnGaugeAsAnEnlargedPng) {
    // Puts the picture beside the module, whichever slash the path uses. With no slash, npos + 1
    // wraps to 0 and the name stands alone, in the current directory.
    const std::string path = module_path().substr(0, module_path().find_last_of("/\\") + 1) + "render_test.png";
    std::string out;
    ASSERT_EQ(run_gaugebench({"render", module_path(), "Airspeed", "--set", "61=100", "--scale", "2", "-o", path}, &out), 0) << out;
    // 115.08 mph lies 0.3016 of the way from 100 mph (247.7) to 150 mph (312.6), and 247.7 +
    // 0.3016 * 64.9 = 267.3.
    EXPECT_NE(out.find("needle 0x1100 points at 267.3 deg"), std::string::npos) << out;  // 115.08 mph
    int width = 0, height = 0, channels = 0;
    // Asking for 4 channels makes each pixel four bytes whatever the file stores, which the index
    // arithmetic below relies on.
    unsigned char* png = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 312);
    EXPECT_EQ(height, 312);
    // The same state drawn in memory, pixel for pixel at half the size.
    auto library = pictures();
    bench::GaugeRun run_ = bench::start_gauge(gauge_named("Airspeed"), library);
    bench::set_var(airspeed::token, 100);
    bench::settle(run_);
    const bench::Image image = bench::draw(run_, library);
    int compared = 0;
    // Every third pixel each way gives 52 * 52 = 2704 samples.
    for (int y = 0; y < 156; y += 3)
        for (int x = 0; x < 156; x += 3) {
            // At scale 2 each drawn pixel becomes a 2 by 2 block, and this reads its lower right
            // corner. For x = 3, y = 0 that is column 7 of row 1.
            const unsigned char* p = png + (size_t(2 * y + 1) * 312 + 2 * x + 1) * 4;
            const bench::Pixel& q = image.at(x, y);
            ASSERT_EQ(p[3], (unsigned char)std::lround(q.a * 255)) << x << ", " << y;
            // Alpha is compared for each sample, colour only where the gauge is fully opaque.
            if (q.a < 1) continue;
            ASSERT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), image.rgb(x, y)) << x << ", " << y;
            ++compared;
        }
    // Without a minimum, a picture that came out transparent in both places would pass with no
    // colour compared.
    EXPECT_GT(compared, 1500);
    EXPECT_EQ(png[3], 0) << "the black surround is transparent";
    stbi_image_free(png);
}

// With --backdrop the gauge lies over the panel's colour, as in a panel: the
// surround and the fuel cock's see-through shadow arcs show it, opaque.
TEST_F(Bench, RenderOverTheBackdropShowsThePanelThroughTheGauge) {
    const std::string path = module_path().substr(0, module_path().find_last_of("/\\") + 1) + "render_backdrop_test.png";
    std::string out;
    ASSERT_EQ(run_gaugebench({"render", module_path(), "fuel_selector", "--backdrop", "-o", path}, &out), 0) << out;
    int width = 0, height = 0, channels = 0;
    unsigned char* png = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    auto library = pictures();
    bench::GaugeRun run_ = bench::start_gauge(gauge_named("fuel_selector"), library);
    const bench::Image image = bench::draw(run_, library);
    ASSERT_EQ(width, image.width);
    int shown = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = png + (size_t(y) * width + x) * 4;
            ASSERT_EQ(p[3], 255) << "opaque at " << x << ", " << y;
            // Partly covered pixels mix the gauge with the panel, so only fully transparent ones
            // must match the panel colour exactly.
            if (image.at(x, y).a > 0) continue;
            ASSERT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), bench::panel_colour) << x << ", " << y;
            ++shown;
        }
    // Proves that the colour comparison above was reached, as a gauge drawn opaque throughout
    // would skip it.
    EXPECT_GT(shown, 100) << "the margin and the shadow arcs";
    stbi_image_free(png);
}

// The value is cut towards zero and held from 0 to frame_count - 1, so 2.9 gives 2 and 7 gives 5.
// Converting NaN or an infinity to int is undefined in C++, so these have to be dealt with before
// the conversion.
TEST_F(Bench, IconShowsTheTruncatedValueHeldWithinItsFrames) {
    IconElement icon{};
    icon.frame_count = 6;
    const std::pair<double, int> cases[] = {{0, 0}, {2.9, 2}, {3, 3}, {5, 5}, {7, 5}, {-1, 0}, {-0.5, 0},
                                            {nan, 0}, {inf, 5}, {-inf, 0}};
    for (auto [value, frame] : cases) EXPECT_EQ(bench::icon_frame(icon, value), frame) << value;
}

TEST_F(Bench, RenderClicksBeforeDrawingAndCheckFindsEveryIconFrame) {
    const std::string path = module_path().substr(0, module_path().find_last_of("/\\") + 1) + "render_click_test.png";
    std::string out;
    // The first click lands in a mouse area and sends an event. The second hits none, which is
    // reported but still leaves the exit code at 0.
    ASSERT_EQ(run_gaugebench({"render", module_path(), "fuel_selector", "--click", "80,150", "--click", "115,20", "-o", path}, &out), 0)
        << out;
    EXPECT_NE(out.find("key event 65955 (0x101A3) value 0"), std::string::npos) << out;
    EXPECT_NE(out.find("(115, 20) is outside every active mouse area"), std::string::npos) << out;
    EXPECT_NE(out.find("icon 0x2700 shows frame 3 (0x2703)"), std::string::npos) << out;
    // Drops the calls logged by the clicks so that they are not taken for later ones.
    bench::service_log().clear();

    EXPECT_EQ(run_gaugebench({"check", module_path(), "fuel_selector"}, &out), 0) << out;
    EXPECT_NE(out.find("6 frames 0x2700-0x2705  ok"), std::string::npos) << out;
    auto* lever = element_at<IconElement>("fuel_selector", 1);
    // Frame n uses bitmap 0x2700 + n, so a seventh frame asks for 0x2706, one past the last the
    // module has.
    lever->frame_count = 7;
    const int code = run_gaugebench({"check", module_path(), "fuel_selector"}, &out);
    // Put back before the expectations, so the record is whole again whatever they find.
    lever->frame_count = 6;
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("MISS: no bitmap 0x2706"), std::string::npos) << out;
}

TEST_F(Bench, CheckPassesOnAirspeed) {
    std::string out;
    EXPECT_EQ(run_gaugebench({"check", module_path(), "Airspeed"}, &out), 0) << out;
    int ok_lines = 0;
    // Counts line endings that read " ok", one for each calibration row that passes.
    for (size_t at = out.find(" ok\n"); at != std::string::npos; at = out.find(" ok\n", at + 1)) ++ok_lines;
    EXPECT_EQ(ok_lines, 12) << out;
    EXPECT_NE(out.find("12 calibration rows checked, 0 missed"), std::string::npos) << out;
}

TEST_F(Bench, CheckCatchesARowOffItsMarkAndANeedleOffItsPivot) {
    NeedleElement* hand = airspeed_needle();
    auto library = pictures();
    {
        // Row 3 moved into the open gap of both scales, 160 degrees: no mark there.
        const Point kept = hand->calibration[2].point;
        // From the pivot at (79, 77) this point is 22 right and 61 below, which is 160.2 degrees.
        hand->calibration[2].point = {101, 138};
        // Both the function and the command run while the row is displaced. It is restored before
        // the assertions, because a failing ASSERT leaves the test at once.
        const auto rows = bench::check_gauge(gauge_named("Airspeed"), library);
        std::string out;
        const int code = run_gaugebench({"check", module_path(), "Airspeed"}, &out);
        hand->calibration[2].point = kept;
        EXPECT_EQ(code, 1);
        EXPECT_NE(out.find("row  3  value   100.00  aims  160.2"), std::string::npos) << out;
        EXPECT_NE(out.find("MISS: no mark on the face there"), std::string::npos) << out;
        EXPECT_NE(out.find("12 calibration rows checked, 1 missed"), std::string::npos) << out;
        ASSERT_EQ(rows.size(), 12u);
        for (const auto& row : rows) {
            SCOPED_TRACE(bench::format(row));
            EXPECT_TRUE(row.needle_ok);
            // The drawn needle follows the displaced row, so its own verdict stays good and only
            // row 3's mark is missing.
            EXPECT_EQ(row.mark_ok, row.row != 3);
        }
    }
    {
        // A pivot offset 5 px off the blade's axis turns the drawn needle
        // about 6 degrees off every row's direction.
        const Point kept = hand->header.pivot_offset;
        hand->header.pivot_offset.y = 2;
        const auto rows = bench::check_gauge(gauge_named("Airspeed"), library);
        hand->header.pivot_offset = kept;
        for (const auto& row : rows) {
            SCOPED_TRACE(bench::format(row));
            // The reverse of the block above: the rows still aim at their marks, and only the
            // drawn needle is off.
            EXPECT_FALSE(row.needle_ok);
            EXPECT_TRUE(row.mark_ok);
        }
    }
}

// What the records alone tell: a needle whose rows all point one way cannot
// move, though every row lands on a mark (a false pass before); a token the
// catalogue does not know is a warning, not a miss.
TEST_F(Bench, CheckSaysANeedleThatCannotMoveAndATokenNotInTheCatalogue) {
    NeedleElement* hand = airspeed_needle();
    {
        // A copy of the rows themselves, since the loop below overwrites them in place in the
        // module.
        const std::vector<NonlinearityPoint> kept(hand->calibration, hand->calibration + hand->calibration_rows);
        // Each row now aims at row 1's point, which does have a mark. The one miss counted is
        // therefore for the needle as a whole, not for a row.
        for (uint32_t i = 1; i < hand->calibration_rows; ++i) hand->calibration[i].point = kept[0].point;
        std::string out;
        const int code = run_gaugebench({"check", module_path(), "Airspeed"}, &out);
        std::copy(kept.begin(), kept.end(), hand->calibration);
        EXPECT_EQ(code, 1) << out;
        EXPECT_TRUE(contains(out, "MISS: cannot move: its 12 calibration rows all point one way")) << out;
        EXPECT_TRUE(contains(out, "12 calibration rows checked, 1 missed")) << out;
    }
    {
        const uint32_t kept = hand->source.token;
        hand->source.token = 999;
        std::string out;
        const int code = run_gaugebench({"check", module_path(), "Airspeed"}, &out);
        hand->source.token = kept;
        // A warning leaves the exit code at 0, whereas a miss makes it 1.
        EXPECT_EQ(code, 0) << out;
        EXPECT_TRUE(contains(out, "warning: reads token 999, which is not in the catalogue")) << out;
    }
}

// Faces and needles broken in memory, past the checks made when the module is
// loaded: the check misses the rows a person looking at the picture would
// say miss their marks. (Upside down, the temperature faces still show a tick
// under every row; only the load-time rule that bitmaps are bottom-up refuses
// such a module.)
TEST_F(Bench, CheckMissesRowsWhoseFaceOrNeedleIsWrong) {
    using Spoil = std::function<void(bench::Bitmap& face, ElementHeader& needle)>;
    // The fixed seed and the wrapping unsigned arithmetic give the same noise in each run.
    uint32_t seed = 12345;
    // Shift binds tighter than &, so this returns bits 16 to 23. The low bits of such a generator
    // repeat after short cycles and would leave patterns in the noise.
    auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xff; };
    const Spoil upside_down = [](bench::Bitmap& face, ElementHeader&) {
        // Swaps row y with its mirror image and stops halfway; going on would swap the rows back
        // again.
        for (int y = 0; y < face.height / 2; ++y)
            std::swap_ranges(face.pixels.begin() + y * face.width, face.pixels.begin() + (y + 1) * face.width,
                             face.pixels.begin() + (face.height - 1 - y) * face.width);
    };
    const Spoil colour_noise = [&](bench::Bitmap& face, ElementHeader&) {
        for (uint32_t& p : face.pixels) p = random() << 16 | random() << 8 | random();
    };
    const Spoil grey_noise = [&](bench::Bitmap& face, ElementHeader&) {
        // The multiplication copies one byte into all three channels: 0x5A becomes 0x5A5A5A.
        for (uint32_t& p : face.pixels) p = random() * 0x010101u;
    };
    const Spoil blank = [](bench::Bitmap& face, ElementHeader&) {
        // Takes the fill colour from 20 px below the centre and leaves zero pixels at zero, so the
        // transparent surround keeps its shape while the markings vanish.
        const uint32_t dial = face.at(face.width / 2, face.height / 2 + 20);
        for (uint32_t& p : face.pixels) p = p ? dial : 0;
    };
    const Spoil far_pivot = [](bench::Bitmap&, ElementHeader& needle) { needle.position.x += 16384; };
    struct Case {
        const char* gauge;
        const char* broken;
        // A pointer, so that the loop can tell which spoiler ran by comparing addresses; two
        // std::function objects cannot be compared with ==.
        const Spoil* spoil;
        bool every_row;  // every row misses, or at least one
        const char* miss;
    };
    const Case cases[] = {
        {"Airspeed", "upside down", &upside_down, false, "no mark on the face there"},
        {"fuel0", "upside down", &upside_down, true, "no mark on the face there"},
        {"brake", "upside down", &upside_down, false, "no mark on the face there"},
        {"Airspeed", "colour noise", &colour_noise, true, "no mark on the face there"},
        {"brake", "grey noise", &grey_noise, true, "no mark on the face there"},
        {"vaskfuel", "grey noise", &grey_noise, true, "no mark on the face there"},
        {"fuel1", "blank", &blank, true, "no mark on the face there"},
        {"oiltemp", "blank", &blank, true, "no mark on the face there"},
        {"fuel0", "pivot far off", &far_pivot, true, "needle pixels outside the background"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gauge << ", " << c.broken);
        GaugeHeader* gauge = gauge_named(c.gauge);
        const auto elements = bench::chain(gauge);
        auto library = pictures();
        ElementHeader& needle = *elements[1];
        // Only the needle's header needs restoring. The face is spoiled inside this case's own
        // library, which is discarded with it.
        const ElementHeader kept = needle;
        (*c.spoil)(const_cast<bench::Bitmap&>(library.get(elements[0]->resource_id)), needle);
        // Uses the library that holds the spoiled face, so the check sees that picture instead of
        // loading a fresh one.
        const auto rows = bench::check_gauge(gauge, library);
        needle = kept;
        ASSERT_FALSE(rows.empty());
        int missed = 0;
        for (const bench::RowCheck& row : rows) {
            missed += !row.ok();
            if (!row.ok()) {
                EXPECT_NE(bench::format(row).find(c.miss), std::string::npos) << bench::format(row);
            }
            // Noise has bright pixels everywhere, so this also requires that no chance run of them
            // is as long as a real mark.
            if (c.spoil == &colour_noise || c.spoil == &grey_noise) {
                EXPECT_LT(row.mark.length, bench::mark_length) << bench::format(row);
            }
        }
        // Rows may still meet a mark by chance on a flipped face, so those marked false need just
        // one miss.
        if (c.every_row)
            EXPECT_EQ(missed, int(rows.size()));
        else
            EXPECT_GE(missed, 1);
    }
}

}  // namespace
