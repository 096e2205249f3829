// Reading a drawn dial: where a drawn needle points, and whether a face shows
// a mark along a direction, on faces and needles made up here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "bench/core/marks.h"

namespace {

using namespace bench;

constexpr int size = 121;
constexpr double centre = size / 2.0;  // the pivot pixel's centre

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A round dark dial, opaque, with a pixel colour of our choosing at each point.
Image face(const std::function<uint32_t(int x, int y)>& colour) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) < 58) image.at(x, y) = opaque(colour(x, y));
    return image;
}

// The dial with a light tick 2 px wide along `degrees` between radii 35 and 50.
Image face_with_tick(double degrees) {
    const double ux = std::sin(radians(degrees)), uy = -std::cos(radians(degrees));
    return face([&](int x, int y) {
        const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
        const double along = dx * ux + dy * uy, across = std::fabs(dx * uy - dy * ux);
        return along >= 35 && along <= 50 && across <= 1 ? 0xf0f0f0u : 0x283038u;
    });
}

TEST(Marks, ATickIsFoundAlongItsDirectionOnly) {
    for (double degrees : {0.0, 60.0, 137.5, 250.0}) {
        SCOPED_TRACE(testing::Message() << "tick at " << degrees);
        const Image dial = face_with_tick(degrees);
        const Stroke mark = mark_stroke(dial, centre, centre, degrees, 20, 56);
        EXPECT_GE(mark.length, 10);
        EXPECT_NEAR(mark.from, 35, 2);
        EXPECT_NEAR(mark.to, 50, 2);
        EXPECT_GT(mark.contrast, mark_contrast);
        EXPECT_GE(marking_pixels(dial, centre, centre, degrees, 20, 56), 10);
        // Within the check's tolerance of the tick it is still there; well
        // beside it and on the far side there is none.
        EXPECT_GE(mark_stroke(dial, centre, centre, degrees + 0.8 * check_degrees, 20, 56).length, mark_length);
        for (double other : {degrees + 8, degrees - 8, degrees + 180}) {
            EXPECT_LT(mark_stroke(dial, centre, centre, other, 20, 56).length, mark_length) << other;
            EXPECT_EQ(marking_pixels(dial, centre, centre, other, 20, 56), 0) << other;
        }
    }
}

TEST(Marks, NoisyAndBlankFacesShowNoMark) {
    uint32_t seed = 99;
    auto random = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0xff; };
    const Image colour_noise = face([&](int, int) { return random() << 16 | random() << 8 | random(); });
    const Image grey_noise = face([&](int, int) { return random() * 0x010101u; });
    const Image blank = face([](int, int) { return 0x283038u; });
    for (double degrees = 0; degrees < 360; degrees += 15) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        EXPECT_LT(mark_stroke(colour_noise, centre, centre, degrees, 20, 56).length, mark_length);
        EXPECT_LT(mark_stroke(grey_noise, centre, centre, degrees, 20, 56).length, mark_length);
        EXPECT_EQ(mark_stroke(blank, centre, centre, degrees, 20, 56).length, 0);
        EXPECT_EQ(marking_pixels(blank, centre, centre, degrees, 20, 56), 0);
    }
    EXPECT_GT(mark_stroke(grey_noise, centre, centre, 0, 20, 56).roughness, 100) << "a rough face";
}

// A needle with a blade 40 px long and a broad counterweight 20 px long,
// heavier than the blade, drawn turned: its measured direction is the blade's,
// to within half the check's tolerance (the pixels that count are whole ones).
TEST(Marks, MeasuredDirectionIsTheDrawnBlades) {
    constexpr int length = 60, height = 11, pivot = 20, half = height / 2;
    Bitmap needle{.width = length, .height = height, .bit_count = 24, .compression = 0, .bottom_up = true,
                  .palette = {}, .pixels = std::vector<uint32_t>(length * height, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < length; ++x)
            if (x < pivot || std::abs(y - half) <= 1) needle.pixels[size_t(y) * length + x] = 0xe8e8e8;
    for (double degrees : {0.0, 33.3, 90.0, 179.0, 200.5, 315.0}) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        Image canvas(size, size);
        draw_turned(canvas, needle, {pivot, half}, 60, 60, degrees);
        EXPECT_LE(angle_between(measured_direction(canvas, centre, centre), degrees), 0.5 * check_degrees);
    }
    EXPECT_TRUE(std::isnan(measured_direction(Image(size, size), centre, centre))) << "nothing drawn";
    EXPECT_DOUBLE_EQ(angle_between(350, 10), 20);
    EXPECT_DOUBLE_EQ(angle_between(-90, 270), 0);
}

}  // namespace
