#include "bench/sim/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/core/catalogue.h"
#include "bench/sim/scaled.h"
#include "model/dial.h"

namespace bench {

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
    if (channels[0].empty()) return 0;
    uint32_t colour = 0;
    for (auto& channel : channels) {
        std::nth_element(channel.begin(), channel.begin() + channel.size() / 2, channel.end());
        colour = colour << 8 | uint32_t(channel[channel.size() / 2]);
    }
    return colour;
}

double angle_between(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

}  // namespace

int marking_pixels(const Image& face, double cx, double cy, double degrees, double from, double to) {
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
            if (along <= 0) continue;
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
            const double contrast = std::min(distance(now[0], now[1]), distance(now[0], now[2]));
            bool steady = true;
            for (int i = 0; i < 3 && samples > 0; ++i) {
                const Colour mean{sums[i].r / samples, sums[i].g / samples, sums[i].b / samples};
                steady = steady && distance(now[i], mean) <= std::min(mark_steadiness * run.contrast, mark_steady_limit);
            }
            if (contrast < threshold || distance(now[1], now[2]) > std::min(mark_sides * contrast, mark_steady_limit)) {
                run = {}, samples = 0;
                continue;
            }
            if (!steady) run = {}, samples = 0;
            if (samples == 0) {
                run.from = r;
                for (Colour& sum : sums) sum = {};
            }
            run.contrast = (run.contrast * samples + contrast) / (samples + 1);
            for (int i = 0; i < 3; ++i) sums[i].r += now[i].r, sums[i].g += now[i].g, sums[i].b += now[i].b;
            ++samples;
            run.length = samples * step;
            run.to = r;
            run.roughness = roughness;
            if (run.length > best.length) best = run;
        }
    }
    return best;
}

std::vector<RowCheck> check_gauge(GaugeHeader* gauge, Pictures& pictures, double kx, double ky) {
    std::vector<RowCheck> rows;
    GaugeRun run = start_gauge(gauge, pictures);
    const Point back = run.elements.front().element->position;
    const Bitmap& back_picture = pictures.get(run.elements.front().element->resource_id);
    for (size_t index = 0; index < run.elements.size(); ++index) {
        ElementHeader* element = run.elements[index].element;
        if (element->kind != element_needle) continue;
        const auto& needle = *reinterpret_cast<NeedleElement*>(element);
        // The face: everything drawn before the needle.
        std::vector<bool> before(run.elements.size(), false);
        std::fill(before.begin(), before.begin() + index, true);
        for (size_t i = 0; i < index; ++i)
            if (run.elements[i].element->kind == element_needle) before[i] = false;
        const Image face = stretched(draw(run, pictures, before), kx, ky);
        const Bitmap& picture = pictures.get(element->resource_id);
        // The needle alone, on a canvas that holds it at any angle.
        const int reach = int(std::ceil(std::hypot(std::max(element->pivot_offset.x, picture.width - element->pivot_offset.x),
                                                   std::max(element->pivot_offset.y, picture.height - element->pivot_offset.y)))) + 2;
        const double cx = (element->position.x + 0.5) * kx, cy = (element->position.y + 0.5) * ky;
        const std::vector<double> directions = unwound_directions(needle);
        for (uint32_t i = 0; i < needle.calibration_rows; ++i) {
            const NonlinearityPoint& point = needle.calibration[i];
            RowCheck row{.gauge = gauge->name, .needle = describe(*element), .row = int(i) + 1, .value = point.value, .mark = {}};
            const double dx = (point.point.x - element->position.x) * kx, dy = (point.point.y - element->position.y) * ky;
            row.expected = dial_direction(0, 0, dx, dy);
            // Turn the needle there as an update would, from its first row.
            double angle = directions.empty() ? 0 : directions.front();
            const double target = needle_target(needle, point.value);
            for (int step = 0; step < 100000 && angle != target; ++step)
                angle = needle_step(angle, target, needle.max_travel);
            Image alone(2 * reach + 1, 2 * reach + 1);
            draw_turned(alone, picture, element->pivot_offset, reach, reach, folded_direction(angle));
            row.drawn = measured_direction(stretched(alone, kx, ky), (reach + 0.5) * kx, (reach + 0.5) * ky);
            row.needle_ok = !std::isnan(row.drawn) && angle_between(row.drawn, row.expected) <= check_degrees;
            const double distance = std::hypot(dx, dy);
            row.mark_from = 0.5 * distance;
            row.mark_to = distance + 6;
            row.mark = mark_stroke(face, cx, cy, row.expected, row.mark_from, row.mark_to);
            // A gauge drawn smaller has shorter marks. Strokes are measured in
            // whole pixels, so the shorter length is whole pixels too (never
            // under one): a 2 px mark drawn at 0.6 times is 1 px long.
            row.mark_ok = row.mark.length >= std::max(1.0, std::floor(mark_length * std::min({1.0, kx, ky})));
            // The needle where it stands on the gauge lies within the background.
            for (int y = 0; y < alone.height; ++y)
                for (int x = 0; x < alone.width; ++x) {
                    if (alone.at(x, y).a < 0.5f) continue;
                    const int gx = element->position.x + x - reach, gy = element->position.y + y - reach;
                    row.outside += gx < back.x || gy < back.y || gx >= back.x + back_picture.width ||
                                   gy >= back.y + back_picture.height;
                }
            row.inside_ok = row.outside == 0;
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<ReadingCheck> check_readings(GaugeHeader* gauge) {
    std::vector<ReadingCheck> checks;
    for (ElementHeader* element : chain(gauge)) {
        if (element->kind != element_needle && element->kind != element_icon) continue;
        ReadingCheck check{.gauge = gauge->name, .element = describe(*element), .needle = element->kind == element_needle,
                           .rows = 0, .directions = 0, .unknown = {}};
        uint32_t token = 0;
        if (check.needle) {
            const auto& needle = *reinterpret_cast<const NeedleElement*>(element);
            token = needle.source.token;
            const std::vector<double> directions = unwound_directions(needle);
            check.rows = int(directions.size());
            double last = 0;  // the last direction of its own; the unwound ones never go back
            for (const double direction : directions)
                if (check.directions == 0 || direction - last > check_degrees) ++check.directions, last = direction;
        } else {
            token = reinterpret_cast<const IconElement*>(element)->source.token;
        }
        if (token && !find_variable(token)) check.unknown.push_back(token);
        checks.push_back(check);
    }
    return checks;
}

std::string format(const ReadingCheck& reading) {
    char head[64];
    std::snprintf(head, sizeof head, "%-13s %-12s ", reading.gauge.c_str(), reading.element.c_str());
    std::string text;
    if (!reading.ok()) {
        const std::string rows = std::to_string(reading.rows) + " calibration row" + (reading.rows == 1 ? "" : "s");
        text.append(head).append("MISS: cannot move: ");
        text.append(reading.rows < 2 ? "it has " + rows : "its " + rows + " all point one way");
        text.append("; give rows at two directions at least");
    }
    for (uint32_t token : reading.unknown) {
        if (!text.empty()) text.append("\n");
        text.append(head).append("warning: reads token ").append(std::to_string(token));
        text.append(", which is not in the catalogue (gaugebench list names the tokens each gauge reads)");
    }
    return text;
}

std::vector<IconCheck> check_icons(GaugeHeader* gauge, const Module& module) {
    std::vector<IconCheck> icons;
    for (ElementHeader* element : chain(gauge)) {
        if (element->kind != element_icon) continue;
        const auto* icon = reinterpret_cast<const IconElement*>(element);
        IconCheck row{.gauge = gauge->name, .icon = describe(*element), .first = element->resource_id,
                      .frames = icon->frame_count, .missing = {}};
        for (uint32_t frame = 0; frame < icon->frame_count; ++frame)
            if (!has_bitmap(module, element->resource_id + frame)) row.missing.push_back(element->resource_id + frame);
        icons.push_back(row);
    }
    return icons;
}

std::string format(const IconCheck& icon) {
    char line[200];
    std::snprintf(line, sizeof line, "%-13s %-12s %u frames 0x%04X-0x%04X  %s", icon.gauge.c_str(), icon.icon.c_str(),
                  unsigned(icon.frames), unsigned(icon.first), unsigned(icon.first + icon.frames - 1),
                  icon.frames == 0 ? "MISS: no frames" : icon.missing.empty() ? "ok" : "MISS: no bitmap");
    std::string text = line;
    for (uint32_t id : icon.missing) {
        std::snprintf(line, sizeof line, " 0x%04X", unsigned(id));
        text += line;
    }
    return text;
}

std::string format(const RowCheck& row) {
    double off = row.drawn - row.expected;
    if (off > 180) off -= 360;
    if (off < -180) off += 360;
    char text[256];
    std::snprintf(text, sizeof text,
                  "%-13s %-12s row %2d  value %8.2f  aims %6.1f  drawn %6.1f (%+.2f)  mark %4.1f px, contrast %3.0f, at r %.0f-%.0f  ",
                  row.gauge.c_str(), row.needle.c_str(), row.row, row.value, row.expected, row.drawn, off,
                  row.mark.length, row.mark.contrast, row.mark.from, row.mark.to);
    std::string line = text;
    if (row.ok()) return line + "ok";
    std::vector<std::string> misses;
    if (!row.inside_ok) misses.push_back(std::to_string(row.outside) + " needle pixels outside the background");
    if (!row.needle_ok) misses.push_back("needle off its direction");
    if (!row.mark_ok) misses.push_back(row.needle_ok && row.inside_ok ? "no mark on the face there" : "no mark on the face");
    line += "MISS: ";
    for (size_t i = 0; i < misses.size(); ++i) line += (i ? ", " : "") + misses[i];
    return line;
}

}  // namespace bench
