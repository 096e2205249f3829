// "fuel_selector": its records, its clicks and its pictures.
//
// The position is one module-wide value that lasts while the module is loaded,
// so every test that depends on it first clicks the position it needs.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

#include "bench/sim/run.h"
#include "gauges/fuel_selector.h"
#include "tests/test_module.h"

namespace bench {
bool operator==(const EventCall& a, const EventCall& b) { return a.event_id == b.event_id && a.value == b.value; }
void PrintTo(const EventCall& call, std::ostream* out) { *out << "{" << call.event_id << ", " << call.value << "}"; }
}  // namespace bench

namespace {

using FuelSelector = ModuleTest;

constexpr int width = fuel_selector::plate_size.x, height = fuel_selector::plate_size.y;

// What each position binds: its label, box and event from the gauge's
// geometry, and its lever frame as drawn.
struct Expected {
    const char* label;
    PixelRect box;
    uint32_t event;
    PixelRect label_ink;
    PixelRect lever;
    double direction;  // of the lever's pointing end
    POINT bolt;
};

// The lever of each frame as the pictures show it: its extent and the bolt's pixel.
struct Drawn {
    PixelRect lever;
    POINT bolt;
};
constexpr Drawn drawn[fuel_selector::position_count] = {
    {{.left = 71, .top = 25, .right = 105, .bottom = 117}, {88, 85}},
    {{.left = 52, .top = 42, .right = 145, .bottom = 117}, {88, 85}},
    // the pointing end stops at the edge of "MAIN" rather than covering it
    {{.left = 57, .top = 54, .right = 148, .bottom = 125}, {95, 86}},
    {{.left = 71, .top = 53, .right = 105, .bottom = 145}, {88, 85}},
    {{.left = 29, .top = 53, .right = 123, .bottom = 128}, {88, 85}},
    {{.left = 30, .top = 42, .right = 123, .bottom = 117}, {88, 85}},
};

constexpr std::array<Expected, fuel_selector::position_count> expected_positions() {
    std::array<Expected, fuel_selector::position_count> all{};
    for (size_t n = 0; n < all.size(); ++n) {
        const fuel_selector::Setting& s = fuel_selector::settings[n];
        all[n] = {s.label.text,
                  mouse_rect(s.box),
                  s.event,
                  s.label.box,
                  drawn[n].lever,
                  s.lever,
                  drawn[n].bolt};
    }
    return all;
}
constexpr std::array<Expected, fuel_selector::position_count> positions = expected_positions();

GaugeHeader* selector() { return gauge_named("fuel_selector"); }
IconElement* lever() { return element_at<IconElement>("fuel_selector", 1); }
double value() { return lever()->value_function(lever()); }

// Dispatches a click as the simulator does: every active area holding the
// point gets it. Returns how many handlers were called.
int click(int x, int y) {
    MousePoint point{x, y};
    int called = 0;
    for (MouseRect* row = selector()->mouse_rects; row->kind != mouse_end; ++row) {
        if (row->kind != mouse_area || !mouse_rect(row->box).contains(x, y)) continue;
        EXPECT_EQ(row->handler(&point, row->mouse_flags), 0) << "a handler returns 0";
        ++called;
    }
    return called;
}

// Clicks the middle of a position's label, leaving the service log clear.
void choose(size_t position) {
    const PixelRect& ink = positions[position].label_ink;
    ASSERT_EQ(click((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), 1);
    bench::service_log().clear();
}

std::vector<bench::EventCall> events() { return bench::service_log().events; }

TEST_F(FuelSelector, FreshModuleShowsAllAndHasSentNothing) {
    // A private copy is a freshly loaded module whatever the other tests clicked.
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string copy = std::string(temp) + "brenik-selector-fresh.gau";
    ASSERT_TRUE(CopyFileA(module_path().c_str(), copy.c_str(), FALSE));
    {
        bench::Module fresh = bench::load_module(copy);
        ASSERT_NE(fresh.handle, module_under_test().handle);
        fresh.linkage->init();
        auto* icon = reinterpret_cast<IconElement*>(bench::chain(bench::find_gauge(fresh, "fuel_selector"))[1]);
        const double shown = icon->value_function(icon);
        EXPECT_EQ(shown, 0.0);
        EXPECT_FALSE(std::signbit(shown));
        EXPECT_EQ(icon->header.resource_id + uint32_t(shown), 0x2700u);
        fresh.linkage->deinit();
        bench::unload_module(fresh);
    }
    DeleteFileA(copy.c_str());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(bench::service_log().reads.empty());
}

// The lever icon shows frame n for value n, one frame per position.
TEST_F(FuelSelector, LeverIconShowsOneFramePerPosition) {
    const IconElement* frames = lever();
    EXPECT_EQ(frames->switch_mode, 3u);
    EXPECT_EQ(frames->frame_count, 6u);
}

TEST_F(FuelSelector, MouseListHasSixAreasClockwiseFromUpperRight) {
    struct Row {
        uint32_t kind;
        MouseBox box;
        int32_t cursor;
        uint32_t help_id, flags;
        int position;  // whose handler, -1 for none
    };
    std::vector<Row> expected = {{1, {0, 0, 0, 0}, -1, fuel_selector::help_id, 0, -1}};
    for (fuel_selector::Position n : fuel_selector::mouse_order)
        expected.push_back(
            {2, fuel_selector::settings[n].box, fuel_selector::cursor, 0, fuel_selector::mouse_flags, int(n)});
    expected.push_back({3, {0, 0, 0, 0}, -1, 0, 0, -1});
    expected.push_back({0, {0, 0, 0, 0}, -1, 0, 0, -1});
    // Clockwise from the upper right, the top one last.
    EXPECT_EQ(expected[1].position, fuel_selector::nose_right);
    EXPECT_EQ(expected[6].position, fuel_selector::all);
    MouseRect* rows = selector()->mouse_rects;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const Row& want = expected[i];
        MouseRect& row = rows[i];
        EXPECT_EQ(row.kind, want.kind);
        EXPECT_EQ(row.box.x, want.box.x);
        EXPECT_EQ(row.box.y, want.box.y);
        EXPECT_EQ(row.box.width, want.box.width);
        EXPECT_EQ(row.box.height, want.box.height);
        EXPECT_EQ(row.cursor, want.cursor);
        EXPECT_EQ(row.help_id, want.help_id);
        EXPECT_EQ(row.mouse_flags, want.flags);
        EXPECT_EQ(row.event_id, 0u) << "the handler sends the event, the row names none";
        EXPECT_EQ(row.data, nullptr);
        if (want.position < 0) {
            EXPECT_EQ(row.handler, nullptr);
            continue;
        }
        ASSERT_NE(row.handler, nullptr);
        choose(want.position == 0 ? 3 : 0);
        MousePoint point{-7, -7};  // handlers ignore the point and the flags
        EXPECT_EQ(row.handler(&point, 0xffffffff), 0);
        EXPECT_EQ(events(), (std::vector<bench::EventCall>{{positions[want.position].event, 0}}));
        EXPECT_EQ(value(), double(want.position));
    }
}

// Inside each box, at its corners, its middle and its label: that position's
// event once with value 0, and that position from then on; again on a repeat.
TEST_F(FuelSelector, ClickInABoxSendsItsEventAndRecordsItsPosition) {
    for (size_t n = 0; n < std::size(positions); ++n) {
        const Expected& p = positions[n];
        const PixelRect& b = p.box;
        const POINT points[] = {{b.left, b.top},
                                {b.right, b.top},
                                {b.left, b.bottom},
                                {b.right, b.bottom},
                                {b.left + b.width() / 2, b.top + b.height() / 2},
                                {p.label_ink.left, p.label_ink.top},
                                {p.label_ink.right, p.label_ink.bottom}};
        for (const POINT& at : points) {
            SCOPED_TRACE(std::string(p.label) + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
            choose((n + 3) % 6);
            ASSERT_EQ(click(at.x, at.y), 1);
            EXPECT_EQ(events(), (std::vector<bench::EventCall>{{p.event, 0}}));
            EXPECT_EQ(value(), double(n));
            EXPECT_EQ(value(), double(n)) << "the value lasts";
            ASSERT_EQ(click(at.x, at.y), 1);
            EXPECT_EQ(events(), (std::vector<bench::EventCall>{{p.event, 0}, {p.event, 0}}))
                << "a repeated click sends again";
            EXPECT_EQ(value(), double(n));
        }
    }
    EXPECT_TRUE(bench::service_log().reads.empty());
}

TEST_F(FuelSelector, LabelsInTurnGiveZeroToFiveAndTheirEvents) {
    choose(3);
    std::vector<double> values;
    for (const Expected& p : positions) {
        ASSERT_EQ(click((p.label_ink.left + p.label_ink.right) / 2, (p.label_ink.top + p.label_ink.bottom) / 2), 1);
        values.push_back(value());
    }
    EXPECT_EQ(values, (std::vector<double>{0, 1, 2, 3, 4, 5}));
    std::vector<bench::EventCall> sent;
    for (const Expected& p : positions) sent.push_back({p.event, 0});
    EXPECT_EQ(events(), sent);
    // Six events, one per position, none sent for two.
    std::sort(sent.begin(), sent.end(), [](auto& a, auto& b) { return a.event_id < b.event_id; });
    for (size_t n = 1; n < sent.size(); ++n) EXPECT_LT(sent[n - 1].event_id, sent[n].event_id);
}

// The pivot, the screw heads, the plate between labels and just past each box's
// edges reach no handler: nothing is sent and the position stays.
TEST_F(FuelSelector, ClickOutsideEveryBoxDoesNothing) {
    std::vector<POINT> points = {{88, 85}, {15, 17}, {161, 16}, {15, 162}, {160, 163}, {115, 20}, {0, 0}, {179, 183}};
    for (const Expected& p : positions) {
        const PixelRect& b = p.box;
        points.push_back({b.left - 1, b.top + b.height() / 2});
        points.push_back({b.right + 1, b.top + b.height() / 2});
        points.push_back({b.left + b.width() / 2, b.top - 1});
        points.push_back({b.left + b.width() / 2, b.bottom + 1});
    }
    for (size_t chosen : {2u, 5u}) {
        choose(chosen);
        for (const POINT& at : points) {
            SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
            EXPECT_EQ(click(at.x, at.y), 0);
            EXPECT_EQ(value(), double(chosen));
        }
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(FuelSelector, NoPointLiesInTwoBoxes) {
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x) {
            int inside = 0;
            for (const Expected& p : positions) inside += p.box.contains(x, y);
            ASSERT_LE(inside, 1) << "at " << x << ", " << y;
        }
    // And the records agree: no click reaches two handlers.
    choose(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_LE(click(x, y), 1) << "at " << x << ", " << y;
}

TEST_F(FuelSelector, ValueFunctionIgnoresItsElementAndCallsNothing) {
    choose(4);
    IconElement* icon = lever();
    auto* plate = element_at<IconElement>("fuel_selector", 0);
    EXPECT_EQ(icon->value_function(icon), 4.0);
    EXPECT_EQ(icon->value_function(nullptr), 4.0);
    EXPECT_EQ(icon->value_function(plate), 4.0);
    icon->source.value = 2.0;  // whatever the simulator left there
    EXPECT_EQ(icon->value_function(icon), 4.0);
    icon->source.value = 0.0;
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(bench::service_log().reads.empty());
}

// ---- pictures ----------------------------------------------------------------

bool off_white(uint32_t rgb) { return bench::red(rgb) > 200 && bench::green(rgb) > 200 && bench::blue(rgb) > 180; }

// The rectangle of the pixels `keep` picks, within a rectangle (by default the whole picture).
PixelRect extent_of(const bench::Bitmap& b, bool (*keep)(uint32_t), std::optional<PixelRect> within = {}) {
    return ink_extent(b, within.value_or(whole(b)), keep).box;
}

TEST_F(FuelSelector, PicturesAreFullSizeEightBitWithBlackSurround) {
    for (uint32_t id = 0x2600; id <= 0x2705; id += id == 0x2600 ? 0x100 : 1) {
        SCOPED_TRACE(id);
        const bench::Bitmap b = picture(id);
        EXPECT_EQ(b.width, width);
        EXPECT_EQ(b.height, height);
        EXPECT_EQ(b.bit_count, 8);
        EXPECT_LE(b.palette.size(), 256u);
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(b.at(x, 0), 0u);
            EXPECT_EQ(b.at(x, height - 1), 0u);
        }
        for (int y = 0; y < height; ++y) {
            EXPECT_EQ(b.at(0, y), 0u);
            for (int x = 176; x < width; ++x) EXPECT_EQ(b.at(x, y), 0u);
        }
    }
}

TEST_F(FuelSelector, PlateFillsAllButItsMarginsAndRoundsItsCorners) {
    const bench::Bitmap plate = picture(0x2600);
    const PixelRect e = extent_of(plate, [](uint32_t rgb) { return rgb != 0; });
    EXPECT_TRUE(near_rect(e, {.left = 1, .top = 1, .right = 175, .bottom = 182}, 0));
    for (POINT corner : {POINT{1, 1}, POINT{175, 1}, POINT{1, 182}, POINT{175, 182}})
        EXPECT_EQ(plate.at(corner.x, corner.y), 0u) << "rounded corner at " << corner.x << ", " << corner.y;
    // Slate blue between the labels.
    const uint32_t between = plate.at(115, 20);
    EXPECT_NEAR(bench::red(between), 42, 8);
    EXPECT_NEAR(bench::green(between), 48, 8);
    EXPECT_NEAR(bench::blue(between), 66, 8);
    // The flat disc in the middle of the boss.
    const uint32_t disc = plate.at(88, 85);
    EXPECT_NEAR(bench::red(disc), 44, 4);
    EXPECT_NEAR(bench::green(disc), 44, 4);
    EXPECT_NEAR(bench::blue(disc), 48, 4);
}

// The labels' lettering is off-white and lies inside their mouse areas, and
// nowhere else on the plate (each label's own extent: text_boxes_test).
TEST_F(FuelSelector, PlateLabelsAreOffWhiteAndOnlyInTheirAreas) {
    const bench::Bitmap plate = picture(0x2600);
    for (const Expected& p : positions) {
        SCOPED_TRACE(p.label);
        // The lettering's own colour, not just something light.
        int exact = 0;
        for (int y = p.box.top; y <= p.box.bottom; ++y)
            for (int x = p.box.left; x <= p.box.right; ++x) {
                const uint32_t rgb = plate.at(x, y);
                exact += std::abs(bench::red(rgb) - 242) <= 3 && std::abs(bench::green(rgb) - 248) <= 3 &&
                         std::abs(bench::blue(rgb) - 228) <= 3;
            }
        EXPECT_GE(exact, 10);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool in_box = false;
            for (const Expected& p : positions) in_box |= p.box.contains(x, y);
            if (!in_box) {
                ASSERT_FALSE(off_white(plate.at(x, y))) << "lettering outside the boxes at " << x << ", " << y;
            }
        }
}

// The darkest shadow of the boss is pure black: an arc at radius 39 over the
// top, another at radius 24 under the disc, and none on the other sides.
TEST_F(FuelSelector, BossShadowArcsShowThePanelThrough) {
    const bench::Bitmap plate = picture(0x2600);
    auto black_along = [&](double degrees, double from, double to) {
        for (double r = from; r <= to; r += 0.25) {
            const int x = int(std::floor(88.5 + r * std::sin(degrees * std::numbers::pi / 180)));
            const int y = int(std::floor(85.5 - r * std::cos(degrees * std::numbers::pi / 180)));
            if (plate.at(x, y) == 0) return true;
        }
        return false;
    };
    for (double d : {280.0, 315.0, 0.0, 45.0, 75.0}) EXPECT_TRUE(black_along(d, 36, 42)) << d;
    for (double d : {120.0, 180.0, 225.0}) EXPECT_TRUE(black_along(d, 22, 26)) << d;
    for (double d : {95.0, 255.0}) EXPECT_FALSE(black_along(d, 0, 52)) << d;
    EXPECT_FALSE(black_along(180, 28, 52)) << "no upper arc below";
    EXPECT_FALSE(black_along(0, 0, 33)) << "no lower arc above";
}

bool lever_pixel(uint32_t rgb) { return rgb != 0; }

TEST_F(FuelSelector, EachFrameHoldsOneLeverAtItsExtentsWithTheBoltAtThePivot) {
    for (size_t n = 0; n < std::size(positions); ++n) {
        const Expected& p = positions[n];
        SCOPED_TRACE(p.label);
        const bench::Bitmap frame = picture(0x2700 + uint32_t(n));
        EXPECT_TRUE(near_rect(extent_of(frame, lever_pixel), p.lever, 2));
        // Mostly the dark blue-grey of the bar.
        std::map<uint32_t, int> colours;
        for (uint32_t rgb : frame.pixels)
            if (rgb) ++colours[rgb];
        auto fewer = [](const auto& a, const auto& b) { return a.second < b.second; };
        const uint32_t body = std::max_element(colours.begin(), colours.end(), fewer)->first;
        EXPECT_TRUE(bench::red(body) >= 32 && bench::red(body) <= 41 && bench::green(body) >= 32 &&
                    bench::green(body) <= 40 && bench::blue(body) >= 41 && bench::blue(body) <= 57)
            << std::hex << body;
        // Light grey bolt head.
        const uint32_t bolt = frame.at(p.bolt.x, p.bolt.y);
        EXPECT_GT(bench::red(bolt), 140);
        EXPECT_NEAR(bench::red(bolt), bench::blue(bolt), 24);
        // No black inside the lever: every black pixel is reached from the edge.
        std::vector<char> outside(size_t(width) * height, 0);
        std::vector<POINT> todo = {{0, 0}};
        outside[0] = 1;
        while (!todo.empty()) {
            const POINT at = todo.back();
            todo.pop_back();
            for (POINT step : {POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}}) {
                const int x = at.x + step.x, y = at.y + step.y;
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                char& seen = outside[size_t(y) * width + x];
                if (seen || frame.at(x, y) != 0) continue;
                seen = 1;
                todo.push_back({x, y});
            }
        }
        int holes = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) holes += frame.at(x, y) == 0 && !outside[size_t(y) * width + x];
        EXPECT_EQ(holes, 0) << "black pixels inside the lever";
    }
}

// After a click on a label the bench, updating and drawing the gauge as the
// simulator does, shows that position's frame over the plate. The frame's lever
// reaches into the label's box with its pointing end and into no other box;
// a click on the pointing end chooses that label again.
TEST_F(FuelSelector, ShownFrameAfterAClickPointsIntoThatBoxOnly) {
    bench::Pictures pictures{.module = &module_under_test(), .bitmaps = {}};
    for (size_t n = 0; n < std::size(positions); ++n) {
        const Expected& p = positions[n];
        SCOPED_TRACE(p.label);
        choose((n + 1) % 6);
        bench::GaugeRun run = bench::start_gauge(selector(), pictures);
        const PixelRect& ink = p.label_ink;
        const bench::ClickResult clicked = bench::click(selector(), {(ink.left + ink.right) / 2, ink.top});
        ASSERT_NE(clicked.area, nullptr);
        EXPECT_EQ(clicked.returned, 0);
        bench::update(run);
        ASSERT_EQ(run.elements.size(), 2u);
        EXPECT_EQ(run.elements[1].frame, int(n));
        const bench::Bitmap frame = picture(0x2700 + uint32_t(n));
        const bench::Bitmap plate = picture(0x2600);
        const bench::Image shown = bench::draw(run, pictures);
        const double radians = p.direction * std::numbers::pi / 180;
        const double dx = std::sin(radians), dy = -std::cos(radians);
        std::vector<std::pair<POINT, double>> along_lever;  // lever pixels and how far along they lie
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t lever_rgb = frame.at(x, y);
                ASSERT_EQ(shown.rgb(x, y), lever_rgb ? lever_rgb : plate.at(x, y)) << "drawn at " << x << ", " << y;
                if (!lever_pixel(lever_rgb)) continue;
                for (size_t other = 0; other < std::size(positions); ++other) {
                    if (other == n) continue;
                    ASSERT_FALSE(positions[other].box.contains(x, y))
                        << "lever at " << x << ", " << y << " lies in the box of " << positions[other].label;
                }
                along_lever.push_back({{x, y}, (x - p.bolt.x) * dx + (y - p.bolt.y) * dy});
            }
        // The pointing end: the middle of the lever's pixels within a pixel of its farthest.
        double reach = -1e9;
        for (const auto& [at, along] : along_lever) reach = std::max(reach, along);
        double sx = 0, sy = 0;
        int end = 0;
        for (const auto& [at, along] : along_lever)
            if (along >= reach - 1) sx += at.x, sy += at.y, ++end;
        const POINT tip{LONG(std::lround(sx / end)), LONG(std::lround(sy / end))};
        EXPECT_TRUE(p.box.contains(tip.x, tip.y)) << "pointing end at " << tip.x << ", " << tip.y;
        choose((n + 1) % 6);
        const bench::ClickResult on_tip = bench::click(selector(), {tip.x, tip.y});
        EXPECT_EQ(on_tip.events, (std::vector<bench::EventCall>{{p.event, 0}}));
        bench::update(run);
        EXPECT_EQ(run.elements[1].frame, int(n));
    }
}

// Frame 3 is frame 0 mirrored top to bottom about row 85, frame 5 is frame 1
// mirrored left to right; frames 2 and 4 are drawn on their own.
TEST_F(FuelSelector, MirroredFramesMatchTheirOriginals) {
    struct Mirror {
        uint32_t frame, original;
        int x_sum, y_sum;  // 0: that axis is not mirrored
    };
    for (const Mirror m : {Mirror{0x2703, 0x2700, 0, 170}, Mirror{0x2705, 0x2701, 175, 0}}) {
        SCOPED_TRACE(m.frame);
        const bench::Bitmap frame = picture(m.frame), original = picture(m.original);
        int lever = 0, differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int ox = m.x_sum ? m.x_sum - x : x, oy = m.y_sum ? m.y_sum - y : y;
                const bool inside = ox >= 0 && ox < width && oy >= 0 && oy < height;
                const uint32_t want = inside ? original.at(ox, oy) : 0;
                lever += want != 0;
                differ += frame.at(x, y) != want;
            }
        EXPECT_GT(lever, 1500);
        EXPECT_LE(differ, 4) << "of " << lever << " lever pixels";
    }
}

}  // namespace
