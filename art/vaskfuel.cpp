// "vaskfuel" pictures: the two-scale face, the cover plate and the needle.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gauges/vaskfuel.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace art {

namespace {

constexpr DialPoint dial_centre{78, 78};  // the middle of the picture
constexpr double bezel_outer = 77.5;      // touches the picture's sides
constexpr double dial_radius = 70.0;      // bezel inner edge

constexpr Colour slate = rgb(58, 66, 74);
constexpr Colour cream = rgb(242, 248, 228);
constexpr Colour needle_cream = rgb(250, 246, 238);
constexpr double dark_tip = 8;  // px of the needle's point drawn in the dial's colour
constexpr BezelledDial dial_style{.centre = dial_centre,
                                  .dial_radius = dial_radius,
                                  .bezel_outer = bezel_outer,
                                  .dial = slate,
                                  .bezel_dark = rgb(26, 28, 31),
                                  .bezel_light = rgb(52, 55, 60)};
constexpr Font font = Font::sans_bold;

constexpr double tick_width = 1.4;
constexpr double heavy_width = 2.6;       // the inner 0 and 50
constexpr double hook_width = 2.5;        // each end of the band turns in by this
constexpr double hook_in = 40.5;          // ... down to this radius
constexpr double outer_numeral_r = 63.0;  // centres of the outer numerals
constexpr double outer_numeral_size = 9.0;
constexpr double inner_numeral_r = 31.5;
constexpr double inner_numeral_size = 7.5;
constexpr double outer_numbered_step = 10.0;

double direction(double gallons) { return scale_direction(vaskfuel::scale, vaskfuel::pivot, gallons); }

void fill_text(cairo_t* cr, const DialText& t, Colour colour) {
    text_in_box(cr, font, t.text, pixel_box(t.box), colour);
}

std::string numeral(double gallons) { return std::to_string(int(std::lround(gallons))); }

Image face() {
    Canvas canvas(vaskfuel::face_size);
    cairo_t* cr = canvas.cr;
    const DialPoint pivot = centre(vaskfuel::pivot);
    const double empty = vaskfuel::scale.front().value, full = vaskfuel::scale.back().value;
    const double from = direction(empty), to = unwrapped(from, direction(full));

    draw_bezelled_dial(canvas, dial_style);

    // The arc band from the 0 mark over 12 o'clock to the 50 mark; each end
    // turns inwards in a short hook that stays on the band's side of its mark.
    cairo_new_path(cr);
    dial_arc(cr, pivot, vaskfuel::band_outer, from, to);
    cairo_arc_negative(cr, pivot.x, pivot.y, vaskfuel::band_inner, radians(to - 90), radians(from - 90));
    cairo_close_path(cr);
    set_colour(cr, cream);
    cairo_fill(cr);
    const double hook_span = degrees(hook_width / vaskfuel::band_inner);
    for (double end : {from + hook_span / 2, to - hook_span / 2}) {
        cairo_new_path(cr);
        radial_line(cr, pivot, end, hook_in, vaskfuel::band_inner + 1);
        cairo_set_line_width(cr, hook_width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }

    // Outer "NORMAL FLIGHT" scale: a tick every 5 gallons, numbered every 10.
    for (double g = empty; g <= full + 1e-9; g += vaskfuel::outer_step) {
        const bool numbered = std::fmod(g - empty, outer_numbered_step) < 1e-9;
        const double one[] = {direction(g)};
        radial_ticks(cr, pivot, one, vaskfuel::outer_tick_in - 0.5,
                     numbered ? vaskfuel::outer_major_out : vaskfuel::outer_tick_out, tick_width, cream);
        if (numbered) {
            const DialPoint at = dial_point(pivot, direction(g), outer_numeral_r);
            text_centred(cr, font, outer_numeral_size, numeral(g), at.x, at.y, cream);
        }
    }
    fill_text(cr, vaskfuel::flight_caption, cream);

    // Inner "TAIL ON GROUND" scale: the tick for g gallons stands where the
    // needle points for g gallons with the tail on the ground.
    for (double g : {empty, full}) {
        const double one[] = {direction(vaskfuel::ground_position(g))};
        radial_ticks(cr, pivot, one, vaskfuel::inner_heavy_in, vaskfuel::inner_tick_out + 0.5, heavy_width, cream);
    }
    for (double g : vaskfuel::inner_light) {
        const double one[] = {direction(vaskfuel::ground_position(g))};
        radial_ticks(cr, pivot, one, vaskfuel::inner_tick_in, vaskfuel::inner_tick_out + 0.5, tick_width, cream);
    }
    for (double g : vaskfuel::inner_numbered) {
        const DialPoint at = dial_point(pivot, direction(vaskfuel::ground_position(g)), inner_numeral_r);
        text_centred(cr, font, inner_numeral_size, numeral(g), at.x, at.y, cream);
    }
    fill_text(cr, vaskfuel::ground_caption, cream);

    return canvas.finish();
}

Image cover() {
    Canvas canvas(vaskfuel::cover_size);
    cairo_t* cr = canvas.cr;
    const Box box = pixel_box(vaskfuel::plate);
    const double side = vaskfuel::plate_side_top + 0.5;
    const double half = (box.right - box.left) / 2, mid = (box.left + box.right) / 2;

    // Shallow upper edge: a wide circular arc through both top corners and the
    // top middle. Deep lower edge: half an ellipse from corner to corner.
    const double rise = side - box.top;
    const double radius = (half * half + rise * rise) / (2 * rise);
    const double cy = box.top + radius;
    const double corner = std::atan2(half, radius);
    cairo_new_path(cr);
    cairo_arc(cr, mid, cy, radius, -std::numbers::pi / 2 - corner, -std::numbers::pi / 2 + corner);
    cairo_save(cr);
    cairo_translate(cr, mid, side);
    cairo_scale(cr, half, box.bottom - side);
    cairo_arc(cr, 0, 0, 1, 0, std::numbers::pi);
    cairo_restore(cr);
    cairo_close_path(cr);
    // A touch lighter along the top, where the bowl's lip catches the light.
    set_field(cr, canvas.width, canvas.height, [&](double, double y) {
        const double t = std::clamp((y - box.top) / (box.bottom - box.top), 0.0, 1.0);
        return mix(rgb(46, 44, 46), rgb(36, 34, 36), t);
    });
    cairo_fill(cr);

    fill_text(cr, vaskfuel::plate_lettering, cream);
    return canvas.finish();
}

Image needle() {
    using namespace vaskfuel;
    const double axis = needle_pivot.y + 0.5, half = shaft.height() / 2.0;
    // The cream shaft to x 60, then a straight wedge to a 2-px point ending at
    // the tip; the point is in the dial's own dark colour, so that it shows where
    // the needle is read, over the cream band, and melts into the dial elsewhere.
    const double point_from = tip + 1.0 - dark_tip;
    const auto blade = blade_path(axis, {{double(shaft.left), half}, {shaft.right + 1.0, half}, {tip + 1.0, 1}});
    const auto colour = [point_from](double x, double) { return x >= point_from ? slate : needle_cream; };
    // Blunt counterweight, full height, its left corners cut.
    constexpr double corner = 2.0;
    const auto weight = blade_path(axis, {{0, axis - corner}, {corner, axis}, {counterweight_right + 1.0, axis}});
    const NeedlePart parts[] = {{blade, colour}, solid(weight, rgb(24, 23, 26))};
    return draw_needle(needle_size, needle_pivot, slate, parts);
}

}  // namespace

std::span<const DrawFunction> vaskfuel_draw_functions() {
    static constexpr DrawFunction drawings[] = {
        {BMP_CONTENTS_FACE, face},
        {BMP_CONTENTS_COVER, cover},
        {BMP_CONTENTS_NEEDLE, needle},
    };
    return drawings;
}

}  // namespace art
