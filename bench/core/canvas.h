// Drawing as the simulator shows gauges: bitmaps with pure black transparent,
// needle pictures turned about their pivot, pictures stretched to any size
// and a small text font, on a canvas of premultiplied pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/core/bitmap.h"
#include "model/records.h"

namespace bench {

// Premultiplied RGBA, each channel 0-1.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    Image() = default;
    Image(int w, int h, Pixel fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Pixel& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Pixel& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // 0xRRGGBB of a pixel as seen over black.
    uint32_t rgb(int x, int y) const;
};

// A colour 0xRRGGBB as a pixel of the given coverage.
Pixel opaque(uint32_t rgb, float alpha = 1.0f);
// Lays `over` over `under`.
void blend(Pixel& under, const Pixel& over);

// Draws one bitmap with pure black transparent: unturned with its top-left at
// (x, y), or turned so that its pivot (px, py) lands on (x, y) and its
// rightward axis points along dial direction `degrees`.
void draw_bitmap(Image& canvas, const Bitmap& bitmap, int x, int y);
void draw_turned(Image& canvas, const Bitmap& bitmap, Point pivot_in_bitmap, double x, double y, double degrees);

// Writes text in a small built-in font, `scale` pixels per font pixel.
void draw_text(Image& canvas, int x, int y, const std::string& text, uint32_t rgb, int scale = 1);

// A canvas coordinate as a whole number, held within +-2^24 so that nothing
// off the canvas, however far, overflows.
inline int to_pixel(double value) {
    return value > 16777216.0 ? 16777216 : value < -16777216.0 ? -16777216 : int(value);  // NaN: 0
}

// Draws `image` over `canvas` with its top-left corner at (x, y), each of its
// pixels covering kx by ky canvas pixels (fractions too). Each canvas pixel
// takes the average of the image area it covers, so shrinking keeps thin lines
// as fainter ones and the transparent parts stay transparent.
void draw_stretched(Image& canvas, const Image& image, double x, double y, double kx, double ky);

// The image stretched kx by ky times on a canvas of its own (a copy at 1, 1).
Image stretched(const Image& image, double kx, double ky);

}  // namespace bench
