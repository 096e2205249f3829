// The drawing kit's promises that every picture relies on: the surround rule,
// the quantiser's palette, and mark directions from calibration rows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "gauges/airspeed.h"
#include "art/dib_writer.h"
#include "art/drawing_kit.h"

namespace art {
namespace {

int channel(uint32_t rgb, int c) { return int(rgb >> (16 - 8 * c)) & 0xff; }

// An antialiased disc meets the surround with its own colour, never a blend
// towards black, and nothing outside it is drawn.
TEST(Canvas, EdgesKeepTheShapesColourAndSurroundStaysBlack) {
    Canvas canvas({40, 40});
    cairo_new_path(canvas.cr);
    circle(canvas.cr, {20, 20}, 15.3);
    set_colour(canvas.cr, rgb(200, 120, 40));
    cairo_fill(canvas.cr);
    circle(canvas.cr, {4, 4}, 2);  // a black dot: it must not turn into the surround
    set_colour(canvas.cr, grey(0));
    cairo_fill(canvas.cr);
    const Image image = canvas.finish();
    int drawn = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = image.at(x, y);
            const double r = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            if (r < 15.3 - 1) ++drawn;
            if (r < 15.3 + 1 && r > 15.3 - 1 && p != 0) {
                EXPECT_NEAR(channel(p, 0), 200, 1) << x << ", " << y;
                EXPECT_NEAR(channel(p, 1), 120, 1) << x << ", " << y;
                EXPECT_NEAR(channel(p, 2), 40, 1) << x << ", " << y;
            }
            if (r > 15.3 + 1 && std::hypot(x + 0.5 - 4, y + 0.5 - 4) > 2.5) {
                EXPECT_EQ(p, 0u) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(drawn, 600);
    EXPECT_EQ(image.at(4, 4), 0x010101u) << "black drawn on purpose becomes near-black";
}

// Many colours, including near-black ones: entry 0 stays the surround's, no shape
// pixel lands on it or on any black entry, and the colours stay close.
TEST(Quantiser, KeepsSurroundApartAndShapesNearTheirColours) {
    Image image{.width = 64, .height = 64, .pixels = {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool surround = (x + y) % 7 == 0;
            const uint32_t r = uint32_t(x * 4), g = uint32_t(y * 4), b = uint32_t((x * y) % 5);
            // Large areas of one colour, as a dial has, beside gradients.
            const uint32_t area = x < 32 ? 0xFC8002 : 0x141414;
            image.pixels.push_back(surround ? 0 : (x + 2 * y) % 3 ? area : std::max<uint32_t>(r << 16 | g << 8 | b, 1));
        }
    const Indexed indexed = quantise(image);
    EXPECT_EQ(indexed.palette[0], 0u);
    std::set<uint32_t> used;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t was = image.pixels[i];
        const uint8_t index = indexed.indices[i];
        if (was == 0) {
            EXPECT_EQ(index, 0) << "surround pixel " << i;
            continue;
        }
        ASSERT_NE(index, 0) << "shape pixel " << i << " mapped to the surround";
        const uint32_t now = indexed.palette[index];
        EXPECT_NE(now, 0u) << "shape pixel " << i << " became pure black";
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(channel(now, c), channel(was, c), 24) << "pixel " << i;
        used.insert(index);
    }
    EXPECT_GT(used.size(), 200u) << "the palette is put to use";
    EXPECT_EQ(indexed.palette[indexed.indices[1]], 0xFC8002u) << "a large area keeps its exact colour";
}

TEST(Quantiser, FewColoursStayExact) {
    Image image{.width = 3, .height = 1, .pixels = {0, 0x010101, 0xF8F8F8}};
    const Image back = expand(quantise(image));
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST(Dib, EightBitFileIsBottomUpWithPalette) {
    Image image{.width = 3, .height = 2, .pixels = {0x112233, 0, 0, 0, 0, 0x445566}};
    const std::vector<uint8_t> file = dib8(quantise(image));
    auto u32 = [&](size_t at) { return uint32_t(file[at]) | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24; };
    ASSERT_EQ(file.size(), 14u + 40 + 1024 + 2 * 4);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(u32(10), 14u + 40 + 1024);   // pixels follow the palette
    EXPECT_EQ(int32_t(u32(22)), 2);        // positive height: bottom-up
    EXPECT_EQ(u32(30), 0u);                // BI_RGB
    EXPECT_EQ(u32(46), 256u);              // colours in the palette
    const size_t bits = 14 + 40 + 1024;
    const uint8_t top_left = file[bits + 4], bottom_right = file[bits + 2];  // last row first
    EXPECT_EQ(u32(54 + 4 * top_left) & 0xffffff, 0x112233u);
    EXPECT_EQ(u32(54 + 4 * bottom_right) & 0xffffff, 0x445566u);
}

// The rectangle of the drawn pixels; right < 0 if there are none.
PixelRect ink_extent(const Image& image) {
    PixelRect e{.left = 1 << 20, .top = 1 << 20, .right = -1, .bottom = -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != 0) {
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
    return e;
}

// Stretched text fills its box to the pixel; fitted text keeps its shape,
// stays inside and is centred.
TEST(Text, FillsOrFitsItsBox) {
    const Box box = pixel_box({.left = 5, .top = 4, .right = 24, .bottom = 15});  // 20 x 12 px
    {
        Canvas canvas({40, 30});
        text_in_box(canvas.cr, Font::sans_bold, "25", box, grey(250));
        const PixelRect e = ink_extent(canvas.finish());
        EXPECT_EQ(e.left, 5);
        EXPECT_EQ(e.right, 24);
        EXPECT_EQ(e.top, 4);
        EXPECT_EQ(e.bottom, 15);
    }
    {
        Canvas canvas({40, 30});
        text_fitted(canvas.cr, Font::sans_bold, "1", box, grey(250));  // narrow: height sets the size
        const PixelRect e = ink_extent(canvas.finish());
        EXPECT_EQ(e.top, 4);
        EXPECT_EQ(e.bottom, 15);
        EXPECT_GT(e.left, 8);
        EXPECT_LT(e.right, 21);
        EXPECT_NEAR((e.left + e.right) / 2.0, 14.5, 1.0);
    }
}

// Marks fall on the calibration rows, and between rows the needle's direction is
// linear in angle, clockwise, also across 12 o'clock and across shared points.
TEST(ScaleDirection, FollowsTheCalibrationRowsClockwise) {
    const auto& rows = airspeed::scale;
    for (const NonlinearityPoint& row : rows) {
        EXPECT_NEAR(scale_direction(rows, airspeed::pivot, row.value), dial_direction(airspeed::pivot, row.point),
                    1e-9)
            << row.value << " mph";
    }
    struct Case {
        double value;
        double degrees;
    };
    const double row4 = dial_direction(airspeed::pivot, rows[3].point);  // 150 mph, 312.6
    const double row5 = dial_direction(airspeed::pivot, rows[4].point);  // 200 mph, 17.6
    const double row7 = dial_direction(airspeed::pivot, rows[6].point);  // 300 mph
    const double row8 = dial_direction(airspeed::pivot, rows[7].point);  // 350 mph
    const Case cases[] = {
        {25, 180},                                             // rows 1 and 2 share 6 o'clock
        {175, std::fmod((row4 + row5 + 360) / 2, 360.0)},       // across 12 o'clock
        {310, row7 + (row8 - row7) / 5},                       // first inner tick, between rows 7 and 8
    };
    for (const Case& c : cases) EXPECT_NEAR(scale_direction(rows, airspeed::pivot, c.value), c.degrees, 1e-9) << c.value;

    // A scale whose values fall as the needle turns clockwise.
    const NonlinearityPoint falling[] = {
        {.point = {10, 0}, .value = 100, .degrees = 0},  // 3 o'clock from the pivot (0, 0)
        {.point = {0, 10}, .value = 0, .degrees = 0},    // 6 o'clock
    };
    EXPECT_NEAR(scale_direction(falling, {0, 0}, 50), 135, 1e-9);
    EXPECT_NEAR(scale_direction(falling, {0, 0}, 125), 90, 1e-9) << "beyond the table, held at its end";
}

// A needle's edge pixels blend towards the dial it lies over, never towards
// black; pixels less than half covered stay the surround; the lower half's
// outline is the upper half's mirrored about the pivot row, whatever the path.
TEST(Needle, EdgesBlendTowardsTheDialAndTheOutlineMirrorsAboutThePivotRow) {
    constexpr Colour dial = rgb(60, 70, 80), blade = rgb(240, 240, 240);
    const Point pivot{2, 4};  // the pivot row's middle is y 4.5
    const NeedlePart parts[] = {
        // 6 px tall about the pivot row (edges half covered); a bump only above it
        // and a sliver at the end, less than half a pixel tall.
        solid([](cairo_t* cr) { rectangle(cr, {.left = 0, .top = 1.5, .right = 10, .bottom = 7.5}); }, blade),
        solid([](cairo_t* cr) { rectangle(cr, {.left = 4, .top = 0.5, .right = 6, .bottom = 1.5}); }, blade),
        solid([](cairo_t* cr) { rectangle(cr, {.left = 10, .top = 4.35, .right = 12, .bottom = 4.65}); }, blade),
    };
    const Image image = draw_needle({12, 9}, pivot, dial, parts);
    // Halfway from the dial to the blade, to within rounding.
    auto half = [](uint32_t p) {
        return std::abs(channel(p, 0) - 150) <= 1 && std::abs(channel(p, 1) - 155) <= 1 &&
               std::abs(channel(p, 2) - 160) <= 1;
    };
    for (int x = 0; x < 10; ++x) {
        SCOPED_TRACE(x);
        const bool bump = x >= 4 && x < 6;  // where rows 1 and 7 are fully covered
        for (int y : {1, 7}) {
            if (bump) {
                EXPECT_EQ(image.at(x, y), 0xF0F0F0u);
            } else {
                EXPECT_TRUE(half(image.at(x, y))) << "row " << y << ": " << std::hex << image.at(x, y);
            }
        }
        for (int y = 2; y <= 6; ++y) EXPECT_EQ(image.at(x, y), 0xF0F0F0u);
        EXPECT_EQ(half(image.at(x, 0)), bump);
        EXPECT_EQ(half(image.at(x, 8)), bump) << "the bump mirrored below";
        if (!bump) {
            EXPECT_EQ(image.at(x, 0) | image.at(x, 8), 0u);
        }
    }
    for (int y = 0; y < 9; ++y) EXPECT_EQ(image.at(10, y) | image.at(11, y), 0u) << "less than half covered";
}

}  // namespace
}  // namespace art
