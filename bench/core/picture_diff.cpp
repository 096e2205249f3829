/*
 * Compares two drawings, or two bitmaps, pixel by pixel over the larger width and the larger
 * height, so a change of size is covered too. Images are compared after rounding to 8 bits a
 * channel, and the same test decides both what is counted and what is painted red in the
 * side-by-side picture. Bitmaps are compared by their exact values and give lines of text, empty
 * when nothing differs. Both counts gather in a PixelDifference, which keeps a total and one
 * bounding box.
 */
#include "bench/core/picture_diff.h"

#include <algorithm>
#include <cmath>

#include "bench/core/hex.h"

namespace bench {

namespace {

// A pixel as a picture file holds it, 8 bits a channel: drawings that differ
// by less than that look the same.
uint32_t stored(const Pixel& p) {
    // Clamping comes first so that each result fits 0 to 255 and can't spill into the neighbouring
    // channel's byte; 0.5 gives 127.5, which rounds to 128.
    auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(p.r) << 24 | channel(p.g) << 16 | channel(p.b) << 8 | channel(p.a);
}

// Lets callers walk the larger size without reading out of bounds: past the right or bottom edge
// it gives a default Pixel. An added margin of such pixels therefore doesn't count as a difference
// between images.
Pixel pixel_of(const Image& image, int x, int y) { return x < image.width && y < image.height ? image.at(x, y) : Pixel{}; }

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

std::string old_new(const std::string& old_text, const std::string& new_text) {
    return old_text + " (old) " + new_text + " (new)";
}

void PixelDifference::add(int x, int y) {
    // The first pixel sets the box outright, as a minimum against the box's earlier values could
    // be wrong. Both corners are inclusive: (5, 2) then (3, 7) gives (3, 2)-(5, 7).
    if (count++ == 0) {
        box = {.left = x, .top = y, .right = x, .bottom = y};
        return;
    }
    box = {.left = std::min(box.left, x), .top = std::min(box.top, y), .right = std::max(box.right, x),
           .bottom = std::max(box.bottom, y)};
}

std::string PixelDifference::text() const {
    return std::to_string(count) + (count == 1 ? " pixel differs" : " pixels differ") + ", in (" + std::to_string(box.left) +
           ", " + std::to_string(box.top) + ")-(" + std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
}

PixelDifference compare_images(const Image& old_image, const Image& new_image) {
    PixelDifference difference;
    const int width = std::max(old_image.width, new_image.width), height = std::max(old_image.height, new_image.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (stored(pixel_of(old_image, x, y)) != stored(pixel_of(new_image, x, y))) difference.add(x, y);
    return difference;
}

std::vector<std::string> bitmap_differences(const Bitmap& old_bitmap, const Bitmap& new_bitmap, size_t most) {
    std::vector<std::string> found;
    if (old_bitmap.width != new_bitmap.width || old_bitmap.height != new_bitmap.height)
        found.push_back("size " + old_new(size_text(old_bitmap.width, old_bitmap.height),
                                          size_text(new_bitmap.width, new_bitmap.height)));
    if (old_bitmap.bit_count != new_bitmap.bit_count)
        found.push_back("bits per pixel " + old_new(std::to_string(old_bitmap.bit_count), std::to_string(new_bitmap.bit_count)));
    const std::vector<uint32_t>& old_palette = old_bitmap.palette;
    const std::vector<uint32_t>& new_palette = new_bitmap.palette;
    if (old_palette.size() != new_palette.size())
        found.push_back("palette of " + old_new(std::to_string(old_palette.size()), std::to_string(new_palette.size())) +
                        " entries");
    size_t named = 0, more = 0;
    // Only indices in both palettes are compared; surplus entries show just in the size line
    // above. `most` limits these lines alone: with 2 and five changed entries, two are named and
    // the last line says 3 more.
    for (size_t i = 0; i < std::min(old_palette.size(), new_palette.size()); ++i) {
        if (old_palette[i] == new_palette[i]) continue;
        if (named++ < most)
            found.push_back("palette entry " + std::to_string(i) + ": " + old_new(hex(old_palette[i], 6), hex(new_palette[i], 6)));
        else
            ++more;
    }
    if (more) found.push_back("and " + std::to_string(more) + " more palette entries");
    PixelDifference pixels;
    for (int y = 0; y < std::max(old_bitmap.height, new_bitmap.height); ++y)
        for (int x = 0; x < std::max(old_bitmap.width, new_bitmap.width); ++x) {
            const bool in_old = x < old_bitmap.width && y < old_bitmap.height;
            const bool in_new = x < new_bitmap.width && y < new_bitmap.height;
            // A pixel that only one bitmap has always counts, unlike in compare_images. One
            // outside both, as (3, 3) is for 4x2 against 2x4, doesn't, and at() is reached only
            // when both have it.
            if (in_old != in_new || (in_old && old_bitmap.at(x, y) != new_bitmap.at(x, y))) pixels.add(x, y);
        }
    if (pixels.count) found.push_back(pixels.text());
    return found;
}

Image difference_picture(const Image& old_image, const Image& new_image, uint32_t backdrop) {
    constexpr int gap = 4;
    const int width = std::max(old_image.width, new_image.width), height = std::max(old_image.height, new_image.height);
    // Old, new and difference panels, left to right: for a width of 10 they start at 0, 14 and 28,
    // and the whole is 38 wide.
    Image out(3 * width + 2 * gap, height, opaque(0));
    for (int panel = 0; panel < 3; ++panel)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel old_pixel = pixel_of(old_image, x, y), new_pixel = pixel_of(new_image, x, y);
                Pixel shown = opaque(backdrop);
                blend(shown, panel == 0 ? old_pixel : new_pixel);
                if (panel == 2) {
                    const float grey = 0.35f * (shown.r + shown.g + shown.b) / 3;
                    // The test uses the pixels before blending, so a changed pixel turns red even
                    // if the backdrop hides the change. The others fade to at most 35% grey to let
                    // the red stand out.
                    shown = stored(old_pixel) != stored(new_pixel) ? opaque(0xff0000) : Pixel{grey, grey, grey, 1};
                }
                out.at(panel * (width + gap) + x, y) = shown;
            }
    return out;
}

}  // namespace bench
