// "brake" pictures: the face with its three scales, the large needle and the
// small needle that both lower needles use.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "gauges/brake.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace art {

namespace {

constexpr uint32_t speckle_seed = 0x2200;
constexpr double rim_width = 2.5;  // dark ring between the dial and the bezel

constexpr Colour dial_blue = rgb(29, 29, 37);
constexpr Colour teal = rgb(22, 52, 56);
constexpr Colour green = rgb(45, 134, 40);
constexpr Colour light_green = rgb(56, 145, 51);
constexpr Colour white = grey(253);
constexpr Font text_font = Font::sans_bold;

// Large scale: the arc about the large pivot, marks just inside it.
constexpr double main_arc_radius = 54, main_arc_width = 3;
constexpr double main_mark_length = 6;  // 5 px inside the arc, 1 px into it
constexpr double main_mark_step = 10;   // dial units between marks

// Small scales: 2 px arcs; green marks 4.5 px and white marks 6 px inside the
// arc, each reaching half-way into it. The arc runs on past both end marks.
constexpr double small_arc_width = 2;
constexpr double small_mark_short = 4.5, small_mark_long = 6;
constexpr double small_arc_before_0 = 6, small_arc_beyond_12 = 16;  // degrees
constexpr double mark_width = 1.6;
constexpr double text_gap = 1;

// Speckled dial, dark rim and a bezel lit from the upper left, by distance
// from the face's middle.
Colour face_colour(double x, double y) {
    const DialPoint c = brake::face_centre;
    const double r = std::hypot(x - c.x, y - c.y);
    const int px = int(std::floor(x)), py = int(std::floor(y));
    if (r < brake::dial_radius) {
        const double n = noise(px, py, speckle_seed);
        if (n < 0.14) return mix(dial_blue, teal, 0.4 + 0.6 * noise(px, py, speckle_seed + 1));
        return mix(dial_blue, grey(33), 0.5 * noise(px, py, speckle_seed + 2));
    }
    if (r < brake::dial_radius + rim_width) return rgb(12, 12, 15);
    const double light = std::cos((dial_direction(c.x, c.y, x, y) - 315) * std::numbers::pi / 180);
    const double edge = std::clamp(brake::bezel_radius - r, 0.0, 1.0);  // darker outermost pixel
    return grey((52 + 12 * light) * (0.75 + 0.25 * edge));
}

Colour screw_colour(DialPoint s, double x, double y) {
    const double r = std::hypot(x - s.x, y - s.y);
    const double d = dial_direction(s.x, s.y, x, y);
    // A slot across the head, at 45 degrees.
    const double across = std::fabs((x - s.x) - (y - s.y)) / std::numbers::sqrt2;
    if (across < 0.9 && r < brake::screw_radius - 1.2) return rgb(12, 12, 14);
    const double rim = std::clamp((r - 3.0) / 2.5, 0.0, 1.0);
    return grey(34 + 40 * rim * std::max(0.0, std::cos((d - 315) * std::numbers::pi / 180)));
}

void draw_screws(cairo_t* cr, int width, int height) {
    for (Point p : brake::screws) {
        const DialPoint s = centre(p);
        cairo_new_path(cr);
        circle(cr, s, brake::screw_radius);
        set_field(cr, width, height, [s](double x, double y) { return screw_colour(s, x, y); });
        cairo_fill(cr);
    }
}

// A green arc, lighter along its outer half.
void green_arc(cairo_t* cr, DialPoint pivot, double radius, double width, double from, double to) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_new_path(cr);
    dial_arc(cr, pivot, radius, from, to);
    set_colour(cr, green);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_new_path(cr);
    dial_arc(cr, pivot, radius + width / 4, from, to);
    set_colour(cr, light_green);
    cairo_set_line_width(cr, width / 2);
    cairo_stroke(cr);
}

void mark(cairo_t* cr, DialPoint pivot, double degrees, double r_in, double r_out, Colour colour) {
    const double one[] = {degrees};
    radial_ticks(cr, pivot, one, r_in, r_out, mark_width, colour);
}

void draw_text(cairo_t* cr, const DialText& t) {
    text_in_box(cr, text_font, t.text, pixel_box(t.box), white);
}

void draw_main_scale(cairo_t* cr) {
    const DialPoint pivot = centre(brake::main_pivot);
    const double from = scale_direction(brake::main_scale, brake::main_pivot, brake::main_scale.front().value);
    double to = scale_direction(brake::main_scale, brake::main_pivot, brake::main_scale.back().value);
    while (to <= from) to += 360;
    green_arc(cr, pivot, main_arc_radius, main_arc_width, from, to);
    const double r_out = main_arc_radius - main_arc_width / 2 + 1;
    for (double v = brake::main_scale.front().value; v <= brake::main_scale.back().value; v += main_mark_step)
        mark(cr, pivot, scale_direction(brake::main_scale, brake::main_pivot, v), r_out - main_mark_length, r_out,
             white);
    // A numeral whose box comes within 2 px of the arc has its ink pulled in a
    // pixel on that side, within its box.
    const double arc_inside = main_arc_radius - main_arc_width / 2;
    for (DialText t : brake::main_numerals) {
        auto near_arc = [&](double x, double y) { return std::hypot(x - pivot.x, y - pivot.y) > arc_inside - 2; };
        const double mid_x = (t.box.left + t.box.right + 1) / 2.0, mid_y = (t.box.top + t.box.bottom + 1) / 2.0;
        if (near_arc(t.box.left, mid_y)) ++t.box.left;
        if (near_arc(t.box.right + 1, mid_y)) --t.box.right;
        if (near_arc(mid_x, t.box.top)) ++t.box.top;
        draw_text(cr, t);
    }
    draw_text(cr, brake::main_caption);
}

// The direction of each printed mark of a small scale, from the 0 point up to
// the "12" mark: one mark between 0 and "4", three between "4" and the level
// mark and three between that and "12".
struct SmallMark {
    double degrees;
    bool numbered;  // the white marks at 4, 8 and 12
};

std::vector<SmallMark> small_marks(double at_0, double at_4, double at_8, double at_12) {
    std::vector<SmallMark> marks{{at_0, false}};
    const double numbered[] = {at_0, at_4, at_8, at_12};
    const int between[] = {1, 3, 3};
    for (int s = 0; s < 3; ++s) {
        const int steps = between[s] + 1;
        for (int k = 1; k <= steps; ++k)
            marks.push_back({numbered[s] + (numbered[s + 1] - numbered[s]) * k / steps, k == steps});
    }
    return marks;
}

// One small scale about `pivot` whose 0 and "12" marks run through the given
// calibration points; the "4" and level marks stand where the port scale has them.
void draw_small_scale(cairo_t* cr, Point pivot, Point at_0, Point at_12, double radius) {
    const DialPoint p = centre(pivot);
    const double d0 = dial_direction(pivot, at_0), d12 = dial_direction(pivot, at_12);
    green_arc(cr, p, radius, small_arc_width, d0 - small_arc_before_0, d12 + small_arc_beyond_12);
    for (const SmallMark& m : small_marks(d0, brake::port_mark_4, brake::port_mark_8, d12)) {
        const double length = m.numbered ? small_mark_long : small_mark_short;
        mark(cr, p, m.degrees, radius - small_arc_width / 2 - length, radius, m.numbered ? white : green);
    }
}

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

void draw_small_scales(cairo_t* cr) {
    // The arc passes between the two port calibration points' distances.
    const Point at_0 = brake::port_scale[0].point, at_12 = brake::port_scale[1].point;
    const double radius = (distance(brake::port_pivot, at_0) + distance(brake::port_pivot, at_12)) / 2;
    draw_small_scale(cr, brake::port_pivot, at_0, at_12, radius);

    // Starboard: the same drawing mirrored about the column between pixels 75
    // and 76, its end marks through its own calibration points.
    auto mirrored = [](Point p) { return Point{brake::mirror_x(p.x), p.y}; };
    cairo_save(cr);
    cairo_translate(cr, brake::mirror_x(0) + 1, 0);  // x -> 152 - x: pixel x lands on mirror_x(x)
    cairo_scale(cr, -1, 1);
    draw_small_scale(cr, brake::port_pivot, mirrored(brake::starb_scale[1].point), mirrored(brake::starb_scale[0].point),
                     radius);
    cairo_restore(cr);

    for (const DialText& t : brake::port_texts) draw_text(cr, t);
    for (const DialText& t : brake::starb_texts) draw_text(cr, t);
}

Image face() {
    Canvas canvas(brake::face_size);
    cairo_t* cr = canvas.cr;
    draw_screws(cr, canvas.width, canvas.height);
    cairo_new_path(cr);
    circle(cr, brake::face_centre, brake::bezel_radius);
    set_field(cr, canvas.width, canvas.height, face_colour);
    cairo_fill(cr);
    draw_main_scale(cr);
    draw_small_scales(cr);
    return canvas.finish();
}

constexpr Colour hub_dark = rgb(40, 46, 60), hub_light = rgb(74, 82, 98);
constexpr double hub_radius = 5.5;

// The round hub on the pivot, drawn over the blade's root; `light_below` picks
// the lighter half.
NeedlePart hub(Point pivot, bool light_below) {
    const DialPoint c = centre(pivot);
    return {[c](cairo_t* cr) { circle(cr, c, hub_radius); },
            [c, light_below](double, double y) { return (y > c.y) == light_below ? hub_light : hub_dark; }};
}

Image main_needle() {
    const Point p = brake::main_needle_pivot;  // (6, 10)
    const double axis = p.y + 0.5;
    // A straight blade from 7 px at the hub to 3 px at the ring; the open ring,
    // 10 px across; the thin tip, 2 px, from the ring's right side out to 52 px
    // from the pivot.
    const DialPoint ring_centre = centre(Point{45, p.y});
    const double tip = p.x + 53;
    const NeedlePart parts[] = {
        solid(blade_path(axis, {{p.x + 0.5, 3.5}, {ring_centre.x - 4, 1.5}}), white),
        solid([ring_centre](cairo_t* cr) { ring(cr, ring_centre, 3, 5); }, white),
        solid(blade_path(axis, {{ring_centre.x + 4, 1}, {tip, 1}}), white),
        hub(p, true),
    };
    return draw_needle(brake::needle_size, p, dial_blue, parts);
}

Image starb_needle() {
    const Point p = brake::small_needle_pivot;  // (6, 9)
    // A straight blade from 8 px at the hub to a 2 px point 31 px from the pivot.
    const NeedlePart parts[] = {
        solid(blade_path(p.y + 0.5, {{p.x + 0.5, 4}, {p.x + 32.0, 1}}), white),
        hub(p, false),
    };
    return draw_needle(brake::needle_size, p, dial_blue, parts);
}

}  // namespace

std::span<const DrawFunction> brake_draw_functions() {
    static constexpr DrawFunction drawings[] = {
        {BMP_BRAKE_FACE, face},
        {BMP_BRAKE_MAIN_NEEDLE, main_needle},
        {BMP_BRAKE_STARB_NEEDLE, starb_needle},
    };
    return drawings;
}

}  // namespace art
