// Thermometer pictures: the oil face with its copper bezel, the radiator face
// with its black bezel (24 bits), and the needle both gauges use.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "gauges/temps.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace art {

namespace {

constexpr Colour scale_grey = rgb(180, 187, 181);  // arc and marks
constexpr Colour near_white = rgb(223, 224, 225);  // numerals and words
constexpr Colour oil_dial = rgb(57, 65, 73);
constexpr Colour rad_dial = rgb(58, 66, 74);  // also what the shared needle's edges blend towards
constexpr Font numeral_font = Font::sans_bold;
constexpr double arc_width = 1.25;
constexpr double mark_width = 1.5;
constexpr double numeral_mark = 7, other_mark = 5;  // mark lengths inside the arc
constexpr double text_gap = 1.0;                     // between marks and numerals

// The parts of a face that differ between the two gauges.
struct FaceStyle {
    std::span<const NonlinearityPoint> rows;
    std::span<const int> marks_between;
    std::span<const DialText> numerals;
    std::span<const DialText> captions;
    double dial_radius;
    double bezel_outer;
    double arc_radius;
    Colour dial;
    Colour (*bezel)(double r, double direction);  // r from the face centre
};

double row_direction(const NonlinearityPoint& row) { return dial_direction(temps::pivot, row.point); }

// Clockwise turn from one direction to the next, in [0, 360).
double clockwise(double from, double to) { return std::fmod(to - from + 360.0, 360.0); }

struct Mark {
    double direction;
    bool numbered;
};

// One mark on each row's direction, and the unnumbered ones evenly between.
std::vector<Mark> marks(const FaceStyle& style) {
    std::vector<Mark> out;
    for (size_t i = 0; i < style.rows.size(); ++i) {
        const double d = row_direction(style.rows[i]);
        out.push_back({d, true});
        if (i + 1 == style.rows.size()) break;
        const double step = clockwise(d, row_direction(style.rows[i + 1]));
        const int n = style.marks_between[i];
        for (int k = 1; k <= n; ++k) out.push_back({std::fmod(d + step * k / (n + 1), 360.0), false});
    }
    return out;
}

// Upper left lit: 1 at 315 degrees, 0 opposite.
double light(double direction) { return 0.5 + 0.5 * std::cos((direction - 315) * std::numbers::pi / 180); }

double smoothstep(double from, double to, double t) {
    const double x = std::clamp((t - from) / (to - from), 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Bright copper on the inner part, shading to dark brown at the outer edge.
Colour copper(double r, double direction) {
    const double across = (r - oiltemp::dial_radius) / (oiltemp::bezel_outer - oiltemp::dial_radius);
    const double lit = light(direction);
    const Colour bright = mix(rgb(104, 51, 0), rgb(134, 59, 1), lit);
    const Colour dark = mix(rgb(66, 26, 0), rgb(82, 35, 0), lit);
    return mix(bright, dark, smoothstep(0.3, 0.95, across));
}

// Near-black, a touch bluer in the shade, with a dark blue-grey rim.
Colour black_bezel(double r, double direction) {
    constexpr double rim_width = 2.5;
    const Colour base = mix(rgb(8, 8, 16), rgb(8, 8, 8), light(direction));
    const double rim = smoothstep(radtemp::bezel_outer - rim_width, radtemp::bezel_outer - 1.0, r);
    return mix(base, rgb(46, 54, 64), rim * (0.7 + 0.3 * light(direction)));
}

Colour screw_colour(DialPoint s, double x, double y) {
    const double r = std::hypot(x - s.x, y - s.y);
    const double d = dial_direction(s.x, s.y, x, y);
    // A slot across the head, from upper right to lower left.
    const double slot = std::fabs((x - s.x) + (y - s.y)) / std::numbers::sqrt2;
    if (slot < 1.0 && r < temps::screw_radius - 1.5) return grey(12);
    const double rim = std::clamp((r - (temps::screw_radius - 3)) / 2.0, 0.0, 1.0);
    return mix(grey(30), grey(62), rim * light(d));
}

void draw_screws(cairo_t* cr, int width, int height) {
    for (DialPoint s : temps::screws) {
        cairo_new_path(cr);
        circle(cr, s, temps::screw_radius);
        set_field(cr, width, height, [s](double x, double y) { return screw_colour(s, x, y); });
        cairo_fill(cr);
    }
}

Image draw_face(const FaceStyle& style) {
    Canvas canvas(temps::face_size);
    cairo_t* cr = canvas.cr;
    const DialPoint pivot = centre(temps::pivot);
    const DialPoint c = temps::face_centre;

    draw_screws(cr, canvas.width, canvas.height);

    cairo_new_path(cr);
    circle(cr, c, style.bezel_outer);
    set_field(cr, canvas.width, canvas.height, [&](double x, double y) {
        const double r = std::hypot(x - c.x, y - c.y);
        return r < style.dial_radius ? style.dial : style.bezel(r, dial_direction(c.x, c.y, x, y));
    });
    cairo_fill(cr);

    std::vector<DialText> texts(style.numerals.begin(), style.numerals.end());
    texts.insert(texts.end(), style.captions.begin(), style.captions.end());
    const std::vector<Mark> all = marks(style);
    auto mark_start = [&](const Mark& m) {
        const double r_out = style.arc_radius;
        const double r_in = r_out - (m.numbered ? numeral_mark : other_mark);
        return clear_start(texts, numeral_font, pivot, m.direction, r_in, r_out, mark_width, text_gap);
    };

    // The arc from the first row's mark to the last one's, both ends turned
    // inward along those marks.
    const Mark& first = all.front();
    const Mark& last = all.back();
    cairo_new_path(cr);
    const DialPoint start = dial_point(pivot, first.direction, mark_start(first));
    cairo_move_to(cr, start.x, start.y);
    dial_arc(cr, pivot, style.arc_radius, first.direction, first.direction + clockwise(first.direction, last.direction));
    const DialPoint end = dial_point(pivot, last.direction, mark_start(last));
    cairo_line_to(cr, end.x, end.y);
    set_colour(cr, scale_grey);
    cairo_set_line_width(cr, arc_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);

    for (size_t i = 1; i + 1 < all.size(); ++i) {
        const double one[] = {all[i].direction};
        radial_ticks(cr, pivot, one, mark_start(all[i]), style.arc_radius, mark_width, scale_grey);
    }

    for (const DialText& t : texts)
        text_in_box(cr, numeral_font, t.text, pixel_box(t.box), near_white);

    return canvas.finish();
}

Image oil_face() {
    return draw_face({
        .rows = oiltemp::scale,
        .marks_between = oiltemp::marks_between,
        .numerals = oiltemp::numerals,
        .captions = oiltemp::captions,
        .dial_radius = oiltemp::dial_radius,
        .bezel_outer = oiltemp::bezel_outer,
        .arc_radius = oiltemp::arc_radius,
        .dial = oil_dial,
        .bezel = copper,
    });
}

Image rad_face() {
    return draw_face({
        .rows = radtemp::scale,
        .marks_between = radtemp::marks_between,
        .numerals = radtemp::numerals,
        .captions = radtemp::captions,
        .dial_radius = radtemp::dial_radius,
        .bezel_outer = radtemp::bezel_outer,
        .arc_radius = radtemp::arc_radius,
        .dial = rad_dial,
        .bezel = black_bezel,
    });
}

// A navy tail pointed at x 0 and full height around the pivot, lined in a
// light blue-grey so that it shows on the slate dial; then a white blade on the
// pivot's row, narrow at its root so that the captions near the pivot show
// beside it, full height over most of its length, its end corners cut.
Image oil_needle() {
    const Point pivot = temps::needle_pivot;
    const double axis = pivot.y + 0.5, full = temps::needle_size.y / 2.0;  // half-height of the full blade
    constexpr Colour navy = rgb(0, 0, 40), rim = rgb(120, 132, 158), white = grey(255);
    constexpr double full_from = 16, full_to = 24, tail_end = 26, neck = 1.5, widened = 36, end_from = 54,
                     tip = 59, end = 1.5;
    const auto tail = blade_path(axis, {{0, 0.5}, {full_from, full}, {full_to, full}, {full_to, full - 1},
                                        {tail_end, full - 1}});
    constexpr double rim_width = 1.1;
    const auto tail_inside = blade_path(
        axis, {{2.5, 0.1}, {full_from, full - rim_width}, {full_to - rim_width, full - rim_width},
               {full_to - rim_width, full - 1 - rim_width}, {tail_end - rim_width, full - 1 - rim_width}});
    const NeedlePart parts[] = {
        solid(tail, rim),
        solid(tail_inside, navy),
        solid(blade_path(axis, {{tail_end, neck}, {widened, full}, {end_from, full}, {tip, end}}), white),
    };
    return draw_needle(temps::needle_size, pivot, rad_dial, parts);
}

}  // namespace

std::span<const DrawFunction> temps_draw_functions() {
    static constexpr DrawFunction drawings[] = {
        {BMP_OIL_FACE, oil_face},
        {BMP_RAD_FACE, rad_face},
        {BMP_OIL_NEEDLE, oil_needle},
    };
    return drawings;
}

}  // namespace art
