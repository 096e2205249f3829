// Pictures compared pixel by pixel: drawings of different sizes, bitmaps of
// different palettes, and the side-by-side picture of a difference.
#include <gtest/gtest.h>

#include "bench/core/picture_diff.h"

namespace {

using namespace bench;

TEST(PictureDiff, CountsTheDifferingPixelsOverTheAreaEitherCovers) {
    struct Case {
        const char* name;
        Image old_image, new_image;
        int count;
        // Right and bottom are the last differing pixel, not one past it: a single pixel at (2, 1)
        // is {2, 1, 2, 1}.
        PixelRect box;
    };
    Image base(4, 3, opaque(0x203040));
    Image one = base;
    one.at(2, 1) = opaque(0x203041);  // a step too small to see in 8 bits would not count
    Image faint = base;
    // 0.0005 is well under 1/255, about 0.0039, so it disappears when rounded to 8 bits.
    faint.at(0, 0).r += 0.0005f;
    Image two = one;
    // Opaque in base and transparent here. Together with (2, 1) it spans the box from (0, 1) to
    // (2, 2), whose corners need not differ themselves.
    two.at(0, 2) = Pixel{};
    Image wider(6, 3, Pixel{});  // transparent beyond the old picture: no difference there
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) wider.at(x, y) = base.at(x, y);
    Image drawn_wider = wider;
    drawn_wider.at(5, 0) = opaque(0xffffff);
    const Case cases[] = {
        {"same", base, base, 0, {}},
        {"below 8 bits", base, faint, 0, {}},
        {"one pixel", base, one, 1, {2, 1, 2, 1}},
        {"two pixels", base, two, 2, {0, 1, 2, 2}},
        {"wider, transparent", base, wider, 0, {}},
        {"wider, drawn", base, drawn_wider, 1, {5, 0, 5, 0}},
        {"narrower, drawn", drawn_wider, base, 1, {5, 0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelDifference difference = compare_images(c.old_image, c.new_image);
        EXPECT_EQ(difference.count, c.count);
        // Without a difference there is no area to name, so the box is not looked at.
        if (!c.count) continue;
        EXPECT_EQ(difference.box.left, c.box.left);
        EXPECT_EQ(difference.box.top, c.box.top);
        EXPECT_EQ(difference.box.right, c.box.right);
        EXPECT_EQ(difference.box.bottom, c.box.bottom);
    }
    EXPECT_EQ(compare_images(base, two).text(), "2 pixels differ, in (0, 1)-(2, 2)");
    EXPECT_EQ(compare_images(base, one).text(), "1 pixel differs, in (2, 1)-(2, 1)");
}

// An empty palette makes a 24-bit bitmap, any other an 8-bit one. Pixels hold colours, not palette
// indexes, so changing a palette entry does not recolour them, and the caller picks a fill that
// suits the palette.
Bitmap bitmap(int width, int height, std::vector<uint32_t> palette, uint32_t fill) {
    // Members are initialized in the order written, so palette.empty() is asked before the palette
    // is moved away.
    return {.width = width,
            .height = height,
            .bit_count = palette.empty() ? 24 : 8,
            .compression = 0,
            .bottom_up = true,
            .palette = std::move(palette),
            .pixels = std::vector<uint32_t>(size_t(width) * height, fill)};
}

TEST(PictureDiff, NamesWhatDiffersBetweenTwoBitmaps) {
    const std::vector<uint32_t> palette = {0x000000, 0x102030, 0xffffff, 0x808080, 0x404040, 0x202020, 0x010101};
    const Bitmap base = bitmap(3, 2, palette, 0x102030);
    Bitmap pixel = base;
    pixel.pixels[4] = 0xffffff;  // (1, 1)
    std::vector<uint32_t> every = palette;
    // Flips the lowest bit of red: 0x102030 becomes 0x112030, the fill used with this palette
    // below, so all 6 pixels differ as well. Of the 7 changed entries 4 are listed and the other 3
    // only counted.
    for (uint32_t& colour : every) colour ^= 0x010000;
    struct Case {
        const char* name;
        Bitmap new_bitmap;
        std::vector<std::string> phrases;
    };
    // Palettes of different length are reported by length alone, without their entries. In the
    // taller bitmap the added row counts as 3 differing pixels.
    const Case cases[] = {
        {"same", base, {}},
        {"a pixel", pixel, {"1 pixel differs, in (1, 1)-(1, 1)"}},
        {"a palette entry no pixel uses", bitmap(3, 2, {0x000000, 0x102030, 0xfffffe, 0x808080, 0x404040, 0x202020, 0x010101}, 0x102030),
         {"palette entry 2: 0xFFFFFF (old) 0xFFFFFE (new)"}},
        {"every palette entry", bitmap(3, 2, every, 0x112030),
         {"palette entry 0: 0x000000 (old) 0x010000 (new)", "palette entry 1: 0x102030 (old) 0x112030 (new)",
          "palette entry 2: 0xFFFFFF (old) 0xFEFFFF (new)", "palette entry 3: 0x808080 (old) 0x818080 (new)",
          "and 3 more palette entries", "6 pixels differ, in (0, 0)-(2, 1)"}},
        {"a shorter palette", bitmap(3, 2, {0x000000, 0x102030}, 0x102030), {"palette of 7 (old) 2 (new) entries"}},
        {"24 bits", bitmap(3, 2, {}, 0x102030), {"bits per pixel 8 (old) 24 (new)", "palette of 7 (old) 0 (new) entries"}},
        {"taller", bitmap(3, 3, palette, 0x102030), {"size 3x2 (old) 3x3 (new)", "3 pixels differ, in (0, 2)-(2, 2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole list, so an extra phrase or another order fails too.
        EXPECT_EQ(bitmap_differences(base, c.new_bitmap), c.phrases);
    }
}

TEST(PictureDiff, ShowsOldNewAndTheDifferenceSideBySide) {
    Image old_image(5, 4, Pixel{});
    old_image.at(1, 1) = opaque(0xffffff);
    Image new_image(6, 4, Pixel{});
    new_image.at(1, 1) = opaque(0xffffff);
    new_image.at(3, 2) = opaque(0x00ff00);
    const uint32_t backdrop = 0x3c423c;
    const Image shown = difference_picture(old_image, new_image, backdrop);
    // Each of the three panels is as wide as the wider picture, 6. They start at x = 0, 10 and 20,
    // and the whole is 3 * 6 + 2 * 4 = 26 wide.
    const int gap = 4, width = 6;
    ASSERT_EQ(shown.width, 3 * width + 2 * gap);
    ASSERT_EQ(shown.height, 4);
    // Old and new over the backdrop, each in its place.
    EXPECT_EQ(shown.rgb(0, 0), backdrop);
    EXPECT_EQ(shown.rgb(1, 1), 0xffffffu);
    // Only the new picture has the green pixel, so the old panel shows the backdrop here and the
    // new one shows green at x = 13.
    EXPECT_EQ(shown.rgb(3, 2), backdrop);
    EXPECT_EQ(shown.rgb(width + gap + 3, 2), 0x00ff00u);
    EXPECT_EQ(shown.rgb(width, 0), 0u) << "the gap";
    // The difference: red where they differ, the new drawing dimmed elsewhere.
    const int third = 2 * (width + gap);
    EXPECT_EQ(shown.rgb(third + 3, 2), 0xff0000u);
    // White in both pictures, so not marked: it comes out as a grey, brighter than the dimmed
    // backdrop beside it but below half brightness.
    const uint32_t dimmed = shown.rgb(third + 1, 1);
    EXPECT_EQ(red(dimmed), green(dimmed));
    EXPECT_GT(red(dimmed), red(shown.rgb(third, 0)));
    EXPECT_LT(red(dimmed), 128);
    // Counts red over the whole panel, so the one at (3, 2) must be the only mark. The new
    // picture's extra column is transparent and adds none.
    int reds = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = third; x < shown.width; ++x) reds += shown.rgb(x, y) == 0xff0000u;
    EXPECT_EQ(reds, 1);
}

}  // namespace
