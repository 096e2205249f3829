// Showing a gauge as the simulator does: updating its needles and icons and
// drawing its element chain, children over parents, pure black transparent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/core.h"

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

// Decoded bitmaps of one module, each read once.
struct Pictures {
    const Module* module = nullptr;
    std::map<uint32_t, Bitmap> bitmaps;
    const Bitmap& get(uint32_t id);
};

// One element of a gauge and what the bench keeps for it between updates.
struct ElementState {
    ElementHeader* element = nullptr;
    double angle = 0;   // needle: unwound direction it stands at
    double target = 0;  // needle: unwound direction it is heading for
    int frame = 0;      // icon: frame shown
};

// A gauge being shown. Needles start at their first calibration row, icons
// at frame 0.
struct GaugeRun {
    GaugeHeader* gauge = nullptr;
    std::vector<ElementState> elements;  // drawing order
    int width = 0;                       // gauge area covered by its images
    int height = 0;
};

GaugeRun start_gauge(GaugeHeader* gauge, Pictures& pictures);

// One update, as the simulator makes it: for each needle, refresh its source
// variable (unless its token is 0), call its value function and move it
// towards that value's direction by at most its maximum travel; for each
// icon, refresh its source, call its value function and pick the frame.
void update(GaugeRun& run);

// True once every needle stands at its target.
bool settled(const GaugeRun& run);

// Updates until settled, at most `limit` times; returns the updates made.
int settle(GaugeRun& run, int limit = 100000);

// Frame an icon shows for a value: truncated, held within [0, frame count - 1];
// NaN shows frame 0.
int icon_frame(const IconElement& icon, double value);

// Draws the elements of the run whose index `include` accepts (all by
// default) over `canvas`, at offset (ox, oy).
void draw(const GaugeRun& run, Pictures& pictures, Image& canvas, int ox = 0, int oy = 0,
          const std::vector<bool>& include = {});
Image draw(const GaugeRun& run, Pictures& pictures, const std::vector<bool>& include = {});

// Draws one bitmap with pure black transparent: unturned with its top-left at
// (x, y), or turned so that its pivot (px, py) lands on (x, y) and its
// rightward axis points along dial direction `degrees`.
void draw_bitmap(Image& canvas, const Bitmap& bitmap, int x, int y);
void draw_turned(Image& canvas, const Bitmap& bitmap, Point pivot_in_bitmap, double x, double y, double degrees);

// Enlarges an image K times, each pixel a K x K block.
Image enlarge(const Image& image, int k);

// Writes an image as PNG. Throws Error naming the file if it cannot.
void write_png(const Image& image, const std::string& path);

// Short label for an element, e.g. "needle 0x1100".
std::string describe(const ElementHeader& element);

}  // namespace bench
