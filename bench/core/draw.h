// Drawing as the simulator shows gauges: bitmaps with pure black transparent,
// needle pictures turned about their pivot, a small text font, enlarging and
// writing PNGs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/core/bitmap.h"
#include "bench/core/error.h"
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

// Writes an image as PNG. Throws Error naming the file if it cannot.
void write_png(const Image& image, const std::string& path);
// Writes an image enlarged K times (each pixel a K x K block, made on the way,
// so any K fits in memory) as PNG or, for a .bmp name, a 24-bit BMP over
// black; any other name is refused. The picture goes to a temporary file in
// the same folder, renamed over `path` once whole: a failed or killed write
// leaves the old file as it was.
void write_picture(const Image& image, const std::string& path, int scale = 1);

}  // namespace bench
