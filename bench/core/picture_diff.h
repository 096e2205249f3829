// Two pictures compared pixel by pixel, as `gaugebench diff` compares two
// builds of a module: gauges as drawn (Image) and bitmap resources (Bitmap),
// and a picture of where two drawings differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/core/bitmap.h"
#include "bench/core/canvas.h"
#include "model/pixel_rect.h"

namespace bench {

// "OLD (old) NEW (new)": how every difference names the two builds' values.
std::string old_new(const std::string& old_text, const std::string& new_text);

// The pixels where two pictures differ: how many, and the rectangle holding them.
struct PixelDifference {
    int count = 0;
    PixelRect box{.left = 0, .top = 0, .right = -1, .bottom = -1};
    void add(int x, int y);
    // "812 pixels differ, in (23, 40)-(79, 80)".
    std::string text() const;
};

// Compared over the area either covers, top-left corners together; a pixel
// outside one of them counts as fully transparent there.
PixelDifference compare_images(const Image& old_image, const Image& new_image);

// What differs between two bitmaps, one phrase each, e.g. "size 156x156 (old)
// 157x156 (new)", "palette entry 17: 0x303030 (old) 0x313030 (new)", "812
// pixels differ, in (23, 40)-(79, 80)"; at most `most` palette entries are
// named, then how many more differ. Empty when they are the same picture.
std::vector<std::string> bitmap_differences(const Bitmap& old_bitmap, const Bitmap& new_bitmap, size_t most = 4);

// The old drawing, the new one and where they differ, side by side with a gap,
// each over `backdrop` (0xRRGGBB); the third shows the new drawing dimmed to
// grey and every differing pixel in bright red.
Image difference_picture(const Image& old_image, const Image& new_image, uint32_t backdrop);

}  // namespace bench
