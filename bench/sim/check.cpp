/*
 * Checks a gauge in three independent ways and words each result as text. The first works on
 * pixels: a needle is turned to a calibration row's value and drawn alone, its direction is
 * measured from that drawing, and the face without needles is searched for a stroke towards the
 * row's point. The second looks at needle and icon records and draws nothing; the third asks the
 * module for the bitmap of each icon frame. The checks return plain structs whose ok() decides
 * pass or fail, and the format functions turn those into lines.
 */
#include "bench/sim/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/core/catalogue.h"
#include "model/dial.h"

namespace bench {

// The first element of the run is taken as the background, so the gauge must have at least one. A
// gauge without needles gives an empty result.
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
        // Earlier needles are left out too: one lying over the face could cover a mark or be
        // measured as one.
        for (size_t i = 0; i < index; ++i)
            if (run.elements[i].element->kind == element_needle) before[i] = false;
        const Image face = stretched(draw(run, pictures, before), kx, ky);
        const Bitmap& picture = pictures.get(element->resource_id);
        // The needle alone, on a canvas that holds it at any angle.
        const int reach = int(std::ceil(std::hypot(std::max(element->pivot_offset.x, picture.width - element->pivot_offset.x),
                                                   std::max(element->pivot_offset.y, picture.height - element->pivot_offset.y)))) + 2;
        // A position names a pixel, so the half moves to that pixel's centre before stretching: x
        // = 49 at kx = 2 gives 99.
        const double cx = (element->position.x + 0.5) * kx, cy = (element->position.y + 0.5) * ky;
        const std::vector<double> directions = unwound_directions(needle);
        for (uint32_t i = 0; i < needle.calibration_rows; ++i) {
            const NonlinearityPoint& point = needle.calibration[i];
            RowCheck row{.gauge = gauge->name, .needle = describe(*element), .row = int(i) + 1, .value = point.value, .mark = {}};
            // Both ends are pixel positions, so the half pixel cancels out. Stretching comes
            // before the direction is taken because unequal factors turn it: an offset of (10, 10)
            // at kx = 2, ky = 1 becomes (20, 10).
            const double dx = (point.point.x - element->position.x) * kx, dy = (point.point.y - element->position.y) * ky;
            row.expected = dial_direction(0, 0, dx, dy);
            // Turn the needle there as an update would, from its first row.
            double angle = directions.empty() ? 0 : directions.front();
            const double target = needle_target(needle, point.value);
            // Ends when a step lands exactly on the target. The bound keeps a needle that never
            // gets there from hanging the check; it is then drawn where it stopped.
            for (int step = 0; step < 100000 && angle != target; ++step)
                angle = needle_step(angle, target, needle.max_travel);
            // The pivot sits on the middle pixel (reach, reach). A 10 x 60 picture with its pivot
            // at (5, 50) has its farthest corner hypot(5, 50) = 50.2 away, so reach is 51 + 2 = 53
            // and the canvas is 107 pixels square.
            Image alone(2 * reach + 1, 2 * reach + 1);
            draw_turned(alone, picture, element->pivot_offset, reach, reach, folded_direction(angle));
            row.drawn = measured_direction(stretched(alone, kx, ky), (reach + 0.5) * kx, (reach + 0.5) * ky);
            row.needle_ok = !std::isnan(row.drawn) && angle_between(row.drawn, row.expected) <= check_degrees;
            const double distance = std::hypot(dx, dy);
            // The search runs from halfway out to a little past the row's point, in stretched
            // pixels: a point 40 away is searched from 20 to 46.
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
                    // This test works in the gauge's own unstretched pixels, so kx and ky play no
                    // part in it.
                    if (alone.at(x, y).a < 0.5f) continue;
                    const int gx = element->position.x + x - reach, gy = element->position.y + y - reach;
                    // Adds 1 for a pixel outside. The right and bottom edges are exclusive: a
                    // background at x = 0 and 200 wide covers 0 to 199, so gx = 200 is outside.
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
            // Compares with the last counted direction, not the row before, so a run of small
            // steps counts again once it adds up to more than check_degrees.
            for (const double direction : directions)
                if (check.directions == 0 || direction - last > check_degrees) ++check.directions, last = direction;
        } else {
            token = reinterpret_cast<const IconElement*>(element)->source.token;
        }
        // Token 0 means no source variable and gives no warning.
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
        // Separates two lines but adds nothing after the last, so the caller has to end it.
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
        // A frame's bitmap id is the icon's resource id plus the frame number: three frames from
        // 0x2600 need 0x2600, 0x2601 and 0x2602.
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
    // Takes the short way round across 0: drawn 359 against expected 1 is 358, shown as -2. NaN
    // fails both comparisons and goes through unchanged.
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
