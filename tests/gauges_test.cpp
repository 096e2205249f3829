// What every gauge of the module shares, checked over all nine from one table:
// each element chain with its records, the variables each value function
// reads, the failure lists, the mouse lists' help ids and key events, the
// bench's check of every needle and icon, and the round faces on pure black.
// The table takes the geometry from the gauges' headers, but writes out the
// variable tokens, help ids, failure keys and actions and key events itself,
// so that a changed one in a header fails here. Each gauge's own test file
// keeps only its behaviour.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "bench/sim/check.h"
#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/pictures.h"
#include "gauges/tanks.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

using Gauges = ModuleTest;

// Image flags as the simulator reads them.
constexpr uint32_t still = 0x1, moving = 0x3, back_plate = 0x11;

// One element, in drawing order.
struct Part {
    uint32_t kind;
    uint32_t bitmap;
    uint32_t flags;
    Point position;
    Point pivot_offset = {0, 0};
    // needles
    uint32_t token = 0;
    int32_t max_travel = 0;
    std::span<const NonlinearityPoint> rows = {};
    // the variables the value function reads itself, in order
    std::vector<uint32_t> reads = {};
};

Part image(uint32_t bitmap, Point position = {0, 0}, uint32_t flags = still) {
    return {.kind = element_static_image, .bitmap = bitmap, .flags = flags, .position = position};
}

Part needle(uint32_t bitmap, Point pivot, Point pivot_offset, uint32_t token, int32_t max_travel,
            std::span<const NonlinearityPoint> rows, std::vector<uint32_t> reads = {}) {
    return {.kind = element_needle, .bitmap = bitmap, .flags = moving, .position = pivot,
            .pivot_offset = pivot_offset, .token = token, .max_travel = max_travel, .rows = rows,
            .reads = std::move(reads)};
}

struct Failure {
    uint32_t key, action;
};

struct Gauge {
    const char* name;
    std::vector<Part> parts;
    std::vector<Failure> failures;  // before the end row; none: no list at all
    uint32_t help_id;               // of the mouse list's opening row
    std::vector<uint32_t> events = {};  // sent by its active areas, in list order; none: a tooltip-only list
};

const std::vector<Gauge>& all_gauges() {
    static const std::vector<Gauge> table = {
        {"Airspeed",
         {image(BMP_AIRSPEED_FACE),
          needle(BMP_AIRSPEED_NEEDLE, airspeed::pivot, airspeed::needle_pivot, 61, airspeed::max_travel,
                 airspeed::scale)},
         {{21, 2}},
         0xab02},
        {"fuel0",
         {image(BMP_FUEL0_FACE, tanks::main_face_position),
          needle(BMP_FUEL0_NEEDLE, tanks::main_pivot, tanks::main_needle_pivot, 305, tanks::max_travel,
                 tanks::main_scale, {290})},
         {{20, 2}, {10, 1}},
         0xab26},
        {"fuel1",
         {image(BMP_FUEL1_FACE, tanks::pair_face_position),
          needle(BMP_TANK_NEEDLE, tanks::lower_pivot, tanks::short_needle_pivot, 385, tanks::max_travel,
                 tanks::nose_scale, {384}),
          needle(BMP_TANK_NEEDLE, tanks::upper_pivot, tanks::short_needle_pivot, 304, tanks::max_travel,
                 tanks::upper_scale, {292})},
         {{20, 2}, {10, 1}},
         0xab26},
        {"fuel2",
         {image(BMP_FUEL2_FACE, tanks::pair_face_position),
          needle(BMP_TANK_NEEDLE, tanks::upper_pivot, tanks::short_needle_pivot, 303, tanks::max_travel,
                 tanks::upper_scale, {298})},
         {{20, 2}, {10, 1}},
         0xab26},
        {"oiltemp",
         {image(BMP_OIL_FACE), needle(BMP_OIL_NEEDLE, temps::pivot, temps::needle_pivot, 416,
                                      temps::max_travel, oiltemp::scale)},
         {{20, 2}},
         0xa022},
        {"Radtemp",
         {image(BMP_RAD_FACE), needle(BMP_RAD_NEEDLE, temps::pivot, temps::needle_pivot, 417,
                                      temps::max_travel, radtemp::scale)},
         {{20, 2}},
         0xab23},
        {"brake",
         {image(BMP_BRAKE_FACE),
          needle(BMP_BRAKE_MAIN_NEEDLE, brake::main_pivot, brake::main_needle_pivot, 322,
                 brake::max_travel, brake::main_scale),
          needle(BMP_BRAKE_PORT_NEEDLE, brake::port_pivot, brake::small_needle_pivot, 320,
                 brake::max_travel, brake::port_scale),
          needle(BMP_BRAKE_STARB_NEEDLE, brake::starb_pivot, brake::small_needle_pivot, 321,
                 brake::max_travel, brake::starb_scale)},
         {{20, 2}},
         0xaa49},
        {"fuel_selector",
         {image(BMP_SELECTOR_PLATE, {0, 0}, back_plate),
          {.kind = element_icon, .bitmap = BMP_SELECTOR_LEVER, .flags = moving, .position = {0, 0}}},
         {},
         0xab2d,
         // NOSE RIGHT, MAIN RIGHT, OFF, MAIN LEFT, NOSE LEFT, ALL
         {65960, 65958, 65955, 65957, 65959, 65956}},
        {"vaskfuel",
         {image(BMP_CONTENTS_FACE),
          needle(BMP_CONTENTS_NEEDLE, vaskfuel::pivot, vaskfuel::needle_pivot, 0, vaskfuel::max_travel,
                 vaskfuel::scale, {387, 77}),
          image(BMP_CONTENTS_COVER)},
         {{20, 2}, {10, 1}},
         0xab26},
    };
    return table;
}

bool all_zero(std::span<const uint32_t> words) {
    for (uint32_t word : words)
        if (word) return false;
    return true;
}

// Each element is the only child of the one before it; every record field the
// module does not set is zero, and every element points back at its gauge.
TEST_F(Gauges, EachIsOneChainOfItsDescribedElements) {
    ASSERT_EQ(bench::gauges(module_under_test()).size(), all_gauges().size());
    for (const Gauge& g : all_gauges()) {
        SCOPED_TRACE(g.name);
        GaugeHeader* gauge = gauge_named(g.name);
        ASSERT_NE(gauge, nullptr);
        const auto elements = bench::chain(gauge);
        ASSERT_EQ(elements.size(), g.parts.size());
        EXPECT_EQ(gauge->elements[1], nullptr) << "one element at the top";
        for (size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "element " << i + 1);
            const ElementHeader& e = *elements[i];
            const Part& want = g.parts[i];
            EXPECT_EQ(e.kind, want.kind);
            EXPECT_EQ(e.resource_id, want.bitmap);
            EXPECT_EQ(e.image_flags, want.flags);
            EXPECT_EQ(e.position.x, want.position.x);
            EXPECT_EQ(e.position.y, want.position.y);
            EXPECT_EQ(e.pivot_offset.x, want.pivot_offset.x);
            EXPECT_EQ(e.pivot_offset.y, want.pivot_offset.y);
            EXPECT_EQ(e.previous_position.x | e.previous_position.y, 0);
            EXPECT_EQ(e.gauge, gauge);
            EXPECT_EQ(e.previous, nullptr);
            EXPECT_EQ(e.special_flags, 0u);
            EXPECT_EQ(e.reserved, 0u);
            EXPECT_EQ(e.failures, elements[0]->failures) << "the gauge's elements share one failure list";
            if (i + 1 < elements.size()) {
                ASSERT_NE(e.children, nullptr);
                EXPECT_EQ(e.children[0], elements[i + 1]);
                EXPECT_EQ(e.children[1], nullptr);
            } else {
                EXPECT_EQ(e.children, nullptr) << "a missing child list is an empty reference";
            }
            if (e.kind == element_static_image) {
                EXPECT_TRUE(all_zero(reinterpret_cast<const StaticImageElement&>(e).sim_words));
            } else if (e.kind == element_icon) {
                const auto& icon = reinterpret_cast<const IconElement&>(e);
                EXPECT_EQ(icon.source.token, 0u) << "the icon reads no simulation variable";
                EXPECT_EQ(icon.word_a, 0u);
                EXPECT_TRUE(all_zero(icon.words_b));
                EXPECT_TRUE(all_zero(icon.words_c));
                EXPECT_NE(icon.value_function, nullptr);
            }
        }
    }
}

TEST_F(Gauges, NeedlesReadTheirTokensAtTheirTravelOnTheirScales) {
    std::vector<const NonlinearityPoint*> tables;
    for (const Gauge& g : all_gauges()) {
        const auto elements = bench::chain(gauge_named(g.name));
        ASSERT_EQ(elements.size(), g.parts.size()) << g.name;
        for (size_t i = 0; i < elements.size(); ++i) {
            if (g.parts[i].kind != element_needle) continue;
            SCOPED_TRACE(testing::Message() << g.name << " element " << i + 1);
            const auto& hand = reinterpret_cast<const NeedleElement&>(*elements[i]);
            const Part& want = g.parts[i];
            EXPECT_EQ(hand.source.token, want.token);
            EXPECT_TRUE(all_zero(hand.source.sim_words));
            EXPECT_EQ(hand.max_travel, want.max_travel);
            EXPECT_NE(hand.value_function, nullptr);
            EXPECT_TRUE(all_zero(hand.sim_words_a));
            EXPECT_TRUE(all_zero(hand.sim_words_b));
            EXPECT_TRUE(all_zero(hand.sim_words_c));
            ASSERT_EQ(hand.calibration_rows, want.rows.size());
            for (size_t r = 0; r < want.rows.size(); ++r) {
                SCOPED_TRACE(testing::Message() << "row " << r + 1);
                EXPECT_EQ(hand.calibration[r].point.x, want.rows[r].point.x);
                EXPECT_EQ(hand.calibration[r].point.y, want.rows[r].point.y);
                EXPECT_EQ(hand.calibration[r].value, want.rows[r].value);
                EXPECT_EQ(hand.calibration[r].degrees, 0.0);
            }
            for (const NonlinearityPoint* other : tables) EXPECT_NE(hand.calibration, other) << "a table of its own";
            tables.push_back(hand.calibration);
        }
    }
}

// The described failure rows and the end row; each gauge has a list of its own.
TEST_F(Gauges, FailureListsHoldTheirRows) {
    std::vector<const FailureRecord*> lists;
    for (const Gauge& g : all_gauges()) {
        SCOPED_TRACE(g.name);
        const FailureRecord* list = bench::chain(gauge_named(g.name)).front()->failures;
        if (g.failures.empty()) {
            EXPECT_EQ(list, nullptr) << "no failure changes this gauge";
            continue;
        }
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i <= g.failures.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i + 1);
            const Failure want = i < g.failures.size() ? g.failures[i] : Failure{0, 0};
            EXPECT_EQ(list[i].key, want.key);
            EXPECT_EQ(list[i].action, want.action);
            EXPECT_EQ(list[i].reserved, 0u);
        }
        for (const FailureRecord* other : lists) EXPECT_NE(list, other);
        lists.push_back(list);
    }
}

// Each needle's and icon's value function reads the variables it reads itself
// through the service table, in order, and no others.
TEST_F(Gauges, ValueFunctionsReadTheirOwnVariablesInOrder) {
    for (const Gauge& g : all_gauges()) {
        const auto elements = bench::chain(gauge_named(g.name));
        ASSERT_EQ(elements.size(), g.parts.size()) << g.name;
        for (size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(testing::Message() << g.name << " element " << i + 1);
            bench::service_log().clear();
            if (g.parts[i].kind == element_needle)
                bench::call_value_function(reinterpret_cast<NeedleElement&>(*elements[i]));
            else if (g.parts[i].kind == element_icon)
                bench::call_value_function(reinterpret_cast<IconElement&>(*elements[i]));
            else
                continue;
            std::vector<uint32_t> read;
            for (const bench::ReadCall& call : bench::service_log().reads) read.push_back(call.token);
            EXPECT_EQ(read, g.parts[i].reads);
        }
    }
}

// A gauge without active areas has a tooltip-only mouse list; the fuel cock's
// list opens with its help id, and each of its areas, in list order, sends its
// key event with value 0.
TEST_F(Gauges, MouseListsCarryTheirHelpIdsAndSendTheirEvents) {
    for (const Gauge& g : all_gauges()) {
        SCOPED_TRACE(g.name);
        GaugeHeader* gauge = gauge_named(g.name);
        ASSERT_NE(gauge, nullptr);
        if (g.events.empty()) {
            expect_tooltip_only(gauge, g.help_id);
            continue;
        }
        const MouseRect* row = gauge->mouse_rects;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, uint32_t(mouse_open));
        EXPECT_EQ(row->help_id, g.help_id);
        std::vector<uint32_t> sent;
        for (; row->kind != mouse_end; ++row) {
            if (row->kind != mouse_area) continue;
            bench::service_log().clear();
            bench::call_mouse_handler(*row, gauge, {row->box.x + 1, row->box.y + 1}, row->mouse_flags);
            const auto& events = bench::service_log().events;
            ASSERT_EQ(events.size(), 1u) << "area " << sent.size() + 1;
            EXPECT_EQ(events[0].value, 0u);
            sent.push_back(events[0].event_id);
        }
        EXPECT_EQ(sent, g.events);
    }
}

// The bench turns every needle to each of its rows and finds it on its mark,
// and finds every frame of every icon.
TEST_F(Gauges, BenchCheckPassesForEveryNeedleRowAndIconFrame) {
    for (const Gauge& g : all_gauges()) {
        SCOPED_TRACE(g.name);
        GaugeHeader* gauge = gauge_named(g.name);
        bench::Pictures library{.module = &module_under_test(), .bitmaps = {}};
        size_t rows = 0;
        for (const Part& part : g.parts) rows += part.rows.size();
        const auto checked = bench::check_gauge(gauge, library);
        EXPECT_EQ(checked.size(), rows);
        for (const auto& row : checked) EXPECT_TRUE(row.ok()) << bench::format(row);
        for (const auto& icon : bench::check_icons(gauge, module_under_test()))
            EXPECT_TRUE(icon.ok()) << bench::format(icon);
    }
}

// ---- round faces -----------------------------------------------------------------

// A round face: pure black (the simulator's transparent colour) beyond its
// bezel and screw heads, never pure black within them. Distances are from pixel
// centres, in continuous coordinates where pixel (x, y) covers [x, x + 1).
struct RoundFace {
    uint32_t id;
    DialPoint centre;
    double inside, outside;  // nothing black within `inside`, everything black beyond `outside`
    std::vector<DialPoint> screws;
    double screw_inside, screw_outside;
    int surround;  // black pixels at least, all told
};

constexpr DialPoint middle(Point p) { return {p.x + 0.5, p.y + 0.5}; }

template <typename Points>
std::vector<DialPoint> middles(const Points& points) {
    std::vector<DialPoint> out;
    for (Point p : points) out.push_back(middle(p));
    return out;
}

const std::vector<RoundFace>& round_faces() {
    const std::vector<DialPoint> temps_screws(temps::screws.begin(), temps::screws.end());
    static const std::vector<RoundFace> table = {
        {BMP_AIRSPEED_FACE, middle(airspeed::bezel_centre), 76, 79, middles(airspeed::screws), 5, 7.5, 1500},
        {BMP_FUEL0_FACE, middle(tanks::face_centre), 75.5, 77, {}, 0, 0, 1000},
        {BMP_FUEL1_FACE, middle(tanks::face_centre), 75.5, 77, {}, 0, 0, 1000},
        {BMP_FUEL2_FACE, middle(tanks::face_centre), 75.5, 77, {}, 0, 0, 1000},
        {BMP_OIL_FACE, temps::face_centre, oiltemp::bezel_outer - 0.75, oiltemp::bezel_outer + 0.75, temps_screws,
         temps::screw_radius - 0.75, temps::screw_radius + 0.75, 4 * 900},
        {BMP_RAD_FACE, temps::face_centre, radtemp::bezel_outer - 0.75, radtemp::bezel_outer + 0.75, temps_screws,
         temps::screw_radius - 0.75, temps::screw_radius + 0.75, 4 * 900},
        {BMP_BRAKE_FACE, brake::face_centre, brake::bezel_radius - 1, brake::bezel_radius + 0.8, middles(brake::screws),
         brake::screw_radius - 1, brake::screw_radius + 1, 1500},
        {BMP_CONTENTS_FACE, {78, 78}, 76.5, 78.5, {}, 0, 0, 1000},
    };
    return table;
}

TEST_F(Gauges, RoundFacesAreSurroundedByBlackAndHaveNoBlackInside) {
    for (const RoundFace& f : round_faces()) {
        SCOPED_TRACE(pictures::find(f.id)->name);
        const bench::Bitmap face = picture(f.id);
        int surround = 0, faults = 0;
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double from_centre = std::hypot(px - f.centre.x, py - f.centre.y);
                double from_screw = 1e9;
                for (DialPoint s : f.screws) from_screw = std::min(from_screw, std::hypot(px - s.x, py - s.y));
                const bool inside = from_centre <= f.inside || from_screw <= f.screw_inside;
                const bool outside = from_centre >= f.outside && from_screw >= f.screw_outside;
                const uint32_t rgb = face.at(x, y);
                if ((inside && rgb == 0) || (outside && rgb != 0)) {
                    if (++faults <= 5)
                        ADD_FAILURE() << (inside ? "pure black inside" : "not pure black outside") << " at (" << x
                                      << ", " << y << ")";
                }
                surround += outside && rgb == 0;
            }
        EXPECT_EQ(faults, 0);
        EXPECT_GE(surround, f.surround);
    }
}

}  // namespace
