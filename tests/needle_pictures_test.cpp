// What every needle picture promises whatever its gauge, and where needles and
// levers meet what they point at: each needle lies on its pivot row without
// holes and reads within a third of a degree when the bench turns it; the
// vaskfuel needle stands out over its band; the fuel cock's lever leaves its
// labels readable; tank needles end short of their numerals.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/sim/check.h"
#include "bench/core/canvas.h"
#include "bench/sim/run.h"
#include "gauges/fuel_selector.h"
#include "gauges/tanks.h"
#include "gauges/vaskfuel.h"
#include "model/dial.h"
#include "resources/resource_ids.h"
#include "tests/test_module.h"

namespace {

struct Needle {
    std::string gauge;
    const NeedleElement* element;
};

// Every needle element of the module, in gauge and drawing order.
std::vector<Needle> all_needles() {
    std::vector<Needle> needles;
    for (GaugeHeader* gauge : bench::gauges(module_under_test()))
        for (ElementHeader* element : bench::chain(gauge))
            if (element->kind == element_needle)
                needles.push_back({gauge->name, reinterpret_cast<const NeedleElement*>(element)});
    return needles;
}

// Openings a needle is drawn with on purpose: a surround pixel inside each
// that is enclosed by the needle.
const std::map<uint32_t, Point> openings = {
    {BMP_BRAKE_MAIN_NEEDLE, {45, 10}},  // the large needle's open ring
};

// Surround pixels of a picture not reached from its border (4-connected), but
// for those joined to an opening.
int enclosed_surround(const bench::Bitmap& b, const Point* opening) {
    std::vector<char> reached(b.pixels.size(), 0);
    std::vector<Point> todo;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
        char& seen = reached[size_t(y) * b.width + x];
        if (seen || b.at(x, y) != 0) return;
        seen = 1;
        todo.push_back({x, y});
    };
    for (int x = 0; x < b.width; ++x) visit(x, 0), visit(x, b.height - 1);
    for (int y = 0; y < b.height; ++y) visit(0, y), visit(b.width - 1, y);
    if (opening) visit(opening->x, opening->y);
    while (!todo.empty()) {
        const Point p = todo.back();
        todo.pop_back();
        visit(p.x + 1, p.y), visit(p.x - 1, p.y), visit(p.x, p.y + 1), visit(p.x, p.y - 1);
    }
    int enclosed = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) enclosed += b.at(x, y) == 0 && !reached[size_t(y) * b.width + x];
    return enclosed;
}

// Each needle picture's outline is symmetric about its pivot row, so its
// centre line is the row the simulator turns it about; and no pure-black pixel
// lies inside the outline, which would show the panel through the needle.
TEST(NeedlePictures, EveryNeedleLiesOnItsPivotRowWithoutHoles) {
    std::set<uint32_t> seen;
    for (const Needle& n : all_needles()) {
        const uint32_t id = n.element->header.resource_id;
        if (!seen.insert(id).second) continue;
        SCOPED_TRACE(n.gauge + " needle " + std::to_string(id));
        const bench::Bitmap b = picture(id);
        const Point pivot = n.element->header.pivot_offset;
        int columns = 0;
        for (int x = 0; x < b.width; ++x) {
            bool any = false;
            for (int y = 0; y < b.height; ++y) {
                const int mirror = 2 * pivot.y - y;
                const bool here = b.at(x, y) != 0;
                const bool there = mirror >= 0 && mirror < b.height && b.at(x, mirror) != 0;
                EXPECT_EQ(here, there) << "outline not mirrored about the pivot row at (" << x << ", " << y << ")";
                any |= here;
            }
            columns += any;
        }
        EXPECT_GT(columns, b.width / 2) << "drawn along most of its picture";
        const auto opening = openings.find(id);
        EXPECT_EQ(enclosed_surround(b, opening == openings.end() ? nullptr : &opening->second), 0)
            << "pure black inside the needle";
    }
}

// The bench's check allows a degree; the pictures do better: every drawn
// needle points within 0.3 degrees of each calibration row's direction.
TEST(NeedlePictures, EveryRowReadsWithinAThirdOfADegree) {
    int rows = 0;
    for (GaugeHeader* gauge : bench::gauges(module_under_test())) {
        bench::Pictures library{.module = &module_under_test(), .bitmaps = {}};
        for (const bench::RowCheck& row : bench::check_gauge(gauge, library)) {
            ++rows;
            EXPECT_LE(std::fabs(std::remainder(row.drawn - row.expected, 360.0)), 0.3) << bench::format(row);
        }
    }
    EXPECT_GT(rows, 0);
}

double luminance(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// Where the vaskfuel needle is read, over the cream band, its pixels as shown
// are on average at least 100 (of 255) darker in luminance than the band, at
// every reading from 0 to 50 gallons.
TEST(NeedlePictures, VaskfuelNeedleStandsOutOverTheBand) {
    constexpr double least_contrast = 100;
    const NeedleElement* needle = element_at<NeedleElement>("vaskfuel", 1);
    ASSERT_NE(needle, nullptr);
    const bench::Bitmap face = picture(BMP_CONTENTS_FACE);
    const bench::Bitmap picture = ::picture(BMP_CONTENTS_NEEDLE);
    const double band = luminance(242, 248, 228);
    const double px = vaskfuel::pivot.x + 0.5, py = vaskfuel::pivot.y + 0.5;
    for (double gallons = 0; gallons <= 50; gallons += 5) {
        SCOPED_TRACE(testing::Message() << gallons << " gallons");
        bench::Image alone(face.width, face.height);
        bench::draw_turned(alone, picture, needle->header.pivot_offset, vaskfuel::pivot.x, vaskfuel::pivot.y,
                           folded_direction(unwound_direction(vaskfuel::scale, vaskfuel::pivot, gallons)));
        double darker = 0;
        int over_band = 0;
        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x) {
                const bench::Pixel& p = alone.at(x, y);
                const double r = std::hypot(x + 0.5 - px, y + 0.5 - py);
                if (p.a < 0.5f || r < vaskfuel::band_inner || r > vaskfuel::band_outer) continue;
                const uint32_t under = face.at(x, y);
                if (luminance(bench::red(under), bench::green(under), bench::blue(under)) < band - 20) continue;
                // The needle over the band, as the bench composes it (premultiplied colours).
                const double shown = luminance(p.r * 255 + (1 - p.a) * bench::red(under),
                                               p.g * 255 + (1 - p.a) * bench::green(under),
                                               p.b * 255 + (1 - p.a) * bench::blue(under));
                darker += band - shown;
                ++over_band;
            }
        ASSERT_GE(over_band, 4) << "the needle's tip does not lie over the band";
        EXPECT_GE(darker / over_band, least_contrast) << over_band << " pixels over the band";
    }
}

// No lever frame covers more than 5 ink pixels of any label on the plate.
TEST(NeedlePictures, LeverFramesLeaveTheLabelsReadable) {
    constexpr int most_covered = 5;
    const bench::Bitmap plate = picture(BMP_SELECTOR_PLATE);
    for (const fuel_selector::Setting& frame : fuel_selector::settings) {
        const bench::Bitmap lever = picture(BMP_SELECTOR_LEVER + frame.position);
        for (const fuel_selector::Setting& other : fuel_selector::settings) {
            const DialText& label = other.label;
            int ink = 0, covered = 0;
            for (int y = label.box.top - 1; y <= label.box.bottom + 1; ++y)
                for (int x = label.box.left - 1; x <= label.box.right + 1; ++x) {
                    if (level(plate.at(x, y)) < 150) continue;  // the lettering, not the slate plate
                    ++ink;
                    covered += lever.at(x, y) != 0;
                }
            EXPECT_GT(ink, 30) << label.text;
            EXPECT_LE(covered, most_covered) << "frame " << frame.position << " covers \"" << label.text << "\"";
        }
    }
}

// Numeral ink of a tank face: its bright pixels but for those of the scale
// (joined to the band) and of the captions, in picture coordinates.
std::vector<bool> numeral_ink(const bench::Bitmap& face, double band_inner) {
    constexpr int bright = 150;
    const double cx = tanks::face_centre.x + 0.5, cy = tanks::face_centre.y + 0.5;
    const tanks::Caption captions[] = {tanks::main_caption, tanks::left_caption, tanks::nose_caption,
                                       tanks::right_caption};
    std::vector<bool> ink(face.pixels.size(), false), seen(face.pixels.size(), false);
    for (int y0 = 0; y0 < face.height; ++y0)
        for (int x0 = 0; x0 < face.width; ++x0) {
            if (seen[size_t(y0) * face.width + x0] || level(face.at(x0, y0)) < bright) continue;
            // One 8-connected piece of bright ink.
            std::vector<Point> piece, todo{{x0, y0}};
            seen[size_t(y0) * face.width + x0] = true;
            bool scale = false, caption = false;
            while (!todo.empty()) {
                const Point p = todo.back();
                todo.pop_back();
                piece.push_back(p);
                scale |= std::hypot(p.x + 0.5 - cx, p.y + 0.5 - cy) >= band_inner - 0.5;
                for (const tanks::Caption& c : captions)
                    caption |= p.y >= c.top && p.y <= c.bottom && std::abs(p.x + 0.5 - cx) < 25;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x + dx, y = p.y + dy;
                        if (x < 0 || y < 0 || x >= face.width || y >= face.height) continue;
                        const size_t i = size_t(y) * face.width + x;
                        if (seen[i] || level(face.at(x, y)) < bright) continue;
                        seen[i] = true;
                        todo.push_back({x, y});
                    }
            }
            if (scale || caption) continue;
            for (Point p : piece) ink[size_t(p.y) * face.width + p.x] = true;
        }
    return ink;
}

// A tank needle pointing at any of its scale's numbered marks (0, 25, 50, 75,
// 100) ends short of the numerals and crosses none of them.
TEST(NeedlePictures, TankNeedlesEndShortOfTheirNumerals) {
    struct Tank {
        const char* gauge;
        size_t element;
        double band_inner;
    };
    const Tank tanks_shown[] = {
        {"fuel0", 1, tanks::main_band_inner},
        {"fuel1", 1, tanks::pair_band_inner},
        {"fuel1", 2, tanks::pair_band_inner},
        {"fuel2", 1, tanks::pair_band_inner},
    };
    for (const Tank& t : tanks_shown) {
        SCOPED_TRACE(testing::Message() << t.gauge << " element " << t.element);
        const ElementHeader* face_element = element_at<ElementHeader>(t.gauge, 0);
        const NeedleElement* needle = element_at<NeedleElement>(t.gauge, t.element);
        ASSERT_TRUE(face_element && needle);
        const bench::Bitmap face = picture(face_element->resource_id);
        const bench::Bitmap picture = ::picture(needle->header.resource_id);
        const std::vector<bool> ink = numeral_ink(face, t.band_inner);
        EXPECT_GT(std::count(ink.begin(), ink.end(), true), 5 * 15) << "five numerals";
        const Point at = face_element->position;
        for (double value = 0; value <= 100; value += 25) {
            SCOPED_TRACE(testing::Message() << "dial value " << value);
            bench::Image alone(at.x + face.width, at.y + face.height);
            bench::draw_turned(alone, picture, needle->header.pivot_offset, needle->header.position.x,
                               needle->header.position.y,
                               folded_direction(unwound_direction(calibration_rows(*needle), needle->header.position, value)));
            int covered = 0;
            for (int y = 0; y < face.height; ++y)
                for (int x = 0; x < face.width; ++x)
                    covered += ink[size_t(y) * face.width + x] && alone.at(x + at.x, y + at.y).a >= 0.5f;
            EXPECT_EQ(covered, 0) << "numeral ink under the needle";
        }
    }
}

}  // namespace
