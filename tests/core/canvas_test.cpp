// The canvas: bitmaps with pure black transparent, needles turned about their
// pivot, text, and pictures stretched to any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bench/core/canvas.h"

namespace {

using namespace bench;

// A bitmap of one colour, `black` pixels left pure black.
Bitmap filled(int width, int height, uint32_t rgb) {
    return {.width = width, .height = height, .bit_count = 24, .compression = 0, .bottom_up = true, .palette = {},
            .pixels = std::vector<uint32_t>(size_t(width) * height, rgb)};
}

// Pixels of an image at least half covered.
int covered(const Image& image) {
    int n = 0;
    for (const Pixel& p : image.pixels) n += p.a >= 0.5f;
    return n;
}

TEST(Canvas, BitmapsShowThePanelThroughPureBlackAndClipAtTheEdges) {
    const Pixel panel = opaque(0x102030);
    Bitmap bitmap = filled(3, 2, 0xff8000);
    bitmap.pixels[1] = 0;  // (1, 0): a hole
    struct Case {
        int x, y;
        int drawn;  // pixels of the bitmap that land on the 4 x 3 canvas
    };
    for (const Case c : {Case{0, 0, 5}, Case{1, 1, 5}, Case{-1, 0, 3}, Case{2, -1, 2}, Case{4, 0, 0}, Case{-3, -2, 0}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        Image canvas(4, 3, panel);
        draw_bitmap(canvas, bitmap, c.x, c.y);
        int drawn = 0;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const int bx = x - c.x, by = y - c.y;
                const bool inside = bx >= 0 && by >= 0 && bx < bitmap.width && by < bitmap.height;
                const uint32_t want = inside && bitmap.at(bx, by) ? 0xff8000 : 0x102030;
                EXPECT_EQ(canvas.rgb(x, y), want) << x << ", " << y;
                drawn += want == 0xff8000;
            }
        EXPECT_EQ(drawn, c.drawn);
    }
}

// A needle 11 x 3 with its pivot at (0, 1) and only its middle row drawn:
// turned to a dial direction, the row runs from the gauge's pivot that way.
TEST(Canvas, TurnedBitmapsRunFromTheirPivotAlongTheDirection) {
    Bitmap needle = filled(11, 3, 0);
    for (int x = 0; x < 11; ++x) needle.pixels[size_t(11 + x)] = 0xe0e0e0;
    struct Case {
        double degrees;
        int dx, dy;  // one pixel step along the direction
    };
    for (const Case c : {Case{90, 1, 0}, Case{180, 0, 1}, Case{270, -1, 0}, Case{0, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        Image canvas(41, 41);
        draw_turned(canvas, needle, {0, 1}, 20, 20, c.degrees);
        for (int i = 0; i < 11; ++i) {
            const Pixel& p = canvas.at(20 + i * c.dx, 20 + i * c.dy);
            EXPECT_NEAR(p.a, 1.0f, 1e-4) << "step " << i;
            EXPECT_EQ(canvas.rgb(20 + i * c.dx, 20 + i * c.dy), 0xe0e0e0u) << "no black fringe";
        }
        EXPECT_EQ(covered(canvas), 11) << "the black rows above and below are holes";
    }
    // Between the axes the blade's edge blends: partly covered pixels, but
    // the colour where covered is still the needle's own.
    Image canvas(41, 41);
    draw_turned(canvas, needle, {0, 1}, 20, 20, 30);
    int partial = 0;
    for (const Pixel& p : canvas.pixels)
        if (p.a > 0.05f && p.a < 0.95f) {
            ++partial;
            EXPECT_NEAR(p.r / p.a, 0xe0 / 255.0f, 1e-3);
        }
    EXPECT_GT(partial, 5);
    const int tip_x = int(20 + 10 * std::sin(30 * std::acos(-1.0) / 180)), tip_y = int(20 - 10 * std::cos(30 * std::acos(-1.0) / 180));
    EXPECT_GT(canvas.at(tip_x, tip_y).a, 0.3f) << "the tip 10 px out at 30 degrees";
}

// Only the pixels that can take ink are worked out, by where each row meets
// the ink's box. A blade of 10 x 2 ink pixels, alone in its bitmap and the
// same in a bitmap mostly black around it, each pivoting 4 px behind it,
// turned to every direction at odd fractions of a degree: the two draw the
// same, and keep all of the ink (the weights of each ink pixel's samples add
// up to about its area, wherever it lands).
TEST(Canvas, TurnedBitmapsKeepAllTheirInkInEveryDirection) {
    const Bitmap alone = filled(10, 2, 0xe0e0e0);
    Bitmap framed = filled(30, 9, 0);
    for (int y = 5; y < 7; ++y)
        for (int x = 12; x < 22; ++x) framed.pixels[size_t(y * 30 + x)] = 0xe0e0e0;
    for (double degrees = 0; degrees < 360; degrees += 0.73) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        Image a(61, 61), b(61, 61);
        draw_turned(a, alone, {-4, 1}, 30, 30, degrees);
        draw_turned(b, framed, {8, 6}, 30, 30, degrees);
        double ink = 0, apart = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            ink += b.pixels[i].a;
            apart = std::max(apart, double(std::fabs(a.pixels[i].a - b.pixels[i].a)));
        }
        EXPECT_LT(apart, 1e-4);
        EXPECT_NEAR(ink, 20, 2);
    }
}

TEST(Canvas, TextIsInkOfOneColourScaledAndClipped) {
    auto ink = [](const Image& image, uint32_t rgb, int* right, int* bottom) {
        int n = 0;
        *right = *bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y).a == 0) continue;
                EXPECT_EQ(image.rgb(x, y), rgb) << x << ", " << y;
                ++n, *right = std::max(*right, x), *bottom = std::max(*bottom, y);
            }
        return n;
    };
    Image small(60, 30), large(60, 30);
    draw_text(small, 0, 0, "AB", 0xffd040);
    draw_text(large, 0, 0, "AB", 0xffd040, 2);
    int r1 = 0, b1 = 0, r2 = 0, b2 = 0;
    const int n1 = ink(small, 0xffd040, &r1, &b1), n2 = ink(large, 0xffd040, &r2, &b2);
    EXPECT_GT(n1, 10);
    EXPECT_EQ(n2, 4 * n1) << "each font pixel a 2 x 2 block";
    EXPECT_EQ(r2 + 1, 2 * (r1 + 1));
    EXPECT_EQ(b2 + 1, 2 * (b1 + 1));
    // Off the canvas's edges: only what lies on it, the rest cut.
    Image clipped(60, 30);
    draw_text(clipped, -3, -2, "AB", 0xffd040);
    int r3 = 0, b3 = 0;
    const int n3 = ink(clipped, 0xffd040, &r3, &b3);
    EXPECT_GT(n3, 0);
    EXPECT_LT(n3, n1);
    EXPECT_EQ(r3, r1 - 3);
}

TEST(Canvas, StretchingEnlargesExactlyAndShrinksByAveraging) {
    // Enlarged twice, each pixel is a 2 x 2 block.
    Image image(2, 2);
    image.at(0, 0) = opaque(0xff0000), image.at(1, 0) = opaque(0x00ff00), image.at(0, 1) = opaque(0x0000ff);
    const Image twice = stretched(image, 2, 2);
    ASSERT_EQ(twice.width, 4);
    ASSERT_EQ(twice.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(twice.rgb(x, y), image.rgb(x / 2, y / 2)) << x << ", " << y;
            EXPECT_FLOAT_EQ(twice.at(x, y).a, image.at(x / 2, y / 2).a) << x << ", " << y;
        }
    // Halved, a line one pixel wide stays as a fainter one; transparent stays transparent.
    Image line(4, 4);
    for (int y = 0; y < 4; ++y) line.at(1, y) = opaque(0xffffff);
    const Image half = stretched(line, 0.5, 0.5);
    ASSERT_EQ(half.width, 2);
    EXPECT_NEAR(half.at(0, 0).a, 0.5f, 1e-5);
    EXPECT_NEAR(half.at(0, 1).r, 0.5f, 1e-5);
    EXPECT_EQ(half.at(1, 0).a, 0.0f);
    // Fractions: 3 pixels over 2 canvas pixels at 2/3.
    Image row(3, 1);
    row.at(0, 0) = opaque(0xffffff);
    const Image thirds = stretched(row, 2.0 / 3, 1);
    ASSERT_GE(thirds.width, 2);
    EXPECT_NEAR(thirds.at(0, 0).a, 2.0f / 3, 1e-5) << "1.5 image pixels, one of them white";
    EXPECT_EQ(thirds.at(1, 0).a, 0.0f);
    // An opaque picture stays wholly opaque at any size, whatever the
    // rounding of the weights.
    const Image plate(7, 5, opaque(0x808080));
    for (double k : {1.0 / 3, 0.7, 1.37, 2.0 / 3, 2.9}) {
        const Image resized = stretched(plate, k, k);
        for (int y = 0; y + 1 < resized.height; ++y)
            for (int x = 0; x + 1 < resized.width; ++x) ASSERT_EQ(resized.at(x, y).a, 1.0f) << k << ": " << x << ", " << y;
    }
    // However far off the canvas or however stretched, nothing is drawn and nothing overflows.
    Image canvas(8, 8);
    const double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
    for (double at : {-huge, huge, 1e12, nan}) draw_stretched(canvas, line, at, at, 1, 1);
    draw_stretched(canvas, line, 0, 0, 0, 1);
    draw_stretched(canvas, line, 0, 0, -1, 1);
    EXPECT_EQ(covered(canvas), 0);
    EXPECT_EQ(to_pixel(nan), 0);
    EXPECT_EQ(to_pixel(-huge), -16777216);
    EXPECT_EQ(to_pixel(huge), 16777216);
}

}  // namespace
