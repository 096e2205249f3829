/*
 * Draws shapes, shaded fields and text with cairo and turns them into 0xRRGGBB pixels in which 0
 * means the surround. The path functions append to the context's current path, while those that
 * fill or stroke start a new one first. Canvas::finish settles each pixel as shape or surround
 * after the drawing is done. draw_needle works without a Canvas and samples its part paths itself,
 * and clear_start tests the same text outlines that text_in_box fills.
 */
#include "art/drawing_kit.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <string>
#include <utility>

#ifndef BRENIK_FONT_DIR
#define BRENIK_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace art {

// ---- pictures ----------------------------------------------------------------

Canvas::Canvas(Point size)
    : width(size.x),
      height(size.y),
      surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y)),
      cr(cairo_create(surface)) {
    // With hinting off, outlines keep the same shape at every size, so ink measured at size 100 in
    // text_ink can be scaled into a box without drift.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

Image Canvas::finish() {
    // Pending drawing has to reach the memory before it is read directly; rows are then stride
    // bytes apart, which may be more than 4 * width.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Image image{.width = width, .height = height, .pixels = std::vector<uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = row[x];
            const uint32_t a = argb >> 24;
            uint32_t out = 0;
            if (a >= 128) {  // at least half covered: the shape, at full strength
                // ARGB32 holds colours already multiplied by alpha, so this divides it out again
                // with rounding: c = 64 at a = 128 gives (16320 + 64) / 128 = 128.
                auto channel = [&](int shift) {
                    const uint32_t c = (argb >> shift) & 0xff;
                    return std::min<uint32_t>(255, (c * 255 + a / 2) / a);
                };
                out = channel(16) << 16 | channel(8) << 8 | channel(0);
                if (out == 0) out = 0x010101;  // pure black is the surround only
            }
            image.pixels[size_t(y) * width + x] = out;
        }
    }
    return image;
}

// ---- colours -----------------------------------------------------------------

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a); }

// Averages samples * samples points in each pixel and makes the result the context's source;
// nothing is painted until the caller fills. The transformation in force now places the source, so
// field coordinates equal canvas pixels only when none is set.
void set_field(cairo_t* cr, int width, int height, const ColourField& field, int samples) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const double n = double(samples) * samples;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Colour c = field(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            row[x] = byte(a / n * 255) << 24 | byte(r / n) << 16 | byte(g / n) << 8 | byte(b / n);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_surface_destroy(surface);
}

// A hash, so the same x, y and seed give the same value in any call order. The top 53 bits are
// kept, which a double holds exactly, so the result is at least 0 and below 1.
double noise(int x, int y, uint32_t seed) {
    uint64_t h = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full ^
                 uint64_t(seed) * 0x165667B19E3779F9ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return double(h >> 11) / double(1ull << 53);
}

// ---- geometry ----------------------------------------------------------------

DialPoint dial_point(DialPoint pivot, double degrees, double radius) {
    return ::dial_point(pivot.x, pivot.y, degrees, radius);
}

// Distance along the ray to its far crossing of the circle. With `from` 3 to the right of c,
// direction 90 and radius 10, along is 3 and the result -3 + sqrt(9 - 9 + 100) = 7. The line must
// meet the circle, as it does from any point inside.
double ray_to_circle(DialPoint from, double degrees, DialPoint c, double radius) {
    const double rad = radians(degrees);
    const double ux = std::sin(rad), uy = -std::cos(rad);
    const double dx = from.x - c.x, dy = from.y - c.y;
    const double along = dx * ux + dy * uy;
    return -along + std::sqrt(along * along - (dx * dx + dy * dy) + radius * radius);
}

double scale_direction(std::span<const NonlinearityPoint> rows, Point pivot, double value) {
    return folded_direction(unwound_direction(rows, pivot, value));
}

// ---- paths -------------------------------------------------------------------

namespace {
// Dial directions start at the top, cairo's at the right; both run clockwise because y points
// down. Dial 90 becomes 0.
double cairo_angle(double degrees) { return radians(degrees - 90.0); }
}  // namespace

void circle(cairo_t* cr, DialPoint c, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
}

// A unit circle drawn under a scaled transformation. Restoring it before any stroke keeps the line
// width even; the path itself stays. The box needs a width and height above zero.
void ellipse(cairo_t* cr, Box box) {
    cairo_save(cr);
    cairo_translate(cr, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    cairo_scale(cr, (box.right - box.left) / 2, (box.bottom - box.top) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// The inner circle runs the other way round, so the hole stays open under the winding rule too.
// brake's main needle relies on this, since draw_needle tests its paths with the default rule.
void ring(cairo_t* cr, DialPoint c, double inner, double outer) {
    circle(cr, c, outer);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, c.x, c.y, inner, 2 * std::numbers::pi, 0);
    cairo_close_path(cr);
}

void ring_fill(cairo_t* cr, DialPoint c, double inner, double outer) {
    cairo_new_path(cr);
    ring(cr, c, inner, outer);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// For arcs that pass the top: 300 to 60 becomes 300 to 420. Equal directions become a full turn.
// 360 is added once, so `to` must be above from - 360.
double unwrapped(double from, double to) { return to <= from ? to + 360 : to; }

// The bezel is lit from the upper left, direction 315, and fades to half that strength at both
// edges; bezel_outer must exceed dial_radius. The dial goes over the ring, so a border pixel half
// covered by each ends 0.75 covered and finish keeps it.
void draw_bezelled_dial(Canvas& canvas, const BezelledDial& style) {
    cairo_t* cr = canvas.cr;
    const auto shade = [&style](double x, double y) {
        const double d = dial_direction(style.centre.x, style.centre.y, x, y);
        const double lit = 0.5 + 0.5 * std::cos((d - 315) * std::numbers::pi / 180);
        const double r = std::hypot(x - style.centre.x, y - style.centre.y);
        const double middle = (style.bezel_outer + style.dial_radius) / 2;
        const double edge = std::abs(r - middle) / ((style.bezel_outer - style.dial_radius) / 2);
        return mix(style.bezel_dark, style.bezel_light, lit * (1 - 0.5 * edge * edge));
    };
    set_field(cr, canvas.width, canvas.height, shade);
    ring_fill(cr, style.centre, style.dial_radius, style.bezel_outer);
    cairo_new_path(cr);
    circle(cr, style.centre, style.dial_radius);
    set_colour(cr, style.dial);
    cairo_fill(cr);
}

void rectangle(cairo_t* cr, Box box) {
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
}

void radial_line(cairo_t* cr, DialPoint pivot, double degrees, double r_in, double r_out) {
    const DialPoint a = dial_point(pivot, degrees, r_in);
    const DialPoint b = dial_point(pivot, degrees, r_out);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
}

void dial_arc(cairo_t* cr, DialPoint pivot, double radius, double from, double to) {
    // cairo joins the arc to the current point, if there is one.
    cairo_arc(cr, pivot.x, pivot.y, radius, cairo_angle(from), cairo_angle(to));
}

// Butt caps make each tick end exactly at r_in and r_out. Any unpainted path is dropped, and
// colour, width and cap stay set afterwards.
void radial_ticks(cairo_t* cr, DialPoint pivot, std::span<const double> directions, double r_in, double r_out,
                  double width, Colour colour) {
    cairo_new_path(cr);
    for (double d : directions) radial_line(cr, pivot, d, r_in, r_out);
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

// ---- needles -------------------------------------------------------------------

Image draw_needle(Point size, Point pivot, Colour dial, std::span<const NeedlePart> parts) {
    constexpr int n = 8;  // samples per pixel along each axis
    // One scratch context per part holds its path for the inside tests.
    std::vector<cairo_surface_t*> surfaces;
    std::vector<cairo_t*> paths;
    for (const NeedlePart& part : parts) {
        surfaces.push_back(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
        paths.push_back(cairo_create(surfaces.back()));
        cairo_new_path(paths.back());
        part.path(paths.back());
    }
    const double axis = pivot.y + 0.5;
    Image image{.width = size.x, .height = size.y, .pixels = std::vector<uint32_t>(size_t(size.x) * size.y)};
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const double sx = x + (i + 0.5) / n, sy = y + (j + 0.5) / n;
                    // The outline is that of the upper half, mirrored below the axis.
                    const double oy = sy > axis ? 2 * axis - sy : sy;
                    int top = -1;
                    for (size_t k = 0; k < parts.size(); ++k)
                        if (cairo_in_fill(paths[k], sx, oy)) top = int(k);
                    if (top < 0) continue;
                    // The true sy, not the mirrored one, so a part such as brake's hub can colour
                    // its two halves differently.
                    const Colour c = parts[size_t(top)].colour(sx, sy);
                    r += c.r, g += c.g, b += c.b;
                    ++covered;
                }
            if (2 * covered < n * n) continue;  // less than half covered: the surround
            const double a = double(covered) / (n * n);
            const Colour c = mix(dial, {r / covered, g / covered, b / covered}, a);
            auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            uint32_t out = byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
            if (out == 0) out = 0x010101;  // pure black is the surround only
            image.pixels[size_t(y) * size.x + x] = out;
        }
    for (size_t k = 0; k < parts.size(); ++k) {
        cairo_destroy(paths[k]);
        cairo_surface_destroy(surfaces[k]);
    }
    return image;
}

NeedlePart solid(std::function<void(cairo_t*)> path, Colour colour) {
    return {std::move(path), [colour](double, double) { return colour; }};
}

// Each point is an x and a half height: the upper edge is drawn in list order, the lower edge back
// again. With axis 10.5, {32, 3} gives corners at y 7.5 and 13.5.
std::function<void(cairo_t*)> blade_path(double axis, std::vector<DialPoint> half_heights) {
    return [axis, points = std::move(half_heights)](cairo_t* cr) {
        cairo_new_sub_path(cr);
        for (const DialPoint& p : points) cairo_line_to(cr, p.x, axis - p.y);
        for (auto p = points.rbegin(); p != points.rend(); ++p) cairo_line_to(cr, p->x, axis + p->y);
        cairo_close_path(cr);
    };
}

// ---- text --------------------------------------------------------------------

namespace {

cairo_font_face_t* font_face(Font font) {
    // Indexed by the Font value, so the order must follow the enumerators.
    static const char* const files[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",  "DejaVuSansMono.ttf",
                                        "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "brenik-art: FreeType failed to start\n");
            std::exit(2);
        }
        return l;
    }();
    static std::map<Font, cairo_font_face_t*> faces;
    auto& face = faces[font];
    if (!face) {
        const std::string path = std::string(BRENIK_FONT_DIR) + "/" + files[int(font)];
        FT_Face ft = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &ft) != 0) {
            std::fprintf(stderr, "brenik-art: cannot load font %s (install fonts-dejavu-core)\n", path.c_str());
            std::exit(2);
        }
        // cairo refers to the FT_Face without owning it, so both are kept until the program ends.
        face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
    }
    return face;
}

}  // namespace

void set_font(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, font_face(font));
    cairo_set_font_size(cr, size);
}

// Bounds of the filled outline with the text's origin at (0, 0), so top is negative for ink above
// the baseline. The 1 x 1 canvas does not clip it.
Box text_ink(Font font, double size, std::string_view text) {
    Canvas scratch({1, 1});
    set_font(scratch.cr, font, size);
    const std::string s(text);
    cairo_move_to(scratch.cr, 0, 0);
    cairo_text_path(scratch.cr, s.c_str());
    Box box{};
    cairo_fill_extents(scratch.cr, &box.left, &box.top, &box.right, &box.bottom);
    return box;
}

// The transformations act on the text in reverse order: ink corner to the origin, scale, then move
// to the box. Width and height stretch independently. The text must have ink, as its extents are
// divisors. The path survives the restore, and the caller's font is unchanged.
void text_in_box_path(cairo_t* cr, Font font, std::string_view text, Box box) {
    constexpr double size = 100;  // measured large, then scaled into the box
    const Box ink = text_ink(font, size, text);
    cairo_save(cr);
    cairo_translate(cr, box.left, box.top);
    cairo_scale(cr, (box.right - box.left) / (ink.right - ink.left), (box.bottom - box.top) / (ink.bottom - ink.top));
    cairo_translate(cr, -ink.left, -ink.top);
    set_font(cr, font, size);
    const std::string s(text);
    cairo_move_to(cr, 0, 0);
    cairo_text_path(cr, s.c_str());
    cairo_restore(cr);
}

void text_in_box(cairo_t* cr, Font font, std::string_view text, Box box, Colour colour) {
    cairo_new_path(cr);
    text_in_box_path(cr, font, text, box);
    set_colour(cr, colour);
    cairo_fill(cr);
}

void text_fitted(cairo_t* cr, Font font, std::string_view text, Box box, Colour colour) {
    const Box ink = text_ink(font, 100, text);
    const double w = ink.right - ink.left, h = ink.bottom - ink.top;
    // The smaller factor fits both ways: ink of 200 x 80 in a box of 50 x 40 takes 0.25, giving 50
    // x 20 centred in the box.
    const double scale = std::min((box.right - box.left) / w, (box.bottom - box.top) / h);
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    text_in_box(cr, font, text,
                {.left = cx - w * scale / 2,
                 .top = cy - h * scale / 2,
                 .right = cx + w * scale / 2,
                 .bottom = cy + h * scale / 2},
                colour);
}

void text_centred(cairo_t* cr, Font font, double size, std::string_view text, double cx, double cy,
                  Colour colour) {
    const Box ink = text_ink(font, size, text);
    const double w = ink.right - ink.left, h = ink.bottom - ink.top;
    text_in_box(cr, font, text, {.left = cx - w / 2, .top = cy - h / 2, .right = cx + w / 2, .bottom = cy + h / 2},
                colour);
}

// Walks outwards from r_in and keeps the position just past the last touch, so a gap between two
// texts is not used. No touch returns r_in; touching up to the end returns r_out, a tick of no
// length.
double clear_start(std::span<const DialText> texts, Font font, DialPoint pivot, double degrees, double r_in,
                   double r_out, double width, double gap) {
    Canvas scratch({1, 1});
    cairo_t* cr = scratch.cr;
    for (const DialText& t : texts) text_in_box_path(cr, font, t.text, pixel_box(t.box));
    // The stroke grown by the gap, as discs along its axis.
    const double reach = width / 2 + gap;
    auto touches = [&](double r) {
        const DialPoint axis = dial_point(pivot, degrees, r);
        for (int i = -4; i <= 4; ++i)
            for (int j = -4; j <= 4; ++j) {
                const double dx = reach * i / 4, dy = reach * j / 4;
                if (dx * dx + dy * dy <= reach * reach && cairo_in_fill(cr, axis.x + dx, axis.y + dy)) return true;
            }
        return false;
    };
    constexpr double step = 0.05;
    double start = r_in;
    for (double r = r_in; r <= r_out; r += step)
        if (touches(r)) start = std::min(r + step, r_out);
    return start;
}

}  // namespace art
