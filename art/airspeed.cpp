// "Airspeed" pictures: the face with its two scales and the needle.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "gauges/airspeed.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace art {

namespace {

constexpr DialPoint bezel_centre = centre(airspeed::bezel_centre);
constexpr double bezel_outer = 77.5;  // touches the picture's sides
constexpr double rim_inner = 75.0;    // the rim line: the outer 2.5 px of the ring
constexpr double dial_radius = 68.0;  // bezel inner edge
constexpr uint32_t speckle_seed = 0x1000;

constexpr Colour white = grey(250);
constexpr Font numeral_font = Font::sans_bold;
constexpr double tick_width = 1.5;
constexpr double text_gap = 1.5;                                // between ticks and numerals
constexpr double outer_tick_in = 59.5, outer_tick_out = 66.5;   // from the pivot
constexpr double arc_radius = 39, inner_tick_in = 33.75, inner_tick_out = 38.5;

// Calibration rows the scales start and end on.
constexpr size_t row_outer_first = 1;   // 50 mph, 6 o'clock
constexpr size_t row_outer_last = 6;    // 300 mph
constexpr size_t row_inner_major = 10;  // 500 mph, the last tick every 10 mph
constexpr size_t row_inner_last = 11;   // 550 mph, the end of the inner arc
constexpr double step_mph = 10;
constexpr int inner_minor_intervals = 6;  // five minor ticks between 500 and 550

double mph(size_t row) { return airspeed::scale[row].value; }

double direction(double value) { return scale_direction(airspeed::scale, airspeed::pivot, value); }

std::vector<double> outer_tick_directions() {
    std::vector<double> d;
    for (double v = mph(row_outer_first); v <= mph(row_outer_last) + 1e-9; v += step_mph) d.push_back(direction(v));
    return d;
}

std::vector<double> inner_tick_directions() {
    std::vector<double> d;
    for (double v = mph(row_outer_last) + step_mph; v <= mph(row_inner_major) + 1e-9; v += step_mph)
        d.push_back(direction(v));
    const double minor = (mph(row_inner_last) - mph(row_inner_major)) / inner_minor_intervals;
    for (int k = 1; k <= inner_minor_intervals; ++k) d.push_back(direction(mph(row_inner_major) + k * minor));
    return d;
}

// Smooth bump: 1 at `at`, falling to 0 at `half` degrees either side.
double bump(double degrees, double at, double half) {
    const double off = std::fabs(std::remainder(degrees - at, 360.0));
    if (off >= half) return 0;
    const double c = std::cos(off / half * std::numbers::pi / 2);
    return c * c;
}

// Width of a crescent of the bezel, as seen inside the rim line: the ring shows
// fully across the middle of its span and tapers to nothing at its ends.
double crescent_width(double degrees, double from, double to, double most) {
    const double at = (from + to) / 2, half = (to - from) / 2;
    const double off = std::fabs(std::remainder(degrees - at, 360.0));
    if (off >= half) return 0;
    const double t = (std::cos(off * std::numbers::pi / 180) - std::cos(half * std::numbers::pi / 180)) /
                     (1 - std::cos(half * std::numbers::pi / 180));
    return most * std::min(1.0, 1.6 * t);
}

// Crescents, in dial directions about the bezel centre.
constexpr double right_from = 45, right_to = 150, right_peak = 100;  // 1:30 to 5 o'clock
constexpr double left_from = 225, left_to = 285;                     // 7:30 to 9:30

Colour dial_colour(double x, double y) {
    const int px = int(std::floor(x)), py = int(std::floor(y));
    const double n = noise(px, py, speckle_seed);
    Colour c = grey(16 + std::floor(7 * noise(px, py, speckle_seed + 1)));  // 16-22
    if (n < 0.06) c.r += 2;  // a faint colour speckle
    else if (n < 0.12) c.b += 2;
    else if (n < 0.16) c.g += 2;
    return c;
}

Colour face_colour(double x, double y) {
    const double r = std::hypot(x - bezel_centre.x, y - bezel_centre.y);
    if (r < dial_radius) return dial_colour(x, y);
    const double d = dial_direction(bezel_centre.x, bezel_centre.y, x, y);
    const double across = std::clamp((r - rim_inner) / (bezel_outer - rim_inner), 0.0, 1.0);
    if (r >= rim_inner) {
        // The rim line: dull at top and bottom, lighter where the crescents are.
        const double base = 36 + 13 * (1 - std::fabs(across - 0.5) * 2);
        const double right = 74 - base, left = 64 - base;
        return grey(base + right * bump(d, right_peak, 60) + left * bump(d, (left_from + left_to) / 2, 40));
    }
    const double width = rim_inner - dial_radius;
    if (r >= rim_inner - crescent_width(d, right_from, right_to, width)) {
        // Lit side: 40-57, brightest just below 3 o'clock and across the ring's middle.
        const double inner = (r - dial_radius) / width;
        return grey(40 + 17 * bump(d, right_peak, 55) * (0.8 + 0.2 * std::sin(inner * std::numbers::pi)));
    }
    if (r >= rim_inner - crescent_width(d, left_from, left_to, width)) {
        return grey(25 + 8 * bump(d, (left_from + left_to) / 2, 30));
    }
    return dial_colour(x, y);  // the unlit ring looks like the dial
}

// Screw heads in the corners, near-black with a highlight on the upper-left rim.
constexpr double screw_radius = 6;

Colour screw_colour(DialPoint s, double x, double y) {
    const double r = std::hypot(x - s.x, y - s.y);
    const double d = dial_direction(s.x, s.y, x, y);
    const double rim = std::clamp((r - 3.0) / 2.5, 0.0, 1.0);
    return grey(22 + 78 * bump(d, 315, 70) * rim);
}

void draw_screws(cairo_t* cr, int width, int height) {
    for (Point p : airspeed::screws) {
        const DialPoint s = centre(p);
        cairo_new_path(cr);
        circle(cr, s, screw_radius);
        set_field(cr, width, height, [s](double x, double y) { return screw_colour(s, x, y); });
        cairo_fill(cr);
    }
}

void draw_text(cairo_t* cr, const DialText& t) {
    text_in_box(cr, numeral_font, t.text, pixel_box(t.box), white);
}

// The texts inside the inner arc as drawn: each fills its described box, but
// for a side pulled in by a pixel at a time (2 at most) where an inner tick
// would otherwise be cut to less than min_inner_tick inside its band.
constexpr double min_inner_tick = 2;
constexpr double inner_band_in = 34, inner_band_out = 37;  // the inner ticks' band, from the pivot

std::vector<DialText> inner_texts_clear_of(std::vector<DialText> texts, const std::vector<double>& ticks,
                                           DialPoint pivot) {
    for (double d : ticks)
        for (DialText& t : texts) {
            for (int pulled = 0; pulled < 2; ++pulled) {
                const DialText one[] = {t};
                if (clear_start(one, numeral_font, pivot, d, inner_tick_in, inner_tick_out, tick_width, text_gap) <=
                    inner_band_out - min_inner_tick)
                    break;
                // Pull in the side nearest the tick's inner end.
                const DialPoint p = dial_point(pivot, d, inner_band_in);
                const double to_left = std::fabs(p.x - t.box.left), to_right = std::fabs(p.x - (t.box.right + 1));
                const double to_top = std::fabs(p.y - t.box.top), to_bottom = std::fabs(p.y - (t.box.bottom + 1));
                const double nearest = std::min({to_left, to_right, to_top, to_bottom});
                if (nearest == to_left) {
                    ++t.box.left;
                } else if (nearest == to_right) {
                    --t.box.right;
                } else if (nearest == to_top) {
                    ++t.box.top;
                } else {
                    --t.box.bottom;
                }
            }
        }
    return texts;
}

Image face() {
    Canvas canvas(airspeed::face_size);
    cairo_t* cr = canvas.cr;
    const DialPoint pivot = centre(airspeed::pivot);

    draw_screws(cr, canvas.width, canvas.height);

    cairo_new_path(cr);
    circle(cr, bezel_centre, bezel_outer);
    set_field(cr, canvas.width, canvas.height, face_colour);
    cairo_fill(cr);

    // Outer scale: ticks kept clear of the numerals inside them, and shortened
    // where the dial's edge (the dial is off-centre to the pivot) comes closer.
    for (double d : outer_tick_directions()) {
        const double r_out = std::min(outer_tick_out, ray_to_circle(pivot, d, bezel_centre, dial_radius - 0.8));
        const double r_in = clear_start(airspeed::outer_numerals, numeral_font, pivot, d, outer_tick_in, r_out,
                                        tick_width, text_gap);
        const double one[] = {d};
        radial_ticks(cr, pivot, one, r_in, r_out, tick_width, white);
    }

    // Inner scale: the arc from the first to the last tick, ticks pointing inwards
    // and kept clear of the numerals and captions inside the arc.
    std::vector<DialText> inside(airspeed::inner_numerals.begin(), airspeed::inner_numerals.end());
    inside.insert(inside.end(), airspeed::captions.begin(), airspeed::captions.end());
    const std::vector<double> inner = inner_tick_directions();
    inside = inner_texts_clear_of(inside, inner, pivot);
    cairo_new_path(cr);
    double to = inner.back();
    while (to <= inner.front()) to += 360;
    dial_arc(cr, pivot, arc_radius, inner.front(), to);
    const DialPoint v = dial_point(pivot, inner.back(),
                                   clear_start(inside, numeral_font, pivot, inner.back(), inner_tick_in,
                                               inner_tick_out, tick_width, text_gap));
    cairo_line_to(cr, v.x, v.y);  // the last tick meets the arc's end in a V
    set_colour(cr, white);
    cairo_set_line_width(cr, tick_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    for (size_t i = 0; i + 1 < inner.size(); ++i) {
        const double r_in =
            clear_start(inside, numeral_font, pivot, inner[i], inner_tick_in, inner_tick_out, tick_width, text_gap);
        const double one[] = {inner[i]};
        radial_ticks(cr, pivot, one, r_in, inner_tick_out, tick_width, white);
    }

    for (const DialText& t : airspeed::outer_numerals) draw_text(cr, t);
    for (const DialText& t : inside) draw_text(cr, t);

    return canvas.finish();
}

Image needle() {
    const Point pivot = airspeed::needle_pivot;
    const double axis = pivot.y + 0.5;
    constexpr Colour dial = grey(19), slate = rgb(56, 64, 75), outline = rgb(76, 81, 82), blade = grey(248);
    constexpr double inset = 1.0;  // the outline's width
    // Tail, counterweight bar (widening where it meets the tail) and hub, as one
    // outlined shape: the outline first, the slate body inset over it. Heights
    // are half heights about the pivot row.
    auto body = [axis, pivot](double grow) {
        return [axis, pivot, grow](cairo_t* cr) {
            auto box = [&](double left, double right, double half) {
                rectangle(cr, {.left = left - grow,
                               .top = axis - half - grow,
                               .right = right + grow,
                               .bottom = axis + half + grow});
            };
            box(3, 25, 3);     // tail, 6 px tall, back to x 3
            box(6, 10, 6);     // counterweight bar, 12 px tall
            box(5, 12, 4);     // where the bar meets the tail
            ellipse(cr, {.left = pivot.x - 3.5 - grow,  // the hub, 8 x 10
                         .top = axis - 5 - grow,
                         .right = pivot.x + 4.5 + grow,
                         .bottom = axis + 5 + grow});
        };
    };
    // Blade: 6 px tall to x 57, a short shoulder, then 4 px to the blunt tip at
    // x 82 with its corners rounded off; light grey along the edges, darker
    // towards the tip.
    constexpr double root = 32, wide_end = 58, tip = 83;
    const auto blade_outline = blade_path(axis, {{root, 3}, {wide_end - 0.5, 3}, {wide_end + 0.5, 2},
                                                 {tip - 1, 2}, {tip - 0.3, 1.5}, {tip, 1}});
    const auto blade_colour = [axis](double x, double y) {
        const double half = x < wide_end ? 3 : 2;
        if (half - std::fabs(y - axis) > 0.5) return blade;
        return grey(232 - 40 * std::clamp((x - root) / (tip - root), 0.0, 1.0));
    };
    const NeedlePart parts[] = {
        solid(body(0), outline),
        solid(body(-inset), slate),
        {blade_outline, blade_colour},
    };
    return draw_needle(airspeed::needle_size, pivot, dial, parts);
}

}  // namespace

std::span<const DrawFunction> airspeed_draw_functions() {
    static constexpr DrawFunction drawings[] = {
        {BMP_AIRSPEED_FACE, face},
        {BMP_AIRSPEED_NEEDLE, needle},
    };
    return drawings;
}

}  // namespace art
