// Every text the gauges print lies where their geometry headers describe it:
// one rule for every face, read from the module's bitmaps.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gauges/airspeed.h"
#include "gauges/brake.h"
#include "gauges/fuel_selector.h"
#include "gauges/temps.h"
#include "gauges/vaskfuel.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

// The rule: the lettering's ink (brightest channel at least `ink_level`, above
// every face's marks and rims) inside a text's box, with all ink joined to it
// (8-connected), spans the box to within `tolerance` on every side. So the
// text fills its box, and touches no tick, arc or other text.
constexpr int ink_level = 200;
constexpr int tolerance = 1;

// One text and the bitmap that prints it.
struct Row {
    const char* gauge;
    uint32_t bitmap;
    DialText text;
};

std::vector<Row> rows() {
    std::vector<Row> all;
    auto add = [&](const char* gauge, uint32_t bitmap, const auto& texts) {
        for (const DialText& t : texts) all.push_back({.gauge = gauge, .bitmap = bitmap, .text = t});
    };
    add("Airspeed", BMP_AIRSPEED_FACE, airspeed::outer_numerals);
    add("Airspeed", BMP_AIRSPEED_FACE, airspeed::inner_numerals);
    add("Airspeed", BMP_AIRSPEED_FACE, airspeed::captions);
    add("oiltemp", BMP_OIL_FACE, oiltemp::numerals);
    add("oiltemp", BMP_OIL_FACE, oiltemp::captions);
    add("Radtemp", BMP_RAD_FACE, radtemp::numerals);
    add("Radtemp", BMP_RAD_FACE, radtemp::captions);
    add("brake", BMP_BRAKE_FACE, brake::main_numerals);
    add("brake", BMP_BRAKE_FACE, std::array{brake::main_caption});
    add("brake", BMP_BRAKE_FACE, brake::port_texts);
    add("brake", BMP_BRAKE_FACE, brake::starb_texts);
    add("vaskfuel", BMP_CONTENTS_FACE, std::array{vaskfuel::flight_caption, vaskfuel::ground_caption});
    add("vaskfuel", BMP_CONTENTS_COVER, std::array{vaskfuel::plate_lettering});
    for (const fuel_selector::Setting& s : fuel_selector::settings)
        all.push_back({.gauge = "fuel_selector", .bitmap = BMP_SELECTOR_PLATE, .text = s.label});
    return all;
}

// The rectangle of the ink inside `box` and of all ink joined to it.
PixelRect joined_ink(const bench::Bitmap& bitmap, PixelRect box) {
    auto ink = [&](int x, int y) { return level(bitmap.at(x, y)) >= ink_level; };
    std::vector<bool> seen(bitmap.pixels.size());
    std::vector<Point> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height || seen[size_t(y) * bitmap.width + x] || !ink(x, y))
            return;
        seen[size_t(y) * bitmap.width + x] = true;
        todo.push_back({x, y});
    };
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) visit(x, y);
    Extent found;
    while (!todo.empty()) {
        const Point p = todo.back();
        todo.pop_back();
        found.box.left = std::min(found.box.left, p.x), found.box.right = std::max(found.box.right, p.x);
        found.box.top = std::min(found.box.top, p.y), found.box.bottom = std::max(found.box.bottom, p.y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) visit(p.x + dx, p.y + dy);
    }
    return found.box;
}

testing::AssertionResult fills(const bench::Bitmap& bitmap, PixelRect box) {
    return near_rect(joined_ink(bitmap, box), box, tolerance);
}

PixelRect moved(PixelRect r, int dx, int dy) {
    return {.left = r.left + dx, .top = r.top + dy, .right = r.right + dx, .bottom = r.bottom + dy};
}

// Each text fills its box; and the rule catches a box described off its text:
// moved by one pixel more than the tolerance, either way, it fails.
TEST(TextBoxes, EveryTextsInkFillsItsBox) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(testing::Message() << row.gauge << " \"" << row.text.text << "\" in " << hex(row.bitmap));
        const bench::Bitmap bitmap = picture(row.bitmap);
        EXPECT_TRUE(fills(bitmap, row.text.box));
        constexpr int off = tolerance + 1;
        for (auto [dx, dy] : {std::pair{off, 0}, {-off, 0}, {0, off}, {0, -off}})
            EXPECT_FALSE(fills(bitmap, moved(row.text.box, dx, dy))) << "moved by " << dx << ", " << dy;
    }
}

}  // namespace
