// Pictures of the tank contents gauges: the MAIN face and needle, the LEFT and
// NOSE face, the RIGHT face (its upper half) and the short needle they share.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <string>

#include "gauges/tanks.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace art {

namespace {

constexpr DialPoint dial_centre = centre(tanks::face_centre);
constexpr double bezel_outer = 76.5;  // a pixel of surround on every side
constexpr double dial_radius = 70.0;  // bezel inner edge

constexpr Colour slate = rgb(58, 66, 74);
constexpr Colour white = grey(255);
constexpr Colour main_red = rgb(254, 34, 5);
constexpr Colour pair_red = rgb(176, 42, 11);
constexpr BezelledDial dial_style{.centre = dial_centre,
                                  .dial_radius = dial_radius,
                                  .bezel_outer = bezel_outer,
                                  .dial = slate,
                                  .bezel_dark = rgb(20, 22, 25),
                                  .bezel_light = rgb(50, 53, 58)};
constexpr Font font = Font::sans_bold;

constexpr double tick_width = 1.8;
constexpr double hook_width = 3.0;

// A piece of arc band about `c`, clockwise from `from` to `to` (to > from).
void band(cairo_t* cr, DialPoint c, double inner, double outer, double from, double to, Colour colour) {
    cairo_new_path(cr);
    dial_arc(cr, c, outer, from, to);
    cairo_arc_negative(cr, c.x, c.y, inner, radians(to - 90), radians(from - 90));
    cairo_close_path(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
}

// A straight mark along a direction from the pivot, r_in to r_out from it.
void mark(cairo_t* cr, DialPoint pivot, double direction, double r_in, double r_out, double width, Colour colour) {
    const double one[] = {direction};
    radial_ticks(cr, pivot, one, r_in, r_out, width, colour);
}

std::string numeral(double percent) { return std::to_string(int(std::lround(percent))); }

constexpr double numeral_gap = 2.5;  // between a mark's inner end and its numeral's ink
constexpr double numeral_size = 11;  // one numeral style on every tank face: digits 8 px tall
constexpr double needle_clearance = 1.5;  // between a numeral's ink and the needle pointing at its mark

// Half the height of a tank needle (draw_needle below) at a distance from its
// pivot: a straight wedge from the full height at its left end to a point 2 px
// across at its right end.
constexpr double needle_point = 1.0;
double needle_half(Point size, Point pivot, double r) {
    const double full = pivot.y + 0.5;
    return full + (needle_point - full) * std::clamp((pivot.x + 0.5 + r) / size.x, 0.0, 1.0);
}

// Fills a numeral beside its mark, inward of it: the ink stays numeral_gap
// inside the mark's inner end (r_mark from the pivot) and needle_clearance
// clear of the needle pointing along the mark, on the clockwise side of it
// (so that neighbouring numerals never meet).
void numeral_at(cairo_t* cr, DialPoint pivot, double direction, double needle_direction, double r_mark,
                double percent, Point needle_size, Point needle_pivot, Colour colour) {
    const std::string text = numeral(percent);
    const Box ink = text_ink(font, numeral_size, text);
    // Clear of the mark and of the needle, which may point a few degrees beside it.
    const double d = direction + std::max(0.0, std::remainder(needle_direction - direction, 360.0));
    const double s = std::sin(radians(d)), c = std::cos(radians(d));
    const double w = (ink.right - ink.left) / 2, h = (ink.bottom - ink.top) / 2;
    const double along = std::abs(s) * w + std::abs(c) * h;   // the ink's half extent along the mark
    const double across = std::abs(c) * w + std::abs(s) * h;  // ... and across it
    const double r = r_mark - numeral_gap - along;
    const double off = across + needle_half(needle_size, needle_pivot, r + along) + needle_clearance;
    const DialPoint p = dial_point(pivot, d, r);
    text_centred(cr, font, numeral_size, text, p.x + off * c, p.y + off * s, colour);
}

// Caption centred on the pivots' column, its ink filling the rows top to bottom.
void caption(cairo_t* cr, const tanks::Caption& c, double column) {
    constexpr double half_width = 30;
    text_fitted(cr, font, c.text,
                {.left = column - half_width,
                 .top = double(c.top),
                 .right = column + half_width,
                 .bottom = c.bottom + 1.0},
                white);
}

// ---- MAIN ------------------------------------------------------------------------

// The MAIN needle's tip reaches 60.5 px out (its last column), just inside the ticks and hooks.
constexpr double main_hook_in = 61.0, main_tick_in = 61.0;

// ---- LEFT, NOSE, RIGHT -----------------------------------------------------------

constexpr double pair_hook = 9.0, pair_tick = 6.0;  // lengths inward from the band

// One scale of the two-scale face, drawn from its pivot: the ends where the
// calibration puts contents 0 and 100, the quarter ticks on their directions.
struct PairScale {
    Point pivot;  // on the gauge
    double empty_end;
    double full_end;
    std::span<const double, 3> ticks;  // contents 25, 50, 75
    bool over_top;                     // clockwise from empty to full over 12 o'clock
    std::function<double(double)> needle;  // where the needle points for a contents percentage
};

PairScale upper_scale() {
    return {tanks::upper_pivot, dial_direction(tanks::upper_pivot, tanks::upper_scale[0].point),
            dial_direction(tanks::upper_pivot, tanks::upper_scale[1].point), tanks::upper_ticks, true,
            [](double percent) { return scale_direction(tanks::upper_scale, tanks::upper_pivot, percent); }};
}

// The NOSE calibration runs backwards: its dial value 100 is the empty end.
PairScale lower_scale() {
    return {tanks::lower_pivot, dial_direction(tanks::lower_pivot, tanks::nose_scale[1].point),
            dial_direction(tanks::lower_pivot, tanks::nose_scale[0].point), tanks::lower_ticks, false,
            [](double percent) { return scale_direction(tanks::nose_scale, tanks::lower_pivot, 100 - percent); }};
}

void draw_pair_scale(cairo_t* cr, const PairScale& scale) {
    const DialPoint pivot = centre(tanks::on_pair_face(scale.pivot));
    const double inner = tanks::pair_band_inner, outer = tanks::pair_band_outer;
    // Where a direction from the pivot meets the band's inner edge, and that
    // point's direction about the dial's centre.
    auto reach = [&](double d) { return ray_to_circle(pivot, d, dial_centre, inner); };
    auto about_centre = [&](double d) {
        const DialPoint p = dial_point(pivot, d, reach(d));
        return dial_direction(dial_centre.x, dial_centre.y, p.x, p.y);
    };
    const double overhang = degrees(hook_width / 2 / outer);  // the band runs on to the hooks' far sides
    const double empty = about_centre(scale.empty_end), full = about_centre(scale.full_end);
    const double quarter = about_centre(scale.ticks[0]);
    if (scale.over_top) {
        band(cr, dial_centre, inner, outer, empty - overhang, unwrapped(empty, quarter), pair_red);
        band(cr, dial_centre, inner, outer, quarter, unwrapped(quarter, full) + overhang, white);
    } else {
        band(cr, dial_centre, inner, outer, full - overhang, unwrapped(full, quarter), white);
        band(cr, dial_centre, inner, outer, quarter, unwrapped(quarter, empty) + overhang, pair_red);
    }
    mark(cr, pivot, scale.empty_end, reach(scale.empty_end) - pair_hook, reach(scale.empty_end) + 1, hook_width,
         pair_red);
    mark(cr, pivot, scale.full_end, reach(scale.full_end) - pair_hook, reach(scale.full_end) + 1, hook_width, white);
    for (double d : scale.ticks) mark(cr, pivot, d, reach(d) - pair_tick, reach(d) + 0.5, tick_width, white);

    const double at[] = {scale.empty_end, scale.ticks[0], scale.ticks[1], scale.ticks[2], scale.full_end};
    for (int i = 0; i < 5; ++i) {
        const double length = i == 0 || i == 4 ? pair_hook : pair_tick;
        numeral_at(cr, pivot, at[i], scale.needle(25.0 * i), reach(at[i]) - length, 25.0 * i,
                   tanks::short_needle_size, tanks::short_needle_pivot, white);
    }
}

// The face of "fuel1", or with the lower scale left out that of "fuel2".
Image draw_pair_face(bool with_nose) {
    Canvas canvas(tanks::face_size);
    cairo_t* cr = canvas.cr;
    draw_bezelled_dial(canvas, dial_style);
    draw_pair_scale(cr, upper_scale());
    if (with_nose) {
        draw_pair_scale(cr, lower_scale());
        caption(cr, tanks::left_caption, dial_centre.x);
        caption(cr, tanks::nose_caption, dial_centre.x);
    } else {
        caption(cr, tanks::right_caption, dial_centre.x);
    }
    return canvas.finish();
}

// White needle shaded grey along its edges, lying along its pivot row: full
// height at the left, its corners there rounded, tapering as a straight wedge
// to a point 2 px across at the right end.
Image draw_needle(Point size, Point pivot) {
    const double axis = pivot.y + 0.5, full = pivot.y + 0.5, tip = size.x;
    constexpr double point = needle_point, corner = 1.5;
    const auto outline = [=](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, corner, axis - full + corner, corner, std::numbers::pi, 1.5 * std::numbers::pi);
        cairo_line_to(cr, tip, axis - point);
        cairo_line_to(cr, tip, axis + point);
        cairo_arc(cr, corner, axis + full - corner, corner, 0.5 * std::numbers::pi, std::numbers::pi);
        cairo_close_path(cr);
    };
    const auto shade = [=](double x, double y) {
        const double half = full + (point - full) * x / tip;  // the wedge's half height here
        return mix(grey(180), white, std::clamp((half - std::fabs(y - axis)) / 1.5, 0.0, 1.0));
    };
    const NeedlePart parts[] = {{outline, shade}};
    return draw_needle(size, pivot, slate, parts);
}

Image main_face() {
    Canvas canvas(tanks::face_size);
    cairo_t* cr = canvas.cr;
    draw_bezelled_dial(canvas, dial_style);
    const DialPoint pivot = centre(tanks::main_pivot);
    auto direction = [](double percent) { return scale_direction(tanks::main_scale, tanks::main_pivot, percent); };
    const double inner = tanks::main_band_inner, outer = tanks::main_band_outer;
    const double empty = direction(0), full = unwrapped(empty, direction(100));
    const double red_to = unwrapped(empty, direction(tanks::main_red_to));
    const double overhang = degrees(hook_width / 2 / outer);

    band(cr, pivot, inner, outer, empty - overhang, red_to, main_red);
    band(cr, pivot, inner, outer, red_to, full + overhang, white);
    mark(cr, pivot, empty, main_hook_in, inner + 1, hook_width, main_red);
    mark(cr, pivot, full, main_hook_in, inner + 1, hook_width, white);
    for (double percent : {25.0, 50.0, 75.0})
        mark(cr, pivot, direction(percent), main_tick_in, inner + 0.5, tick_width, white);

    for (double percent = 0; percent <= 100; percent += 25) {
        const bool end = percent == 0 || percent == 100;
        numeral_at(cr, pivot, direction(percent), direction(percent), end ? main_hook_in : main_tick_in, percent,
                   tanks::main_needle_size, tanks::main_needle_pivot, percent == 0 ? main_red : white);
    }
    caption(cr, tanks::main_caption, pivot.x);
    return canvas.finish();
}

Image main_needle() { return draw_needle(tanks::main_needle_size, tanks::main_needle_pivot); }

Image left_nose_face() { return draw_pair_face(true); }

Image right_face() { return draw_pair_face(false); }

Image short_needle() { return draw_needle(tanks::short_needle_size, tanks::short_needle_pivot); }

}  // namespace

std::span<const DrawFunction> tanks_draw_functions() {
    static constexpr DrawFunction drawings[] = {
        {BMP_FUEL0_FACE, main_face},
        {BMP_FUEL0_NEEDLE, main_needle},
        {BMP_FUEL1_FACE, left_nose_face},
        {BMP_FUEL2_FACE, right_face},
        {BMP_TANK_NEEDLE, short_needle},
    };
    return drawings;
}

}  // namespace art
