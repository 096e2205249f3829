// "fuel_selector" pictures: the plate with its boss, screws and six labels, and
// the six lever frames, each the lever alone on black.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "gauges/fuel_selector.h"
#include "art/drawing_kit.h"
#include "art/drawings.h"

namespace art {

namespace {

using namespace fuel_selector;

// ---- the plate -----------------------------------------------------------------

constexpr Colour slate = rgb(42, 48, 66);
constexpr Colour lettering = rgb(242, 248, 228);
constexpr Font label_font = Font::sans_bold;
constexpr double label_height = 8;  // capitals, px

// The plate fills the picture but for 1 px at the left, top and bottom and 4 px at the right.
constexpr Box plate_box{.left = 1, .top = 1, .right = plate_size.x - 4.0, .bottom = plate_size.y - 1.0};
constexpr double plate_corner = 6;

// The boss, by radius from its centre, outside in.
constexpr double rim_outer = 52, rim_inner = 47;  // lighter rim
constexpr double shadow_inner = 36;               // dark shadow ring, rim_inner to here
constexpr double grey_inner = 27.5;               // mid-grey ring, shadow_inner to here
constexpr double disc_radius = 21;                // dark groove, grey_inner to here; then the disc
constexpr Colour disc = rgb(44, 44, 48);
// The darkest shadow shows the panel: arcs of pure black, in dial directions.
constexpr double upper_arc_radius = 39, upper_arc_from = 270, upper_arc_to = 445;  // 9 o'clock over the top
constexpr double lower_arc_radius = 24, lower_arc_from = 105, lower_arc_to = 240;  // under the disc
constexpr double arc_width = 1.6;

constexpr double screw_radius = 5.5;
constexpr uint32_t plate_seed = 0x2600;

// Brightness of a surface facing `normal_degrees` (dial direction) under light
// from the upper left: -1 facing away, 1 facing the light.
double lit(double normal_degrees) { return std::cos(radians(normal_degrees - 315)); }

Colour plate_colour(double x, double y) {
    const int px = int(std::floor(x)), py = int(std::floor(y));
    const double grain = 2 * noise(px, py, plate_seed) - 1;
    Colour c{slate.r + grain, slate.g + grain, slate.b + grain};
    // A narrow bevel round the edge: light along the top and left, dark along the bottom and right.
    const double edge = std::min({x - plate_box.left, plate_box.right - x, y - plate_box.top, plate_box.bottom - y});
    if (edge < 1.5) {
        const double towards = x - plate_box.left < 1.5 || y - plate_box.top < 1.5 ? 1 : -1;
        c = mix(c, towards > 0 ? rgb(70, 78, 100) : rgb(28, 32, 44), 0.7);
    }
    return c;
}

Colour boss_colour(double x, double y) {
    const DialPoint o = centre(boss_centre);
    const double r = std::hypot(x - o.x, y - o.y);
    const double d = dial_direction(o.x, o.y, x, y);
    const double light = lit(d);  // outward-facing slopes
    if (r >= rim_inner) {
        // The rim rounds over: lit on the upper left, in shade on the lower right.
        const double across = std::sin((r - rim_inner) / (rim_outer - rim_inner) * std::numbers::pi);
        return mix(rgb(66, 72, 90), rgb(118, 124, 140), 0.5 + 0.35 * light * (0.6 + 0.4 * across));
    }
    if (r >= shadow_inner) return mix(rgb(16, 18, 24), rgb(30, 33, 42), 0.5 - 0.4 * light);
    if (r >= grey_inner) {
        const double across = (r - grey_inner) / (shadow_inner - grey_inner);
        return mix(rgb(84, 86, 92), rgb(128, 130, 136), 0.5 + 0.3 * light + 0.15 * (across - 0.5));
    }
    if (r >= disc_radius) return mix(rgb(20, 20, 24), rgb(34, 34, 38), 0.5 - 0.4 * light);
    return disc;
}

void draw_screw(cairo_t* cr, Point at, int width, int height) {
    const DialPoint s = centre(at);
    cairo_new_path(cr);
    circle(cr, s, screw_radius);
    set_field(cr, width, height, [s](double x, double y) {
        const double r = std::hypot(x - s.x, y - s.y);
        const double d = dial_direction(s.x, s.y, x, y);
        const double rim = std::clamp((r - 3.5) / 2.0, 0.0, 1.0);
        return mix(rgb(92, 96, 106), rgb(150, 154, 162), 0.5 + 0.5 * lit(d) * rim);
    });
    cairo_fill(cr);
    // The slot, turned a little differently on each screw.
    const double turn = 20 + 37 * ((at.x + at.y) % 5);
    cairo_new_path(cr);
    radial_line(cr, s, turn, -screw_radius + 1, screw_radius - 1);
    set_colour(cr, rgb(30, 32, 38));
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

// One word per line: the first at the top of the label's extent, the last at
// its bottom, all capitals 8 px high, set at one width scale so the widest
// word fills the extent and the others are centred on it.
void draw_label(cairo_t* cr, const DialText& label) {
    std::vector<std::string> words;
    for (std::string_view rest = label.text; !rest.empty();) {
        const size_t space = rest.find(' ');
        words.emplace_back(rest.substr(0, space));
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    const Box extent = pixel_box(label.box);
    double widest = 0;
    for (const std::string& w : words) {
        const Box ink = text_ink(label_font, 100, w);
        widest = std::max(widest, (ink.right - ink.left) / (ink.bottom - ink.top));
    }
    const double scale = (extent.right - extent.left) / widest;  // px of width per unit of aspect
    for (size_t i = 0; i < words.size(); ++i) {
        const Box ink = text_ink(label_font, 100, words[i]);
        const double w = scale * (ink.right - ink.left) / (ink.bottom - ink.top);
        const double mid = (extent.left + extent.right) / 2;
        const double top = i == 0 ? extent.top : extent.bottom - label_height;
        text_in_box(cr, label_font, words[i],
                    {.left = mid - w / 2, .top = top, .right = mid + w / 2, .bottom = top + label_height}, lettering);
    }
}

// ---- the lever -------------------------------------------------------------------

constexpr Colour lever_body = rgb(36, 36, 49);
constexpr Colour lever_edge = rgb(65, 65, 82);
constexpr double half_width = lever_width / 2;
constexpr double bevel_length = 5;  // of the sloping end, along the lever

constexpr Colour brighter(Colour c, double by) { return {c.r + by, c.g + by, c.b + by}; }

// A point in the lever's own terms: along its length from the pivot (towards
// the pointing end) and across it (to the right of the pointing direction).
struct Along {
    double u;
    double v;
};

Along lever_coordinates(const Setting& s, double x, double y) {
    const double dx = x - s.pivot.x, dy = y - s.pivot.y;
    const double sn = std::sin(radians(s.lever)), cs = std::cos(radians(s.lever));
    return {dx * sn - dy * cs, dx * cs + dy * sn};
}

// Distance inside the lever's outline, and the outward direction of the nearest edge
// in the lever's terms (degrees clockwise from the pointing end).
struct EdgeDistance {
    double inside;
    double normal;
};

EdgeDistance edge_distance(Along p, double reach) {
    const double side = half_width - std::fabs(p.v), tail = p.u + lever_tail, tip = reach - p.u;
    const double cu = reach - lever_tip_corner, cv = half_width - lever_tip_corner;
    if (p.u > cu && std::fabs(p.v) > cv) {
        const double du = p.u - cu, dv = std::fabs(p.v) - cv;
        const double normal = degrees(std::atan2(dv, du));
        return {lever_tip_corner - std::hypot(du, dv), p.v < 0 ? 360 - normal : normal};
    }
    EdgeDistance e{side, p.v < 0 ? 270.0 : 90.0};
    if (tail < e.inside) e = {tail, 180};
    if (tip < e.inside) e = {tip, 0};
    return e;
}

void lever_path(cairo_t* cr, const Setting& s) {
    cairo_save(cr);
    cairo_translate(cr, s.pivot.x, s.pivot.y);
    cairo_rotate(cr, radians(s.lever));  // the lever drawn pointing up, turned to its direction
    const double r = lever_tip_corner, top = -s.reach, w = half_width;
    cairo_new_path(cr);
    cairo_move_to(cr, -w, lever_tail);
    cairo_line_to(cr, -w, top + r);
    cairo_arc(cr, -w + r, top + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_arc(cr, w - r, top + r, r, 1.5 * std::numbers::pi, 2 * std::numbers::pi);
    cairo_line_to(cr, w, lever_tail);
    cairo_close_path(cr);
    cairo_restore(cr);
}

Colour lever_colour(const Setting& s, double x, double y) {
    const Along p = lever_coordinates(s, x, y);
    const EdgeDistance e = edge_distance(p, s.reach);
    const double page_normal = std::fmod(e.normal + s.lever, 360.0);
    // Lighter edges, brightest where they face the light.
    if (e.inside < 1.75) return brighter(lever_edge, 11 * lit(page_normal));
    // The bevelled end slopes down to its edge, lit or shaded as it faces.
    if (p.u + lever_tail < bevel_length)
        return mix(rgb(30, 30, 40), rgb(41, 40, 57), 0.5 + 0.5 * lit(std::fmod(180 + s.lever, 360.0)));
    // The ridge along the middle: a light crest between a lit and a shaded flank.
    const double across = std::fabs(p.v);
    if (across < 0.75) return rgb(54, 54, 70);
    if (across < 4.5) {
        const double flank = lit(std::fmod((p.v < 0 ? 270 : 90) + s.lever, 360.0));
        return mix(rgb(32, 32, 41), rgb(41, 40, 57), 0.5 + 0.5 * flank);
    }
    return lever_body;
}

Image draw_lever(const Setting& s) {
    Canvas canvas(plate_size);
    cairo_t* cr = canvas.cr;
    lever_path(cr, s);
    set_field(cr, canvas.width, canvas.height, [&s](double x, double y) { return lever_colour(s, x, y); });
    cairo_fill(cr);
    // The bolt head at the pivot: light grey, lit from the upper left.
    const DialPoint b = s.pivot;
    cairo_new_path(cr);
    circle(cr, b, bolt_diameter / 2);
    set_field(cr, canvas.width, canvas.height, [b](double x, double y) {
        const double r = std::hypot(x - b.x, y - b.y);
        const double rim = std::clamp((r - 2.0) / 2.0, 0.0, 1.0);
        return mix(rgb(176, 178, 182), rgb(214, 216, 220), 0.5 + 0.5 * lit(dial_direction(b.x, b.y, x, y)) * rim);
    });
    cairo_fill(cr);
    return canvas.finish();
}

Image mirrored(const Image& source, Drawing drawing) {
    Image out{.width = source.width, .height = source.height, .pixels = std::vector<uint32_t>(source.pixels.size())};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int sx = drawing == Drawing::mirror_left_right ? mirror_column_sum - x : x;
            const int sy = drawing == Drawing::mirror_top_bottom ? mirror_row_sum - y : y;
            if (sx >= 0 && sx < out.width && sy >= 0 && sy < out.height)
                out.pixels[size_t(y) * out.width + x] = source.at(sx, sy);
        }
    return out;
}

template <Position position>
Image lever_frame() {
    const Setting& s = settings[position];
    if (s.drawing == Drawing::drawn) return draw_lever(s);
    return mirrored(draw_lever(settings[s.source]), s.drawing);
}

Image plate() {
    Canvas canvas(plate_size);
    cairo_t* cr = canvas.cr;
    const int w = canvas.width, h = canvas.height;

    cairo_new_path(cr);
    const double r = plate_corner;
    cairo_arc(cr, plate_box.left + r, plate_box.top + r, r, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_arc(cr, plate_box.right - r, plate_box.top + r, r, 1.5 * std::numbers::pi, 2 * std::numbers::pi);
    cairo_arc(cr, plate_box.right - r, plate_box.bottom - r, r, 0, 0.5 * std::numbers::pi);
    cairo_arc(cr, plate_box.left + r, plate_box.bottom - r, r, 0.5 * std::numbers::pi, std::numbers::pi);
    cairo_close_path(cr);
    set_field(cr, w, h, plate_colour);
    cairo_fill(cr);

    for (Point screw : screws) draw_screw(cr, screw, w, h);

    cairo_new_path(cr);
    circle(cr, centre(boss_centre), rim_outer);
    set_field(cr, w, h, boss_colour);
    cairo_fill(cr);

    // The darkest shadow: cut through to the surround.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, arc_width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    dial_arc(cr, centre(boss_centre), upper_arc_radius, upper_arc_from, upper_arc_to);
    cairo_stroke(cr);
    cairo_new_path(cr);
    dial_arc(cr, centre(boss_centre), lower_arc_radius, lower_arc_from, lower_arc_to);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    for (const Setting& s : settings) draw_label(cr, s.label);
    return canvas.finish();
}

}  // namespace

std::span<const DrawFunction> fuel_selector_draw_functions() {
    static constexpr DrawFunction drawings[] = {
        {BMP_SELECTOR_PLATE, plate},
        {BMP_SELECTOR_LEVER + all, lever_frame<all>},
        {BMP_SELECTOR_LEVER + nose_right, lever_frame<nose_right>},
        {BMP_SELECTOR_LEVER + main_right, lever_frame<main_right>},
        {BMP_SELECTOR_LEVER + off, lever_frame<off>},
        {BMP_SELECTOR_LEVER + main_left, lever_frame<main_left>},
        {BMP_SELECTOR_LEVER + nose_left, lever_frame<nose_left>},
    };
    return drawings;
}

}  // namespace art
