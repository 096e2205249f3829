#include "bench/core/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <stb_easy_font.h>

namespace bench {

uint32_t Image::rgb(int x, int y) const {
    const Pixel& p = at(x, y);
    auto channel = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(p.r) << 16 | channel(p.g) << 8 | channel(p.b);
}

Pixel opaque(uint32_t rgb, float alpha) {
    return {alpha * float(red(rgb)) / 255.0f, alpha * float(green(rgb)) / 255.0f, alpha * float(blue(rgb)) / 255.0f, alpha};
}

void blend(Pixel& under, const Pixel& over) {
    const float keep = 1.0f - over.a;
    under.r = over.r + under.r * keep;
    under.g = over.g + under.g * keep;
    under.b = over.b + under.b * keep;
    under.a = over.a + under.a * keep;
}

void draw_bitmap(Image& canvas, const Bitmap& bitmap, int x, int y) {
    const int x0 = std::max(0, -x), x1 = std::min(bitmap.width, canvas.width - x);
    const int y0 = std::max(0, -y), y1 = std::min(bitmap.height, canvas.height - y);
    for (int by = y0; by < y1; ++by) {
        const uint32_t* row = &bitmap.pixels[size_t(by) * bitmap.width];
        Pixel* out = &canvas.at(x, y + by);
        for (int bx = x0; bx < x1; ++bx)
            if (row[bx]) out[bx] = opaque(row[bx]);
    }
}

// Bilinear sampling in which pure black pixels count as holes: only the
// non-black neighbours contribute, their summed weights are the coverage.
// So a needle's edge blends over the face and no black fringe appears.
namespace {

// floor(value) as an int, for values within int's range. On the x87, int()
// and std::floor() each switch the rounding mode, which costs more than the
// rest of a turned pixel, and several times that where the code happens to
// lie badly; lrint() rounds in the mode set, and one comparison makes that
// the floor.
int floor_int(double value) {
    const int nearest = int(std::lrint(value));
    return nearest - (nearest > value);
}

}  // namespace

void draw_turned(Image& canvas, const Bitmap& bitmap, Point pivot_in_bitmap, double x, double y, double degrees) {
    const double turn = (degrees - 90.0) * std::numbers::pi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    // Pixel centres: the bitmap's pivot pixel centre lands on the gauge's.
    const double pcx = pivot_in_bitmap.x + 0.5, pcy = pivot_in_bitmap.y + 0.5;
    const double gcx = x + 0.5, gcy = y + 0.5;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (double cx : {0.0, double(bitmap.width)})
        for (double cy : {0.0, double(bitmap.height)}) {
            const double a = cx - pcx, b = cy - pcy;
            const double gx = gcx + a * c - b * s, gy = gcy + a * s + b * c;
            left = std::min(left, gx), right = std::max(right, gx);
            top = std::min(top, gy), bottom = std::max(bottom, gy);
        }
    const int x0 = std::max(0, int(std::floor(left)) - 1), x1 = std::min(canvas.width, int(std::ceil(right)) + 1);
    const int y0 = std::max(0, int(std::floor(top)) - 1), y1 = std::min(canvas.height, int(std::ceil(bottom)) + 1);
    const int w = bitmap.width, h = bitmap.height;
    auto sample = [&](int sx, int sy, float weight, Pixel& sum) {
        if (sx < 0 || sy < 0 || sx >= w || sy >= h || weight <= 0) return;
        const uint32_t rgb = bitmap.pixels[size_t(sy) * w + sx];
        if (!rgb) return;
        sum.r += weight * float(red(rgb)) / 255.0f;
        sum.g += weight * float(green(rgb)) / 255.0f;
        sum.b += weight * float(blue(rgb)) / 255.0f;
        sum.a += weight;
    };
    // Whether the 2 x 2 samples from bitmap pixel (sx, sy) hold any ink, at
    // [(sy + 1) * (w + 1) + sx + 1] for sx and sy from -1: the others add
    // nothing. And the box the ink lies in.
    std::vector<unsigned char> ink(size_t(w + 1) * (h + 1), 0);
    int ink_left = w, ink_right = -1, ink_top = h, ink_bottom = -1;
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx)
            if (bitmap.pixels[size_t(by) * w + bx]) {
                for (int oy = 0; oy < 2; ++oy)
                    for (int ox = 0; ox < 2; ++ox) ink[size_t(by + oy) * (w + 1) + bx + ox] = 1;
                ink_left = std::min(ink_left, bx), ink_right = std::max(ink_right, bx);
                ink_top = std::min(ink_top, by), ink_bottom = std::max(ink_bottom, by);
            }
    if (ink_right < 0) return;
    for (int gy = y0; gy < y1; ++gy) {
        const double dy = gy + 0.5 - gcy;
        // The stretch of the row whose pixels can take ink, where fx and fy
        // below lie within a pixel of the ink's box, with pixels to spare for
        // rounding: the tests below decide for each.
        double from = x0, to = x1 - 1;
        auto within = [&](double fixed, double slope, double low, double high) {
            if (std::fabs(slope) < 1e-6) return;  // all but constant along the row
            double a = gcx - 0.5 + (low - fixed) / slope, b = gcx - 0.5 + (high - fixed) / slope;
            if (a > b) std::swap(a, b);
            from = std::max(from, a - 3), to = std::min(to, b + 3);
        };
        within(pcx + dy * s - 0.5, c, ink_left - 1, ink_right + 1);
        within(pcy + dy * c - 0.5, -s, ink_top - 1, ink_bottom + 1);
        if (from > to) continue;
        for (int gx = floor_int(from), last = floor_int(to); gx <= last; ++gx) {
            // Turn the gauge pixel centre back into the bitmap.
            const double dx = gx + 0.5 - gcx;
            const double fx = pcx + dx * c + dy * s - 0.5;
            const double fy = pcy - dx * s + dy * c - 0.5;
            if (fx <= -1 || fy <= -1 || fx >= w || fy >= h) continue;
            const int sx = floor_int(fx), sy = floor_int(fy);
            if (!ink[size_t(sy + 1) * (w + 1) + sx + 1]) continue;
            const float tx = float(fx - sx), ty = float(fy - sy);
            Pixel sum;
            sample(sx, sy, (1 - tx) * (1 - ty), sum);
            sample(sx + 1, sy, tx * (1 - ty), sum);
            sample(sx, sy + 1, (1 - tx) * ty, sum);
            sample(sx + 1, sy + 1, tx * ty, sum);
            if (sum.a > 0) blend(canvas.at(gx, gy), sum);
        }
    }
}

void draw_text(Image& canvas, int x, int y, const std::string& text, uint32_t rgb, int scale) {
    thread_local char buffer[64000];  // each thread its own: the replay draws frames on several
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof buffer);
    const Pixel ink{float(red(rgb)) / 255.0f, float(green(rgb)) / 255.0f, float(blue(rgb)) / 255.0f, 1.0f};
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(buffer + q * 64);
        const int x0 = x + int(v[0]) * scale, y0 = y + int(v[1]) * scale;
        const int x1 = x + int(v[8]) * scale, y1 = y + int(v[9]) * scale;
        for (int py = std::max(0, y0); py < std::min(canvas.height, y1); ++py)
            for (int px = std::max(0, x0); px < std::min(canvas.width, x1); ++px) canvas.at(px, py) = ink;
    }
}


}  // namespace bench
