/*
 * Measures needles and markings in a drawn gauge from its pixels; the functions take an image and
 * return numbers, keeping no state between calls. Pixel (x, y) has its centre at (x + 0.5, y +
 * 0.5), and directions are degrees clockwise from straight up, with y growing downwards.
 * marking_pixels() counts bright pixels against the dial's median colour, while mark_stroke()
 * walks outwards and compares each point with the face on either side of it.
 */
#include "bench/core/marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "model/dial.h"

namespace bench {

// Goes the short way round, 0 to 180: 350 and 10 are 340 apart, so the result is 20.
double angle_between(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// The first pass finds the farthest pixel at least half covered; the second sums the offsets of
// those at 0.7 of that distance or more, weighted by coverage. With a reach of 100, pixels nearer
// than 70 are left out, so a hub or short tail does not pull the direction. Without covered pixels
// the result is NaN.
double measured_direction(const Image& image, double cx, double cy) {
    double farthest = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).a >= 0.5f) farthest = std::max(farthest, std::hypot(x + 0.5 - cx, y + 0.5 - cy));
    if (farthest == 0) return std::nan("");
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float a = image.at(x, y).a;
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (a < 0.5f || std::hypot(dx, dy) < 0.7 * farthest) continue;
            sx += a * dx;
            sy += a * dy;
        }
    return dial_direction(0, 0, sx, sy);
}

namespace {

double luminance(uint32_t rgb) { return 0.299 * red(rgb) + 0.587 * green(rgb) + 0.114 * blue(rgb); }

double colour_distance(uint32_t a, uint32_t b) {
    return std::hypot(red(a) - red(b), green(a) - green(b), blue(a) - blue(b));
}

// Median colour of the covered face pixels within `radius` of the centre.
uint32_t dial_colour(const Image& face, double cx, double cy, double radius) {
    std::vector<int> channels[3];
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            if (face.at(x, y).a < 1.0f || std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius) continue;
            const uint32_t rgb = face.rgb(x, y);
            channels[0].push_back(red(rgb));
            channels[1].push_back(green(rgb));
            channels[2].push_back(blue(rgb));
        }
    // With no fully covered pixel within the radius, the dial counts as black.
    if (channels[0].empty()) return 0;
    uint32_t colour = 0;
    for (auto& channel : channels) {
        // Each channel gets its own median, so marks on a small part of the area hardly shift it;
        // the result may be a colour that no pixel has.
        std::nth_element(channel.begin(), channel.begin() + channel.size() / 2, channel.end());
        colour = colour << 8 | uint32_t(channel[channel.size() / 2]);
    }
    return colour;
}

}  // namespace

int marking_pixels(const Image& face, double cx, double cy, double degrees, double from, double to) {
    // The dial's colour is taken around the centre, within 10 to 40 pixels: `from` = 80 samples
    // within 40.
    const uint32_t dial = dial_colour(face, cx, cy, std::clamp(from, 10.0, 40.0));
    const double radians = degrees * std::numbers::pi / 180.0;
    const double ux = std::sin(radians), uy = -std::cos(radians);
    int count = 0;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            if (r < from || r > to || face.at(x, y).a < 0.5f) continue;
            const double along = dx * ux + dy * uy;
            const double across = std::fabs(dx * uy - dy * ux);
            // Without this the strip below would also take in pixels on the far side of the
            // centre.
            if (along <= 0) continue;
            // Near the centre the tolerance wedge is narrower than a pixel, so pixels within 0.75
            // of the line count as well.
            if (angle_between(dial_direction(0, 0, dx, dy), degrees) > check_degrees && across > 0.75) continue;
            const uint32_t rgb = face.rgb(x, y);
            if (colour_distance(rgb, dial) > 70 && luminance(rgb) > luminance(dial)) ++count;
        }
    return count;
}

namespace {

struct Colour {
    double r = 0, g = 0, b = 0;
};

// The face's colour over black at a point between pixel centres, bilinearly.
Colour sample(const Image& face, double x, double y) {
    // Shifts so that whole numbers are pixel centres: x = 3.0 becomes 2.5, half pixel 2 and half
    // pixel 3. Neighbours outside the image add nothing, so the colour fades to black at the edge.
    x -= 0.5, y -= 0.5;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    Colour sum;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int px = x0 + i, py = y0 + j;
            if (px < 0 || py < 0 || px >= face.width || py >= face.height) continue;
            const double weight = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            const Pixel& p = face.at(px, py);
            sum.r += weight * std::clamp(p.r, 0.0f, 1.0f) * 255;
            sum.g += weight * std::clamp(p.g, 0.0f, 1.0f) * 255;
            sum.b += weight * std::clamp(p.b, 0.0f, 1.0f) * 255;
        }
    return sum;
}

double distance(const Colour& a, const Colour& b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); }

}  // namespace

Stroke mark_stroke(const Image& face, double cx, double cy, double degrees, double from, double to) {
    constexpr double step = 1.0, side = 3.0;
    // How much the face varies from pixel to pixel around there: the median
    // distance between neighbours within 20 degrees of the direction.
    std::vector<double> steps;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x + 1 < face.width; ++x) {
            const double dx = x + 1 - cx, dy = y + 0.5 - cy, r = std::hypot(dx, dy);
            if (r < from || r > to || angle_between(dial_direction(0, 0, dx, dy), degrees) > 20) continue;
            steps.push_back(distance(sample(face, x + 0.5, y + 0.5), sample(face, x + 1.5, y + 0.5)));
        }
    double roughness = 0;
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        roughness = steps[steps.size() / 2];
    }
    // On a rough face the contrast asked for rises with the roughness, so that texture does not
    // pass for a mark.
    const double threshold = std::max(mark_contrast, mark_roughness * roughness);
    Stroke best{.length = 0, .contrast = 0, .from = 0, .to = 0, .roughness = roughness};
    // Along the direction and along lines turned from it by up to the check's
    // tolerance.
    for (double turn : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        const double radians = (degrees + turn * check_degrees) * std::numbers::pi / 180.0;
        const double ux = std::sin(radians), uy = -std::cos(radians);  // along
        const double nx = -uy, ny = ux;                                 // across
        // The run so far: its length, mean contrast and the mean colours of
        // the stroke and of each side.
        Stroke run;
        Colour sums[3];
        int samples = 0;
        for (double r = from; r <= to; r += step) {
            auto at = [&](double across) {
                return sample(face, cx + r * ux + across * nx, cy + r * uy + across * ny);
            };
            const Colour now[3] = {at(0), at(-side), at(side)};  // the stroke, its left and its right
            // The weaker side decides: at a plain edge between two areas the stroke matches one
            // side, and the contrast is near 0.
            const double contrast = std::min(distance(now[0], now[1]), distance(now[0], now[2]));
            // Holds the stroke and both sides against their means so far; the first sample of a
            // run has no means and passes.
            bool steady = true;
            for (int i = 0; i < 3 && samples > 0; ++i) {
                const Colour mean{sums[i].r / samples, sums[i].g / samples, sums[i].b / samples};
                steady = steady && distance(now[i], mean) <= std::min(mark_steadiness * run.contrast, mark_steady_limit);
            }
            if (contrast < threshold || distance(now[1], now[2]) > std::min(mark_sides * contrast, mark_steady_limit)) {
                run = {}, samples = 0;
                continue;
            }
            // A change of colour ends the run, but this sample starts the next one; a sample
            // failing the test above belongs to no run.
            if (!steady) run = {}, samples = 0;
            if (samples == 0) {
                run.from = r;
                for (Colour& sum : sums) sum = {};
            }
            // Running mean: three samples averaging 80 and a new 100 give (240 + 100) / 4 = 85.
            run.contrast = (run.contrast * samples + contrast) / (samples + 1);
            for (int i = 0; i < 3; ++i) sums[i].r += now[i].r, sums[i].g += now[i].g, sums[i].b += now[i].b;
            ++samples;
            run.length = samples * step;
            run.to = r;
            run.roughness = roughness;
            // Compared at each accepted sample, so a run that reaches `to` needs no closing step;
            // of equal lengths the first found stays.
            if (run.length > best.length) best = run;
        }
    }
    return best;
}

}  // namespace bench
